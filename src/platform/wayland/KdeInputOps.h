#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputOps.h"
#include "platform/wayland/KdeStopKeys.h"
#include "platform/wayland/LayoutKeys.h"
#include "platform/wayland/OutputLayout.h"
#include "platform/wayland/SeatClipboard.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_keyboard;
struct org_kde_kwin_fake_input;
struct zwlr_data_control_manager_v1;

namespace tapwell {

// The desktop on KDE Plasma (KWin), on a Wayland connection of its own,
// through KWin's fake input (org_kde_kwin_fake_input, version 4): absolute
// pointer motion in the compositor's logical layout coordinates (the
// layout's bounding box being the screen), buttons, and the keys of the
// compositor's own keyboard layout, pressed by their Linux input codes.
// KWin offers the interface only to a program that an installed desktop
// entry names with X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input.
//
// Typing finds each character's key in the layout that the compositor gives
// a wl_keyboard of the seat (LayoutKeys), with Shift for the second level.
// Characters the layout has no key for are pasted: the seat's clipboard is
// read (SeatClipboard, data control), made the characters, Ctrl+V is pressed
// and, once the focused window has taken them, the clipboard is given its
// old contents back (served by Tapwell from then on, so they last as long as
// it runs). Where that cannot be done (no data control, no V key, a window
// that does not take the paste within a second) they are counted for
// TakeUntypedStrokes, and the strokes' call returns false.
//
// What it cannot do, as on every Wayland desktop: know the pointer's
// position (GetCursorPos returns where Tapwell last put it), hear keys and
// buttons pressed elsewhere (GetAsyncKeyState reports Tapwell's own clicks,
// and Escape and F6 during a run through KWin's global shortcuts,
// KdeStopKeys; F12 and the digits are not heard), record the user's input
// (Recorder is null).
class KdeInputOps final : public InputOps {
public:
    // What it cannot do, as the player's first line says it.
    std::string Limits() const;

    // Whether the compositor at `displayName` (nullptr: $WAYLAND_DISPLAY)
    // offers fake input to this program; false also when it cannot be reached.
    static bool CompositorOffersIt(const char* displayName);

    // Connects, authenticates, reads the keyboard layout and waits until the
    // compositor has the fake device in use. Nothing, and a sentence for the
    // user in `problem`, when that fails.
    static std::unique_ptr<KdeInputOps> Open(const char* displayName, std::string& problem);

    ~KdeInputOps() override;
    KdeInputOps(const KdeInputOps&) = delete;
    KdeInputOps& operator=(const KdeInputOps&) = delete;

    // Where Tapwell last put the pointer; (0, 0) before it put it anywhere.
    ScreenPoint GetCursorPos() override;
    // Where the user moved the pointer is never known: POS says so, and a
    // capture finds nothing.
    bool PointerIsLive() override { return false; }
    std::optional<ScreenPoint> PointerForCapture() override { return std::nullopt; }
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
    std::vector<KeyStroke> TakeUntypedStrokes() override;
    // Registers Escape and F6 as global shortcuts for the run's time.
    void TakeStopKeys(bool taken) override;
    KdeStopKeys& StopKeys() { return m_stopKeys; }

    // Registry, seat and keyboard listeners (C callbacks).
    struct Listeners;
    friend struct Listeners;

private:
    explicit KdeInputOps(wl_display* display);
    bool Bind(std::string& problem);
    // Handles what the compositor has sent, without waiting.
    void DispatchPending();
    bool SendMotion(std::int32_t x, std::int32_t y);
    bool Click(std::uint32_t button, int virtualKey);
    // Flushes; with wait, also waits until the compositor has handled what was sent.
    bool Finish(bool wait);
    void SendKey(std::uint32_t inputCode, bool down);
    // Pastes `characters` through the clipboard; false when they were not taken.
    bool Paste(const std::u32string& characters);

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    std::uint32_t m_seatCapabilities = 0;
    wl_keyboard* m_keyboard = nullptr;
    org_kde_kwin_fake_input* m_fakeInput = nullptr;
    zwlr_data_control_manager_v1* m_dataControl = nullptr;
    std::unique_ptr<SeatClipboard> m_clipboard;
    std::uint32_t m_fakeInputVersion = 0;
    OutputLayout m_layout;
    std::optional<LayoutKeys> m_keys;

    ScreenPoint m_lastPos;
    bool m_heldMove = false;
    bool m_inBurst = false;
    int m_burstClicks = 0;
    static constexpr int kBurstSyncEvery = 128;
    static constexpr std::size_t kStrokesPerRoundTrip = 64;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    std::optional<ScreenPoint> m_leftPressAt;
    std::vector<KeyStroke> m_untyped;  // strokes of characters neither typed nor pasted
    KdeStopKeys m_stopKeys;
};

}  // namespace tapwell
