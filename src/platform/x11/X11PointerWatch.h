#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct xcb_connection_t;

namespace tapwell {

// Tells when the pointer has moved, asking the X server where it is every
// kInterval on a thread and a connection of its own. Another program's warp
// (xdotool mousemove, XWarpPointer) moves the pointer without any input
// event, so the input the backend listens to would never wake the sleeping
// polls for it. The asking is done apart from the event loop, which sleeps on
// while the pointer stands still: a question costs a few microseconds there,
// a turn of the loop many more.
class X11PointerWatch {
public:
    static constexpr std::chrono::milliseconds kInterval{100};

    // Watches the display (nullptr: $DISPLAY); `moved` runs on the watch's
    // thread after each question that found the pointer somewhere new. Null
    // when the display cannot be reached.
    static std::unique_ptr<X11PointerWatch> Start(const char* displayName, std::function<void()> moved);
    // Stops the thread and waits for it: `moved` is not running afterwards.
    ~X11PointerWatch();
    X11PointerWatch(const X11PointerWatch&) = delete;
    X11PointerWatch& operator=(const X11PointerWatch&) = delete;

private:
    X11PointerWatch(xcb_connection_t* connection, unsigned int root, std::function<void()> moved);
    void Run();

    xcb_connection_t* m_connection;
    unsigned int m_root;
    std::function<void()> m_moved;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace tapwell
