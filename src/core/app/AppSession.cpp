#include "app/AppSession.h"

#include <system_error>
#include <utility>

#include "app/MenuModel.h"
#include "app/OutsideCommands.h"
#include "app/WindowClosing.h"
#include "engine/KeysFromOutside.h"
#include "settings/SettingsSeed.h"
#include "support/ErrorStep.h"
#include "support/HelpAndUpdates.h"
#include "support/HelpLocation.h"

namespace tapwell {
namespace {

std::filesystem::path MadeDataFolder(const DataFolderInputs& inputs) {
    std::filesystem::path folder = ResolveDataFolder(inputs);
    std::error_code ignored;  // a folder that cannot be made is reported where it is first written
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

}  // namespace

void SetUpHelp(Tapwell& app, bool windowsHelp, const std::string& searchPath) {
    app.SetHelpFile(ChooseHelpFile(HelpFileInputs{app.ProgramFolder(), windowsHelp, searchPath}));
    app.Errors().SetSupportAddress(MakeHelp(app).Maker().supportMail);
}

AppSession::AppSession(SessionStart start) : m_start(std::move(start)), m_dataFolder(MadeDataFolder(m_start.folder)) {
    TapwellServices services = m_start.services;
    InputOps* input = &services.input;
    if (m_start.listenForCommands) {
        // The desktop's keys, and those that tapwell --stop, --pause and
        // --capture press from outside.
        m_keys = std::make_unique<KeysFromOutside>(services.input);
        input = m_keys.get();
    }
    m_app = std::make_unique<Tapwell>(
        TapwellServices{*input, services.loop, services.dialogs, services.shell, services.system, services.autostart,
                        services.screen, services.pictureFolder, services.screenPicker},
        m_dataFolder);
    m_app->SetProgramFolder(m_start.folder.programFolder);
    m_app->SetSettingsSources(SettingsSeedSources(m_start.folder));
    m_app->SetStopRouteNotice(m_start.stopRouteNotice);
    SetUpHelp(*m_app, m_start.windowsHelp, m_start.searchPath);
}

AppSession::~AppSession() { Close(); }

std::string AppSession::Open(WindowHost& window, WindowClosing& closing) {
    m_open = true;
    Tapwell& app = *m_app;
    app.SetWindowHost(&window);
    // Escape stops at once, and the polls sleep while no input arrives; the
    // 100 ms poll stays as the fallback while they run.
    if (m_start.watchInput) {
        m_start.watchInput([&app] { app.InputArrived(); });
        app.SetInputWakeUps(true);
    }
    std::string problem;
    if (m_start.listenForCommands) {
        problem = m_start.listenForCommands(
            [this, &app](std::string_view line) { return TakeOutsideCommand(line, *m_keys, app); });
    }
    // What the desktop's backend cannot do, until the first hint replaces it.
    if (!m_start.backendHint.empty()) app.ShowHint(m_start.backendHint);
    // Start-up runs once the window is on the screen: its questions and an
    // auto-started run then have a window to belong to.
    app.Services().loop.Post([&closing] { closing.StartUp(); });
    return problem;
}

void AppSession::Close() {
    if (!m_open) return;
    m_open = false;
    if (m_start.watchInput) m_start.watchInput({});
    if (m_start.listenForCommands) m_start.listenForCommands({});
    m_app->SetWindowHost(nullptr);
}

}  // namespace tapwell
