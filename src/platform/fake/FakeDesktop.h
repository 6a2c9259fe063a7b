#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/InputOps.h"

namespace tapwell {

// Operations of FakeDesktop that a test can make fail.
enum class FakeInputOp {
    GetCursorPos,
    SetCursorPos,
    ClickLeft,
    ClickRight,
    MoveAbsolute,
    GetScreenSize,
    GetAsyncKeyState,
    SendKeyStrokes,
    PointerForCapture,
};

// A simulated desktop: one screen, a pointer, per-key state and a log of every
// event, whether the program injected it or the (scripted) user made it.
//
// Log entries, one string each:
//   "set X,Y"          SetCursorPos(X, Y) as asked; the pointer goes to the point clamped to the screen
//                      (SetCursorPosForClick logs the same, and the move counts as held until
//                      a click, another injected operation or SendHeldInput sends it)
//   "move X,Y"         MoveAbsolute; X,Y is the pixel it landed on (NormalisedMoves() keeps what was passed)
//   "left X,Y"         ClickLeft at the pointer; "right X,Y" likewise
//   "keys: S S ..."    SendKeyStrokes without wait; "keys wait: S S ..." with it
//   "focus X,Y"        HandFocusOver gave the focus to the window clicked at X,Y
//   "user move X,Y"    MoveUserPointer; X,Y clamped to the screen
//   "user down 0xVK"   PressKey / PressButton, VK as two upper-case hex digits
//   "user up 0xVK"     ReleaseKey / ReleaseButton; TapKey logs a down and an up
// An injected operation made to fail logs its entry followed by " failed" and
// changes nothing. Queries (GetCursorPos, GetScreenSize, GetAsyncKeyState) are
// not logged.
// A stroke S is its modifiers ("+" Shift, "^" Ctrl, "%" Alt, in that order)
// followed by the character as UTF-8 or a named key in braces as NamedKey
// spells it ("{End}", "{F4}"); a space shows as "{Space}" and other control
// characters as "{U+000A}", so that strokes never run together.
class FakeDesktop : public InputOps {
public:
    struct SentKeys {
        std::vector<KeyStroke> strokes;
        bool wait = false;
    };

    FakeDesktop() = default;

    // InputOps
    ScreenPoint GetCursorPos() override;
    bool SetCursorPos(std::int32_t x, std::int32_t y) override;
    bool SetCursorPosForClick(std::int32_t x, std::int32_t y) override;
    bool SendHeldInput() override;
    bool ClickLeft() override;
    bool ClickRight() override;
    bool MoveAbsolute(std::int32_t nx, std::int32_t ny) override;
    ScreenSize GetScreenSize() override;
    std::uint16_t GetAsyncKeyState(int virtualKey) override;
    ScreenPoint GetLeftPressPos() override;
    bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) override;
    std::vector<KeyStroke> TakeUntypedStrokes() override;
    // Characters the desktop's keyboard layout lacks and that it types
    // around: their strokes are not sent (nor logged) but kept for
    // TakeUntypedStrokes, and the call returns false.
    void SetMissingCharacters(std::u32string missing) { m_missing = std::move(missing); }
    bool FocusFollowedClick() override;
    void BeginClickBurst() override;
    void EndClickBurst() override;
    void TakeStopKeys(bool taken) override { m_stopKeyChanges.push_back(taken); }
    InputRecorder* Recorder() override { return m_recorder; }
    bool PointerIsLive() override { return !m_pointerHidden; }
    std::optional<ScreenPoint> PointerForCapture() override;
    void CatchClicks(bool on) override { m_catchClicksChanges.push_back(on); }
    // Noted; answers what SetDigitKeys said (Heard at first).
    DigitKeys TakeDigitKeys(bool taken) override {
        m_digitKeyChanges.push_back(taken);
        return m_digitKeys;
    }
    // What the desktop does with the digits it is asked for.
    void SetDigitKeys(DigitKeys digits) { m_digitKeys = digits; }

    // A desktop that tells no program where the pointer is, as Wayland: from
    // now on GetCursorPos gives the last place the program set, and only
    // PointerForCapture (when it does not fail) the pointer's real place.
    void HidePointer() { m_pointerHidden = true; }

    // The listener to the user's own clicks and keys; none unless given.
    void SetRecorder(InputRecorder* recorder) { m_recorder = recorder; }

    // Set-up. The pointer is clamped into a new screen size.
    void SetScreenSize(std::int32_t width, std::int32_t height);
    void SetFailing(FakeInputOp op, bool failing = true);
    // Whether the log, the moves, the keys sent and the bursts are kept (the
    // default). A dry run of the player plays millions of actions and needs
    // only the pointer and the counts: its memory must not grow with them.
    void KeepRecords(bool keep) { m_keepRecords = keep; }
    void ClearFailures();
    // Characters the desktop has no key for and finds out only once it has
    // the strokes: they are logged as sent, nothing is typed for them, and
    // TakeUntypedStrokes gives them.
    void SetUntypable(std::u32string characters) { m_untypable = std::move(characters); }

    // A window manager that gives the focus to a clicked window late: after
    // each click FocusFollowedClick says no until HandFocusOver. Off at first:
    // the focus is where the click went at once.
    void SetFocusComesLate(bool late) { m_focusComesLate = late; }
    // The window manager's turn: the window last clicked gets the focus.
    void HandFocusOver();

    // What the user does.
    void MoveUserPointer(std::int32_t x, std::int32_t y);
    void PressKey(int virtualKey);
    void ReleaseKey(int virtualKey);
    void TapKey(int virtualKey);
    void PressButton() { PressKey(kVkLButton); }
    void ReleaseButton() { ReleaseKey(kVkLButton); }

    // What happened.
    const std::vector<std::string>& Log() const { return m_log; }
    void ClearLog() { m_log.clear(); }
    ScreenPoint Pointer() const { return m_pointer; }
    int LeftClicks() const { return m_leftClicks; }
    int RightClicks() const { return m_rightClicks; }
    const std::vector<ScreenPoint>& NormalisedMoves() const { return m_normalisedMoves; }
    const std::vector<SentKeys>& Sent() const { return m_sent; }
    bool IsDown(int virtualKey) const;
    // Each click burst begun: how many clicks it made, and whether it was ended.
    struct Burst {
        int clicks = 0;
        bool ended = false;
    };
    const std::vector<Burst>& Bursts() const { return m_bursts; }
    // Each TakeStopKeys, in order: true when a run took the stop keys.
    const std::vector<bool>& StopKeyChanges() const { return m_stopKeyChanges; }
    // Each CatchClicks, in order.
    const std::vector<bool>& CatchClicksChanges() const { return m_catchClicksChanges; }
    // Each TakeDigitKeys, in order.
    const std::vector<bool>& DigitKeyChanges() const { return m_digitKeyChanges; }
    // How often a capture asked where the pointer is.
    int CaptureQueries() const { return m_captureQueries; }
    // How often the program asked whether the focus followed a click.
    int FocusQueries() const { return m_focusQueries; }
    // A move from SetCursorPosForClick that nothing has sent yet: a real
    // desktop may not have made it.
    bool MoveHeld() const { return m_moveHeld; }

    // One stroke as the log shows it ("+a", "^{F4}").
    static std::string DescribeStroke(const KeyStroke& stroke);

private:
    bool Fails(FakeInputOp op) const { return m_failing.count(op) != 0; }
    void Record(std::string entry, bool failed);
    ScreenPoint Clamp(std::int32_t x, std::int32_t y) const;
    static std::string Point(ScreenPoint p);
    static std::string Hex(int virtualKey);

    ScreenSize m_screen{1024, 768};
    ScreenPoint m_pointer{};
    bool m_pointerHidden = false;
    ScreenPoint m_placedByProgram{};  // what a hidden pointer's GetCursorPos gives
    int m_captureQueries = 0;
    std::vector<bool> m_catchClicksChanges;
    std::vector<bool> m_digitKeyChanges;
    DigitKeys m_digitKeys = DigitKeys::Heard;
    ScreenPoint m_lastReported{};
    std::optional<ScreenPoint> m_leftPress;
    std::array<bool, 256> m_down{};
    std::array<bool, 256> m_pressedSinceQuery{};
    std::set<FakeInputOp> m_failing;
    std::u32string m_untypable;
    std::vector<KeyStroke> m_untyped;
    std::vector<std::string> m_log;
    std::vector<ScreenPoint> m_normalisedMoves;
    std::vector<SentKeys> m_sent;
    int m_leftClicks = 0;
    int m_rightClicks = 0;
    std::vector<Burst> m_bursts;
    bool m_inBurst = false;
    std::vector<bool> m_stopKeyChanges;
    bool m_moveHeld = false;
    bool m_focusComesLate = false;
    bool m_focusPending = false;
    int m_focusQueries = 0;
    bool m_keepRecords = true;
    std::u32string m_missing;
    InputRecorder* m_recorder = nullptr;
};

}  // namespace tapwell
