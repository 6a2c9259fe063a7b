#include "engine/MouseSaver.h"

#include <cstdio>

#include "common/NumberText.h"
#include "common/Version.h"
#include "settings/SettingsKeys.h"

namespace tapwell {
namespace {

// The pattern "00": at least two digits.
std::string TwoDigits(long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld", value);
    return buffer;
}

std::optional<std::int16_t> AcceptedDelay(const std::string& answer) {
    const std::optional<double> value = TryToDouble(answer);
    if (!value) return std::nullopt;
    const double rounded = RoundHalfEven(*value);
    if (rounded >= 1 && rounded <= 60) return static_cast<std::int16_t>(rounded);
    return std::nullopt;
}

}  // namespace

MouseSaver::MouseSaver(EngineState& state, EngineServices& services, EngineTimers& timers)
    : m_state(state), m_services(services), m_timers(timers) {}

std::string MouseSaver::Caption(int delay) { return "MouseSaver: " + std::to_string(delay); }

bool MouseSaver::Counting() const { return m_timers.saverCountdown->Enabled(); }

void MouseSaver::MenuClick() {
    if (m_state.options->mouseSaver) {
        m_state.options.Edit().mouseSaver = false;
        return;
    }
    m_state.options.Edit().mouseSaver = true;
    for (;;) {
        std::optional<std::string> answer =
            m_services.dialogs.InputBox(kDelayPrompt, kDelayTitle, std::to_string(m_state.saver->delay));
        if (!answer || answer->empty()) return;  // stays on with the delay it had
        if (std::optional<std::int16_t> delay = AcceptedDelay(*answer)) {
            m_services.ReportIfFailed(
                m_services.settings.WriteSetting(keys::kFormSection, keys::kMouseSaverDelayKey, *answer));
            m_state.saver.Edit().delay = *delay;
            return;
        }
        m_services.dialogs.MessageBox(kDelayRefused, kAppTitle, MessageButtons::Ok, MessageIcon::Information);
    }
}

void MouseSaver::WatchTick() {
    if (m_state.options->mouseSaver) {
        const ScreenPoint p = m_services.input.GetCursorPos();
        const auto x = static_cast<std::int16_t>(p.x), y = static_cast<std::int16_t>(p.y);
        const MouseSaverState& s = *m_state.saver;
        const std::int16_t lastX = s.lastX == 0 ? x : s.lastX;
        const std::int16_t lastY = s.lastY == 0 ? y : s.lastY;
        // Only a move on both axes counts: a run's own straight moves never do.
        bool moved = y != lastY && x != lastX;
        // With a tolerance, the last place stays until the pointer has gone
        // that far from it: a shaking hand never does, a slow real move does.
        const int tolerance = m_state.options->saverTolerance;
        const bool tolerated =
            moved && tolerance > 0 && (x - lastX) * (x - lastX) + (y - lastY) * (y - lastY) < tolerance * tolerance;
        if (tolerated) moved = false;
        if (moved) {
            m_timers.saverCountdown->SetEnabled(true);
            m_state.saver.Edit().ticks = s.delay * 10;
        }
        // Polled every 10 ms: the part is marked only when the pointer moved.
        if (!tolerated) {
            m_state.saver.Set(&MouseSaverState::lastX, x);
            m_state.saver.Set(&MouseSaverState::lastY, y);
        }
    }
    if (m_state.run->stopRequested) {
        m_timers.saverWatch->SetEnabled(false);
        m_timers.saverCountdown->SetEnabled(false);
    }
}

void MouseSaver::CountdownTick() {
    m_state.PaintNumber(m_state.run->currentStep, kYellow);
    const int ticks = m_state.saver->ticks;
    m_state.hint.Edit().text = "Delay: " + TwoDigits(ticks);
    m_state.saver.Edit().ticks = ticks - 1;
    // A stored delay of 0 or less would never count down to "00": it releases at once.
    if (m_state.hint->text == "Delay: 00" || ticks <= 0) {
        m_timers.saverCountdown->SetEnabled(false);
        m_state.saver.Edit().released = true;
        m_state.hint.Edit().text.clear();
    }
}

}  // namespace tapwell
