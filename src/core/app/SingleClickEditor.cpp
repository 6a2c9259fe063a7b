#include "app/SingleClickEditor.h"

#include <optional>
#include <utility>

#include "engine/EngineState.h"
#include "settings/SettingsStore.h"
#include "support/Dialogs.h"
#include "support/ReportWriteFailure.h"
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

SingleClickEditor::SingleClickEditor(EngineState& state, Dialogs& dialogs, SettingsStore& settings)
    : m_state(state), m_dialogs(dialogs), m_settings(settings) {}

void SingleClickEditor::FieldGotFocus(JobField field) {
    if (field == JobField::Clicks) return;  // never marked empty
    m_state.single.Edit().emptyMarks[static_cast<size_t>(field)] = false;
}

std::string SingleClickEditor::FieldChanged(JobField field, const std::string& text) {
    // A pasted line break becomes a space the file can hold; the window shows what is stored.
    std::string stored = LineBreaksAsSpaces(text);
    if (!stored.empty() && IsNumeric(stored) && field == JobField::Seconds && AboveMaxSeconds(stored)) stored = "60";
    JobText(m_state.single.Edit().job, field) = stored;
    if (stored.empty() || IsNumeric(stored)) return stored;
    // The text stays: the user corrects it.
    m_dialogs.MessageBox(kOnlyNumbers, AppCaption(), MessageButtons::Ok, MessageIcon::Exclamation);
    return JobText(m_state.single->job, field);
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
    SingleClickState& single = m_state.single.Edit();
    single.rightClick = false;
    single.leftClick = true;
}

void SingleClickEditor::RightClick_Click() {
    SingleClickState& single = m_state.single.Edit();
    single.leftClick = false;
    single.rightClick = true;
}

void SingleClickEditor::SendText_Click() {
    m_state.single.Edit().sendTextValue = m_settings.ReadSetting(keys::kSendTextSection, keys::kSendTextKey);
    const std::optional<std::string> answer =
        m_dialogs.InputBox("Text to send:", AppCaption(), m_state.single->sendTextValue);
    // The box kept events flowing: write the part afresh.
    SingleClickState& single = m_state.single.Edit();
    // Cancel counts as an empty answer: the stored text goes too.
    // A pasted line break is typed as Enter, which the file can hold.
    single.sendTextValue = LineBreaksAsEnter(answer.value_or(std::string()));
    single.sendText = !single.sendTextValue.empty();
    ReportWriteFailure(m_dialogs,
                       m_settings.WriteSetting(keys::kSendTextSection, keys::kSendTextKey, single.sendTextValue));
}

}  // namespace tapwell
