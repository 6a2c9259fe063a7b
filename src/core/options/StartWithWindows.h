#pragma once

#include <filesystem>

#include "engine/EngineState.h"
#include "options/Autostart.h"
#include "settings/SettingsStore.h"
#include "support/Dialogs.h"

namespace tapwell {

// The file the log-on entry starts: the program folder and the platform's
// own file name for the program ("tapwell"; "Tapwell.exe" on Windows), not
// whatever name the running copy happens to have.
std::filesystem::path AutostartProgram(const std::filesystem::path& programFolder);

// The menu item "Start with Windows": its check mark, the "AutoWindows"
// setting and the log-on entry change together. Start-up trusts the setting
// and never asks the system (ReadSwitchMarks).
class StartWithWindows {
public:
    StartWithWindows(EngineState& state, SettingsStore& settings, Dialogs& dialogs, Autostart& autostart,
                     std::filesystem::path program);

    // Checked: remove the entry, store "no", clear the mark. Unchecked: add the
    // entry for the program, store "yes", set the mark. When the entry or the
    // setting cannot be changed the user is told why and the mark, the setting
    // and the entry stay as they were. True when the option changed.
    bool sww_Click();

private:
    bool Fail(const std::string& text);

    EngineState& m_state;
    SettingsStore& m_settings;
    Dialogs& m_dialogs;
    Autostart& m_autostart;
    std::filesystem::path m_program;
};

}  // namespace tapwell
