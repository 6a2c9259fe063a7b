/*
 * Loads and saves the option marks and carries out clicks on the options menu. Most clicks flip a
 * mark in the engine state alone, and the file changes when WriteOptionMarks is called; as1_Click
 * writes its setting at once. Two marks are stored as kYes or kNo and the other five as "1" or
 * "0", so each kind has its own reader.
 */
#include "options/OptionsMenu.h"

#include <array>
#include <optional>
#include <utility>

#include "common/NumberText.h"
#include "common/Version.h"
#include "settings/SettingsKeys.h"
#include "support/ReportWriteFailure.h"

namespace tapwell {
namespace {

constexpr std::string_view kResetQuestion = "Are you sure you want to reset click counter?";

// A stored "1"/"0" key read as a boolean; nothing when the text is no number.
std::optional<bool> ReadMark(std::string_view text) {
    const std::optional<double> value = TryToDouble(text);
    if (!value) return std::nullopt;
    // Any number but zero counts as set, so "2" reads as true.
    return *value != 0;
}

}  // namespace

std::string TotalClicksCaption(std::string_view counter) { return "Total Clicks: " + std::string(counter); }

std::vector<std::string> ReadOptionMarks(const ProfileFile& file, OptionMarks& marks) {
    // Supplies the value for each key that is missing or unreadable.
    const OptionMarks design;
    // The keys returned as ignored follow this order.
    const std::array<std::pair<std::string_view, bool OptionMarks::*>, 5> order{{
        {keys::kErrorLogKey, &OptionMarks::errorLogging},
        {keys::kStartMinKey, &OptionMarks::startMin},
        {keys::kSmoothPointerKey, &OptionMarks::smoothPointer},
        {keys::kShowCountKey, &OptionMarks::showCount},
        {keys::kMouseSaverKey, &OptionMarks::mouseSaver},
    }};
    std::vector<std::string> ignored;
    for (const auto& [key, member] : order) {
        std::string text = file.Read(keys::kFormSection, key);
        std::optional<bool> mark = ReadMark(text);
        if (mark) {
            marks.*member = *mark;
            continue;
        }
        // Overwrites what the caller passed in, so a bad key does not leave an old mark standing.
        marks.*member = design.*member;
        // A key that is simply not there yet is no damage worth reporting.
        if (!text.empty()) ignored.emplace_back(key);
    }
    return ignored;
}

void ReadSwitchMarks(const ProfileFile& file, OptionMarks& marks) {
    // Only the exact text kYes switches a mark on; a missing key or any other text reads as false.
    marks.startWithWindows = file.Read(keys::kFormSection, keys::kAutoWindowsKey) == keys::kYes;
    marks.autoStart = file.Read(keys::kFormSection, keys::kAutoStartKey) == keys::kYes;
}

// Leaves out startWithWindows and autoStart, which are not stored as "1" or "0".
void WriteOptionMarks(ProfileFile& file, const OptionMarks& marks) {
    auto text = [](bool mark) { return mark ? "1" : "0"; };
    file.Set(keys::kFormSection, keys::kErrorLogKey, text(marks.errorLogging));
    file.Set(keys::kFormSection, keys::kSmoothPointerKey, text(marks.smoothPointer));
    file.Set(keys::kFormSection, keys::kShowCountKey, text(marks.showCount));
    file.Set(keys::kFormSection, keys::kStartMinKey, text(marks.startMin));
    file.Set(keys::kFormSection, keys::kMouseSaverKey, text(marks.mouseSaver));
}

WriteResult WriteOptionMarks(SettingsStore& store, const OptionMarks& marks) {
    return store.Update([&marks](ProfileFile& file) { WriteOptionMarks(file, marks); });
}

OptionsMenu::OptionsMenu(EngineState& state, SettingsStore& settings, Dialogs& dialogs)
    : m_state(state), m_settings(settings), m_dialogs(dialogs) {}

// The member pointer picks the mark, so one function serves all the click handlers.
void OptionsMenu::Flip(bool OptionMarks::*mark) {
    OptionMarks& marks = m_state.options.Edit();
    marks.*mark = !(marks.*mark);
}

void OptionsMenu::showcount_Click() { Flip(&OptionMarks::showCount); }
void OptionsMenu::smoothpointer_Click() { Flip(&OptionMarks::smoothPointer); }
void OptionsMenu::StartMin_Click() { Flip(&OptionMarks::startMin); }
void OptionsMenu::errlog_Click() { Flip(&OptionMarks::errorLogging); }

void OptionsMenu::as1_Click() {
    const bool checked = m_state.options->autoStart;
    WriteResult result =
        m_settings.WriteSetting(keys::kFormSection, keys::kAutoStartKey, checked ? keys::kNo : keys::kYes);
    if (!result) {
        ReportWriteFailure(m_dialogs, result);
        return;
    }
    Flip(&OptionMarks::autoStart);
}

bool OptionsMenu::totclicks_Click() {
    DialogAnswer answer =
        m_dialogs.MessageBox(std::string(kResetQuestion), AppCaption(), MessageButtons::YesNo, MessageIcon::None);
    // Any answer but Yes keeps the counter, and false tells the caller that nothing changed.
    if (answer != DialogAnswer::Yes) return false;
    m_state.run.Edit().totalClicks = "0";
    return true;
}

// Without the qualifier the name would find this member, which takes no argument, and the call
// would not compile.
std::string OptionsMenu::TotalClicksCaption() const { return tapwell::TotalClicksCaption(m_state.run->totalClicks); }

}  // namespace tapwell
