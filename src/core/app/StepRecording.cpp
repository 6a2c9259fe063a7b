#include "app/StepRecording.h"

#include <algorithm>
#include <string_view>

#include "app/ClickPictures.h"
#include "app/StepCount.h"
#include "common/Version.h"
#include "engine/KeyDescription.h"

namespace tapwell {
namespace {

// Characters as the editor's box counts them: UTF-16 units.
std::size_t BoxLength(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) continue;  // inside a character
        units += byte >= 0xF0 ? 2 : 1;        // beyond the first plane: a surrogate pair
    }
    return units;
}

}  // namespace

StepRecording::StepRecording(EngineState& state, EngineServices& services, EngineTimers& timers, StepCount& steps)
    : m_state(state), m_services(services), m_timers(timers), m_steps(steps) {}

std::string StepRecording::HintText(int steps) {
    // Short enough for the title bar's small hint box: whole, it says that
    // steps are being recorded, how many, and how to end it.
    return "Rec " + std::to_string(steps) + ", Esc ends";
}

std::string StepRecording::NoPicturesHint(int steps) { return "Rec " + std::to_string(steps) + ", no pictures"; }

void StepRecording::SplitWait(Milliseconds wait, std::string& minutes, std::string& seconds) {
    // To the nearest tenth, halves up: the table's seconds keep one decimal.
    const long long tenths = wait.count() <= 0 ? 0 : (wait.count() + 50) / 100;
    minutes = std::to_string(tenths / 600);
    const long long secondTenths = tenths % 600;
    seconds = std::to_string(secondTenths / 10) + "." + std::to_string(secondTenths % 10);
}

void StepRecording::MenuClick() {
    if (Recording()) {
        End();
    } else {
        Start();
    }
}

void StepRecording::Start() {
    InputRecorder* recorder = m_services.input.Recorder();
    // Nothing to listen with; and a run's own clicks are not the user's.
    if (!recorder || m_state.run->runActive) return;
    m_recorded = 0;
    m_lastClick = Milliseconds(0);
    m_toldNoPictures = false;
    m_nextPicture = 1;
    recorder->WatchClicks([this](const RecordedInput& click) { return WatchClick(click); });
    recorder->StartRecording();
    m_timers.recording->SetEnabled(true);
    m_state.options.Edit().recordSteps = true;
    ShowCount();
}

void StepRecording::End() {
    if (!Recording()) return;
    Poll();
    if (Recording()) Stop();
}

void StepRecording::Stop() {
    if (InputRecorder* recorder = m_services.input.Recorder()) {
        recorder->StopRecording();
        recorder->WatchClicks(nullptr);
    }
    m_timers.recording->SetEnabled(false);
    m_state.options.Edit().recordSteps = false;
    m_state.hint.Edit().text.clear();
}

void StepRecording::Poll() {
    InputRecorder* recorder = m_services.input.Recorder();
    if (!Recording() || !recorder) return;
    for (const RecordedInput& input : recorder->TakeRecorded()) {
        if (input.kind == RecordedInput::Kind::Click) {
            if (!AddClick(input)) return;
            continue;
        }
        // Escape ends the recording and is not a key to type; what follows
        // it was heard after the end.
        if (input.stroke.key == NamedKey::Escape) {
            Stop();
            return;
        }
        if (!AddKey(input.stroke)) return;
    }
}

void StepRecording::EndAtLimit(const std::string& message) {
    // Ended before the box opens: the keys that answer it are not recorded.
    Stop();
    m_services.dialogs.MessageBox(message, AppCaption(), MessageButtons::Ok, MessageIcon::Information);
}

bool StepRecording::AddClick(const RecordedInput& click) {
    // Clicks on the program itself (its menu, its buttons) choose its commands.
    if (m_services.window.ContainsScreenPoint(click.at)) return true;
    if (m_recorded >= kMaxSteps) {
        EndAtLimit("Recording ended: the table holds " + std::to_string(kMaxSteps) + " steps, the most it can.");
        return false;
    }

    StepTable& table = m_state.table.Edit();
    const int rows = m_recorded + 1;
    // Room grows by doubling: the rebuild reserves only what it needs, and a
    // row at a time would move the whole table at every click.
    const auto needed = static_cast<size_t>(rows);
    if (table.Rows().capacity() < needed) table.Rows().reserve(std::max(needed, 2 * table.Rows().capacity()));
    table.SetStepCountText(std::to_string(rows));
    m_steps.RebuildStepRows();

    Step& step = m_state.table.Edit().Row(m_recorded);
    step = Step{};
    step.x = std::to_string(click.at.x);
    step.y = std::to_string(click.at.y);
    SplitWait(click.sinceStart - m_lastClick, step.minutes, step.seconds);
    step.clicks = "1";
    step.loops = "0";
    step.button = click.button;
    m_lastClick = click.sinceStart;
    m_lastRowChars = 0;
    ++m_recorded;
    ShowCount();
    return !m_state.options->recordPictures || AddPicture(click);
}

std::optional<ClickPicture> StepRecording::WatchClick(const RecordedInput& click) {
    // Only what becomes a row is worth reading; the screen is read now,
    // before the click's window has had its turn to answer it.
    if (!Recording() || !m_state.options->recordPictures || m_services.window.ContainsScreenPoint(click.at)) {
        return std::nullopt;
    }
    return ReadClickPicture(m_services.screen, click.at);
}

bool StepRecording::AddPicture(const RecordedInput& click) {
    // A recorder that heard the click unwatched (the item was checked since)
    // leaves the screen to be read now, later than the click.
    const ClickPicture picture = click.picture ? *click.picture : ReadClickPicture(m_services.screen, click.at);
    if (!picture.problem.empty()) {
        if (!m_toldNoPictures) m_state.hint.Edit().text = NoPicturesHint(m_recorded);
        m_toldNoPictures = true;
        return true;
    }
    const std::filesystem::path folder =
        m_services.pictureFolder.empty() ? m_services.settings.Path().parent_path() : m_services.pictureFolder;
    NewPicture written = WriteNewPicture(folder, picture.pixels, m_nextPicture);
    if (!written.result) {
        // Ended before the box opens, as at a limit: the click that answers
        // it is not recorded.
        Stop();
        written.result.reason +=
            ". Recording ended: step " + std::to_string(m_recorded) + " is kept without its picture.";
        m_services.ReportIfFailed(written.result);
        return false;
    }
    StepCondition& wait = m_state.table.Edit().Row(m_recorded - 1).wait;
    wait = StepCondition{};
    wait.kind = kConditionPicture;
    wait.picture = written.name;
    // Clipped at an edge, the picture's centre is not the place clicked.
    const ScreenPoint offset = OffsetFromCentre(picture.area, click.at);
    if (offset.x != 0) wait.offsetX = std::to_string(offset.x);
    if (offset.y != 0) wait.offsetY = std::to_string(offset.y);
    // One colour tells nothing of the place: the first square of it on the
    // screen would be clicked. So it is looked for where it was, and the
    // step waits until that place shows it again.
    if (OneColour(picture.pixels)) {
        wait.left = std::to_string(picture.area.x);
        wait.top = std::to_string(picture.area.y);
        wait.width = std::to_string(picture.area.width);
        wait.height = std::to_string(picture.area.height);
    }
    return true;
}

bool StepRecording::AddKey(const KeyStroke& stroke) {
    // F6 and F12 are the program's own keys (pause, capture): they act, and
    // are not typed. Keys before the first click belong to no step.
    if (stroke.key == NamedKey::F6 || stroke.key == NamedKey::F12 || m_recorded == 0) return true;
    const std::string text = WriteKeyStroke(stroke);
    if (text.empty()) return true;
    // A text the editor could not show whole is no longer the user's to
    // check; and dropping keys while the clicks go on would record steps
    // that act on a screen the missing keys never made. So the recording
    // ends here, the step's text whole up to its last key.
    const std::size_t length = BoxLength(text);
    if (m_lastRowChars + length > static_cast<std::size_t>(kMaxTextToTypeChars)) {
        EndAtLimit("Recording ended: step " + std::to_string(m_recorded) + "'s text to type would pass " +
                   std::to_string(kMaxTextToTypeChars) + " characters, the most a step takes.");
        return false;
    }
    m_lastRowChars += length;
    Step& step = m_state.table.Edit().Row(m_recorded - 1);
    step.textToType += text;
    step.typing = true;
    return true;
}

void StepRecording::ShowCount() { m_state.hint.Edit().text = HintText(m_recorded); }

}  // namespace tapwell
