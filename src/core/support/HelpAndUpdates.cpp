/*
 * Opens the help file, the updates page and the About box links, all through one private Open that
 * fills in a ShellRequest. The public methods differ only in the owner, target and window state
 * they pass.
 */
#include "support/HelpAndUpdates.h"

namespace tapwell {

// The settings and shell are kept by reference and must outlive this object. The help path is a
// function, called afresh at each OpenHelp.
HelpAndUpdates::HelpAndUpdates(Shell& shell, const SettingsStore& settings,
                               std::function<std::filesystem::path()> helpFile)
    : m_shell(shell), m_settings(settings), m_helpFile(std::move(helpFile)) {}

std::string HelpAndUpdates::UpdatesPage(const MakerSettings& maker) {
    return "http://" + maker.webHost + std::string(kUpdatesPath);
}

void HelpAndUpdates::OpenHelp(std::string_view owner) { Open(owner, m_helpFile().string(), kShowMaximised); }

void HelpAndUpdates::cfu_Click() { Open(kMainWindow, UpdatesPage(Maker()), kShowHidden); }

void HelpAndUpdates::AboutUpdates() { Open(kAboutBox, UpdatesPage(Maker()), kShowMaximised); }

// The caption itself is the target, so the label's text must be an address that can be opened.
void HelpAndUpdates::OpenWebSiteLink(std::string_view caption) { Open(kAboutBox, std::string(caption), kShowShown); }

void HelpAndUpdates::OpenMailLink(std::string_view caption) {
    Open(kAboutBox, "mailto:" + std::string(caption), kShowShown);
}

void HelpAndUpdates::Open(std::string_view owner, std::string target, int show) {
    ShellRequest request;
    request.owner = std::string(owner);
    request.operation = "open";
    request.target = std::move(target);
    request.show = show;
    m_shell.Open(request);
}

}  // namespace tapwell
