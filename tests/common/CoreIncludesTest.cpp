// The core builds on the standard library alone: no file of it may include a
// Qt, X11, Windows or POSIX header (those live in platform/). And its layers stack: a folder includes only its
// own headers and those of the layers below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// The core's folders, lowest layer first.
const std::vector<std::string> kLayers = {"common", "settings", "support", "engine", "options", "app"};

// Calls `visit(folder, file, line number, line)` for every line of every file
// of the given folders of src/<base>.
template <typename Visit>
void ForEachLine(const std::filesystem::path& root, const std::string& base, const std::vector<std::string>& folders,
                 Visit visit) {
    for (const std::string& dir : folders) {
        std::filesystem::path folder = root / "src" / base / dir;
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) visit(dir, entry.path(), ++number, line);
        }
    }
}

// The same for every file of the core.
template <typename Visit>
void ForEachCoreLine(const std::filesystem::path& root, Visit visit) {
    ForEachLine(root, "core", kLayers, visit);
}

// Gives "file:number: line" with the line unchanged, leading spaces included. Tests build their
// expected entries with it or search for a part such as "Bad.h:2", so number and file name must
// stay joined by the colon.
std::string Where(const std::filesystem::path& file, int number, const std::string& line) {
    return file.string() + ":" + std::to_string(number) + ": " + line;
}

// Lists the lines that include a forbidden header, in the order of the walk. The pattern is tied
// to the start of the line, so a commented-out include passes, and the name must follow the quote
// or bracket directly, so "common/FileIo.h" is not taken for io.h. An entry ending in a slash
// covers a whole folder, as `sys/` does sys/stat.h. An entry ending in `\.h` needs the dot, so
// `<ios>` passes, and so does "window/MainWindow.h" beside `win[a-z0-9]*\.h`.
std::vector<std::string> ForbiddenIncludes(const std::filesystem::path& root) {
    // Qt, X11, the Windows API and the C runtime's Windows parts, and POSIX
    // headers that are not also standard C.
    static const std::regex kForbidden(
        R"(^\s*#\s*include\s*[<"](Q[A-Za-z]+|qt|X11/|xcb/|windows\.h|winuser\.h|win[a-z0-9]*\.h|)"
        R"(shellapi\.h|shlobj\.h|shlwapi\.h|tchar\.h|io\.h|direct\.h|process\.h|share\.h|)"
        R"(sys/|unistd\.h|fcntl\.h|pwd\.h|grp\.h|dirent\.h|dlfcn\.h|pthread\.h|poll\.h|)"
        R"(termios\.h|spawn\.h|syslog\.h|netinet/|arpa/|linux/))",
        std::regex::icase);
    std::vector<std::string> found;
    ForEachCoreLine(root,
                    [&](const std::string&, const std::filesystem::path& file, int number, const std::string& line) {
                        // The pattern ends before the closing bracket, so a search is needed:
                        // regex_match would demand the whole line and miss `#include <unistd.h>`.
                        if (std::regex_search(line, kForbidden)) found.push_back(Where(file, number, line));
                    });
    return found;
}

// The folders whose headers each core folder may include: its own and the
// layers below it. Anything else under src (platform, a front-end, a higher layer) is out.
std::map<std::string, std::set<std::string>> AllowedFolders() {
    std::map<std::string, std::set<std::string>> allowed;
    std::set<std::string> sofar;
    for (const std::string& layer : kLayers) {
        // Added before the copy below, as a layer may include its own headers.
        sofar.insert(layer);
        // Copies the set as it stands, so layers added later do not reach it: "settings" keeps
        // common and settings while `sofar` grows on.
        allowed[layer] = sofar;
    }
    return allowed;
}

// Includes of "folder/..." that reach a folder the including layer may not use.
std::vector<std::string> WrongWayIncludes(const std::filesystem::path& root) {
    // Captures the name up to the first slash: "engine/Clicks.h" gives engine. Includes in angle
    // brackets, or without a folder, do not match and so pass.
    static const std::regex kProjectInclude(R"(^\s*#\s*include\s*"([^/"]+)/)");
    static const std::map<std::string, std::set<std::string>> kAllowed = AllowedFolders();
    std::vector<std::string> found;
    ForEachCoreLine(
        root, [&](const std::string& dir, const std::filesystem::path& file, int number, const std::string& line) {
            std::smatch match;
            // `match` is filled only once the search has succeeded, so the search must come first.
            // `at` finds each folder, since the walk and the map both go by kLayers. A name that
            // is no layer, such as window, is in none of the sets and is reported as well.
            if (std::regex_search(line, match, kProjectInclude) && !kAllowed.at(dir).contains(match[1].str())) {
                found.push_back(Where(file, number, line));
            }
        });
    return found;
}

// A scratch source tree under the temporary folder, removed again at the end.
class ScratchTree {
public:
    // The folder is emptied first, since files left by a run that was cut short would add findings
    // of their own. Each test needs its own name, and never an empty one: the path would then be
    // the temporary folder itself, which is removed whole.
    explicit ScratchTree(const std::string& name) : m_root(std::filesystem::temp_directory_path() / name) {
        std::filesystem::remove_all(m_root);
    }
    // Runs also when a failed ASSERT leaves the test early.
    ~ScratchTree() { std::filesystem::remove_all(m_root); }
    void Write(const std::string& relative, const std::string& text) {
        // An ofstream creates the file but not the folders above it.
        std::filesystem::create_directories((m_root / relative).parent_path());
        // The stream is a temporary and closes at the end of this statement, so the text is
        // written out before a check reads the file. A second write to the same path replaces the
        // first.
        std::ofstream(m_root / relative) << text;
    }
    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

// The checks below skip a folder that is not there: every folder they read must be.
TEST(CoreIncludes, TheChecksReadFoldersThatExist) {
    for (const std::string& layer : kLayers) {
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(TAPWELL_SOURCE_DIR) / "src" / "core" / layer))
            << layer;
    }
    for (const char* frontEnd : {"qt", "win32"}) {
        EXPECT_TRUE(
            std::filesystem::is_directory(std::filesystem::path(TAPWELL_SOURCE_DIR) / "src" / "frontend" / frontEnd))
            << frontEnd;
    }
}

TEST(CoreIncludes, NoQtX11OrWindowsHeaderInTheCore) {
    // The source folder is the one that holds src/. On failure the list is printed, with file,
    // line number and text of each finding.
    std::vector<std::string> found = ForbiddenIncludes(TAPWELL_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(CoreIncludes, TheCheckSeesAForbiddenInclude) {
    auto root = std::filesystem::temp_directory_path() / "tapwell-include-check";
    std::filesystem::create_directories(root / "src" / "core" / "engine");
    std::ofstream(root / "src" / "core" / "engine" / "Bad.h") << "#pragma once\n#  include <QTimer>\n";
    std::ofstream(root / "src" / "core" / "engine" / "Good.h") << "#include <vector>\n";
    std::vector<std::string> found = ForbiddenIncludes(root);
    std::filesystem::remove_all(root);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("Bad.h:2"), std::string::npos);
}

TEST(CoreIncludes, TheCheckSeesOperatingSystemHeaders) {
    struct Case {
        std::string line;
        bool forbidden;
    };
    const std::vector<Case> cases = {
        {"#include <unistd.h>", true},
        {"#include <io.h>", true},
        {"#include <windows.h>", true},
        {"#include <Windows.h>", true},
        {"#include <winreg.h>", true},
        {"#include <shlobj.h>", true},
        {"#include <sys/stat.h>", true},
        {"#include <sys/types.h>", true},
        {"#include <fcntl.h>", true},
        {"#include <pwd.h>", true},
        {"#include <dirent.h>", true},
        {"#include <dlfcn.h>", true},
        {"#include <pthread.h>", true},
        {"# include <direct.h>", true},
        {"#include \"unistd.h\"", true},
        {"#include <linux/limits.h>", true},
        {"#include <QString>", true},
        {"#include <X11/Xlib.h>", true},
        // Standard headers and the project's own pass, also ones whose names
        // start like a forbidden one.
        {"#include <cstdio>", false},
        {"#include <filesystem>", false},
        {"#include <iostream>", false},
        {"#include <system_error>", false},
        {"#include <ios>", false},
        {"#include \"frontend/qt/MainWindow.h\"", false},
        {"#include \"common/FileIo.h\"", false},
        {"#include \"options/Autostart.h\"", false},
        {"#include \"support/SystemInfo.h\"", false},
        {"// #include <unistd.h>", false},
    };
    ScratchTree tree("tapwell-os-header-check");
    std::string text;
    for (const Case& c : cases) text += c.line + "\n";
    tree.Write("src/core/common/Lines.cpp", text);
    std::vector<std::string> expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].forbidden) {
            expected.push_back(
                Where(tree.Root() / "src/core/common/Lines.cpp", static_cast<int>(i + 1), cases[i].line));
        }
    }
    EXPECT_EQ(ForbiddenIncludes(tree.Root()), expected);
}

// Conditions on the system being built for: the core is the same everywhere,
// and what differs lives in platform/, picked by the build.
std::vector<std::string> SystemConditions(const std::filesystem::path& root) {
    // The macro may stand anywhere after the directive, but only as a whole word. An underscore
    // counts as part of a word, so the _WIN32 inside TAPWELL_WIN32_STYLE has no boundary before it
    // and does not match.
    static const std::regex kCondition(
        R"(^\s*#\s*(if|ifdef|ifndef|elif|elifdef|elifndef)\b.*\b(_WIN32|_WIN64|__linux__|__unix__|__APPLE__|_MSC_VER|__MINGW32__|__MINGW64__|__CYGWIN__)\b)");
    std::vector<std::string> found;
    ForEachCoreLine(root,
                    [&](const std::string&, const std::filesystem::path& file, int number, const std::string& line) {
                        if (std::regex_search(line, kCondition)) found.push_back(Where(file, number, line));
                    });
    return found;
}

TEST(CoreIncludes, NoConditionOnTheOperatingSystemInTheCore) {
    std::vector<std::string> found = SystemConditions(TAPWELL_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(CoreIncludes, TheCheckSeesAConditionOnTheOperatingSystem) {
    ScratchTree tree("tapwell-condition-check");
    tree.Write("src/core/options/Lines.cpp",
               "#if defined(_WIN32)\n"            // 1
               "#elif defined(__linux__)\n"       // 2
               "#endif\n"                         // 3
               "#ifdef _MSC_VER\n"                // 4
               "#endif\n"                         // 5
               "  #  ifndef __APPLE__\n"          // 6
               "#endif\n"                         // 7
               "#if TAPWELL_WIN32_STYLE\n"        // 8: a name of our own
               "#endif\n"                         // 9
               "// #if defined(_WIN32)\n"         // 10: a comment
               "const char* k = \"_WIN32\";\n");  // 11: not a condition
    const std::filesystem::path file = tree.Root() / "src/core/options/Lines.cpp";
    EXPECT_EQ(
        SystemConditions(tree.Root()),
        (std::vector<std::string>{Where(file, 1, "#if defined(_WIN32)"), Where(file, 2, "#elif defined(__linux__)"),
                                  Where(file, 4, "#ifdef _MSC_VER"), Where(file, 6, "  #  ifndef __APPLE__")}));
}

TEST(CoreIncludes, NoLayerIncludesAHeaderOfALayerAboveIt) {
    std::vector<std::string> found = WrongWayIncludes(TAPWELL_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// Spells out each set in full, so that a change to the order of kLayers shows here and is not
// silently taken over by the check. A new layer has to be added in both places.
TEST(CoreIncludes, TheLayersStackCommonSettingsSupportEngineOptionsApp) {
    const auto allowed = AllowedFolders();
    EXPECT_EQ(allowed.at("common"), (std::set<std::string>{"common"}));
    EXPECT_EQ(allowed.at("settings"), (std::set<std::string>{"common", "settings"}));
    EXPECT_EQ(allowed.at("support"), (std::set<std::string>{"common", "settings", "support"}));
    EXPECT_EQ(allowed.at("engine"), (std::set<std::string>{"common", "settings", "support", "engine"}));
    EXPECT_EQ(allowed.at("options"), (std::set<std::string>{"common", "settings", "support", "engine", "options"}));
    EXPECT_EQ(allowed.at("app"), (std::set<std::string>{"common", "settings", "support", "engine", "options", "app"}));
}

TEST(CoreIncludes, TheCheckSeesAWrongWayInclude) {
    ScratchTree tree("tapwell-layer-check");
    // Upward and sideways-out includes, each on its own line number.
    tree.Write("src/core/support/Bad.h", "#pragma once\n#include \"engine/EngineState.h\"\n");
    tree.Write("src/core/common/Bad.cpp", "#include \"common/Bad.h\"\n\n  #  include \"settings/Step.h\"\n");
    tree.Write("src/core/app/Bad.cpp",
               "#include \"app/Tapwell.h\"\n#include \"engine/Clicks.h\"\n#include \"frontend/qt/MainWindow.h\"\n");
    tree.Write("src/core/engine/Bad.h", "#include <vector>\n#include \"platform/fake/FakeDesktop.h\"\n");
    // Downward and own-folder includes, and a commented-out one, pass.
    tree.Write("src/core/engine/Good.cpp",
               "#include \"engine/Good.h\"\n#include \"support/ErrorStep.h\"\n#include \"settings/Step.h\"\n"
               "#include \"common/FileIo.h\"\n// #include \"app/Tapwell.h\"\n#include <string>\n");
    tree.Write("src/core/options/Good.cpp", "#include \"engine/EngineState.h\"\n#include \"support/Dialogs.h\"\n");
    std::vector<std::string> found = WrongWayIncludes(tree.Root());
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = {
        Where(tree.Root() / "src/core/app/Bad.cpp", 3, "#include \"frontend/qt/MainWindow.h\""),
        Where(tree.Root() / "src/core/common/Bad.cpp", 3, "  #  include \"settings/Step.h\""),
        Where(tree.Root() / "src/core/engine/Bad.h", 2, "#include \"platform/fake/FakeDesktop.h\""),
        Where(tree.Root() / "src/core/support/Bad.h", 2, "#include \"engine/EngineState.h\""),
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

}  // namespace

namespace {

// Lines of the front-ends that write the application's state directly rather
// than through its handlers.
std::vector<std::string> FrontEndStateWrites(const std::filesystem::path& root) {
    std::vector<std::string> found;
    const std::regex write(R"(\bEditState\s*\(|\.Edit\s*\(\s*\))");
    ForEachLine(root, "frontend", {"qt", "win32"},
                [&](const std::string&, const std::filesystem::path& file, int number, const std::string& line) {
                    if (std::regex_search(line, write)) found.push_back(Where(file, number, line));
                });
    return found;
}

}  // namespace

TEST(FrontEnds, ChangeTheStateOnlyThroughTheHandlers) {
    std::vector<std::string> found = FrontEndStateWrites(TAPWELL_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(FrontEnds, TheCheckSeesAStateWrite) {
    auto root = std::filesystem::temp_directory_path() / "tapwell-front-end-check";
    std::filesystem::create_directories(root / "src" / "frontend" / "qt");
    std::ofstream(root / "src" / "frontend" / "qt" / "Bad.cpp")
        << "void F() {\n    m_app.EditState().hint.Edit().text = \"x\";\n}\n";
    std::ofstream(root / "src" / "frontend" / "qt" / "Good.cpp") << "void G() { m_app.ShowHint(\"x\"); }\n";
    std::vector<std::string> found = FrontEndStateWrites(root);
    std::filesystem::remove_all(root);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("Bad.cpp:2"), std::string::npos);
}
