#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/AppSession.h"
#include "common/DataPaths.h"
#include "engine/EventLoop.h"
#include "engine/InputOps.h"
#include "engine/ScreenPicker.h"
#include "engine/ScreenReader.h"
#include "options/Autostart.h"
#include "platform/CommandListening.h"
#include "support/Dialogs.h"
#include "support/Shell.h"
#include "support/SystemInfo.h"

namespace tapwell {

// Every operating-system service the program uses, made for the desktop it
// runs on.
struct PlatformServices {
    std::unique_ptr<InputOps> input;
    std::unique_ptr<EventLoop> eventLoop;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<SystemInfo> systemInfo;
    std::unique_ptr<Autostart> autostart;
    // Gives the message and input boxes the main window to belong to, once it
    // exists: the toolkit's own window (a QWidget for Qt's boxes, an HWND for
    // the Win32 ones), or nothing.
    std::function<void(void* window)> ownBoxes;
    // What is on the screen; null until the desktop's backend has a reader.
    std::unique_ptr<ScreenReader> screen;
    // Lets the user drag a rectangle over the screen; null where nothing can
    // show it. The window program hands it to the application; the player
    // does not.
    std::unique_ptr<ScreenPicker> screenPicker;
    // Starts hearing of key and button input the moment it comes, so a stop
    // key acts without waiting for the next poll; `arrived` then runs on the
    // event loop. Given nothing, it stops. Call it while the event loop exists.
    std::function<void(std::function<void()> arrived)> watchInput;
    // Hears tapwell --stop, --pause and --capture from the user's other
    // processes (CommandListening.h); empty where the system cannot.
    ListenForCommands listenForCommands;
    // Makes the capture key (F12) reach the program where the desktop hands
    // it over only when asked (sway: a key binding; KDE: a global shortcut),
    // or (false) gives it back. The window program takes it once the
    // QApplication exists and gives it back before that goes; the player,
    // which captures nothing, does not. Empty where there is nothing to ask.
    std::function<void(bool taken)> takeCaptureKey;
    // Tunes the GUI toolkit's own connection to the display; call it once,
    // after the QApplication is made. Empty where there is nothing to tune.
    std::function<void()> tuneGuiConnection;
    // Which backend gives the input, and what it cannot do: "x11", or
    // "wlroots (Wayland): ..." with its limits. The player prints it first.
    std::string backendLine;
    // The same limits, short enough for the window's hint line at start;
    // empty when the backend has none worth saying.
    std::string backendHint;
    // Where no key reaches a run while another window has the focus (no
    // global route: GNOME, a wlroots desktop other than sway), the hint the
    // window's first START shows, with the command to bind instead; empty
    // where Escape and F6 are heard.
    std::string stopRouteNotice;
    // Why the desktop cannot be used, as a sentence for the user; empty when
    // every service above was made. When set, no service is.
    std::string problem;
};

// The one place that picks the real backends, and the window system Qt is to
// use with them. Call it before the QApplication exists: without a usable
// display Qt would abort on its own, without a word the user could act on.
// TAPWELL_BACKEND=x11|wlroots|kde|portal forces a backend; otherwise a
// Wayland session gets wlroots, kde or portal, the first its compositor
// offers (BackendChoice.h), and any other session X11 (in Wayland: XWayland).
PlatformServices CreateServices();

// What decides the data folder, read from this process and its environment.
DataFolderInputs GatherDataFolderInputs();

// What the window program's session starts from: the services made for this
// desktop (which must outlive the session), the inputs that decide the data
// folder, and whether the help is looked for as on Windows.
inline SessionStart WindowSessionStart(PlatformServices& services, DataFolderInputs folder, bool windowsHelp) {
    const char* path = std::getenv("PATH");
    return SessionStart{TapwellServices{*services.input,
                                        *services.eventLoop,
                                        *services.dialogs,
                                        *services.shell,
                                        *services.systemInfo,
                                        *services.autostart,
                                        services.screen.get(),
                                        {},
                                        services.screenPicker.get()},
                        std::move(folder),
                        windowsHelp,
                        path ? path : "",
                        services.stopRouteNotice,
                        services.backendHint,
                        services.watchInput,
                        services.listenForCommands};
}

}  // namespace tapwell
