#pragma once

#include <cstdint>
#include <optional>
#include <set>

namespace tapwell {

// The keysyms the compositor's keyboard map can type: mutter types a keysym
// it is sent with a key of its current map, at the key's first three levels
// (plain, Shift, AltGr), and drops one no key has. Read from the map a
// Wayland client's keyboard is given (the first layout).
class CompositorKeymap {
public:
    // Nothing when the compositor at `displayName` (nullptr: $WAYLAND_DISPLAY)
    // cannot be reached or gives no keyboard map.
    static std::optional<CompositorKeymap> Fetch(const char* displayName);
    // The seat's capabilities (wl_seat's pointer 1, keyboard 2) as a new
    // client sees them; nothing when the compositor cannot be reached.
    static std::optional<std::uint32_t> SeatCapabilities(const char* displayName);
    // A map of the given keysyms (tests).
    explicit CompositorKeymap(std::set<std::uint32_t> keysyms) : m_keysyms(std::move(keysyms)) {}

    bool Types(std::uint32_t keysym) const { return m_keysyms.count(keysym) != 0; }
    std::size_t Size() const { return m_keysyms.size(); }

private:
    std::set<std::uint32_t> m_keysyms;
};

}  // namespace tapwell
