#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/InputOps.h"

namespace tapwell {

// The desktop's input, with key presses that come from outside it: another
// process asks for Escape, F6 or F12 (tapwell --stop, --pause, --capture) on a
// desktop that gives no global keys. Such a press reads as a tap of the key
// (pressed since the previous query, not down now), so the polls that act on
// the real key act on it the same way, in the same place. Everything else
// goes to the desktop unchanged.
class KeysFromOutside : public InputOps {
public:
    explicit KeysFromOutside(InputOps& desktop) : m_desktop(desktop) {}

    // The key counts as tapped at its next query; virtual-key codes outside
    // 0..255 are ignored.
    void Press(int virtualKey);

    ScreenPoint GetCursorPos() override { return m_desktop.GetCursorPos(); }
    bool PointerIsLive() override { return m_desktop.PointerIsLive(); }
    std::optional<ScreenPoint> PointerForCapture() override { return m_desktop.PointerForCapture(); }
    std::optional<ScreenPoint> PointerForCaptureUncovered(const std::function<void(ScreenPoint)>& uncovered) override {
        return m_desktop.PointerForCaptureUncovered(uncovered);
    }
    bool SetCursorPos(std::int32_t x, std::int32_t y) override { return m_desktop.SetCursorPos(x, y); }
    bool SetCursorPosForClick(std::int32_t x, std::int32_t y) override { return m_desktop.SetCursorPosForClick(x, y); }
    bool SendHeldInput() override { return m_desktop.SendHeldInput(); }
    bool ClickLeft() override { return m_desktop.ClickLeft(); }
    bool ClickRight() override { return m_desktop.ClickRight(); }
    bool MoveAbsolute(std::int32_t nx, std::int32_t ny) override { return m_desktop.MoveAbsolute(nx, ny); }
    ScreenSize GetScreenSize() override { return m_desktop.GetScreenSize(); }
    std::uint16_t GetAsyncKeyState(int virtualKey) override;
    ScreenPoint GetLeftPressPos() override { return m_desktop.GetLeftPressPos(); }
    bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) override {
        return m_desktop.SendKeyStrokes(strokes, wait);
    }
    std::vector<KeyStroke> TakeUntypedStrokes() override { return m_desktop.TakeUntypedStrokes(); }
    bool FocusFollowedClick() override { return m_desktop.FocusFollowedClick(); }
    void BeginClickBurst() override { m_desktop.BeginClickBurst(); }
    void EndClickBurst() override { m_desktop.EndClickBurst(); }
    void TakeStopKeys(bool taken) override { m_desktop.TakeStopKeys(taken); }
    DigitKeys TakeDigitKeys(bool taken) override { return m_desktop.TakeDigitKeys(taken); }
    void CatchClicks(bool on) override { m_desktop.CatchClicks(on); }
    InputRecorder* Recorder() override { return m_desktop.Recorder(); }

private:
    InputOps& m_desktop;
    std::array<bool, 256> m_pressed{};
};

}  // namespace tapwell
