/*
 * Turns a step's stored screen condition into one verdict: act, skip the action or stop the run.
 * Await parses the condition, polls the screen through WaitForCondition when there is something
 * usable to wait for, and reports what went wrong. A condition that is met, or a stop during the
 * wait, decides the verdict directly; otherwise the time-out action does. The set of told keys
 * lasts until NewRun, so that has to be called at the start of a run.
 */
#include "engine/ConditionGate.h"

#include "common/NumberText.h"
#include "engine/ScreenCondition.h"
#include "support/ErrorStep.h"

namespace tapwell {
namespace {

std::string ActionWords(TimeoutAction action) {
    switch (action) {
        case TimeoutAction::GoOn: return "the step acts all the same";
        case TimeoutAction::Skip: return "the step's action is skipped";
        case TimeoutAction::Stop: break;
    }
    return "the run stops";
}

AfterCondition AfterFor(TimeoutAction action) {
    switch (action) {
        case TimeoutAction::GoOn: return AfterCondition::Act;
        case TimeoutAction::Skip: return AfterCondition::Skip;
        case TimeoutAction::Stop: break;
    }
    return AfterCondition::Stop;
}

}  // namespace

ConditionGate::ConditionGate(EngineState& state, EngineServices& services, RunSupport& support, RunControl& control)
    : m_state(state), m_services(services), m_support(support), m_control(control) {}

// Without an error step nothing is inserted, so the key is not used up. One key covers both kinds
// of message, so a step gets at most one of them in a run.
void ConditionGate::TellOnce(int key, const std::string& text) {
    if (!m_services.errorStep || !m_told.insert(key).second) return;
    m_services.errorStep(ScreenConditionError(text), ErrorStep::kStartButton);
}

AfterCondition ConditionGate::Await(const StepCondition& stored, std::optional<ScreenPoint> own, int key,
                                    const std::string& label, std::optional<ScreenPoint>& target, bool& waited) {
    // A step without a condition acts at once, with target and waited left as the caller set them.
    if (stored.Empty()) return AfterCondition::Act;
    const ParsedCondition parsed = ParseCondition(stored);
    std::string ignored;
    for (const std::string& value : parsed.ignored) ignored += (ignored.empty() ? "" : "; ") + value;
    std::string problem = parsed.unusable;
    // A picture is searched for without a position, and a colour may carry its own point; only a
    // colour with neither needs the step's position.
    if (parsed.condition && !own && parsed.condition->kind != ConditionKind::Picture && !parsed.condition->point) {
        problem = "the step's own position, where the colour is looked for, is no position";
    }
    // Stays empty when no wait is made, which is why each later test checks it before reading it.
    std::optional<ConditionOutcome> outcome;
    if (parsed.condition && problem.empty()) {
        ScreenWaitView view{m_services.loop, m_state.hint, [this] { return m_state.run->stopRequested; },
                            [this] { return m_state.options->showCount; },
                            [this] { return m_support.SaverCounting(); }};
        outcome = WaitForCondition(
            *parsed.condition, own.value_or(ScreenPoint{}), m_services.screen,
            m_services.pictureFolder.empty() ? m_services.settings.Path().parent_path() : m_services.pictureFolder,
            view);
        // Only ever raised: a true from an earlier wait survives one that took no time.
        waited = waited || outcome->waited > 0;
        if (outcome->end == ConditionEnd::Failed) problem = outcome->problem;
    }
    const TimeoutAction action = parsed.onTimeout;
    if (!problem.empty()) {
        TellOnce(key, label + ": the wait for the screen cannot be made: " + problem +
                          (ignored.empty() ? "" : "; " + ignored) + "; so " + ActionWords(action) + ".");
    } else if (!ignored.empty()) {
        TellOnce(key, label + ": " + ignored + ".");
    }
    // Tested before the time-out action, so that a stop during the wait is not turned into a click
    // by GoOn.
    if (outcome && outcome->end == ConditionEnd::Stopped) return AfterCondition::Stop;
    if (outcome && outcome->end == ConditionEnd::Met) {
        target = outcome->clickAt;
        m_support.ClearDeadline();  // the action is due the moment the screen showed it
        return AfterCondition::Act;
    }
    if (outcome && outcome->end == ConditionEnd::TimedOut && action == TimeoutAction::Stop && m_services.errorStep) {
        const ScreenCondition& c = *parsed.condition;
        m_services.errorStep(
            ScreenConditionError(label + ": waited " + FormatOneDecimal(outcome->waited) + " seconds for " +
                                 DescribeAwaited(c, c.point.value_or(own.value_or(ScreenPoint{}))) +
                                 ", which did not come, so the run stopped."),
            ErrorStep::kStartButton);
    }
    // Reached by a time-out and equally by a wait that could not be made: with Stop, an unreadable
    // screen ends the run too.
    if (action == TimeoutAction::Stop) m_control.StopRun();
    return AfterFor(action);
}

}  // namespace tapwell
