#pragma once

#include "engine/StateChange.h"

namespace tapwell {

class Tapwell;

// What closing asks of the window: the toolkit's share.
class CloseHost {
public:
    virtual ~CloseHost() = default;
    // Closes the window (now, or on the next turn of the loop); the window
    // system's close comes back as WindowClosing::RequestClose.
    virtual void CloseWindow() = 0;
    // Closes the open boxes and popup menus: each holds a handler open (the
    // pause, a question, a menu) that then returns as if cancelled.
    virtual void CloseBoxesAndMenus() = 0;
};

// Closing the main window, whatever is going on, once for every front-end.
// A close asked for during a run stops the run and waits for it to unwind;
// one asked for from outside (a signal) also closes the boxes that hold a
// handler open, and waits for start-up and every run to return. The window
// closes, and saves, once the outermost handler has returned.
class WindowClosing {
public:
    WindowClosing(Tapwell& app, CloseHost& host);

    // The program's start-up (the stored settings, AutoStart's run), once
    // the window is on the screen. A close asked for before it ends the
    // program without saving: nothing was loaded.
    void StartUp();
    // Runs a handler a close waits for (the table's run, the Single-Click job's).
    void Run(void (Tapwell::*handler)());
    // The window is asked to close (its close image, the window system):
    // true when it may close now, having saved; false while a run unwinds
    // first (the window is closed after it).
    bool RequestClose();
    // Closing asked for from outside (SIGTERM, SIGHUP, SIGINT).
    void CloseFromOutside();
    // The session asks for our data before it ends: what closing saves is
    // saved now. Nothing is cancelled; the window stays.
    void SaveForSession();
    // The session ends and no close will come: the run stops and it saves once.
    void EndSession();
    // A loaded settings set is in the settings file: the window closes
    // without saving over it.
    void EndWithoutShutDown();
    // A run that began after a close was asked for (an auto-started one,
    // once a box gave way) is stopped too.
    void StateChanged(StateChanges changes);

private:
    void CloseIfPending();

    Tapwell& m_app;
    CloseHost& m_host;
    bool m_closePending = false;
    bool m_startedUp = false;
    int m_handlersRunning = 0;  // start-up and runs, which a close waits for
    bool m_skipShutDown = false;
};

}  // namespace tapwell
