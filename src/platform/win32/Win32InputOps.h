#pragma once

#include "engine/InputOps.h"

namespace tapwell {

// Pointer, buttons, key state and keystrokes through the Win32 input functions.
class Win32InputOps final : public InputOps {
public:
    ScreenPoint GetCursorPos() override;
    bool SetCursorPos(std::int32_t x, std::int32_t y) override;
    bool ClickLeft() override;
    bool ClickRight() override;
    bool MoveAbsolute(std::int32_t nx, std::int32_t ny) override;
    ScreenSize GetScreenSize() override;
    std::uint16_t GetAsyncKeyState(int virtualKey) override;
    ScreenPoint GetLeftPressPos() override;
    bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) override;

private:
    ScreenPoint m_lastPosition;
};

}  // namespace tapwell
