#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/EventLoop.h"
#include "engine/InputOps.h"
#include "support/Dialogs.h"

namespace tapwell {

// The player's boxes: everything goes to the boxes it wraps, but the run's
// pause is timed, so that the summary can tell pausing from lateness. Where
// nobody can answer a box (no terminal), the pause holds the run until F6 is
// pressed again, a stop comes or `ended` says so, and says on `err` that it does.
class PlayDialogs : public Dialogs {
public:
    // `waitForF6`: hold the pause here; otherwise the wrapped boxes hold it
    // (a terminal's Enter). `ended`: whether the run is to end (a stop, a signal).
    PlayDialogs(Dialogs& boxes, EventLoop& loop, InputOps& input, std::ostream& err, bool waitForF6,
                std::function<bool()> ended);

    DialogAnswer MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                            MessageIcon icon) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText,
                                        std::optional<DialogPosition> position = std::nullopt) override;

    // How long the run was paused between `from` and `to`.
    Clock::duration PausedBetween(TimePoint from, TimePoint to) const;
    // Pauses that ended before `when` are no longer asked about.
    void ForgetBefore(TimePoint when);
    // All the pausing so far.
    Clock::duration TotalPaused() const { return m_total; }

    static constexpr const char* kWaitForF6 = "tapwell: Paused. Press F6 to go on (Escape stops).";

private:
    struct Pause {
        TimePoint from;
        TimePoint to;
    };
    void HoldUntilF6();

    Dialogs& m_boxes;
    EventLoop& m_loop;
    InputOps& m_input;
    std::ostream& m_err;
    bool m_waitForF6;
    std::function<bool()> m_ended;
    bool m_paused = false;
    bool m_pressedAgain = false;
    bool m_releasedSincePause = false;
    // The pauses that actions after them may still overlap; few, as each
    // action forgets the ones before it.
    std::vector<Pause> m_pauses;
    Clock::duration m_total{};
};

}  // namespace tapwell
