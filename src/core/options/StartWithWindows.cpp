#include "options/StartWithWindows.h"

#include "common/Version.h"
#include "settings/SettingsKeys.h"

namespace tapwell {

std::filesystem::path AutostartProgram(const std::filesystem::path& programFolder) {
    // The build says which system it is for: "tapwell", or "Tapwell.exe" on Windows.
    return programFolder / TAPWELL_PROGRAM_FILE;
}

StartWithWindows::StartWithWindows(EngineState& state, SettingsStore& settings, Dialogs& dialogs, Autostart& autostart,
                                   std::filesystem::path program)
    : m_state(state), m_settings(settings), m_dialogs(dialogs), m_autostart(autostart), m_program(std::move(program)) {}

bool StartWithWindows::Fail(const std::string& text) {
    m_dialogs.MessageBox(text, AppCaption(), MessageButtons::Ok, MessageIcon::Exclamation);
    return false;
}

bool StartWithWindows::sww_Click() {
    const bool checked = m_state.options->startWithWindows;
    if (checked) {
        if (AutostartResult removed = m_autostart.Unregister(); !removed) {
            return Fail("Tapwell could not stop starting when you log on: " + removed.reason);
        }
        if (WriteResult written = m_settings.WriteSetting(keys::kFormSection, keys::kAutoWindowsKey, keys::kNo);
            !written) {
            // Put the entry back, so that it still matches the setting and the mark.
            (void)m_autostart.Register(m_program);
            return Fail(written.Message());
        }
    } else {
        if (AutostartResult added = m_autostart.Register(m_program); !added) {
            return Fail("Tapwell could not be set to start when you log on: " + added.reason);
        }
        if (WriteResult written = m_settings.WriteSetting(keys::kFormSection, keys::kAutoWindowsKey, keys::kYes);
            !written) {
            (void)m_autostart.Unregister();
            return Fail(written.Message());
        }
    }
    m_state.options.Edit().startWithWindows = !checked;
    return true;
}

}  // namespace tapwell
