/*
 * Checks the desktop entry that XdgAutostart writes by reading it back with a separate parser.
 * ExecLine cuts the Exec value out of the entry, ParseExec turns it into arguments, and the result
 * must be a single argument equal to the registered path. The shared autostart contract runs on
 * the same footing through XdgAutostartSubject, while other tests fix the exact text, the choice
 * of configuration folder and the failure messages. Tests that change HOME or XDG_CONFIG_HOME use
 * a fixture that restores them, since the environment belongs to the whole process.
 */
#include "platform/posix/XdgAutostart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "contracts/AutostartContract.h"
#include "helpers/TempFolder.h"
#include "helpers/ChildProcess.h"

namespace tapwell {
namespace {

using test::TempFolder;

// The Exec value read back the way a desktop does it, written here from the
// Desktop Entry rules so that a quoting fault cannot cancel itself out:
// string escapes first, then the double-quoted argument, then %% for %.
std::optional<std::vector<std::string>> ParseExec(const std::string& value) {
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            unescaped += value[i];
            continue;
        }
        char next = value[++i];
        // Besides the four named escapes, a backslash yields the character after it. Four
        // backslashes in the file become two here, and one after the quoting pass below.
        unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    std::vector<std::string> args;
    size_t i = 0;
    // Second pass: splits on spaces outside quotes, so a path with a space stays one argument only
    // if it was quoted.
    while (i < unescaped.size()) {
        if (unescaped[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (unescaped[i] == '"') {
            for (++i; i < unescaped.size() && unescaped[i] != '"'; ++i) {
                if (unescaped[i] == '\\') {
                    if (++i == unescaped.size()) return std::nullopt;
                    // Inside quotes a backslash may precede only these four characters. Anything
                    // else makes the whole value invalid, so a wrongly escaped path cannot pass by
                    // luck.
                    if (std::string("\"`$\\").find(unescaped[i]) == std::string::npos) return std::nullopt;
                }
                arg += unescaped[i];
            }
            if (i == unescaped.size()) return std::nullopt;  // unterminated quote
            // Steps over the closing quote; otherwise it would be taken for the start of another
            // argument.
            ++i;
        } else {
            while (i < unescaped.size() && unescaped[i] != ' ') arg += unescaped[i++];
        }
        std::string expanded;
        // Runs per argument, after unquoting: "50%%" becomes "50%", while "%f" or a lone "%"
        // rejects the value.
        for (size_t k = 0; k < arg.size(); ++k) {
            if (arg[k] == '%') {
                if (k + 1 == arg.size() || arg[k + 1] != '%') return std::nullopt;  // a field code
                ++k;
            }
            expanded += arg[k];
        }
        args.push_back(expanded);
    }
    return args;
}

std::string ExecLine(const std::string& entry) {
    // The leading newline ties the match to the start of a line, so a key that merely ends in
    // "Exec=" is not picked up.
    size_t at = entry.find("\nExec=");
    if (at == std::string::npos) return {};
    // Six is the length of the searched text, newline included, which puts the position on the
    // first character of the value.
    at += 6;
    return entry.substr(at, entry.find('\n', at) - at);
}

using contract::AutostartContract;

// An entry in a configuration folder of the test's own, read back the way a desktop reads it.
class XdgAutostartSubject : public contract::AutostartSubject {
public:
    Autostart& Entry() override { return m_autostart; }
    std::optional<std::filesystem::path> Registered() override {
        if (!std::filesystem::exists(m_autostart.EntryPath())) return std::nullopt;
        const auto arguments = ParseExec(ExecLine(m_folder.Read("config/autostart/tapwell.desktop")));
        // An entry that exists but does not name exactly one program gives a path that equals none
        // of the tested ones, so it is not mistaken for an absent entry.
        if (!arguments || arguments->size() != 1) return std::filesystem::path("(not one program)");
        return std::filesystem::path(arguments->front());
    }
    std::filesystem::path Expected(const std::filesystem::path& program) override { return program; }
    std::vector<std::filesystem::path> Programs() override {
        // A plain path, one with a space and one with non-ASCII letters.
        return {"/opt/tapwell/tapwell", "/opt/my apps/tapwell", "/tmp/Gr\u00fc\u00dfe/tapwell"};
    }
    // The configuration folder is a file: nothing can be made in it.
    std::unique_ptr<Autostart> Broken() override {
        m_folder.Write("not a folder", "");
        return std::make_unique<XdgAutostart>(m_folder / "not a folder");
    }

private:
    TempFolder m_folder;
    // Built from m_folder, which must therefore be declared first. Its "config" folder is not
    // created here.
    XdgAutostart m_autostart{m_folder / "config"};
};

// Passes a factory instead of an object, so each subject it makes has a temporary folder of its
// own.
INSTANTIATE_TEST_SUITE_P(Xdg, AutostartContract,
                         ::testing::Values(contract::AutostartBackend{
                             "Xdg", [] { return std::make_unique<XdgAutostartSubject>(); }}),
                         contract::AutostartBackendName);

TEST(XdgAutostart, ConfigHomeFollowsTheXdgRules) {
    using Opt = std::optional<std::string>;
    // The columns are XDG_CONFIG_HOME, HOME and the expected folder. An empty or relative
    // XDG_CONFIG_HOME counts as unset and falls back to .config under HOME; an absolute one is
    // enough without HOME. With neither usable there is no folder at all.
    const std::vector<std::tuple<Opt, Opt, std::optional<std::filesystem::path>>> cases{
        {"/x/cfg", "/home/u", "/x/cfg"},
        {"", "/home/u", "/home/u/.config"},
        {"relative/cfg", "/home/u", "/home/u/.config"},
        {std::nullopt, "/home/u", "/home/u/.config"},
        {"/x/cfg", std::nullopt, "/x/cfg"},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "", std::nullopt},
    };
    for (const auto& [xdg, home, expected] : cases) {
        EXPECT_EQ(XdgAutostart::ConfigHome(xdg, home), expected)
            << xdg.value_or("(unset)") << " " << home.value_or("(unset)");
    }
}

TEST(XdgAutostart, ExecArgumentQuotesAndEscapesAsTheRulesSay) {
    EXPECT_EQ(XdgAutostart::ExecArgument("/opt/tapwell/tapwell"), "\"/opt/tapwell/tapwell\"");
    // Quoting escapes " ` $ \ with a backslash, then the string escapes double
    // every backslash: a literal backslash becomes four, a dollar sign \\$.
    EXPECT_EQ(XdgAutostart::ExecArgument("/a b/it's \"x\"/$HOME/`c`/back\\slash/50%/tapwell"),
              "\"/a b/it's \\\\\"x\\\\\"/\\\\$HOME/\\\\`c\\\\`/back\\\\\\\\slash/50%%/tapwell\"");
}

TEST(XdgAutostart, EveryPathReadsBackWhole) {
    // Each path holds something that one of the reading passes would treat specially. The last has
    // two backslashes before an "s", which would turn into a space if a level of escaping were
    // lost.
    const std::vector<std::string> paths{"/usr/bin/tapwell",         "/home/me/my apps/tapwell",
                                         "/tmp/it's/tapwell",        "/tmp/\"q\"/tapwell",
                                         "/tmp/$HOME/tapwell",       "/tmp/`id`/tapwell",
                                         "/tmp/back\\slash/tapwell", "/tmp/100%/tapwell",
                                         "/tmp/%f/tapwell",          "/tmp/a;b&c|d<e>f~g#h(i)*?/tapwell",
                                         "/tmp/tab\there/tapwell",   "/tmp/line\nbreak/tapwell",
                                         "/tmp/Grüße/tapwell",       "/tmp/\\\\s/tapwell"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string entry = XdgAutostart::DesktopEntry(path);
        EXPECT_EQ(ExecLine(entry).find('\n'), std::string::npos);
        // An unescaped line break in the path would end the value early in ExecLine, and the
        // argument would no longer match.
        EXPECT_EQ(ParseExec(ExecLine(entry)), std::vector<std::string>{path});
    }
}

TEST(XdgAutostart, TheEntryHasTheFourKeys) {
    // Comparing the whole text also fixes the order of the keys and the final newline.
    EXPECT_EQ(XdgAutostart::DesktopEntry("/opt/my apps/tapwell"),
              "[Desktop Entry]\nType=Application\nName=Tapwell\nExec=\"/opt/my apps/tapwell\"\n"
              "X-GNOME-Autostart-enabled=true\n");
}

// Runs with a HOME and XDG_CONFIG_HOME of its own, put back afterwards.
class XdgEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // Copies the value at once, because a later setenv can invalidate the pointer from
            // getenv. An unset variable is kept apart from an empty one.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                // A variable that was not set is removed again; setting it to an empty string
                // would not restore the earlier state.
                unsetenv(name.c_str());
            }
        }
    }
    std::filesystem::path MakeFolder(const std::string& name) {
        std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path);
        return path;
    }

    TempFolder folder;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(XdgEnvironmentTest, RegisterWritesTheEntryUnderHomeAndUnregisterRemovesIt) {
    std::filesystem::path home = MakeFolder("home with space/o'brien \"q\"");
    setenv("HOME", home.c_str(), 1);
    // Must be unset, since it would win over HOME. Both variables have to be in place before
    // FromEnvironment is called.
    unsetenv("XDG_CONFIG_HOME");
    XdgAutostart autostart = XdgAutostart::FromEnvironment();
    // MakeFolder created only the home folder, so Register has to make .config and autostart
    // itself.
    const std::filesystem::path entry = home / ".config" / "autostart" / "tapwell.desktop";
    EXPECT_EQ(autostart.EntryPath(), entry);

    const std::filesystem::path program = folder / "apps dir/tapwell";
    AutostartResult added = autostart.Register(program);
    ASSERT_TRUE(added) << added.reason;
    std::ifstream in(entry, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, XdgAutostart::DesktopEntry(program));
    EXPECT_EQ(ParseExec(ExecLine(text)), std::vector<std::string>{program.string()});

    EXPECT_TRUE(autostart.Unregister());
    EXPECT_FALSE(std::filesystem::exists(entry));
    AutostartResult again = autostart.Unregister();  // already gone: no failure
    EXPECT_TRUE(again) << again.reason;
}

TEST_F(XdgEnvironmentTest, XdgConfigHomeWinsOverHome) {
    std::filesystem::path home = MakeFolder("home");
    std::filesystem::path config = MakeFolder("x d g's \"config\"");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    XdgAutostart autostart = XdgAutostart::FromEnvironment();
    ASSERT_TRUE(autostart.Register("/opt/tapwell/tapwell"));
    EXPECT_TRUE(std::filesystem::exists(config / "autostart" / "tapwell.desktop"));
    // The fallback folder must not even be created when XDG_CONFIG_HOME is used.
    EXPECT_FALSE(std::filesystem::exists(home / ".config"));
}

TEST_F(XdgEnvironmentTest, NoHomeAtAllIsAFailureWithAReason) {
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    // Building the object without a folder is allowed; the failure comes from Register and
    // Unregister, which have a result to carry it.
    XdgAutostart autostart = XdgAutostart::FromEnvironment();
    AutostartResult added = autostart.Register("/opt/tapwell/tapwell");
    EXPECT_FALSE(added);
    EXPECT_EQ(added.reason, "there is no configuration folder ($XDG_CONFIG_HOME and $HOME are not set)");
    EXPECT_FALSE(autostart.Unregister());
}

TEST(XdgAutostart, ARegisteredEntryIsReplacedWhole) {
    TempFolder folder;
    XdgAutostart autostart(folder.Path());
    // Longer than the second path, so bytes left over from writing on top of the old entry would
    // show in the comparison.
    ASSERT_TRUE(autostart.Register("/first/program/that/has/a/long/path/tapwell"));
    ASSERT_TRUE(autostart.Register("/second/tapwell"));
    EXPECT_EQ(folder.Read("autostart/tapwell.desktop"), XdgAutostart::DesktopEntry("/second/tapwell"));
    // Nothing is left beside it (no temporary files).
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder / "autostart"), std::filesystem::directory_iterator()),
        1);
}

TEST(XdgAutostart, ARelativeProgramPathIsMadeAbsolute) {
    TempFolder folder;
    XdgAutostart autostart(folder.Path());
    ASSERT_TRUE(autostart.Register("bin/tapwell"));
    // A desktop does not start programs from the folder that was current at registration, so the
    // path is completed with that folder when it is written.
    EXPECT_EQ(ParseExec(ExecLine(folder.Read("autostart/tapwell.desktop"))),
              std::vector<std::string>{(std::filesystem::current_path() / "bin/tapwell").string()});
}

TEST(XdgAutostart, FailuresNameTheFileAndTheReason) {
    TempFolder folder;
    folder.Write("autostart", "a file where the folder should be");
    XdgAutostart blocked(folder.Path());
    AutostartResult added = blocked.Register("/opt/tapwell/tapwell");
    EXPECT_FALSE(added);
    // rfind with position 0 tests for a prefix. The text after the colon comes from the system and
    // is not compared, only shown when the check fails.
    EXPECT_EQ(added.reason.rfind("Could not create " + (folder / "autostart").string() + ": ", 0), 0u) << added.reason;

    TempFolder other;
    // Puts a folder with something in it where the entry should be, because a plain remove fails
    // on a folder that is not empty.
    std::filesystem::create_directories(other / "autostart/tapwell.desktop/inside");
    XdgAutostart stuck(other.Path());
    AutostartResult removed = stuck.Unregister();
    EXPECT_FALSE(removed);
    EXPECT_EQ(removed.reason.rfind("Could not remove " + (other / "autostart/tapwell.desktop").string() + ": ", 0), 0u)
        << removed.reason;
}

#if !defined(_WIN32)
// GLib's own desktop-entry reader launches the entry: the program that runs
// must be exactly the one registered, however odd its folder's name.
TEST(XdgAutostart, GioLaunchesTheRegisteredProgram) {
    if (!std::filesystem::exists("/usr/bin/gio")) GTEST_SKIP() << "/usr/bin/gio is not installed";
    TempFolder folder;
    // GLib checks that the program exists before it expands %%, so no % here.
    const std::filesystem::path dir = folder / "my apps/it's \"x\"/$HOME/`c`/back\\slash";
    std::filesystem::create_directories(dir);
    const std::filesystem::path program = dir / "tapwell";
    const std::filesystem::path marker = folder / "ran";
    {
        // The braces close the stream before the script is launched: its text must be on disk, and
        // Linux refuses to execute a file still open for writing.
        std::ofstream script(program, std::ios::binary);
        // The script writes the path it was started with, without a newline, so the file can be
        // compared directly with the registered path.
        script << "#!/bin/sh\nprintf '%s' \"$0\" > '" << marker.string() << "'\n";
    }
    // The stream creates the file without execute permission, which gio needs in order to launch
    // it.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    XdgAutostart autostart(folder / "config");
    ASSERT_TRUE(autostart.Register(program));
    test::ChildOptions quietly;
    quietly.captureOutput = true;
    quietly.quiet = true;
    const test::ChildOutcome launched =
        test::ChildProcess({"/usr/bin/gio", "launch", autostart.EntryPath().string()}, quietly)
            .RunToEnd(std::chrono::seconds(20));
    ASSERT_FALSE(launched.hung);
    ASSERT_EQ(launched.status, 0);
    // gio returns once the program is started; give it a moment to write.
    for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(folder.Read("ran"), program.string());
}
#endif

}  // namespace
}  // namespace tapwell
