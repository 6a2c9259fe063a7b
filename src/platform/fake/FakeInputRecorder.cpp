/*
 * Turns scripted clicks and keys into timed entries. UserClick and UserKey each build one and pass
 * it to Heard, which queues it for TakeRecorded only between StartRecording and StopRecording.
 */
#include "platform/fake/FakeInputRecorder.h"

#include <utility>

namespace tapwell {

void FakeInputRecorder::StartRecording() {
    m_heard.clear();
    m_listening = true;
    ++m_starts;
    m_start = m_clock.Now();
}

void FakeInputRecorder::StopRecording() {
    m_listening = false;
    // Entries not yet taken are dropped here, so TakeRecorded must come before the stop.
    m_heard.clear();
}

std::vector<RecordedInput> FakeInputRecorder::TakeRecorded() { return std::exchange(m_heard, {}); }

void FakeInputRecorder::Heard(RecordedInput input) {
    if (!m_listening) return;
    input.sinceStart = std::chrono::duration_cast<Milliseconds>(m_clock.Now() - m_start);
    // The time is already set when the click is passed on, but the click is not yet in the list.
    if (input.kind == RecordedInput::Kind::Click) ClickHeard(input);
    m_heard.push_back(std::move(input));
}

void FakeInputRecorder::UserClick(ScreenPoint at, ClickButton button) {
    RecordedInput input;
    input.kind = RecordedInput::Kind::Click;
    input.at = at;
    input.button = button;
    Heard(input);
}

void FakeInputRecorder::UserKey(const KeyStroke& stroke) {
    RecordedInput input;
    input.kind = RecordedInput::Kind::Key;
    input.stroke = stroke;
    Heard(input);
}

void FakeInputRecorder::UserTypes(std::u32string_view text) {
    for (char32_t c : text) UserKey(KeyStroke{NamedKey::None, c});
}

}  // namespace tapwell
