#include "engine/SingleClickRun.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/NumberText.h"
#include "common/Version.h"
#include "engine/Clicks.h"
#include "engine/KeyDescription.h"
#include "settings/StepRecords.h"
#include "support/ErrorStep.h"

namespace tapwell {

SingleClickRun::SingleClickRun(EngineState& state, EngineServices& services, RunSupport& support, RunControl& control)
    : m_state(state),
      m_services(services),
      m_support(support),
      m_control(control),
      m_gate(state, services, support, control) {}

RunEnd SingleClickRun::Perform(std::optional<int> times) {
    ActiveRun active(m_state, m_services.input);
    if (!active.Entered()) return RunEnd::NotStarted;  // runs never nest
    m_gate.NewRun();
    try {
        return Run(times);
    } catch (const TapwellError& error) {
        // An error end does not stop: the stop flag stays clear and LOOP keeps its state.
        if (m_services.errorStep) m_services.errorStep(error, ErrorStep::kStartButton);
        return RunEnd::Failed;
    }
}

RunEnd SingleClickRun::Run(std::optional<int> times) {
    const SingleClickState& single = *m_state.single;
    m_services.ReportIfFailed(SaveSingleClickJob(m_services.settings, single.job));
    m_state.run.Edit().stopRequested = false;

    const std::string* required[4] = {&single.job.x, &single.job.y, &single.job.minutes, &single.job.seconds};
    bool missing = false;
    for (const std::string* field : required) missing = missing || field->empty();
    if (missing) {
        m_services.dialogs.MessageBox(kMissingFields, AppCaption(), MessageButtons::Ok, MessageIcon::Critical);
        for (int i = 0; i < 4; ++i) {
            if (required[i]->empty()) m_state.single.Edit().emptyMarks[static_cast<size_t>(i)] = true;
        }
        m_services.window.FocusLiveX();
        return RunEnd::NotStarted;
    }

    const StopCheck& stopped = m_support.Stopped();
    for (int done = 1;; ++done) {
        bool busy =
            m_support.Wait(m_support.VariedInterval(ToDouble(single.job.minutes) * 60 + ToDouble(single.job.seconds)));
        if (stopped()) return RunEnd::Stopped;  // nothing moved, nothing clicked
        std::optional<ScreenPoint> target;
        AfterCondition after = AfterCondition::Act;
        if (!single.job.wait.Empty()) {
            std::optional<ScreenPoint> own;
            if (const auto x = TryToInt32(single.job.x), y = TryToInt32(single.job.y); x && y)
                own = ScreenPoint{*x, *y};
            const StepCondition stored = single.job.wait;  // a copy: the wait's pumps may change the job
            after = m_gate.Await(stored, own, -1, "Single-Click", target, busy);
        }
        if (after == AfterCondition::Stop || stopped()) return RunEnd::Stopped;
        if (after == AfterCondition::Skip) {
            if (times ? done >= *times : !single.loop) {
                m_control.StopRun();
                return RunEnd::Finished;
            }
            if (!busy) m_support.IdleRepeat(true);
            if (stopped()) return RunEnd::Stopped;
            continue;
        }
        const ScreenPoint place =
            target ? m_support.Varied(target->x, target->y, m_support.ActionOffset())
                   : m_support.Varied(ToInt32(single.job.x), ToInt32(single.job.y), m_support.ActionOffset());
        m_services.loop.AwaitAction();  // the wait may end a moment early: the input goes at its deadline
        HeldPointerMove move(m_services.input);
        move.MoveTo(place);
        ActionReport report;
        report.actual = m_services.loop.Now();
        report.x = single.job.x;
        report.y = single.job.y;
        report.clicked = place;
        // The job's burst of one button, when that button is chosen.
        const auto burst = [&](bool chosen, ClickButton button, decltype(&ClickLeftTimes) clickTimes) {
            if (!chosen) return;
            const int clicks =
                clickTimes(m_services.input, m_services.loop, single.job.clicks, m_support.BurstStopped());
            busy = clicks > 0 || busy;
            report.button = button;
            report.clicks += clicks;
            m_support.ActionEnded();
            m_support.CountAction();
        };
        burst(single.rightClick, ClickButton::Right, &ClickRightTimes);
        // A stop during a burst ends the run at once: nothing more is clicked or typed.
        if (stopped()) {
            m_support.ReportAction(std::move(report));
            return RunEnd::Stopped;
        }
        burst(single.leftClick, ClickButton::Left, &ClickLeftTimes);
        if (stopped()) {
            m_support.ReportAction(std::move(report));
            return RunEnd::Stopped;
        }
        if (single.sendText) {
            m_services.input.ClickLeft();
            // A copy: handlers run between the pieces and may change the text.
            const std::string text = single.sendTextValue;
            // The text is for the window just clicked, which may not have the focus yet.
            AwaitFocusAfterClick(m_services.input, m_services.loop, stopped);
            m_services.input.TakeUntypedStrokes();  // what earlier typing left out is not this text's
            if (!stopped()) SendKeys(m_services.input, m_services.loop, text, false, stopped);
            // The text goes out once: what the desktop could not type is told once.
            const std::vector<KeyStroke> untyped = m_services.input.TakeUntypedStrokes();
            if (!untyped.empty() && m_services.errorStep) {
                m_services.errorStep(KeyDescriptionError("Single-Click: " + DescribeUntypedStrokes(untyped)),
                                     ErrorStep::kStartButton);
            }
            m_support.ActionEnded();
            m_state.single.Edit().sendText = false;  // the text goes out once
            busy = true;
            if (m_support.Observed()) {
                report.clicks += 1;
                const std::uint64_t strokes = CountKeyStrokes(text);
                report.typed = strokes - std::min<std::uint64_t>(strokes, untyped.size());
            }
        }
        m_services.input.SendHeldInput();  // no click may have taken it
        m_support.ReportAction(std::move(report));
        if (times ? done >= *times : !single.loop) {
            m_control.StopRun();
            return RunEnd::Finished;
        }
        if (!busy) m_support.IdleRepeat(true);
        if (stopped()) return RunEnd::Stopped;
    }
}

}  // namespace tapwell
