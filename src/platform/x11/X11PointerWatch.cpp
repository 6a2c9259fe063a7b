/*
 * Polls the pointer's place on a second thread and calls back when it differs from the last one
 * read. Start connects and finds the screen's root window, the constructor launches Run, and the
 * destructor sets a flag under the mutex and wakes the thread. It joins the thread before closing
 * the connection, which Run uses.
 */
#include "platform/x11/X11PointerWatch.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <utility>

namespace tapwell {

std::unique_ptr<X11PointerWatch> X11PointerWatch::Start(const char* displayName, std::function<void()> moved) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName, &screenNumber);
    // xcb_connect reports failure through the connection's error state, not a null pointer, and a
    // failed connection still has to be disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11PointerWatch>(new X11PointerWatch(connection, screens.data->root, std::move(moved)));
}

// m_thread is declared last, so the mutex, flag and callback exist before Run starts.
X11PointerWatch::X11PointerWatch(xcb_connection_t* connection, unsigned int root, std::function<void()> moved)
    : m_connection(connection), m_root(root), m_moved(std::move(moved)), m_thread([this] { Run(); }) {}

X11PointerWatch::~X11PointerWatch() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    xcb_disconnect(m_connection);
}

void X11PointerWatch::Run() {
    std::optional<std::pair<int, int>> last;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // True only when stopping; a timeout goes on to ask. The lock is held through m_moved, so
        // that callback must not destroy the watch.
        if (m_wake.wait_for(lock, kInterval, [this] { return m_stopping; })) return;
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        if (!reply) {
            if (xcb_connection_has_error(m_connection)) return;  // the server has gone
            continue;
        }
        const std::pair<int, int> at{reply->root_x, reply->root_y};
        const bool sameScreen = reply->same_screen != 0;
        std::free(reply);
        if (!sameScreen) continue;
        // The first answer only sets the starting place.
        if (last && *last != at) m_moved();
        last = at;
    }
}

}  // namespace tapwell
