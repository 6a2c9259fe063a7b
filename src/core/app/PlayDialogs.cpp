#include "app/PlayDialogs.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "engine/RunControl.h"

namespace tapwell {
namespace {

// How often the held pause looks at F6: a tap is a few tens of milliseconds.
constexpr Milliseconds kF6Look{50};

bool IsPauseBox(const std::string& text, const std::string& title) {
    return text == RunControl::kPauseText && title == RunControl::kPauseTitle;
}

}  // namespace

PlayDialogs::PlayDialogs(Dialogs& boxes, EventLoop& loop, InputOps& input, std::ostream& err, bool waitForF6,
                         std::function<bool()> ended)
    : m_boxes(boxes), m_loop(loop), m_input(input), m_err(err), m_waitForF6(waitForF6), m_ended(std::move(ended)) {}

DialogAnswer PlayDialogs::MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                                     MessageIcon icon) {
    if (!IsPauseBox(text, title)) return m_boxes.MessageBox(text, title, buttons, icon);
    if (m_paused) {
        // The run's F6 poll goes on while the pause holds: it saw F6 again.
        // A key still held from the press that paused does not count.
        if (m_releasedSincePause) m_pressedAgain = true;
        return DialogAnswer::Ok;
    }
    m_paused = true;
    const TimePoint from = m_loop.Now();
    if (m_waitForF6) {
        HoldUntilF6();
    } else {
        m_boxes.MessageBox(text, title, buttons, icon);
    }
    const TimePoint to = m_loop.Now();
    m_paused = false;
    m_pauses.push_back({from, to});
    m_total += to - from;
    return DialogAnswer::Ok;
}

void PlayDialogs::HoldUntilF6() {
    m_err << kWaitForF6 << std::endl;
    m_pressedAgain = false;
    m_releasedSincePause = false;
    while (!m_pressedAgain && !(m_ended && m_ended())) {
        m_loop.WaitForEvents(m_loop.Now() + kF6Look);
        // Looking here as well as through the run's poll: whichever of the
        // two asks first after a tap is the one that hears of it.
        const std::uint16_t state = m_input.GetAsyncKeyState(kVkF6);
        const bool pressed = (state & kKeyPressedSinceLastQuery) != 0, down = (state & kKeyDownNow) != 0;
        // Pressed and let go since the last look is a tap, whatever came before.
        if ((m_releasedSincePause && (pressed || down)) || (pressed && !down)) m_pressedAgain = true;
        if (!down) m_releasedSincePause = true;
    }
}

std::optional<std::string> PlayDialogs::InputBox(const std::string& prompt, const std::string& title,
                                                 const std::string& defaultText,
                                                 std::optional<DialogPosition> position) {
    return m_boxes.InputBox(prompt, title, defaultText, position);
}

Clock::duration PlayDialogs::PausedBetween(TimePoint from, TimePoint to) const {
    Clock::duration paused{};
    for (const Pause& pause : m_pauses) {
        const TimePoint start = std::max(pause.from, from), end = std::min(pause.to, to);
        if (end > start) paused += end - start;
    }
    return paused;
}

void PlayDialogs::ForgetBefore(TimePoint when) {
    std::erase_if(m_pauses, [when](const Pause& pause) { return pause.to <= when; });
}

}  // namespace tapwell
