#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "settings/SettingsStore.h"
#include "support/Shell.h"

namespace tapwell {

class ProfileFile;
class StepCount;

// What start-up and shut-down work on, and the application's handlers they call.
struct LifecycleParts {
    EngineState& state;
    EngineServices& engine;
    Shell& shell;
    StepCount& steps;
    std::filesystem::path dataFolder;
    std::function<std::filesystem::path()> helpFile;
    // Where a new data folder takes its settings file from, first readable wins.
    std::function<std::vector<std::filesystem::path>()> settingsSources;
    std::function<void(bool)> setOnTop;
    std::function<void(bool)> setTableLoop;
    std::function<void()> startTableRun;  // AutoStart's run of the table
    std::function<void()> stopRun;
    std::function<void()> endRecording;  // takes what a recording heard into the table, and ends it
};

// Start-up and shut-down of the main window, in their exact order.
class Lifecycle {
public:
    explicit Lifecycle(LifecycleParts parts);

    // Start-up: removes temporary files that killed saves left behind, gives a
    // new data folder its settings file (SeedSettingsFile: the default settings,
    // which greet), then restores the whole state from the settings file
    // (missing-file message for a file that went missing after that; a
    // message for a file that is there but unreadable, too large or without a
    // single setting, which then starts with the defaults; rows, values, switches, check marks, mouse-saver delay, row
    // colours, the step-count dialog for a count of 0, the first-run greeting,
    // AutoStart's run, the tutorial, colours, the height). Stored values that
    // must be numbers and are not take their design defaults; the user is told
    // once which keys were ignored, and the rest of the file is used.
    void FormLoad();
    // Closing, first step: removes the keep-alive pages.
    void FormQueryUnload();
    // Closing, second step: writes the table, the job and the options back.
    // Errors go to the error step as "Form_Unload"; a failed save tells the user
    // which file could not be written and why.
    void FormUnload();

    // What a run reads, restored as start-up restores it, but without a
    // message, a question or a run: for playing a stored file without the
    // window. The file's state as read; values are restored only from a file
    // that was read. IgnoredKeys() names the values that took their defaults.
    SettingsRead::Status LoadForPlay();

    // The keys start-up ignored, "FORM/MSaverDelay" style; empty when none.
    const std::vector<std::string>& IgnoredKeys() const { return m_ignored; }

    static constexpr const char* kMissingFile =
        "Failed to locate Settings file.  Attempting to fix the problem.  Please restart the program.";

private:
    // What the user is told about a settings file that gave nothing; "" when it did.
    std::string UnusableFileMessage(const SettingsRead& read) const;
    // The step count and the click counter, as start-up reads them.
    void RestoreCounts(const ProfileFile& file);
    // The rows, their values and choices, the job, the switches, the check
    // marks and the mouse-saver delay.
    void RestoreValues(const ProfileFile& file);
    // The five "1"/"0" check marks, in start-up's order; damaged keys are noted.
    void ReadCheckMarks(const ProfileFile& file);
    // The notes of every row position into the state.
    void ReadNotes(const ProfileFile& file);

    LifecycleParts m_parts;
    std::vector<std::string> m_ignored;
};

}  // namespace tapwell
