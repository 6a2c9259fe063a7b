#pragma once

#include "engine/InputOps.h"
#include "engine/InputRecorder.h"

namespace tapwell {

// Pointer, buttons, key state and keystrokes through the Win32 input functions.
// A recording hears the user's presses through the same low-level mouse hook,
// and keys through a low-level keyboard hook set while it records.
class Win32InputOps final : public InputOps, public InputRecorder {
public:
    // Watches the left button with a low-level mouse hook while it lives, so
    // that the place of a press is known; the thread must pump messages.
    Win32InputOps();
    ~Win32InputOps() override;
    Win32InputOps(const Win32InputOps&) = delete;
    Win32InputOps& operator=(const Win32InputOps&) = delete;

    ScreenPoint GetCursorPos() override;
    bool SetCursorPos(std::int32_t x, std::int32_t y) override;
    bool ClickLeft() override;
    bool ClickRight() override;
    bool MoveAbsolute(std::int32_t nx, std::int32_t ny) override;
    ScreenSize GetScreenSize() override;
    std::uint16_t GetAsyncKeyState(int virtualKey) override;
    ScreenPoint GetLeftPressPos() override;
    bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) override;
    InputRecorder* Recorder() override { return this; }

    // InputRecorder
    void StartRecording() override;
    void StopRecording() override;
    std::vector<RecordedInput> TakeRecorded() override;

private:
    ScreenPoint m_lastPosition;
    void* m_hook = nullptr;     // HHOOK
    void* m_keyHook = nullptr;  // HHOOK, while recording
};

}  // namespace tapwell
