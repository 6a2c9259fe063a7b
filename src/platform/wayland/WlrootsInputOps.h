#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputOps.h"
#include "platform/wayland/OutputLayout.h"
#include "platform/wayland/PointerOverlay.h"
#include "platform/wayland/SwayStopKeys.h"
#include "platform/wayland/VirtualKeymap.h"

struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_shm;
struct zwlr_layer_shell_v1;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace tapwell {

// The desktop on a wlroots compositor (sway and its kin), on a Wayland
// connection of its own: a virtual pointer moves and clicks
// (zwlr_virtual_pointer_v1), a virtual keyboard types with a keymap Tapwell
// writes (zwp_virtual_keyboard_v1, VirtualKeymap). Positions are the
// compositor's logical layout coordinates over all outputs, the layout's
// bounding box being the screen.
//
// What Wayland does not give a client:
// - the pointer's position: GetCursorPos returns where Tapwell last put it
//   (or last found it), not where the user moved it since. A capture finds
//   it with a transparent overlay shown for a few milliseconds
//   (PointerOverlay, where the compositor has the layer shell); while click
//   detection keeps the overlay up, the pointer is followed live over it;
// - the keys and buttons pressed elsewhere: GetAsyncKeyState reports
//   Tapwell's own clicks (as presses of their button), the user's clicks on
//   the overlay while click detection catches them, F12 where sway binds it
//   for us, Escape and F6 during a run where sway binds them (SwayStopKeys),
//   and 0 for every other key: the digits do not capture positions;
// - the user's clicks and keys for recording: Recorder is null.
class WlrootsInputOps final : public InputOps {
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

    // The connection's socket, readable when the compositor has told something.
    int ConnectionFd() const;
    // Handles what the compositor has sent, without waiting (outputs added,
    // moved or removed).
    void DispatchPending();

    // Where Tapwell last put or found the pointer; (0, 0) before that. While
    // click detection's overlay is up, where the pointer is over it.
    ScreenPoint GetCursorPos() override;
    // Only while click detection's overlay is up and the pointer over it.
    bool PointerIsLive() override;
    // Shows the overlay until the compositor says where the pointer entered
    // it, at most kOverlayWait, and takes it away again; nothing without the
    // layer shell or when no answer came.
    std::optional<ScreenPoint> PointerForCapture() override;
    // Keeps the overlay over every output while on: the user's clicks land on
    // it, and are told as presses of the left button at their places; it has
    // the keyboard meanwhile, and Escape pressed on it is told as Escape.
    void CatchClicks(bool on) override;
    // Whether the overlay is shown now (tests).
    bool OverlayShown() const { return m_overlay && m_overlay->Shown(); }
    bool SetCursorPos(std::int32_t x, std::int32_t y) override;
    bool SetCursorPosForClick(std::int32_t x, std::int32_t y) override;
    bool SendHeldInput() override;
    bool ClickLeft() override;
    bool ClickRight() override;
    void BeginClickBurst() override;
    void EndClickBurst() override;
    bool MoveAbsolute(std::int32_t nx, std::int32_t ny) override;
    // The bounding box of the output layout; 0 x 0 before any output is known.
    ScreenSize GetScreenSize() override;
    std::uint16_t GetAsyncKeyState(int virtualKey) override;
    ScreenPoint GetLeftPressPos() override;
    bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) override;
    // Binds Escape and F6 for the run where sway's IPC was given.
    void TakeStopKeys(bool taken) override;

    // Escape and F6 (during runs) and F12 (while the program lasts) through
    // sway's key bindings; without it they are not heard.
    void SetStopKeys(std::unique_ptr<SwayStopKeys> stopKeys) { m_stopKeys = std::move(stopKeys); }
    SwayStopKeys* StopKeys() { return m_stopKeys.get(); }

    // Registry listeners (C callbacks).
    struct Listeners;
    friend struct Listeners;

private:
    explicit WlrootsInputOps(wl_display* display);
    bool Bind(std::string& problem);
    // The overlay, made the first time it is needed; null without the layer shell.
    PointerOverlay* Overlay();
    std::vector<PointerOverlay::Screen> Screens() const;
    // Where the pointer is over click detection's overlay; nothing when it
    // is not up or the pointer is not over it.
    std::optional<ScreenPoint> CaughtPointer() const;
    // Takes the overlay away, and the pointer is the windows' again.
    void HideOverlay();
    // Handles the compositor's events until `done` says so or the time is up.
    void DispatchUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done);

    // Sends a move to a place on the layout, clamped to it, and a frame.
    bool SendMotion(std::int32_t x, std::int32_t y);
    bool Click(std::uint32_t button, int virtualKey);
    // Flushes; with wait, also waits until the compositor has handled what was sent.
    bool Finish(bool wait);
    std::uint32_t Now() const;
    bool SendKey(std::uint32_t inputCode, bool down);
    // A keymap that holds every symbol of `keysyms` is in the compositor's hands.
    bool EnsureKeys(const std::vector<std::uint32_t>& keysyms);
    bool SendKeymap();

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_virtual_pointer_manager_v1* m_pointerManager = nullptr;
    zwp_virtual_keyboard_manager_v1* m_keyboardManager = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    std::unique_ptr<PointerOverlay> m_overlay;
    bool m_catchingClicks = false;
    // How long a capture waits for the compositor to say where the pointer
    // entered the overlay; it answers within some milliseconds.
    static constexpr std::chrono::milliseconds kOverlayWait{500};
    zwlr_virtual_pointer_v1* m_pointer = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    OutputLayout m_layout;

    ScreenPoint m_lastPos;
    bool m_heldMove = false;
    bool m_inBurst = false;
    int m_burstClicks = 0;
    static constexpr int kBurstSyncEvery = 128;
    static constexpr std::size_t kStrokesPerRoundTrip = 64;
    // Tapwell's own presses since the previous query of their button.
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    std::optional<ScreenPoint> m_leftPressAt;

    VirtualKeymap m_keymap;
    std::unique_ptr<SwayStopKeys> m_stopKeys;
};

}  // namespace tapwell
