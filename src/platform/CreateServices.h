#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/DataPaths.h"
#include "engine/EventLoop.h"
#include "engine/InputOps.h"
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
    // Starts hearing of key and button input the moment it comes, so a stop
    // key acts without waiting for the next poll; `arrived` then runs on the
    // event loop. Given nothing, it stops. Call it while the event loop exists.
    std::function<void(std::function<void()> arrived)> watchInput;
    // Hears tapwell --stop, --pause and --capture from the user's other
    // processes (CommandListening.h); empty where the system cannot.
    ListenForCommands listenForCommands;
    // Tunes the GUI toolkit's own connection to the display; call it once,
    // after the QApplication is made. Empty where there is nothing to tune.
    std::function<void()> tuneGuiConnection;
    // Why the desktop cannot be used, as a sentence for the user; empty when
    // every service above was made. When set, no service is.
    std::string problem;
};

// The one place that picks the real backends, and the window system Qt is to
// use with them. Call it before the QApplication exists: without a usable X
// display Qt would abort on its own, without a word the user could act on.
PlatformServices CreateServices();

// What decides the data folder, read from this process and its environment.
DataFolderInputs GatherDataFolderInputs();

}  // namespace tapwell
