#include "platform/posix/XdgAutostart.h"

#include <cstdlib>
#include <system_error>

#include "common/FileIo.h"

namespace tapwell {
namespace {

constexpr std::string_view kEntryName = "tapwell.desktop";
constexpr std::string_view kNoConfigHome = "there is no configuration folder ($XDG_CONFIG_HOME and $HOME are not set)";

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace

XdgAutostart::XdgAutostart(std::filesystem::path configHome) : m_configHome(std::move(configHome)) {}

XdgAutostart XdgAutostart::FromEnvironment() {
    return XdgAutostart(ConfigHome(Environment("XDG_CONFIG_HOME"), Environment("HOME")).value_or(""));
}

std::optional<std::filesystem::path> XdgAutostart::ConfigHome(const std::optional<std::string>& xdgConfigHome,
                                                              const std::optional<std::string>& home) {
    // A relative $XDG_CONFIG_HOME is invalid and must be ignored.
    if (xdgConfigHome && !xdgConfigHome->empty() && std::filesystem::path(*xdgConfigHome).is_absolute()) {
        return std::filesystem::path(*xdgConfigHome);
    }
    if (home && !home->empty()) return std::filesystem::path(*home) / ".config";
    return std::nullopt;
}

std::filesystem::path XdgAutostart::EntryPath() const { return m_configHome / "autostart" / kEntryName; }

std::string XdgAutostart::ExecArgument(std::string_view argument) {
    // Quoting: the whole argument in double quotes, with " ` $ \ escaped by a
    // backslash. A literal % must be written %% in Exec.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Then the value escapes of every string key, which are undone first when
    // the file is read: so a literal backslash ends up as four.
    std::string value;
    for (char c : quoted) {
        switch (c) {
            case '\\': value += "\\\\"; break;
            case '\n': value += "\\n"; break;
            case '\t': value += "\\t"; break;
            case '\r': value += "\\r"; break;
            default: value += c;
        }
    }
    return value;
}

std::string XdgAutostart::DesktopEntry(const std::filesystem::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tapwell\n"
           "Exec=" +
           ExecArgument(program.string()) +
           "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

AutostartResult XdgAutostart::Register(const std::filesystem::path& program) {
    if (m_configHome.empty()) return {false, std::string(kNoConfigHome)};
    std::error_code ec;
    // Exec needs an absolute path: the log-on session starts in another folder.
    std::filesystem::path absolute = std::filesystem::absolute(program, ec);
    if (ec) return {false, "Could not find the full path of " + program.string() + ": " + ec.message()};
    const std::filesystem::path folder = EntryPath().parent_path();
    std::filesystem::create_directories(folder, ec);
    if (ec) return {false, "Could not create " + folder.string() + ": " + ec.message()};
    WriteResult written = WriteFileAtomically(EntryPath(), DesktopEntry(absolute));
    if (!written) return {false, written.Message()};
    return {};
}

AutostartResult XdgAutostart::Unregister() {
    if (m_configHome.empty()) return {false, std::string(kNoConfigHome)};
    std::error_code ec;
    std::filesystem::remove(EntryPath(), ec);  // an entry already gone is no error
    if (ec) return {false, "Could not remove " + EntryPath().string() + ": " + ec.message()};
    return {};
}

}  // namespace tapwell
