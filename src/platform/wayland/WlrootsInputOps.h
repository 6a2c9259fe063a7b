#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/SwayStopKeys.h"
#include "platform/wayland/VirtualKeymap.h"
#include "platform/wayland/WaylandInputOps.h"

struct wl_registry;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace tapwell {

// The desktop on a wlroots compositor (sway and its kin), on a Wayland
// connection of its own: a virtual pointer moves and clicks
// (zwlr_virtual_pointer_v1), a virtual keyboard types with a keymap Tapwell
// writes (zwp_virtual_keyboard_v1, VirtualKeymap).
//
// What Wayland does not give a client (WaylandInputOps says how the pointer
// is found for captures and click detection):
// - the pointer's position: GetCursorPos returns where Tapwell last put it
//   (or last found it), not where the user moved it since;
// - the keys pressed elsewhere: GetAsyncKeyState hears F12 where sway binds
//   it for us, Escape and F6 during a run and the digits while "Enable
//   HotKeys" is checked where sway binds them (SwayStopKeys), and no other
//   key;
// - the user's clicks and keys for recording: Recorder is null.
class WlrootsInputOps final : public WaylandInputOps {
public:
    // What it cannot do, as the player's first line says it (the player
    // neither captures nor binds F12).
    std::string Limits() const;

    // Whether the compositor at `displayName` (nullptr: $WAYLAND_DISPLAY)
    // offers the virtual pointer and keyboard managers; false also when it
    // cannot be reached.
    static bool CompositorOffersIt(const char* displayName);

    // Connects, makes the virtual devices and waits until the compositor has
    // them in use. Nothing, and a sentence for the user in `problem`, when
    // the connection fails or a protocol is missing.
    static std::unique_ptr<WlrootsInputOps> Open(const char* displayName, std::string& problem);

    ~WlrootsInputOps() override;
    WlrootsInputOps(const WlrootsInputOps&) = delete;
    WlrootsInputOps& operator=(const WlrootsInputOps&) = delete;

    bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) override;
    // Binds Escape and F6 for the run where sway's IPC was given.
    void TakeStopKeys(bool taken) override;
    // Binds the digits where sway's IPC was given (Taken), else NotHeard.
    DigitKeys TakeDigitKeys(bool taken) override;

    // Escape and F6 (during runs), F12 (while the program lasts) and the
    // digits (while "Enable HotKeys" is checked) through sway's key
    // bindings; without it they are not heard.
    void SetStopKeys(std::unique_ptr<SwayStopKeys> stopKeys) { m_stopKeys = std::move(stopKeys); }
    SwayStopKeys* StopKeys() { return m_stopKeys.get(); }

    // Registry listeners (C callbacks).
    struct Listeners;
    friend struct Listeners;

private:
    explicit WlrootsInputOps(wl_display* display) : WaylandInputOps(display) {}
    bool Bind(std::string& problem);

    void SendMotion(ScreenPoint at, const OutputLayout::Box& box) override;
    void SendClick(std::uint32_t button) override;
    void SendStillMotion() override;
    bool TakeDesktopKey(int virtualKey) override;

    std::uint32_t Now() const;
    bool SendKey(std::uint32_t inputCode, bool down);
    // Types the strokes with the virtual keyboard (SendKeyStrokes less the digits' bindings).
    bool Type(const std::vector<KeyStroke>& strokes, bool wait);
    // A keymap that holds every symbol of `keysyms` is in the compositor's hands.
    bool EnsureKeys(const std::vector<std::uint32_t>& keysyms);
    bool SendKeymap();

    zwlr_virtual_pointer_manager_v1* m_pointerManager = nullptr;
    zwp_virtual_keyboard_manager_v1* m_keyboardManager = nullptr;
    zwlr_virtual_pointer_v1* m_pointer = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;

    VirtualKeymap m_keymap;
    std::unique_ptr<SwayStopKeys> m_stopKeys;
};

}  // namespace tapwell
