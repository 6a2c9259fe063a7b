#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/InputOps.h"
#include "platform/wayland/OutputLayout.h"
#include "platform/wayland/PointerOverlay.h"

struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct zwlr_layer_shell_v1;

namespace tapwell {

// What the Wayland backends that inject on a connection of their own (the
// wlroots one and KWin's) share: the connection and its dispatching, the
// output layout, the pointer's bookkeeping (the last place set, a move held
// back for the next click, clicks batched in a burst, Tapwell's own presses
// told to the key polls) and the layer-shell overlay that finds the pointer
// for captures and catches the clicks of click detection. A backend says
// how its device moves and clicks, and which keys the desktop hands it.
//
// Positions are the compositor's logical layout coordinates over all
// outputs, the layout's bounding box being the screen.
class WaylandInputOps : public InputOps {
public:
    ~WaylandInputOps() override;
    WaylandInputOps(const WaylandInputOps&) = delete;
    WaylandInputOps& operator=(const WaylandInputOps&) = delete;

    // The connection's socket, readable when the compositor has told something.
    int ConnectionFd() const;
    // Handles what the compositor has sent, without waiting (outputs added,
    // moved or removed, the overlay's pointer and keys).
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
    std::optional<ScreenPoint> PointerForCaptureUncovered(const std::function<void(ScreenPoint)>& uncovered) override;
    // Keeps the overlay over every output while on: the user's clicks land on
    // it, and are told as presses of the left button at their places; it has
    // the keyboard meanwhile, and Escape pressed on it is told as Escape.
    void CatchClicks(bool on) override;
    // Whether the overlay is shown now (tests).
    bool OverlayShown() const { return m_overlay && m_overlay->Shown(); }
    // Whether the compositor offers the layer shell the overlay needs.
    bool HasOverlay() const { return m_compositor && m_shm && m_layerShell && m_seat; }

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
    // Tapwell's own clicks (as presses of their button), the user's clicks
    // on the overlay while click detection catches them, Escape pressed on
    // that overlay, and Escape, F6, F12 and the digits as far as the desktop
    // hands them over (TakeDesktopKey); 0 for every other key. The desktop
    // tells of a key's press alone: a digit reads as down and pressed once,
    // as a digit hot key must, the others as pressed since the last query.
    std::uint16_t GetAsyncKeyState(int virtualKey) override;
    ScreenPoint GetLeftPressPos() override;

protected:
    explicit WaylandInputOps(wl_display* display) : m_display(display) {}

    // Connects to `displayName` (nullptr: $WAYLAND_DISPLAY); nothing, and a
    // sentence for the user in `problem`, when that fails.
    static wl_display* Connect(const char* displayName, std::string& problem);
    // The globals the compositor at `displayName` offers, by interface and
    // version; nothing when it cannot be reached.
    static std::optional<std::vector<std::pair<std::string, std::uint32_t>>> Globals(const char* displayName);

    // Binds the globals every such backend uses (outputs, the overlay's);
    // false for any other. Call it from the registry listener.
    bool AddSharedGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    void RemoveSharedGlobal(std::uint32_t name) { m_layout.RemoveGlobal(name); }

    // How the backend's device moves to a place inside the layout's box.
    virtual void SendMotion(ScreenPoint at, const OutputLayout::Box& box) = 0;
    // One whole click of an input-code button.
    virtual void SendClick(std::uint32_t button) = 0;
    // After the overlay went: a move by nothing where the compositor gives
    // the pointer to the window beneath only when it next moves (sway).
    virtual void SendStillMotion() = 0;
    // Whether Escape, F6, F12 or a digit reached Tapwell through the desktop
    // since the last call that asked for that key.
    virtual bool TakeDesktopKey(int virtualKey) = 0;
    // Whether any of the strokes types a digit: one that the desktop would
    // hand to Tapwell while it holds the digits, and not to the window.
    static bool TypesADigit(const std::vector<KeyStroke>& strokes);

    // Flushes; with wait, also waits until the compositor has handled what was sent.
    bool Finish(bool wait);
    // Handles the compositor's events until `done` says so or the time is up.
    void DispatchUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done);
    const OutputLayout& Layout() const { return m_layout; }

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    // Bound by the backend's registry listener; destroyed here.
    wl_seat* m_seat = nullptr;

    static constexpr std::size_t kStrokesPerRoundTrip = 64;

private:
    // Sends a move to a place on the layout, clamped to it.
    bool MoveTo(std::int32_t x, std::int32_t y);
    bool Click(std::uint32_t button, int virtualKey);
    // The overlay, made the first time it is needed; null without the layer shell.
    PointerOverlay* Overlay();
    // Where the pointer is over click detection's overlay; nothing when it
    // is not up or the pointer is not over it.
    std::optional<ScreenPoint> CaughtPointer() const;
    // Takes the overlay away, and the pointer is the windows' again.
    void HideOverlay();

    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    OutputLayout m_layout;
    std::unique_ptr<PointerOverlay> m_overlay;
    bool m_catchingClicks = false;
    // How long a capture waits for the compositor to say where the pointer
    // entered the overlay; it answers within some milliseconds.
    static constexpr std::chrono::milliseconds kOverlayWait{500};

    ScreenPoint m_lastPos;
    bool m_heldMove = false;
    bool m_inBurst = false;
    int m_burstClicks = 0;
    // A burst goes out in chunks, each waited for and at most one a
    // kBurstChunkTime. The compositor queues every click's events (about 64
    // bytes) for the window under the pointer and cuts off a window whose
    // queue it cannot hand over in time; unpaced, a 10,000-click burst went
    // out at about 390,000 clicks a second and a quarter of such bursts cost
    // the window its connection. Paced, 4,000 a second, a window may be busy
    // for a whole frame (16 ms) and keep up.
    static constexpr int kBurstChunk = 16;
    static constexpr std::chrono::microseconds kBurstChunkTime{4000};
    std::chrono::steady_clock::time_point m_chunkStart;
    // Tapwell's own presses since the previous query of their button.
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    std::optional<ScreenPoint> m_leftPressAt;
};

}  // namespace tapwell
