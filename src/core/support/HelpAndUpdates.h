#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "settings/SettingsStore.h"
#include "support/MakerSettings.h"
#include "support/Shell.h"

namespace tapwell {

// The help document, the updates page and the about box's links, handed to
// the shell. No result is examined: a missing viewer, browser or mail program
// goes unnoticed, as the user sees nothing happen and can try again.
class HelpAndUpdates {
public:
    static constexpr std::string_view kUpdatesPath = "/programs/Tapwell/Updates.htm";
    // The windows a target is opened for.
    static constexpr std::string_view kMainWindow = "frmMain";
    static constexpr std::string_view kAboutBox = "frmAbout";
    static constexpr std::string_view kTutorialWindow = "frmSimulator";

    // The maker's addresses are read from the settings at every call, so an
    // edited Settings.ini counts without a restart.
    HelpAndUpdates(Shell& shell, const SettingsStore& settings, std::function<std::filesystem::path()> helpFile);

    // "http://", the web host and the updates path.
    static std::string UpdatesPage(const MakerSettings& maker);
    MakerSettings Maker() const { return MakerSettings::Read(m_settings); }

    // Menu "Help": the help document, maximised, for the main window.
    void Help_Click() { OpenHelp(kMainWindow); }
    // The help document, maximised, for the given window (the tutorial's "Help").
    void OpenHelp(std::string_view owner);
    // Menu "Check for Updates...": the updates page, hidden, for the main window.
    void cfu_Click();
    // The about box's "Updates": the same page, maximised.
    void AboutUpdates();
    // The about box's links, shown: the web site link opens its caption, the
    // mail link "mailto:" and its caption.
    void OpenWebSiteLink(std::string_view caption);
    void OpenMailLink(std::string_view caption);

private:
    void Open(std::string_view owner, std::string target, int show);

    Shell& m_shell;
    const SettingsStore& m_settings;
    std::function<std::filesystem::path()> m_helpFile;
};

}  // namespace tapwell
