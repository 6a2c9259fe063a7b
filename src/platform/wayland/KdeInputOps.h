#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wayland/KdeStopKeys.h"
#include "platform/wayland/LayoutKeys.h"
#include "platform/wayland/SeatClipboard.h"
#include "platform/wayland/WaylandInputOps.h"

struct wl_registry;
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
// a wl_keyboard of the seat (LayoutKeys), with Shift for the second level
// and the layout's third-level key (AltGr) for the third and fourth.
// Characters the layout has no key for are pasted: the seat's clipboard is
// read (SeatClipboard, data control), made the characters, Ctrl+V is pressed
// and, once the focused window has taken them, the clipboard is given its
// old contents back (served by Tapwell from then on, so they last as long as
// it runs). Where that cannot be done (no data control, no V key, a window
// that does not take the paste within a second) they are counted for
// TakeUntypedStrokes, and the strokes' call returns false.
//
// What it cannot do, as on every Wayland desktop (WaylandInputOps says how
// the pointer is found for captures and click detection): know the
// pointer's live position (GetCursorPos returns where Tapwell last put or
// found it), hear keys pressed elsewhere (GetAsyncKeyState hears Escape and
// F6 during a run, F12 while the window program runs and the digits while
// "Enable HotKeys" is checked, through KWin's global shortcuts,
// KdeStopKeys), record the user's input (Recorder is null).
class KdeInputOps final : public WaylandInputOps {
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

    bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) override;
    std::vector<KeyStroke> TakeUntypedStrokes() override;
    // Registers Escape and F6 as global shortcuts for the run's time.
    void TakeStopKeys(bool taken) override;
    // Registers the digits as global shortcuts (Taken); NotHeard where the
    // shortcut service did not.
    DigitKeys TakeDigitKeys(bool taken) override;
    KdeStopKeys& StopKeys() { return m_stopKeys; }
    // Whether KWin's shortcut service was on the session bus when the backend
    // was made (false: Escape, F6 and F12 are not heard); the factory says.
    void SetShortcutsOffered(bool offered) { m_shortcutsOffered = offered; }
    bool ShortcutsOffered() const { return m_shortcutsOffered; }

    // Registry, seat and keyboard listeners (C callbacks).
    struct Listeners;
    friend struct Listeners;

private:
    explicit KdeInputOps(wl_display* display) : WaylandInputOps(display) {}
    bool Bind(std::string& problem);

    void SendMotion(ScreenPoint at, const OutputLayout::Box& box) override;
    void SendClick(std::uint32_t button) override;
    void SendStillMotion() override;
    bool TakeDesktopKey(int virtualKey) override;

    void SendKey(std::uint32_t inputCode, bool down);
    // Types the strokes (SendKeyStrokes less the digits' shortcuts).
    bool Type(const std::vector<KeyStroke>& strokes, bool wait);
    // Pastes `characters` through the clipboard; false when they were not taken.
    bool Paste(const std::u32string& characters);

    std::uint32_t m_seatCapabilities = 0;
    wl_keyboard* m_keyboard = nullptr;
    org_kde_kwin_fake_input* m_fakeInput = nullptr;
    zwlr_data_control_manager_v1* m_dataControl = nullptr;
    std::unique_ptr<SeatClipboard> m_clipboard;
    std::uint32_t m_fakeInputVersion = 0;
    std::optional<LayoutKeys> m_keys;
    bool m_shortcutsOffered = true;

    std::vector<KeyStroke> m_untyped;  // strokes of characters neither typed nor pasted
    KdeStopKeys m_stopKeys;
};

}  // namespace tapwell
