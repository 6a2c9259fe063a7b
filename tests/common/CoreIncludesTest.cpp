// The core builds on the standard library alone: no file of it may include a
// Qt, X11 or Windows header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ForbiddenIncludes(const std::filesystem::path& root) {
    static const std::regex kForbidden(
        R"(^\s*#\s*include\s*[<"](Q[A-Za-z]+|qt|X11/|xcb/|windows\.h|winuser\.h))",
        std::regex::icase);
    std::vector<std::string> found;
    for (const char* dir : {"common", "settings", "engine", "options", "support", "app"}) {
        std::filesystem::path folder = root / "src" / dir;
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                if (std::regex_search(line, kForbidden)) {
                    found.push_back(entry.path().string() + ":" + std::to_string(number) + ": " + line);
                }
            }
        }
    }
    return found;
}

TEST(CoreIncludes, NoQtX11OrWindowsHeaderInTheCore) {
    std::vector<std::string> found = ForbiddenIncludes(TAPWELL_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(CoreIncludes, TheCheckSeesAForbiddenInclude) {
    auto root = std::filesystem::temp_directory_path() / "tapwell-include-check";
    std::filesystem::create_directories(root / "src" / "engine");
    std::ofstream(root / "src" / "engine" / "Bad.h") << "#pragma once\n#  include <QTimer>\n";
    std::ofstream(root / "src" / "engine" / "Good.h") << "#include <vector>\n";
    std::vector<std::string> found = ForbiddenIncludes(root);
    std::filesystem::remove_all(root);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("Bad.h:2"), std::string::npos);
}

}  // namespace
