/*
 * Moves the option marks and numbers between the settings file, the engine state and the menu. The
 * Read functions fill an OptionMarks and return the keys whose text was unusable, so that one
 * damaged value does not stop the rest from loading. After that the click handlers follow one of
 * two paths: some only flip the mark in memory and leave storing to WriteOptionMarks, while the
 * others write their key first and change the memory only when the write succeeded.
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
    // Any number but zero sets the mark, so "2" and "-1" count as set just as "1" does.
    return *value != 0;
}

// A stored number of the three, from 0 to 50; a fraction written by hand is
// rounded.
std::optional<int> VariationNumber(std::string_view text) {
    const std::optional<double> value = TryToDouble(text);
    if (!value) return std::nullopt;
    const double rounded = RoundHalfEven(*value);
    // The range is tested after rounding: "50.5" rounds to the even 50 and is kept, "50.6" becomes
    // 51 and is refused.
    if (rounded < 0 || rounded > 50) return std::nullopt;
    return static_cast<int>(rounded);
}

// What the user types: digits only, spaces around them allowed. A fraction
// or an exponent is refused rather than rounded, as the message says.
std::optional<int> TypedVariationNumber(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    // For " 12 " the first digit is at 1 and the last at 2, so 2 + 1 - 1 = 2 characters remain:
    // "12".
    text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    // Three characters keep the value at 999 or below, so the sum cannot overflow. "007" passes as
    // 7, "0007" is refused.
    if (text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 50) return std::nullopt;
    return value;
}

constexpr std::string_view kEllipsis = "\u2026";

// "Name: " and the number between `before` and `after`, or "off" for 0; the
// ellipsis says the item asks for a new number.
std::string NumberCaption(std::string_view name, int number, std::string_view before, std::string_view after) {
    std::string caption(name);
    caption += ": ";
    if (number == 0) {
        caption += "off";
    } else {
        caption.append(before).append(std::to_string(number)).append(after);
    }
    caption += kEllipsis;
    return caption;
}

// Pairs each key with its member, so that one loop reads all three numbers; the order here is also
// the order of the returned keys.
constexpr std::array<std::pair<std::string_view, int OptionMarks::*>, 3> kVariationNumbers{{
    {keys::kJitterPixelsKey, &OptionMarks::jitterPixels},
    {keys::kJitterPercentKey, &OptionMarks::jitterPercent},
    {keys::kSaverToleranceKey, &OptionMarks::saverTolerance},
}};

}  // namespace

std::vector<std::string> ReadVariationNumbers(const ProfileFile& file, OptionMarks& marks) {
    std::vector<std::string> ignored;
    for (const auto& [key, member] : kVariationNumbers) {
        const std::string text = file.Read(keys::kFormSection, key);
        // An empty text is turned into 0 before parsing, so `number` stays without a value only
        // for a text that is there but unusable, and only then is the key reported.
        const std::optional<int> number = text.empty() ? std::optional<int>(0) : VariationNumber(text);
        marks.*member = number.value_or(0);
        if (!number) ignored.emplace_back(key);
    }
    return ignored;
}

std::string TotalClicksCaption(std::string_view counter) { return "Total Clicks: " + std::string(counter); }

std::vector<std::string> ReadOptionMarks(const ProfileFile& file, OptionMarks& marks) {
    // A fresh OptionMarks supplies the fallbacks, so whatever `marks` held before the call does
    // not survive an unreadable key.
    const OptionMarks design;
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
        marks.*member = design.*member;
        // A key that is simply not there yet is no damage worth reporting.
        if (!text.empty()) ignored.emplace_back(key);
    }
    return ignored;
}

std::vector<std::string> ReadAddedMarks(const ProfileFile& file, OptionMarks& marks) {
    const std::string text = file.Read(keys::kFormSection, keys::kRecordPicturesKey);
    const std::optional<bool> mark = ReadMark(text);
    // Falls back to false directly and does not consult the design state as ReadOptionMarks does.
    marks.recordPictures = mark.value_or(false);
    if (!mark && !text.empty()) return {std::string(keys::kRecordPicturesKey)};
    return {};
}

void ReadSwitchMarks(const ProfileFile& file, OptionMarks& marks) {
    marks.startWithWindows = file.Read(keys::kFormSection, keys::kAutoWindowsKey) == keys::kYes;
    marks.autoStart = file.Read(keys::kFormSection, keys::kAutoStartKey) == keys::kYes;
}

void WriteOptionMarks(ProfileFile& file, const OptionMarks& marks) {
    // The "Auto start" mark, "Record pictures" and the three numbers are absent here because their
    // click handlers have already stored them.
    auto text = [](bool mark) { return mark ? "1" : "0"; };
    file.Set(keys::kFormSection, keys::kErrorLogKey, text(marks.errorLogging));
    file.Set(keys::kFormSection, keys::kSmoothPointerKey, text(marks.smoothPointer));
    file.Set(keys::kFormSection, keys::kShowCountKey, text(marks.showCount));
    file.Set(keys::kFormSection, keys::kStartMinKey, text(marks.startMin));
    file.Set(keys::kFormSection, keys::kMouseSaverKey, text(marks.mouseSaver));
}

WriteResult WriteOptionMarks(SettingsStore& store, const OptionMarks& marks) {
    // One Update covers all five keys, so they reach the file together.
    return store.Update([&marks](ProfileFile& file) { WriteOptionMarks(file, marks); });
}

OptionsMenu::OptionsMenu(EngineState& state, SettingsStore& settings, Dialogs& dialogs)
    : m_state(state), m_settings(settings), m_dialogs(dialogs) {}

void OptionsMenu::Flip(bool OptionMarks::*mark) {
    // Changes memory only. Handlers that store at the click must call this after their write has
    // succeeded, or the mark and the file would disagree.
    OptionMarks& marks = m_state.options.Edit();
    marks.*mark = !(marks.*mark);
}

void OptionsMenu::showcount_Click() { Flip(&OptionMarks::showCount); }
void OptionsMenu::smoothpointer_Click() { Flip(&OptionMarks::smoothPointer); }
void OptionsMenu::StartMin_Click() { Flip(&OptionMarks::startMin); }
void OptionsMenu::errlog_Click() { Flip(&OptionMarks::errorLogging); }

void OptionsMenu::as1_Click() {
    // Read before the write because the value to store is the opposite of the mark now shown; the
    // flip comes last.
    const bool checked = m_state.options->autoStart;
    WriteResult result =
        m_settings.WriteSetting(keys::kFormSection, keys::kAutoStartKey, checked ? keys::kNo : keys::kYes);
    if (!result) {
        ReportWriteFailure(m_dialogs, result);
        return;
    }
    Flip(&OptionMarks::autoStart);
}

void OptionsMenu::recpics_Click() {
    const bool checked = m_state.options->recordPictures;
    // Stored as a number and not as yes or no, since ReadAddedMarks parses this key as a number.
    const WriteResult result =
        m_settings.WriteSetting(keys::kFormSection, keys::kRecordPicturesKey, checked ? "0" : "1");
    if (!result) {
        ReportWriteFailure(m_dialogs, result);
        return;
    }
    Flip(&OptionMarks::recordPictures);
}

void OptionsMenu::AskNumber(int OptionMarks::*number, std::string_view key, const char* prompt, const char* title) {
    // Only a refused answer goes round again; cancelling, a stored number and a failed write all
    // leave the loop. Each round offers the number in use, not the refused text.
    for (;;) {
        const std::optional<std::string> answer =
            m_dialogs.InputBox(prompt, title, std::to_string(m_state.options.Get().*number));
        // Only a truly empty answer counts as a cancel. One made of blanks goes on to
        // TypedVariationNumber, which refuses it.
        if (!answer || answer->empty()) return;
        if (const std::optional<int> value = TypedVariationNumber(*answer)) {
            // The parsed number is written, not the typed text, so " 07 " is stored as "7".
            const WriteResult result = m_settings.WriteSetting(keys::kFormSection, key, std::to_string(*value));
            if (!result) {
                ReportWriteFailure(m_dialogs, result);
                return;
            }
            m_state.options.Set(number, *value);
            return;
        }
        m_dialogs.MessageBox(kNumberRefused, kAppTitle, MessageButtons::Ok, MessageIcon::Information);
    }
}

void OptionsMenu::RandomOffset_Click() {
    AskNumber(&OptionMarks::jitterPixels, keys::kJitterPixelsKey, kOffsetPrompt, kOffsetTitle);
}

void OptionsMenu::RandomTiming_Click() {
    AskNumber(&OptionMarks::jitterPercent, keys::kJitterPercentKey, kTimingPrompt, kTimingTitle);
}

void OptionsMenu::SaverTolerance_Click() {
    AskNumber(&OptionMarks::saverTolerance, keys::kSaverToleranceKey, kTolerancePrompt, kToleranceTitle);
}

std::string OptionsMenu::OffsetCaption(int pixels) { return NumberCaption("Random offset", pixels, "", " px"); }

std::string OptionsMenu::TimingCaption(int percent) { return NumberCaption("Random timing", percent, "\u00b1", " %"); }

std::string OptionsMenu::ToleranceCaption(int pixels) {
    return NumberCaption("Mouse saver tolerance", pixels, "", " px");
}

bool OptionsMenu::totclicks_Click() {
    DialogAnswer answer =
        m_dialogs.MessageBox(std::string(kResetQuestion), AppCaption(), MessageButtons::YesNo, MessageIcon::None);
    if (answer != DialogAnswer::Yes) return false;
    // Resets the running counter only. The stored total stays until the counter is next written,
    // as WriteSessionValues does.
    m_state.run.Edit().totalClicks = "0";
    return true;
}

// The qualification is needed: inside the class the plain name finds this member, which takes no
// argument, and hides the free function.
std::string OptionsMenu::TotalClicksCaption() const { return tapwell::TotalClicksCaption(m_state.run->totalClicks); }

}  // namespace tapwell
