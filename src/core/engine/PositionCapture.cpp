#include "engine/PositionCapture.h"

#include <optional>
#include <string>
#include <utility>

namespace tapwell {

PositionCapture::PositionCapture(EngineState& state, EngineServices& services, EngineTimers& timers)
    : m_state(state), m_services(services), m_timers(timers) {}

PositionCapture::~PositionCapture() {
    // A desktop that took the digits for us keeps them from every window until told.
    if (m_state.options->hotKeys) m_services.input.TakeDigitKeys(false);
}

void PositionCapture::LiveTick() {
    if (!m_services.input.PointerIsLive()) {
        // Only where this program put the pointer itself is known: a place
        // shown would soon be a stale one.
        if (!m_state.capture->liveKnown) return;
        m_state.capture.Edit().liveKnown = false;
        m_state.capture.Edit().liveX = kUnknownPosition;
        m_state.capture.Edit().liveY = kUnknownPosition;
        return;
    }
    if (!m_state.capture->liveKnown) m_state.capture.Edit().liveKnown = true;
    const ScreenPoint p = m_services.input.GetCursorPos();
    std::string x = std::to_string(p.x), y = std::to_string(p.y);
    if (x == m_state.capture->liveX && y == m_state.capture->liveY) return;
    m_state.capture.Edit().liveX = std::move(x);
    m_state.capture.Edit().liveY = std::move(y);
}

int PositionCapture::CaptureRowInTable() {
    if (m_state.capture->captureRow >= m_state.table->LoopRows() && m_state.capture->captureRow > 0)
        m_state.capture.Edit().captureRow = 0;
    return m_state.capture->captureRow;
}

void PositionCapture::CopyLiveInto(int row) {
    if (m_services.input.PointerIsLive()) {
        CopyInto(row, m_state.capture->liveX, m_state.capture->liveY);
        return;
    }
    if (const std::optional<ScreenPoint> p = m_services.input.PointerForCapture())
        CopyInto(row, std::to_string(p->x), std::to_string(p->y));
}

void PositionCapture::CopyInto(int row, const std::string& x, const std::string& y) {
    if (Step* step = m_state.EditRow(row)) {
        step->x = x;
        step->y = y;
    }
}

void PositionCapture::F12Tick() {
    if (m_services.input.GetAsyncKeyState(kVkF12) != 0) {
        // A diverted press fills nothing while it is held either.
        if (m_divertedHeld) return;
        if (m_divert) {
            m_divertedHeld = true;
            TakeDiverted();
            return;
        }
        F12Down();
    } else if (m_divertedHeld) {
        m_divertedHeld = false;
    } else if (m_state.capture->f12Held) {
        F12Up();
    }
}

void PositionCapture::DivertNextCapture(std::function<void(std::optional<ScreenPoint>)> take,
                                        std::function<void(ScreenPoint)> whileUncovered) {
    m_divert = std::move(take);
    m_divertUncovered = m_divert ? std::move(whileUncovered) : std::function<void(ScreenPoint)>();
}

void PositionCapture::TakeDiverted() {
    // Taken first: what it calls may divert the next capture again.
    const std::function<void(std::optional<ScreenPoint>)> take = std::exchange(m_divert, {});
    const std::function<void(ScreenPoint)> uncovered = std::exchange(m_divertUncovered, {});
    std::optional<ScreenPoint> at;
    if (m_services.input.PointerIsLive()) {
        at = m_services.input.GetCursorPos();
        if (uncovered) uncovered(*at);
    } else {
        at = m_services.input.PointerForCaptureUncovered(uncovered);
    }
    take(at);
}

void PositionCapture::F12Down() {
    m_state.capture.Edit().f12Held = true;
    const int last = m_state.table->StepCount() - 1;
    const ColourWord idle = m_state.ThemeFontColour();
    if (CaptureRowInTable() == last) {
        m_state.PaintNumber(last, idle);
        m_state.PaintNumber(0, kRed);
        CopyLiveInto(last);
        m_state.capture.Edit().captureRow = -1;
    } else {
        if (m_state.capture->captureRow == -1) m_state.capture.Edit().captureRow = 0;
        const int row = m_state.capture->captureRow;
        m_state.PaintNumber(row, idle);
        m_state.PaintNumber(row + 1, kRed);
        CopyLiveInto(row);
    }
}

void PositionCapture::F12Up() {
    m_state.capture.Edit().f12Held = false;
    ++m_state.capture.Edit().captureRow;
}

void PositionCapture::CaptureNow() {
    if (m_divert) {
        TakeDiverted();
        return;
    }
    // Where the pointer is read live the read-out may be up to a poll old.
    if (m_services.input.PointerIsLive()) LiveTick();
    F12Down();
    F12Up();
}

void PositionCapture::ClickDetectionTick() {
    if (m_services.input.GetAsyncKeyState(kVkLButton) != 0) {
        m_state.capture.Edit().buttonHeld = true;
        if (m_state.capture->captureRow < 0) m_state.capture.Edit().captureRow = 0;
        const int row = CaptureRowInTable();
        const int last = m_state.table->StepCount() - 1;
        m_state.PaintNumber(row, m_state.ThemeFontColour());
        // Where the button went down, not where the 50 ms read-out last saw
        // the pointer: a quick move-and-click would store the place before.
        const ScreenPoint press = m_services.input.GetLeftPressPos();
        CopyInto(row, std::to_string(press.x), std::to_string(press.y));
        if (row != last && row + 1 < m_state.table->RowCount()) {
            m_state.PaintNumber(row + 1, kRed);
            m_services.window.FocusStepField(row + 1, StepField::X);
        } else {
            // The last row is filled: detection is over. Its release is not
            // seen, so the capture row stays on the last row.
            m_services.input.CatchClicks(false);
            m_timers.clickDetection->SetEnabled(false);
            m_state.options.Edit().clickDetection = false;
        }
    } else if (m_state.capture->buttonHeld) {
        m_state.capture.Edit().buttonHeld = false;
        ++m_state.capture.Edit().captureRow;
    }
}

void PositionCapture::DigitTick() {
    // Only the digit keys are asked: asking every key, as a full scan would,
    // also uses up the "pressed since the previous query" of Escape, F6 and
    // F12 before their own polls see it, and a quick tap of Escape is lost.
    for (int key = kVk0; key <= kVk0 + 9; ++key) {
        if (m_services.input.GetAsyncKeyState(key) != (kKeyDownNow | kKeyPressedSinceLastQuery)) continue;
        const int row = key == kVk0 ? 9 : key - kVk0 - 1;
        if (row < m_state.table->LoopRows()) CopyLiveInto(row);
    }
}

void PositionCapture::ClickDetectionMenuClick() {
    if (m_state.options->clickDetection) {
        m_services.input.CatchClicks(false);
        m_timers.clickDetection->SetEnabled(false);
        m_state.options.Edit().clickDetection = false;
    } else {
        m_state.capture.Edit().captureRow = 0;
        // The click that chose this menu item is not a position to capture:
        // forget that the button was pressed before detection began.
        m_services.input.GetAsyncKeyState(kVkLButton);
        m_services.input.CatchClicks(true);
        m_timers.clickDetection->SetEnabled(true);
        m_services.window.FocusStepField(0, StepField::X);
        m_state.PaintNumber(0, kRed);
        m_state.options.Edit().clickDetection = true;
    }
}

DigitKeys PositionCapture::HotKeysMenuClick() {
    const bool on = !m_state.options->hotKeys;
    m_state.options.Edit().hotKeys = on;
    m_timers.digitKeys->SetEnabled(on);
    const DigitKeys digits = m_services.input.TakeDigitKeys(on);
    return on ? digits : DigitKeys::Heard;
}

}  // namespace tapwell
