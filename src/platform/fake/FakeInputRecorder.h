#pragma once

#include <string_view>
#include <vector>

#include "engine/EventLoop.h"
#include "engine/InputRecorder.h"

namespace tapwell {

// The user's clicks and keys as a test scripts them, timed by the event
// loop's clock (virtual time). What the user does while no recording listens
// is not heard. A click is shown to the click watcher as the test makes it.
class FakeInputRecorder : public InputRecorder {
public:
    explicit FakeInputRecorder(const EventLoop& clock) : m_clock(clock) {}

    // InputRecorder
    void StartRecording() override;
    void StopRecording() override;
    std::vector<RecordedInput> TakeRecorded() override;

    // What the user does, now.
    void UserClick(ScreenPoint at, ClickButton button = ClickButton::Left);
    void UserKey(const KeyStroke& stroke);
    // Each character of a text as one key, without modifiers.
    void UserTypes(std::u32string_view text);

    bool Listening() const { return m_listening; }
    int Starts() const { return m_starts; }

private:
    void Heard(RecordedInput input);

    const EventLoop& m_clock;
    bool m_listening = false;
    int m_starts = 0;
    TimePoint m_start{};
    std::vector<RecordedInput> m_heard;
};

}  // namespace tapwell
