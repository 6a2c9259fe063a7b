#include "app/Lifecycle.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/StepCount.h"
#include "support/ReportWriteFailure.h"
#include "common/FileIo.h"
#include "common/NumberText.h"
#include "common/TapwellError.h"
#include "common/Version.h"
#include "options/KeepAlive.h"
#include "options/OptionsMenu.h"
#include "options/SettingsSets.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsSeed.h"
#include "settings/StepRecords.h"
#include "support/ErrorStep.h"

namespace tapwell {
namespace {

constexpr const char* kGreeting =
    "This is your first time running this program.\r\n"
    "If you would like to review all the key features of this program, click 'YES'.";
constexpr const char* kIgnoredIntro = "These stored settings could not be used and were set to their defaults:";
constexpr const char* kMainWindowName = "frmMain";
constexpr std::int16_t kDefaultSaverDelay = 60;
// Start-up places the window 200 by 100 twips from the screen's corner.
constexpr double kTwipsPerPixel = 15;
constexpr double kStartLeft = 200 / kTwipsPerPixel;
constexpr double kStartTop = 100 / kTwipsPerPixel;

std::string KeyName(std::string_view section, std::string_view key) {
    return std::string(section) + "/" + std::string(key);
}

// The counter must take one more click: a number that fits a double.
bool IsCounter(std::string_view text) { return TryToDouble(text).has_value(); }

// Older than any save in progress: a save writes its temporary file in well under this.
constexpr std::chrono::seconds kStaleTemporaryAge{60};

}  // namespace

Lifecycle::Lifecycle(LifecycleParts parts) : m_parts(std::move(parts)) {}

void Lifecycle::FormLoad() {
    EngineState& state = m_parts.state;
    WindowHost& window = m_parts.engine.window;
    Dialogs& dialogs = m_parts.engine.dialogs;
    m_ignored.clear();

    // A save killed half-way leaves its temporary file; none is being written now.
    RemoveStaleTemporaryFiles(m_parts.engine.settings.Path(), kStaleTemporaryAge);
    // A new data folder starts from the default settings, which greet; a folder
    // whose file went missing later gets the message below. A copy that could
    // not be written leaves the file missing, and the message says so too.
    if (m_parts.settingsSources) {
        (void)SeedSettingsFile(m_parts.engine.settings.Path(), m_parts.settingsSources(),
                               m_parts.engine.settings.MaxFileBytes());
    }

    // One read of the file serves every value that nothing before it writes.
    const SettingsRead read = m_parts.engine.settings.Read();
    const ProfileFile& file = *read.file;

    // The window opens in multi-click mode.
    state.layout.Edit().singleMode = false;

    RestoreCounts(file);

    if (read.status == SettingsRead::Status::Missing) {
        // Design values stay; the next shut-down writes a complete file.
        dialogs.MessageBox(kMissingFile, kAppTitle, MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    // A file that is there but gives nothing is not taken for a first start in silence.
    if (const std::string problem = UnusableFileMessage(read); !problem.empty()) {
        dialogs.MessageBox(problem, AppCaption(), MessageButtons::Ok, MessageIcon::Exclamation);
    }

    RestoreValues(file);

    if (!m_ignored.empty()) {
        std::string text = kIgnoredIntro;
        for (const std::string& key : m_ignored) text += "\r\n" + key;
        dialogs.MessageBox(text, AppCaption(), MessageButtons::Ok, MessageIcon::Information);
    }

    if (state.table->StepCount() == 0) m_parts.steps.SetSteps_Click();

    m_parts.engine.loop.Pump();

    if (file.Read(keys::kFormSection, keys::kFirstRunKey) == "0") {
        const DialogAnswer answer =
            dialogs.MessageBox(kGreeting, AppCaption(), MessageButtons::YesNo, MessageIcon::None);
        if (answer == DialogAnswer::Yes) {
            ShellRequest request;
            request.owner = kMainWindowName;
            request.operation = "open";
            request.target = m_parts.helpFile().string();
            request.show = kShowMaximised;
            m_parts.shell.Open(request);
        }
    }

    // Each switch found on is shown on its own, the auto-start one just before its run.
    OptionMarks switches;
    ReadSwitchMarks(file, switches);
    if (switches.startWithWindows) {
        state.options.Edit().startWithWindows = true;
    }

    if (switches.autoStart) {
        state.options.Edit().autoStart = true;
        // The rest of start-up follows when the run is over.
        m_parts.startTableRun();
    }

    // Read afresh: the tutorial may have been opened since, and it clears the flag.
    if (m_parts.engine.settings.ReadSetting(keys::kFormSection, keys::kFirstRunKey) == "0") window.OpenTutorial();

    window.ApplyColours();

    state.layout.Edit().collapsed = false;
}

void Lifecycle::RestoreCounts(const ProfileFile& file) {
    EngineState& state = m_parts.state;
    std::string count = file.Read(keys::kStepCountSection, keys::kStepCountKey);
    if (count.empty()) count = "0";
    if (!ParseStepCount(count)) {
        // A count that cannot be placed asks for a new one below.
        m_ignored.push_back(KeyName(keys::kStepCountSection, keys::kStepCountKey));
        count = "0";
    }
    state.table.Edit().SetStepCountText(count);

    std::string total = file.Read(keys::kClicksSection, keys::kTotalClicksKey);
    if (total.empty()) total = "0";
    if (!IsCounter(total)) {
        m_ignored.push_back(KeyName(keys::kClicksSection, keys::kTotalClicksKey));
        total = "0";
    }
    state.run.Edit().totalClicks = total;
}

void Lifecycle::RestoreValues(const ProfileFile& file) {
    EngineState& state = m_parts.state;
    WindowHost& window = m_parts.engine.window;
    m_parts.steps.RebuildStepRows();
    LoadStepTable(file, state.table.Edit());
    LoadSingleClickJob(file, state.single.Edit().job);
    const std::string onTop = LoadOnTopState(file);

    window.MoveTo(kStartLeft, kStartTop);

    if (onTop == "0") m_parts.setOnTop(false);
    if (onTop == "1") m_parts.setOnTop(true);

    // Switching LOOP on stores "yes" again, as the switch always does.
    if (file.Read(keys::kFormSection, keys::kLoopKey) == keys::kYes) m_parts.setTableLoop(true);

    ReadCheckMarks(file);

    const std::string delay = file.Read(keys::kFormSection, keys::kMouseSaverDelayKey);
    state.saver.Edit().delay = kDefaultSaverDelay;
    if (!delay.empty()) {
        try {
            state.saver.Edit().delay = ToInt16(delay);
        } catch (const ConversionError&) {
            m_ignored.push_back(KeyName(keys::kFormSection, keys::kMouseSaverDelayKey));
        }
    }

    LoadStepChoices(file, state.table.Edit());
    ReadNotes(file);
}

SettingsRead::Status Lifecycle::LoadForPlay() {
    m_ignored.clear();
    const SettingsRead read = m_parts.engine.settings.Read();
    m_parts.state.layout.Edit().singleMode = false;
    RestoreCounts(*read.file);
    if (read.status != SettingsRead::Status::Read) return read.status;
    RestoreValues(*read.file);
    return read.status;
}

std::string Lifecycle::UnusableFileMessage(const SettingsRead& read) const {
    const std::string path = m_parts.engine.settings.Path().string();
    constexpr const char* kDefaults = " The program starts with its default settings.";
    switch (read.status) {
        case SettingsRead::Status::Unreadable:
            return "The settings file " + path + " could not be read (" + read.reason + ")." + kDefaults +
                   " The file will not be saved over.";
        case SettingsRead::Status::TooLarge:
            return "The settings file " + path + " was not read: " + read.reason + "." + kDefaults +
                   " The file is left as it is and will not be saved over.";
        case SettingsRead::Status::NoSettings: {
            const std::filesystem::path backup = m_parts.engine.settings.BackupPath();
            const std::string base = "The settings file " + path + " holds no settings this program can read.";
            // Every backup name taken: the save refuses to replace it, and says so then.
            if (backup.empty()) return base + kDefaults + " It will not be saved over.";
            return base + kDefaults + " Before it is saved over, a copy is kept as " + backup.string() + ".";
        }
        case SettingsRead::Status::Missing:
        case SettingsRead::Status::Read: break;
    }
    return {};
}

void Lifecycle::ReadCheckMarks(const ProfileFile& file) {
    for (const std::string& key : ReadOptionMarks(file, m_parts.state.options.Edit())) {
        m_ignored.push_back(KeyName(keys::kFormSection, key));
    }
    for (const std::string& key : ReadVariationNumbers(file, m_parts.state.options.Edit())) {
        m_ignored.push_back(KeyName(keys::kFormSection, key));
    }
    for (const std::string& key : ReadAddedMarks(file, m_parts.state.options.Edit())) {
        m_ignored.push_back(KeyName(keys::kFormSection, key));
    }
}

void Lifecycle::ReadNotes(const ProfileFile& file) {
    // Notes belong to row positions, also to positions beyond the table now,
    // which come back into view when the table grows again.
    if (!file.HasSection(keys::kStepNotesSection)) return;
    std::vector<std::string>& notes = m_parts.state.marks.Edit().notes;
    size_t used = notes.size();
    std::vector<std::string> read(kMaxSteps);
    for (int i = 0; i < kMaxSteps; ++i) {
        read[static_cast<size_t>(i)] = file.Read(keys::kStepNotesSection, RowKey(i));
        if (!read[static_cast<size_t>(i)].empty()) used = std::max(used, static_cast<size_t>(i) + 1);
    }
    read.resize(std::max(used, m_parts.state.table->Rows().size()));
    notes = std::move(read);
}

void Lifecycle::FormQueryUnload() { KeepAlive::RemovePages(m_parts.dataFolder); }

void Lifecycle::FormUnload() {
    EngineState& state = m_parts.state;
    // Closing during a run stops it; the run's loop unwinds once its handler returns.
    if (state.run->runActive) m_parts.stopRun();
    if (m_parts.endRecording) m_parts.endRecording();
    try {
        const SettingsSetValues values = SettingsSetValues::From(state);
        // One batch: a failure leaves the old file whole rather than half of the new one.
        const WriteResult result = m_parts.engine.settings.Update([&](ProfileFile& file) {
            WriteSessionValues(file, values);
            WriteOptionMarks(file, *state.options);
        });
        // Also a save that left values out says which.
        ReportWriteFailure(m_parts.engine.dialogs, result);
        // From now on a missing file is one that went missing, not a new folder.
        if (result) MarkDataFolderUsed(m_parts.engine.settings.Path());
    } catch (const TapwellError& error) {
        m_parts.engine.errorStep(error, ErrorStep::kFormUnload);
    }
    m_parts.engine.window.CloseOtherWindows();
}

}  // namespace tapwell
