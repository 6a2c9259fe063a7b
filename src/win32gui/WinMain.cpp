// Tapwell.exe: creates the Win32 services, the application and its window.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

// First: it takes back <windows.h>'s MessageBox macro before Dialogs is declared.
#include "platform/win32/Win32Dialogs.h"
#include "app/Lifecycle.h"
#include "app/Tapwell.h"
#include "common/DataPaths.h"
#include "platform/win32/Win32Services.h"
#include "settings/SettingsSeed.h"
#include "support/HelpAndUpdates.h"
#include "support/HelpLocation.h"
#include "win32gui/KeyWatch.h"
#include "win32gui/MainFrame.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace tapwell;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    PlatformServices services = CreateWin32Services();
    auto* dialogs = dynamic_cast<Win32Dialogs*>(services.dialogs.get());

    const DataFolderInputs inputs = GatherWin32DataFolderInputs();
    const std::filesystem::path dataFolder = ResolveDataFolder(inputs);
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder, ignored);

    Tapwell app(TapwellServices{*services.input, *services.eventLoop, *services.dialogs, *services.shell,
                                *services.systemInfo, *services.autostart, services.screen.get()},
                dataFolder);
    app.SetProgramFolder(inputs.programFolder);
    app.SetSettingsSources(SettingsSeedSources(inputs));
    // For the end-to-end test of the keyboard hook: with the poll off, only the
    // hook can stop a run on Escape.
    const char* escapePoll = std::getenv("TAPWELL_ESCAPE_POLL");
    if (escapePoll && std::string_view(escapePoll) == "off") app.SetEscapePollOn(false);
    const char* path = std::getenv("PATH");
    app.SetHelpFile(ChooseHelpFile(HelpFileInputs{app.ProgramFolder(), true, path ? path : ""}));
    app.Errors().SetSupportAddress(
        HelpAndUpdates(app.Services().shell, app.Settings(), [&app] { return app.HelpFile(); }).Maker().supportMail);

    int status = 0;
    {
        MainFrame window(app);
        app.SetWindowHost(&window);
        if (dialogs) dialogs->SetOwner(window.Handle());
        KeyWatch escape(window.Handle(), MainFrame::kInputArrivedMessage);
        window.Show();
        // Start-up runs once the window is on the screen: its questions and an
        // auto-started run then have a window to belong to.
        services.eventLoop->Post([&window] { window.StartUp(); });
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        status = static_cast<int>(msg.wParam);
        if (dialogs) dialogs->SetOwner(nullptr);
        app.SetWindowHost(nullptr);
    }
    return status;
}
