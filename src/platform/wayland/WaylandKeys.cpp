/*
 * Looks up one keysym number for each stroke, makes millisecond stamps from the steady clock and
 * holds the calling thread for a fixed pause after devices are made, with no state kept between
 * calls.
 */
#include "platform/wayland/WaylandKeys.h"

#include <chrono>
#include <thread>

#include "platform/x11/X11KeyTable.h"

namespace tapwell {

namespace {

constexpr std::chrono::milliseconds kDeviceWarmUp{80};

}  // namespace

void WarmUpNewDevices() { std::this_thread::sleep_for(kDeviceWarmUp); }

std::vector<std::uint32_t> KeysymsOf(const std::vector<KeyStroke>& strokes) {
    // The key table the X11 backend types with serves here too.
    std::vector<std::uint32_t> keysyms;
    keysyms.reserve(strokes.size());
    for (const KeyStroke& stroke : strokes) {
        // A named key wins over the character, which is looked up only for NamedKey::None.
        const KeySymValue keysym =
            stroke.key == NamedKey::None ? KeysymForCharacter(stroke.character) : KeysymForNamedKey(stroke.key);
        keysyms.push_back(static_cast<std::uint32_t>(keysym));
    }
    return keysyms;
}

std::uint32_t EventTime() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so stamps wrap after about 49.7 days.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace tapwell
