#include "frontend/player/PlayMain.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QLocale>
#include <QSocketNotifier>
#include <csignal>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/Player.h"
#include "common/DataPaths.h"
#include "common/NumberText.h"
#include "platform/CreateServices.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/VirtualEventLoop.h"
#include "platform/posix/EndSignals.h"
#include "platform/posix/PosixSystemInfo.h"
#include "platform/posix/TerminalDialogs.h"
#include "settings/SettingsKeys.h"

namespace tapwell {
namespace {

// The exit status of a program that ended because of `signal`, as a shell reports it.
int SignalStatus(int signal) { return 128 + signal; }

int Play(const PlayRequest& request, char* programName, EndSignals& endSignals) {
    // Numbers in the fields read as the window reads them, also in a dry run.
    SetDecimalSeparator(QLocale().decimalPoint().toStdString());
    const std::filesystem::path dataFolder = ResolveDataFolder(GatherDataFolderInputs());
    Player player(request, DataFile(dataFolder, keys::kSettingsFileName));
    if (const int status = player.Prepare(std::cerr); status != Player::kFinished) return status;
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    TerminalDialogs dialogs(STDIN_FILENO, endSignals.ReadEnd(), std::cerr, terminal);
    PosixSystemInfo system;
    Player::Hooks hooks;
    hooks.pauseOnTerminal = terminal;
    const auto stopOnSignal = [&endSignals, &player] {
        if (const int signal = endSignals.Take(); signal != 0) {
            player.Interrupt(EndSignals::Name(signal), SignalStatus(signal));
        }
    };
    // A signal while the settings were being copied: nothing is played.
    stopOnSignal();

    if (request.dryRun) {
        // The engine over a simulated desktop in virtual time: the whole
        // schedule at once, nothing touched, no display needed.
        VirtualEventLoop loop;
        FakeDesktop desktop;
        desktop.KeepRecords(false);
        RecordingShell shell;
        FakeAutostart autostart;
        const int status =
            player.Play(TapwellServices{desktop, loop, dialogs, shell, system, autostart}, std::cout, std::cerr, hooks);
        // Over before a signal could stop it; it still ends the program as one.
        if (const int signal = endSignals.Take(); signal != 0) return SignalStatus(signal);
        return status;
    }

    PlatformServices services = CreateServices();
    if (!services.problem.empty()) {
        std::cerr << "tapwell: " << services.problem << "\n";
        return Player::kFailed;
    }
    // Which desktop the clicks go to, and what it cannot do, before the first action.
    std::cout << "input: " << services.backendLine << std::endl;
    // The event loop and its timers are Qt's, without any window.
    int argc = 1;
    char* argv[] = {programName, nullptr};
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("Tapwell");
    // A signal ends the run as Escape does, within a turn of the loop: the
    // summary is printed and the private copy removed.
    std::unique_ptr<QSocketNotifier> notifier;
    if (endSignals.Ok()) {
        notifier = std::make_unique<QSocketNotifier>(endSignals.ReadEnd(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, stopOnSignal);
    }
    stopOnSignal();
    hooks.started = [&services, &player](Tapwell& app) {
        if (services.watchInput) {
            // Escape acts as it arrives, as in the window.
            services.watchInput([&app] { app.InputArrived(); });
            app.SetInputWakeUps(true);
        }
        // tapwell --stop, --pause and --capture act as Escape, F6 and F12.
        if (services.listenForCommands) {
            const std::string problem = services.listenForCommands(
                [&player](std::string_view line) { return player.CommandFromOutside(line); });
            if (!problem.empty()) std::cerr << "tapwell: " << problem << "\n";
        }
    };
    hooks.ended = [&services] {
        if (services.watchInput) services.watchInput({});
        if (services.listenForCommands) services.listenForCommands({});
    };
    return player.Play(TapwellServices{*services.input, *services.eventLoop, dialogs, *services.shell,
                                       *services.systemInfo, *services.autostart, services.screen.get()},
                       std::cout, std::cerr, hooks);
}

}  // namespace

int PlayMain(const PlayRequest& request, char* programName) {
    // First: from here on a Ctrl+C, a hang-up, a SIGTERM or a closed output
    // pipe ends the run the player's way, which removes its private copy of
    // the settings and prints the summary.
    EndSignals endSignals({SIGTERM, SIGHUP, SIGINT, SIGPIPE});
    // A report that outgrows the file size limit fails as on a full disk and
    // is said so, rather than the kernel ending us on the spot.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return Play(request, programName, endSignals);
    } catch (const std::exception& error) {
        // Unwound, so the private copy is gone too.
        std::cerr << "tapwell: " << error.what() << "\n";
        return Player::kFailed;
    }
}

}  // namespace tapwell
