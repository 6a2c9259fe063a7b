// Tapwell: creates the desktop's services, the application and its window.
#include <QApplication>
#include <QLocale>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppSession.h"
#include "app/Tapwell.h"
#include "common/CommandLine.h"
#include "common/TerminalText.h"
#include "common/NumberText.h"
#include "platform/CreateServices.h"
#include "platform/linux/DesktopSession.h"
#include "platform/posix/CommandSocket.h"
#include "platform/posix/EndSignals.h"
#include "frontend/player/PlayMain.h"
#include "frontend/qt/MainWindow.h"

namespace {

// Qt's own options that it also takes with two dashes ("--style fusion"); any
// other option with one dash is Qt's to judge.
constexpr std::array kQtOptions = {
    tapwell::ForeignOption{"platform", true},
    tapwell::ForeignOption{"platformpluginpath", true},
    tapwell::ForeignOption{"platformtheme", true},
    tapwell::ForeignOption{"plugin", true},
    tapwell::ForeignOption{"qwindowgeometry", true},
    tapwell::ForeignOption{"qwindowicon", true},
    tapwell::ForeignOption{"qwindowtitle", true},
    tapwell::ForeignOption{"session", true},
    tapwell::ForeignOption{"display", true},
    tapwell::ForeignOption{"geometry", true},
    tapwell::ForeignOption{"style", true},
    tapwell::ForeignOption{"stylesheet", true},
    tapwell::ForeignOption{"name", true},
    tapwell::ForeignOption{"title", true},
    tapwell::ForeignOption{"visual", true},
    tapwell::ForeignOption{"dialogs", true},
    tapwell::ForeignOption{"reverse", false},
    tapwell::ForeignOption{"widgetcount", false},
    tapwell::ForeignOption{"nograb", false},
    tapwell::ForeignOption{"dograb", false},
    tapwell::ForeignOption{"sync", false},
};

constexpr const char* kHelpText =
    "Usage: tapwell [OPTION]... [QT-OPTION]...\n"
    "  or:  tapwell --play [--settings FILE] [--single] [--loops N] [--report FILE]\n"
    "                      [--dry-run]\n"
    "  or:  tapwell --stop | --pause | --capture\n"
    "  or:  tapwell --backend\n"
    "Wait, move the mouse pointer, click and type on your behalf, from a table of\n"
    "steps or a single-click job, on an X11 desktop or a wlroots Wayland compositor\n"
    "(sway).\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "      --backend  show the desktop session and the input backend Tapwell\n"
    "                 uses in it, with what that cannot do, and exit (1 when no\n"
    "                 desktop can be used)\n"
    "\n"
    "Qt's own options (-platform, -display, -style, ...) are passed on to Qt.\n"
    "\n"
    "Playing without the window:\n"
    "      --play           run the stored step table as START would, with the same\n"
    "                       waits, but without a window; on the standard output\n"
    "                       the input backend and what it cannot do, one line per\n"
    "                       action and a summary. Escape stops (exit\n"
    "                       status 130), F6 pauses (time paused is not counted\n"
    "                       as lateness); on a terminal Enter goes on, elsewhere\n"
    "                       F6 again\n"
    "      --settings FILE  the settings file to play (default: the program's own\n"
    "                       Settings.ini). It is only read, never written: the run's\n"
    "                       saving and click counting go to a private copy\n"
    "      --single         play the single-click job instead of the table\n"
    "      --loops N        play it N times in all (N >= 1); without it once, or,\n"
    "                       when the stored LOOP switch is on, until Escape\n"
    "      --report FILE    also write the actions to FILE as CSV, with where each\n"
    "                       click went (a random offset moves it) beside where\n"
    "                       the step aimed. FILE must be new, empty or an earlier\n"
    "                       report; the settings file or any other file is refused\n"
    "                       and left as it was\n"
    "      --dry-run        click nothing: print when each action would happen and\n"
    "                       the total time, computed at once in virtual time (no\n"
    "                       display needed); a looping table shows one pass\n"
    "      --max-actions N  end the run after N actions (N >= 1); a dry run ends\n"
    "                       after 1000000 unless told otherwise, so that a table\n"
    "                       that never ends (a step whose loop count is no\n"
    "                       number) ends too\n"
    "\n"
    "Commands to the running Tapwell (the window, or tapwell --play), for the\n"
    "desktop's own keyboard shortcuts where Escape, F6 and F12 do not reach it\n"
    "(Wayland):\n"
    "      --stop           what Escape does: the run stops\n"
    "      --pause          what F6 does: the pause box, or the player's pause\n"
    "      --capture        what F12 does: the pointer's position into the row\n"
    "                       the capture fills next\n"
    "They reach it through a socket of the user's own,\n"
    "$XDG_RUNTIME_DIR/tapwell/control; only the first Tapwell started hears them.\n"
    "\n"
    "Environment:\n"
    "  TAPWELL_HOME     the data folder (Settings.ini, the settings sets, Error.log);\n"
    "                   overrides the two rules below\n"
    "  XDG_CONFIG_HOME  a copy whose program folder is not writable (an installed\n"
    "                   one) keeps its data in $XDG_CONFIG_HOME/tapwell, by default\n"
    "                   ~/.config/tapwell; any other keeps it beside the program\n"
    "  DISPLAY          the X11 display to work on (on Wayland: XWayland's)\n"
    "  WAYLAND_DISPLAY  a Wayland session: its compositor is used when it offers the\n"
    "                   wlroots virtual pointer and keyboard (sway does)\n"
    "  SWAYSOCK         sway's IPC socket: Escape and F6 reach runs through it\n"
    "  TAPWELL_BACKEND  x11 or wlroots: that input backend, whatever the session\n"
    "  XDG_RUNTIME_DIR  the user's private run-time folder, where the running\n"
    "                   program hears --stop, --pause and --capture\n"
    "\n"
    "Exit status: 0 when closed normally (SIGTERM, SIGHUP and SIGINT close as the\n"
    "close button does), 1 when no desktop can be used, 2 for a wrong option.\n"
    "With --play: 0 when played to the end, 130 when stopped by Escape, 128+N\n"
    "when stopped by signal N (SIGHUP 129, SIGINT 130, SIGTERM 143), 2 for a\n"
    "settings file that cannot be played (nothing is run), 1 for other failures\n"
    "(a report that cannot be written or is refused among them); a run ended by\n"
    "--max-actions ends with 0.\n"
    "With --stop, --pause or --capture: 0 when a running Tapwell took the\n"
    "command, 1 when none did (none runs, XDG_RUNTIME_DIR is not set or its\n"
    "folder is not private; a sentence on the error output says which).\n";

// The help is a page the desktop's browser opens, not a Windows help file.
constexpr bool kWindowsHelp = false;

// How long tapwell --stop and the others wait for the running program's answer;
// it answers from its event loop, which a busy run turns every few milliseconds.
constexpr std::chrono::milliseconds kCommandAnswerTime{5000};

// tapwell --backend: the session, and the input backend the program would
// use in it with what that cannot do, as the player's first line says it.
// 0 when the desktop can be used, 1 when not (the second line says why).
int ShowBackend() {
    using namespace tapwell;
    std::printf("session: %s\n", ShownOnTerminal(DescribeSession(SessionFromEnvironment())).c_str());
    const PlatformServices services = CreateServices();
    if (!services.problem.empty()) {
        std::printf("input: none: %s\n", ShownOnTerminal(services.problem).c_str());
        return 1;
    }
    std::printf("input: %s\n", services.backendLine.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tapwell;
    // Before the display is looked at, so that --help and --version work anywhere.
    const CommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                                     CommandLineRules{true, kQtOptions, true, true});
    switch (commandLine.request) {
        case CommandLineRequest::Help: std::fputs(kHelpText, stdout); return 0;
        case CommandLineRequest::Version: std::fputs(VersionText("tapwell").c_str(), stdout); return 0;
        case CommandLineRequest::Error:
            // The error quotes the argument: its control characters stay off the terminal.
            std::fputs(CommandLineErrorText("tapwell", ShownOnTerminal(commandLine.error)).c_str(), stderr);
            return kCommandLineErrorStatus;
        case CommandLineRequest::Play: return PlayMain(commandLine.play, argv[0]);
        case CommandLineRequest::Command: {
            const CommandSent sent = SendCommand(CommandFolderFromEnvironment(),
                                                 OutsideCommandWord(commandLine.command), kCommandAnswerTime);
            if (!sent.message.empty()) std::fprintf(stderr, "tapwell: %s\n", sent.message.c_str());
            return sent.status;
        }
        case CommandLineRequest::Backend: return ShowBackend();
        case CommandLineRequest::Run: break;
    }
    // Qt gets the arguments that are not ours; argv[0] stays first.
    std::vector<std::string> qtArguments{argv[0]};
    qtArguments.insert(qtArguments.end(), commandLine.passedOn.begin(), commandLine.passedOn.end());
    std::vector<char*> qtArgv;
    for (std::string& argument : qtArguments) qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArguments.size());

    // From here a logout's SIGTERM, a hang-up or Ctrl+C closes as the close
    // image does, with the shut-down's save, rather than ending on the spot.
    EndSignals endSignals;

    // Before Qt: without a usable display Qt would abort without a word the user can act on.
    PlatformServices services = CreateServices();
    if (!services.problem.empty()) {
        std::fprintf(stderr, "tapwell: %s\n", services.problem.c_str());
        return 1;
    }
    QApplication application(qtArgc, qtArgv.data());
    QApplication::setApplicationName("Tapwell");
    // F12 for as long as the program runs (KDE's shortcut service is asked
    // over the application's bus connection).
    if (services.takeCaptureKey) services.takeCaptureKey(true);
    if (services.tuneGuiConnection) services.tuneGuiConnection();
    SetDecimalSeparator(QLocale().decimalPoint().toStdString());

    AppSession session(WindowSessionStart(services, GatherDataFolderInputs(), kWindowsHelp));
    Tapwell& app = session.App();
    MainWindow window(app);
    if (services.ownBoxes) services.ownBoxes(&window);
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (endSignals.Ok()) {
        signalNotifier = std::make_unique<QSocketNotifier>(endSignals.ReadEnd(), QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &window, [&endSignals, &window] {
            if (endSignals.Take() != 0) window.Closing().CloseFromOutside();
        });
    }
    // A session that ends (logout, shut-down) asks first: we save and let it go on.
    QObject::connect(
        &application, &QGuiApplication::commitDataRequest, &window,
        [&window](QSessionManager& /*session*/) { window.Closing().SaveForSession(); }, Qt::DirectConnection);
    const std::string problem = session.Open(window, window.Closing());
    if (!problem.empty()) std::fprintf(stderr, "tapwell: %s\n", problem.c_str());
    window.show();
    const int status = application.exec();
    if (services.takeCaptureKey) services.takeCaptureKey(false);
    session.Close();
    signalNotifier.reset();
    return status;
}
