#include "app/SingleClickEditor.h"

#include <optional>
#include <utility>

#include "app/Tapwell.h"
#include "common/NumberText.h"
#include "common/TapwellError.h"
#include "common/Version.h"
#include "settings/SettingsKeys.h"
#include "settings/SingleLineText.h"

namespace tapwell {
namespace {

// The seconds field holds at most a minute.
constexpr double kMaxSeconds = 60;

bool AboveMaxSeconds(const std::string& text) {
    try {
        return ToDouble(text) > kMaxSeconds;
    } catch (const ConversionError&) {
        // Numeric but beyond a double: huge, so above the limit unless negative.
        return text.find('-') == std::string::npos;
    }
}

}  // namespace

const std::string& JobText(const SingleClickJob& job, JobField field) {
    switch (field) {
        case JobField::X: return job.x;
        case JobField::Y: return job.y;
        case JobField::Minutes: return job.minutes;
        case JobField::Seconds: return job.seconds;
        case JobField::Clicks: return job.clicks;
    }
    return job.clicks;
}

std::string& JobText(SingleClickJob& job, JobField field) {
    return const_cast<std::string&>(JobText(std::as_const(job), field));
}

SingleClickEditor::SingleClickEditor(Tapwell& app) : m_app(app) {}

void SingleClickEditor::FieldGotFocus(JobField field) {
    if (field == JobField::Clicks) return;  // never marked empty
    m_app.State().single.emptyMarks[static_cast<size_t>(field)] = false;
    m_app.Window().StateChanged(StateChange::Marks);
}

std::string SingleClickEditor::FieldChanged(JobField field, const std::string& text) {
    std::string& stored = JobText(m_app.State().single.job, field);
    // A pasted line break becomes a space the file can hold; the window shows what is stored.
    stored = LineBreaksAsSpaces(text);
    if (stored.empty()) return stored;
    if (!IsNumeric(stored)) {
        // The text stays: the user corrects it.
        m_app.Services().dialogs.MessageBox(kOnlyNumbers, AppCaption(), MessageButtons::Ok, MessageIcon::Exclamation);
        return JobText(m_app.State().single.job, field);
    }
    if (field == JobField::Seconds && AboveMaxSeconds(stored)) stored = "60";
    return stored;
}

std::string SingleClickEditor::FieldHint(JobField field, const std::string& text) {
    switch (field) {
        case JobField::X: return "X= " + text;
        case JobField::Y: return "Y= " + text;
        case JobField::Minutes: return "MINS";
        case JobField::Seconds: return "SECS";
        case JobField::Clicks: return "CLICKS";
    }
    return {};
}

void SingleClickEditor::LeftClick_Click() {
    SingleClickState& single = m_app.State().single;
    single.rightClick = false;
    single.leftClick = true;
    m_app.Window().StateChanged(StateChange::SingleClick);
}

void SingleClickEditor::RightClick_Click() {
    SingleClickState& single = m_app.State().single;
    single.leftClick = false;
    single.rightClick = true;
    m_app.Window().StateChanged(StateChange::SingleClick);
}

void SingleClickEditor::SendText_Click() {
    SingleClickState& single = m_app.State().single;
    single.sendTextValue = m_app.Settings().ReadSetting(keys::kSendTextSection, keys::kSendTextKey);
    const std::optional<std::string> answer =
        m_app.Services().dialogs.InputBox("Text to send:", AppCaption(), single.sendTextValue);
    // Cancel counts as an empty answer: the stored text goes too.
    // A pasted line break is typed as Enter, which the file can hold.
    single.sendTextValue = LineBreaksAsEnter(answer.value_or(std::string()));
    single.sendText = !single.sendTextValue.empty();
    m_app.ReportWriteFailure(
        m_app.Settings().WriteSetting(keys::kSendTextSection, keys::kSendTextKey, single.sendTextValue));
    m_app.Window().StateChanged(StateChange::SingleClick);
}

}  // namespace tapwell
