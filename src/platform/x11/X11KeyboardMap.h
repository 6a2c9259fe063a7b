#pragma once

#include <cstdint>

struct _XDisplay;
struct _XkbDesc;

namespace tapwell {

// The server's keyboard map (XKB), shared by the key state, which turns key
// codes into virtual keys, and the typist, which looks up where a symbol sits.
// Fetched once and again only after the server said it changed, so a scan of
// all 256 virtual keys costs no round trips.
class X11KeyboardMap {
public:
    explicit X11KeyboardMap(_XDisplay* display) : m_display(display) {}
    ~X11KeyboardMap() { Release(); }
    X11KeyboardMap(const X11KeyboardMap&) = delete;
    X11KeyboardMap& operator=(const X11KeyboardMap&) = delete;

    // The map, fetched first if it is stale. When the server gives none the
    // last one stays (nullptr before the first), and it is asked again next time.
    _XkbDesc* Current();
    // Counts the maps fetched: whoever derives tables from the map rebuilds
    // them when this has changed since.
    std::uint64_t Generation() const { return m_generation; }
    void MarkStale() { m_stale = true; }
    // Frees the map now, before its connection closes.
    void Release();

private:
    _XDisplay* m_display;
    _XkbDesc* m_xkb = nullptr;
    bool m_stale = true;
    std::uint64_t m_generation = 0;
};

}  // namespace tapwell
