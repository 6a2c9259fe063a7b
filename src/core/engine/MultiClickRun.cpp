#include "engine/MultiClickRun.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "engine/Clicks.h"
#include "engine/KeyDescription.h"
#include "engine/ScreenCondition.h"
#include "settings/StepRecords.h"
#include "support/ErrorStep.h"

namespace tapwell {
namespace {

// Runs one operation of the run; a failing one is skipped.
template <typename Operation>
void Attempt(Operation&& operation) {
    try {
        operation();
    } catch (const TapwellError&) {
    }
}

// A test of the run whose value cannot be computed counts as passed.
template <typename Test>
bool Passes(Test&& test) {
    try {
        return test();
    } catch (const TapwellError&) {
        return true;
    }
}

}  // namespace

MultiClickRun::MultiClickRun(EngineState& state, EngineServices& services, EngineTimers& timers, RunSupport& support,
                             RunControl& control, MouseSaver& saver)
    : m_state(state),
      m_services(services),
      m_timers(timers),
      m_support(support),
      m_control(control),
      m_saver(saver),
      m_gate(state, services, support, control) {}

RunEnd MultiClickRun::Perform(std::optional<int> passes) {
    ActiveRun active(m_state, m_services.input);
    if (!active.Entered()) return RunEnd::NotStarted;  // runs never nest
    m_refusedTexts.clear();
    m_untypedReported.clear();
    m_gate.NewRun();
    Start();
    for (int pass = 1;; ++pass) {
        const ColourWord idle = m_state.ThemeFontColour();
        const int rows = m_state.table->LoopRows();
        for (int i = 0; i < rows; ++i) {
            m_state.PaintNumber(i, idle);
            for (std::string Step::*field :
                 {&Step::x, &Step::y, &Step::minutes, &Step::seconds, &Step::clicks, &Step::loops}) {
                if ((m_state.table->Row(i).*field).empty()) (m_state.table.Edit().Row(i).*field).assign(1, '0');
            }
        }
        m_services.loop.Pump();
        const int count = m_state.table->StepCount();  // afresh for every pass
        bool busy = false;
        for (int i = 0; i < count; ++i) {
            if (!PerformStep(i, busy)) return RunEnd::Stopped;
        }
        // A stop that no wait has seen yet (a table of no steps, a burst cut
        // short in the last step) ends the run here rather than a pass later.
        if (m_state.run->stopRequested) return RunEnd::Stopped;
        if (passes ? pass >= *passes : !m_state.run->tableLoop) break;
        // A pass with nothing to wait for and nothing to click would spin.
        if (!busy) m_support.IdleRepeat(true);
    }
    m_state.PaintNumber(m_state.table->StepCount() - 1, kGreen);
    m_support.Wait(1);
    m_control.StopRun();
    return RunEnd::Finished;
}

void MultiClickRun::Start() {
    if (m_state.options->startMin) m_services.window.Minimise();
    if (m_state.options->mouseSaver) {
        m_timers.saverWatch->SetInterval(kSaverWatchInterval);
        m_timers.saverWatch->SetEnabled(true);
        m_state.saver.Edit().ticks = m_state.saver->delay;
        m_state.saver.Edit().lastX = 0;
        m_state.saver.Edit().lastY = 0;
    } else {
        m_timers.saverWatch->SetEnabled(false);
        m_timers.saverWatch->SetInterval(Milliseconds(0));
    }
    m_state.run.Edit().stopRequested = false;
    m_services.ReportIfFailed(SaveStepTable(m_services.settings, *m_state.table));
}

void MultiClickRun::Hold() {
    // The countdown ticks every 100 ms; wake at least that often.
    m_state.saver.Edit().released = false;
    while (!m_state.saver->released && !m_state.run->stopRequested) {
        m_services.loop.WaitForEvents(m_services.loop.Now() + std::chrono::seconds(1));
    }
}

namespace {

// Gives a step's loop field back the count it had when the step began, however
// the step ends: a stop must not leave the user's table changed.
class LoopFieldRestore {
public:
    LoopFieldRestore(EngineState& state, int row) : m_state(state), m_row(row), m_loops(state.table->Row(row).loops) {}
    ~LoopFieldRestore() {
        const Step* step = m_state.RowOrNull(m_row);
        if (!step || step->loops == m_loops) return;
        m_state.EditRow(m_row)->loops = m_loops;
    }
    LoopFieldRestore(const LoopFieldRestore&) = delete;
    LoopFieldRestore& operator=(const LoopFieldRestore&) = delete;

private:
    EngineState& m_state;
    int m_row;
    std::string m_loops;
};

}  // namespace

bool MultiClickRun::PerformStep(int row, bool& busy) {
    if (!m_state.RowOrNull(row)) return true;  // a row that no longer exists is skipped
    LoopFieldRestore restore(m_state, row);
    for (;;) {
        bool waited = false;
        for (;;) {
            if (m_saver.Counting()) Hold();
            m_state.run.Edit().currentStep = static_cast<std::int16_t>(row);
            m_state.PaintNumber(row, kRed);
            m_support.ClearDeadline();
            Attempt([&] {
                const Step* s = m_state.RowOrNull(row);
                if (s) {
                    const double interval = ToDouble(s->minutes) * 60 + ToDouble(s->seconds);
                    waited = m_support.Wait(m_support.VariedInterval(interval)) || waited;
                }
            });
            // The user moved the mouse during the wait: hold, then wait the
            // whole interval again.
            if (!m_saver.Counting()) break;
        }
        if (m_state.run->stopRequested) return false;
        std::optional<ScreenPoint> target;
        const AfterCondition after = AwaitCondition(row, target, waited);
        if (after == AfterCondition::Stop || m_state.run->stopRequested) return false;
        m_state.run.Edit().currentStep = static_cast<std::int16_t>(row);
        m_state.PaintNumber(row, kGreen);
        if (m_state.run->stopRequested) return false;
        const bool acted = after == AfterCondition::Act && Act(row, target);
        // A stop during the clicks or the typing ends the run now.
        if (m_state.run->stopRequested) return false;
        busy = busy || waited || acted;
        const Step* s = m_state.RowOrNull(row);
        if (!s) return true;
        const std::optional<double> loops = TryToDouble(s->loops);
        // A loop count that is not a number repeats the step for ever.
        if (loops && !(*loops > 0)) break;
        if (!waited && !acted) {
            m_support.IdleRepeat(!loops);
            if (m_state.run->stopRequested) return false;
        }
        Attempt([&] {
            if (Step* r = m_state.EditRow(row)) {
                r->loops = NumberToText(ToDouble(r->loops) - 1);
            }
        });
    }
    return true;
}

AfterCondition MultiClickRun::AwaitCondition(int row, std::optional<ScreenPoint>& target, bool& waited) {
    const Step* s = m_state.RowOrNull(row);
    if (!s || s->wait.Empty()) return AfterCondition::Act;
    std::optional<ScreenPoint> own;
    Attempt([&] { own = ScreenPoint{ToInt32(s->x), ToInt32(s->y)}; });
    const StepCondition stored = s->wait;  // a copy: the pumps of the wait may change the row
    return m_gate.Await(stored, own, row, "Step " + std::to_string(row + 1), target, waited);
}

bool MultiClickRun::Act(int row, std::optional<ScreenPoint> target) {
    InputOps& input = m_services.input;
    EventLoop& loop = m_services.loop;
    const StopCheck& stopped = m_support.Stopped();
    // The run's own moves are not the user's.
    m_state.saver.Set(&MouseSaverState::lastX, 0);
    m_state.saver.Set(&MouseSaverState::lastY, 0);
    const ScreenPoint offset = m_support.ActionOffset();
    if (m_state.options->smoothPointer) {
        loop.AwaitAction();
        m_timers.saverWatch->SetEnabled(false);
        Attempt([&] {
            const Step* s = m_state.RowOrNull(row);
            if (!s) return;
            const ScreenPoint to = target ? m_support.Varied(target->x, target->y, offset)
                                          : m_support.Varied(ToInt16(s->x), ToInt16(s->y), offset);
            GlideTo(input, loop, static_cast<std::int16_t>(to.x), static_cast<std::int16_t>(to.y),
                    m_support.BurstStopped());
        });
        m_timers.saverWatch->SetEnabled(true);
        // The glide let events through: a stop seen during it, or Escape
        // pressed at its end, leaves the pointer where it is and clicks nothing.
        if (m_support.BurstStopped()()) return false;
    }
    std::optional<ScreenPoint> place;
    Attempt([&] {
        if (target) {
            place = m_support.Varied(target->x, target->y, offset);
        } else if (const Step* s = m_state.RowOrNull(row)) {
            place = m_support.Varied(ToInt32(s->x), ToInt32(s->y), offset);
        }
    });
    // The wait may have ended a moment short of its deadline, so that all of
    // the above was done by then: the input itself goes at the deadline.
    loop.AwaitAction();
    HeldPointerMove move(input);
    if (place) move.MoveTo(*place);
    const Step* s = m_state.RowOrNull(row);
    if (!s) return false;
    if (!Passes([&] { return ToDouble(s->clicks) != 0; })) return false;
    ActionReport report;
    if (m_support.Observed()) {
        report.row = row;
        report.actual = loop.Now();
        report.x = target ? std::to_string(target->x) : s->x;
        report.y = target ? std::to_string(target->y) : s->y;
        report.clicked = place;
        report.button = s->button;
    }
    bool acted = false;
    // Every operation reads the row again: a nested handler may have changed it.
    if (s->button == ClickButton::Left) {
        Attempt([&] {
            if (const Step* r = m_state.RowOrNull(row)) {
                report.clicks = ClickLeftTimes(input, loop, r->clicks, m_support.BurstStopped());
                acted = report.clicks > 0;
            }
        });
        m_support.ActionEnded();
        Attempt([&] { m_support.CountAction(); });
    }
    s = m_state.RowOrNull(row);
    if (s && s->button == ClickButton::Right && !stopped()) {
        Attempt([&] {
            if (const Step* r = m_state.RowOrNull(row)) {
                const int clicks = ClickRightTimes(input, loop, r->clicks, m_support.BurstStopped());
                report.clicks += clicks;
                acted = clicks > 0 || acted;
            }
        });
        m_support.ActionEnded();
        Attempt([&] { m_support.CountAction(); });
    }
    s = m_state.RowOrNull(row);
    if (s && s->typing && !stopped()) {
        // A copy: the pumps between the pieces may change the row.
        const std::string text = s->textToType;
        // The keys are for the window the step clicked, which may not have
        // the focus yet.
        if (report.clicks > 0) AwaitFocusAfterClick(input, loop, stopped);
        if (!stopped()) Attempt([&] { SendKeys(input, loop, "{END}", true, stopped); });
        if (!stopped()) report.typed = TypeStepText(row, text);
        m_support.ActionEnded();
        acted = true;
    }
    m_support.ReportAction(std::move(report));
    return acted;
}

std::size_t MultiClickRun::ReportUntypedStrokes(int row) {
    const std::vector<KeyStroke> untyped = m_services.input.TakeUntypedStrokes();
    if (untyped.empty() || !m_services.errorStep || !m_untypedReported.insert(row).second) return untyped.size();
    m_services.errorStep(
        KeyDescriptionError("Step " + std::to_string(row + 1) + ": " + DescribeUntypedStrokes(untyped)),
        ErrorStep::kStartButton);
    return untyped.size();
}

std::uint64_t MultiClickRun::TypeStepText(int row, const std::string& text) {
    try {
        m_services.input.TakeUntypedStrokes();  // what earlier typing left out is not this step's
        SendKeys(m_services.input, m_services.loop, text, true, m_support.Stopped());
        const std::size_t untyped = ReportUntypedStrokes(row);
        const std::uint64_t strokes = CountKeyStrokes(text);
        // Only what was typed counts.
        return m_support.Observed() ? strokes - std::min<std::uint64_t>(strokes, untyped) : 0;
    } catch (const KeyDescriptionError& error) {
        // A text that cannot be typed is skipped like any failing operation,
        // but the user hears of it, once a run for each step.
        if (m_refusedTexts.insert(row).second && m_services.errorStep) {
            m_services.errorStep(KeyDescriptionError("Step " + std::to_string(row + 1) + ": " + error.Description()),
                                 ErrorStep::kStartButton);
        }
    } catch (const TapwellError&) {
    }
    return 0;
}

}  // namespace tapwell
