#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineState.h"
#include "settings/SettingsStore.h"
#include "settings/SingleClickJob.h"
#include "settings/StepTable.h"
#include "support/Dialogs.h"

namespace tapwell {

// What saving a set writes into Settings.ini just before the copy: the values
// that are otherwise stored only at shut-down.
struct SettingsSetValues {
    const StepTable& table;
    const SingleClickJob& job;
    bool onTop = false;
    std::string totalClicks;  // the counter label's text
    std::string stepCount;    // the step count label's text
    bool errorLogging = false;

    static SettingsSetValues From(const EngineState& state);
};

// The values both a saved set and the shut-down store, in this order: on top,
// the step table, the single-click job, the texts to type, the click counter,
// the step count. Each caller adds its own keys after them.
void WriteSessionValues(ProfileFile& file, const SettingsSetValues& values);

enum class SaveSetOutcome {
    Saved,      // the set exists and the user was told
    Cancelled,  // no name given; Settings.ini holds the current state all the same
    Refused,    // a name that cannot be a file name; the user was told why
    Failed,     // a file could not be read or written; the user was told which and why
};

enum class LoadSetOutcome {
    Loaded,    // Settings.ini is the set now: end the program at once, without the shut-down
    Declined,  // the user answered No; the dialog stays open
    Refused,   // not a name a set can have; the user was told why
    Failed,    // the copy failed and Settings.ini is as it was; the user was told why
};
inline bool EndsProgram(LoadSetOutcome outcome) { return outcome == LoadSetOutcome::Loaded; }

// Why a set cannot be named `name` (the part before ".cfg"); nothing when it can.
// Refused: only blanks, a path separator, "..", a control character, a
// character Windows forbids in file names, a name Windows reserves for a device
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension), more than
// 200 bytes. These hold on every platform, so a set can move between them.
std::optional<std::string> SettingsSetNameProblem(std::string_view name);

// The data folder's files named "*.cfg" (any case), sorted without regard to case.
std::vector<std::string> ListSettingsSets(const std::filesystem::path& folder);

// Saving and loading settings sets: named byte copies of Settings.ini in the
// data folder.
class SettingsSets {
public:
    SettingsSets(SettingsStore& settings, Dialogs& dialogs, std::filesystem::path dataFolder);

    // Writes the values into Settings.ini (one batch), asks for a name and
    // copies Settings.ini to "<name>.cfg", replacing a set of that name.
    SaveSetOutcome SaveSettingsSet(const SettingsSetValues& values);

    // Asks first, then copies the set `fileName` (as listed, "<name>.cfg")
    // over Settings.ini and says the program ends now. `closeDialog` runs
    // once the set is in place, before that farewell, so the load dialog is
    // gone when the message shows.
    LoadSetOutcome LoadSettingsSet(std::string_view fileName, const std::function<void()>& closeDialog = {});

    std::vector<std::string> List() const { return ListSettingsSets(m_dataFolder); }
    std::filesystem::path SetPath(std::string_view fileName) const;

private:
    void Tell(const std::string& text, MessageIcon icon);

    SettingsStore& m_settings;
    Dialogs& m_dialogs;
    std::filesystem::path m_dataFolder;
};

}  // namespace tapwell
