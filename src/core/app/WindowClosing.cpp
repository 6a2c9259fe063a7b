#include "app/WindowClosing.h"

#include "app/Lifecycle.h"
#include "app/Tapwell.h"

namespace tapwell {

WindowClosing::WindowClosing(Tapwell& app, CloseHost& host) : m_app(app), m_host(host) {}

void WindowClosing::StartUp() {
    if (m_closePending) {
        // Ended before anything was loaded: there is nothing to save, and
        // the defaults must not be saved over the user's file.
        m_closePending = false;
        m_skipShutDown = true;
        m_host.CloseWindow();
        return;
    }
    m_startedUp = true;
    ++m_handlersRunning;
    m_app.Life().FormLoad();
    --m_handlersRunning;
    CloseIfPending();
}

void WindowClosing::Run(void (Tapwell::*handler)()) {
    ++m_handlersRunning;
    (m_app.*handler)();
    --m_handlersRunning;
    CloseIfPending();
}

void WindowClosing::CloseIfPending() {
    // A close asked for during a run or start-up waited for it to unwind.
    if (!m_closePending || m_handlersRunning > 0) return;
    m_closePending = false;
    m_host.CloseWindow();
}

bool WindowClosing::RequestClose() {
    if (m_app.State().run->runActive) {
        // Stop first; the run's loop unwinds, and then the window closes.
        m_app.StopRun();
        m_closePending = true;
        return false;
    }
    if (!m_skipShutDown) {
        m_app.Life().FormQueryUnload();
        m_app.Life().FormUnload();
    }
    return true;
}

void WindowClosing::CloseFromOutside() {
    m_closePending = true;
    if (!m_startedUp) return;  // start-up ends the program instead
    if (m_app.State().run->runActive) m_app.StopRun();
    m_host.CloseBoxesAndMenus();
    m_app.Services().loop.Post([this] { CloseIfPending(); });
}

void WindowClosing::SaveForSession() {
    // The keep-alive pages stay: the session may yet go on.
    if (!m_startedUp || m_skipShutDown) return;
    m_app.Life().FormUnload();
}

void WindowClosing::EndSession() {
    if (m_skipShutDown) return;
    m_skipShutDown = true;
    m_app.StopRun();
    m_app.Life().FormQueryUnload();
    m_app.Life().FormUnload();
}

void WindowClosing::EndWithoutShutDown() {
    m_skipShutDown = true;
    m_host.CloseWindow();
}

void WindowClosing::StateChanged(StateChanges changes) {
    const RunState& run = *m_app.State().run;
    if (changes.Has(StateChange::Run) && m_closePending && run.runActive && !run.stopRequested) m_app.StopRun();
}

}  // namespace tapwell
