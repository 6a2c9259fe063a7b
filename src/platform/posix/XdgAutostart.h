#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "options/Autostart.h"

namespace tapwell {

// Start at log-on the freedesktop way: an entry "tapwell.desktop" in the
// user's autostart folder, $XDG_CONFIG_HOME/autostart (~/.config/autostart
// when that is unset). Desktops that follow freedesktop.org's autostart rules
// run its Exec line when the user logs on.
class XdgAutostart : public Autostart {
public:
    // configHome: the user's configuration folder; empty when there is none,
    // and then every request fails with that reason.
    explicit XdgAutostart(std::filesystem::path configHome);
    // The configuration folder of the running user, from the environment.
    static XdgAutostart FromEnvironment();

    // $XDG_CONFIG_HOME when it is set and absolute (the XDG rule), else
    // $HOME/.config; nothing when neither is usable.
    static std::optional<std::filesystem::path> ConfigHome(const std::optional<std::string>& xdgConfigHome,
                                                           const std::optional<std::string>& home);

    std::filesystem::path EntryPath() const;

    AutostartResult Register(const std::filesystem::path& program) override;
    AutostartResult Unregister() override;

    // The whole entry for a program, LF line ends.
    static std::string DesktopEntry(const std::filesystem::path& program);
    // One argument of an Exec line: quoted, with the characters the Desktop
    // Entry rules reserve escaped, then escaped again as a string value.
    static std::string ExecArgument(std::string_view argument);

private:
    std::filesystem::path m_configHome;
};

}  // namespace tapwell
