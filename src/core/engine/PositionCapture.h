#pragma once

#include <functional>
#include <optional>

#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"

namespace tapwell {

// Fills step positions from the pointer without typing: the live read-out,
// F12, the digit hot keys and click detection. Keys and the left button are
// read globally, so capture works while another program has the focus.
class PositionCapture {
public:
    PositionCapture(EngineState& state, EngineServices& services, EngineTimers& timers);
    // Gives the desktop its digit keys back if "Enable HotKeys" still holds them.
    ~PositionCapture();
    PositionCapture(const PositionCapture&) = delete;
    PositionCapture& operator=(const PositionCapture&) = delete;

    // Every 50 ms: the POS panel shows the pointer.
    void LiveTick();
    // Every 100 ms: F12 fills the capture row; the row advances on release.
    void F12Tick();
    // Every 50 ms while on: a left click anywhere fills the capture row.
    void ClickDetectionTick();
    // Every 10 ms while on: "1".."9" fill rows 0..8, "0" row 9.
    void DigitTick();
    // "Click Detection Enabled": starts again at the first row, or ends.
    void ClickDetectionMenuClick();
    // "Enable HotKeys": the digits are asked of the desktop while it is
    // checked. What becomes of them once it is checked (Heard when this
    // unchecked it).
    DigitKeys HotKeysMenuClick();
    // One press and release of F12, from outside the key poll (a capture
    // asked for by another program): fills the capture row and moves on.
    void CaptureNow();
    // The next F12 (or CaptureNow) fills no row: it hands `take` the
    // pointer's place, as the desktop gives it at that moment (nothing when
    // it finds none), and its release moves no row on. Once only; `take` may
    // ask again. Given nothing, F12 captures as before. `whileUncovered`,
    // given, reads the screen at the place first, while the pointer's own
    // image is kept out of it (InputOps::PointerForCaptureUncovered).
    void DivertNextCapture(std::function<void(std::optional<ScreenPoint>)> take,
                           std::function<void(ScreenPoint)> whileUncovered = {});
    bool CaptureDiverted() const { return static_cast<bool>(m_divert); }

private:
    // The capture row, started again at row 0 when the table has become
    // shorter than it.
    int CaptureRowInTable();
    // F12 is down: fills the capture row and marks the next one.
    void F12Down();
    // F12 has been released: the next capture fills the next row.
    void F12Up();
    // Fills a row with the pointer's place: the read-out's text where it
    // follows the pointer, else the place the desktop finds for a capture
    // (the row is left as it was when it finds none).
    void CopyLiveInto(int row);
    void CopyInto(int row, const std::string& x, const std::string& y);
    // Hands the pointer's place to the diverted capture.
    void TakeDiverted();

    EngineState& m_state;
    EngineServices& m_services;
    EngineTimers& m_timers;
    std::function<void(std::optional<ScreenPoint>)> m_divert;
    std::function<void(ScreenPoint)> m_divertUncovered;
    bool m_divertedHeld = false;  // F12 went to m_divert and is still down
};

}  // namespace tapwell
