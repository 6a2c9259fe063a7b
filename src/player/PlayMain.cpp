#include "player/PlayMain.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QLocale>
#include <iostream>

#include "app/Player.h"
#include "common/DataPaths.h"
#include "common/NumberText.h"
#include "platform/CreateServices.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/VirtualEventLoop.h"
#include "platform/posix/PosixSystemInfo.h"
#include "platform/posix/TerminalDialogs.h"
#include "settings/SettingsKeys.h"

namespace tapwell {

int PlayMain(const PlayRequest& request, char* programName) {
    // Numbers in the fields read as the window reads them, also in a dry run.
    SetDecimalSeparator(QLocale().decimalPoint().toStdString());
    const std::filesystem::path dataFolder = ResolveDataFolder(GatherDataFolderInputs());
    Player player(request, DataFile(dataFolder, keys::kSettingsFileName));
    if (const int status = player.Prepare(std::cerr); status != Player::kFinished) return status;
    TerminalDialogs dialogs(std::cin, std::cerr, ::isatty(STDIN_FILENO) == 1);
    PosixSystemInfo system;

    if (request.dryRun) {
        // The engine over a simulated desktop in virtual time: the whole
        // schedule at once, nothing touched, no display needed.
        VirtualEventLoop loop;
        FakeDesktop desktop;
        RecordingShell shell;
        FakeAutostart autostart;
        return player.Play(TapwellServices{desktop, loop, dialogs, shell, system, autostart}, std::cout, std::cerr);
    }

    PlatformServices services = CreateServices();
    if (!services.problem.empty()) {
        std::cerr << "tapwell: " << services.problem << "\n";
        return Player::kFailed;
    }
    // The event loop and its timers are Qt's, without any window.
    int argc = 1;
    char* argv[] = {programName, nullptr};
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("Tapwell");
    Player::Hooks hooks;
    if (services.watchInput) {
        // Escape acts as it arrives, as in the window.
        hooks.started = [&services](Tapwell& app) {
            services.watchInput([&app] { app.InputArrived(); });
            app.SetInputWakeUps(true);
        };
        hooks.ended = [&services] { services.watchInput({}); };
    }
    return player.Play(TapwellServices{*services.input, *services.eventLoop, dialogs, *services.shell,
                                       *services.systemInfo, *services.autostart},
                       std::cout, std::cerr, hooks);
}

}  // namespace tapwell
