// The settings file against the system's own profile functions: generated
// files and write sequences, read by both. Names and values are generated as
// Windows-1252 bytes (the Windows program's code page) and handed to the
// profile file as UTF-8, the way it holds text.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "common/FileIo.h"
#include "common/TextEncoding.h"
#include "helpers/TempFolder.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"

namespace tapwell {
namespace {

constexpr int kReadCases = 600;
constexpr int kWriteCases = 400;
constexpr DWORD kBufferSize = 1 << 17;

std::string WindowsRead(const std::string& section, const std::string& key, const std::string& file) {
    std::string buffer(kBufferSize, '\0');
    const DWORD length =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), kBufferSize, file.c_str());
    buffer.resize(length);
    return buffer;
}

std::string OurRead(const std::string& section, const std::string& key, const std::string& file) {
    return ProfileFile::FromBytes(ReadWholeFile(file).bytes).Read(Cp1252ToUtf8(section), Cp1252ToUtf8(key));
}

// The system takes one pair of matching quotes off a value; the profile file
// gives values back as stored. The only difference in what is read.
std::string AsWindowsReadsIt(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Long values and whole files make unreadable failure messages.
std::string Shown(const std::string& text) {
    std::string shown = text.size() > 70 ? text.substr(0, 70) + "...(" + std::to_string(text.size()) + ")" : text;
    std::string out;
    for (char c : shown) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return "\"" + out + "\"";
}

std::string ShownFile(const std::string& bytes) {
    std::string out;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        out += "  " + Shown(Cp1252ToUtf8(bytes.substr(at, end + 1 - at))) + "\n";
        at = end + 1;
    }
    return out;
}

class Generator {
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool Chance(int percent) { return Below(100) < percent; }

    // The same name in a random mix of capitals (ASCII letters only).
    std::string Cased(const std::string& name) {
        std::string out = name;
        for (char& c : out) {
            if (c >= 'a' && c <= 'z' && Chance(40))
                c = static_cast<char>(c - 32);
            else if (c >= 'A' && c <= 'Z' && Chance(40))
                c = static_cast<char>(c + 32);
        }
        return out;
    }
    std::string Section() {
        static const char* const kSections[] = {"Form",   "X",         "Y",          "MIN",     "SEC",
                                                "#",      "L",         "TextType",   "Notes",   "Time",
                                                "Clicks", "StepCount", "Step Table", "\xC9tat", "RLClick"};
        return kSections[Below(static_cast<int>(std::size(kSections)))];
    }
    std::string Key() {
        static const char* const kKeys[] = {"0",
                                            "1",
                                            "2",
                                            "3",
                                            "10",
                                            "31",
                                            "Loop",
                                            "BGColor",
                                            "FontColor",
                                            "Total#",
                                            "#",
                                            "Action",
                                            "Key with spaces",
                                            "Cl\xE9",
                                            "StrTC",
                                            "X"};
        return kKeys[Below(static_cast<int>(std::size(kKeys)))];
    }
    // A value: ASCII with inner blanks, lone 8-bit characters, sometimes quoted, sometimes long.
    std::string Value() {
        const int kind = Below(20);
        size_t length = static_cast<size_t>(Below(24));
        if (kind == 0) length = 255 + static_cast<size_t>(Below(3000));
        if (kind == 1) length = 0;
        std::string value;
        while (value.size() < length) {
            const int pick = Below(30);
            if (pick == 0) {
                // A high byte followed by ASCII: never a valid UTF-8 sequence.
                value += static_cast<char>(0x80 + Below(128));
                value += static_cast<char>('a' + Below(26));
            } else if (pick == 1 && !value.empty()) {
                value += ' ';
            } else if (pick == 2) {
                value += "=;[]#%$!";
            } else {
                value += static_cast<char>('!' + Below(94));
            }
        }
        while (!value.empty() && value.back() == ' ') value.pop_back();
        if (kind == 2) value = "\"" + value + "\"";
        if (kind == 3) value = "'" + value + "'";
        return value;
    }
    std::string Blanks() {
        static const char* const kBlanks[] = {"", "", "", " ", "  ", "\t", " \t "};
        return kBlanks[Below(static_cast<int>(std::size(kBlanks)))];
    }

private:
    std::mt19937 m_random;
};

struct Query {
    std::string section, key;
};

// A file as the Windows program or a user's editor may have left it.
std::string GenerateFile(Generator& g, std::vector<Query>& queries) {
    const std::string end = g.Chance(50) ? "\r\n" : "\n";
    std::string text;
    if (g.Chance(30)) text += "; settings written by hand \xA9 caf\xE9!" + end;
    const int sections = 1 + g.Below(5);
    for (int s = 0; s < sections; ++s) {
        const std::string section = g.Section();
        text += g.Blanks() + "[" + g.Cased(section) + "]" + g.Blanks() + end;
        queries.push_back({g.Cased(section), g.Cased(g.Key())});
        const int lines = g.Below(8);
        for (int l = 0; l < lines; ++l) {
            const int kind = g.Below(20);
            if (kind == 0) {
                text += end;  // blank line
            } else if (kind == 1) {
                text += ";" + g.Key() + "=" + g.Value() + end;  // a comment
            } else if (kind == 2) {
                // A line without "=", as a hand edit may leave one. Its text is
                // never a key's name: the system would take the line for that
                // key with an empty value (see BareLineHidesALaterKey).
                static const char* const kBare[] = {"just a note", "REM 12", "caf\xE9 au lait", "[broken"};
                text += kBare[g.Below(4)] + end;
            } else {
                const std::string key = g.Key();
                text += g.Blanks() + g.Cased(key) + g.Blanks() + "=" + g.Blanks() + g.Value() + g.Blanks() + end;
                queries.push_back({g.Cased(section), g.Cased(key)});
            }
        }
    }
    if (g.Chance(30) && !text.empty()) text.erase(text.size() - end.size());  // no line end at the end
    queries.push_back({g.Cased(g.Section()) + "Missing", g.Key()});
    queries.push_back({g.Cased(g.Section()), g.Cased(g.Key()) + "Missing"});
    return text;
}

class ProfileAgreementTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 1252u) << "the comparison needs the Windows-1252 code page"; }
    std::string PathOf(const std::string& name) { return (m_folder.Path() / name).string(); }
    test::TempFolder m_folder;
};

TEST_F(ProfileAgreementTest, BothReadTheSameValuesFromGeneratedFiles) {
    int failures = 0;
    for (int c = 0; c < kReadCases && failures < 10; ++c) {
        SCOPED_TRACE("read case " + std::to_string(c));
        Generator g(static_cast<unsigned>(c) * 7919u + 1u);
        std::vector<Query> queries;
        const std::string bytes = GenerateFile(g, queries);
        // A new name per case: the system caches a file it has read.
        const std::string file = PathOf("read" + std::to_string(c) + ".ini");
        m_folder.Write("read" + std::to_string(c) + ".ini", bytes);
        for (const Query& q : queries) {
            const std::string ours = OurRead(q.section, q.key, file);
            const std::string windows = WindowsRead(q.section, q.key, file);
            if (AsWindowsReadsIt(ours) != Cp1252ToUtf8(windows)) {
                ++failures;
                ADD_FAILURE() << "[" << q.section << "] " << q.key << "\nours:    " << Shown(ours)
                              << "\nwindows: " << Shown(Cp1252ToUtf8(windows)) << "\nfile:\n"
                              << ShownFile(bytes);
            }
        }
    }
}

TEST_F(ProfileAgreementTest, EachReadsTheOthersWrites) {
    int failures = 0;
    for (int c = 0; c < kWriteCases && failures < 10; ++c) {
        SCOPED_TRACE("write case " + std::to_string(c));
        Generator g(static_cast<unsigned>(c) * 104729u + 3u);
        std::vector<Query> queries;
        const std::string start = g.Chance(50) ? GenerateFile(g, queries) : std::string();
        const std::string windowsName = "win" + std::to_string(c) + ".ini";
        const std::string oursName = "ours" + std::to_string(c) + ".ini";
        if (!start.empty()) {
            m_folder.Write(windowsName, start);
            m_folder.Write(oursName, start);
        }
        const std::string windowsFile = PathOf(windowsName);
        const std::string oursFile = PathOf(oursName);
        SettingsStore store(oursFile);
        struct Write {
            std::string section, key, value;
        };
        std::vector<Write> writes;
        const int count = 1 + g.Below(12);
        for (int w = 0; w < count; ++w) {
            const std::string section = g.Section();
            const std::string key = g.Key();
            writes.push_back({g.Cased(section), g.Cased(key), g.Value()});
            queries.push_back({g.Cased(section), g.Cased(key)});
        }
        for (const Write& w : writes) {
            ASSERT_TRUE(
                WritePrivateProfileStringA(w.section.c_str(), w.key.c_str(), w.value.c_str(), windowsFile.c_str()));
        }
        // Half the cases write value by value, half as one batch, as the program does both.
        if (c % 2 == 0) {
            for (const Write& w : writes) {
                const WriteResult written =
                    store.WriteSetting(Cp1252ToUtf8(w.section), Cp1252ToUtf8(w.key), Cp1252ToUtf8(w.value));
                ASSERT_TRUE(written) << written.Message();
            }
        } else {
            const WriteResult written = store.Update([&](ProfileFile& file) {
                for (const Write& w : writes)
                    file.Set(Cp1252ToUtf8(w.section), Cp1252ToUtf8(w.key), Cp1252ToUtf8(w.value));
            });
            ASSERT_TRUE(written) << written.Message();
        }
        // The system caches what it wrote; reading our file under a new name is a fresh read.
        for (const Query& q : queries) {
            const std::string oursOfWindows = OurRead(q.section, q.key, windowsFile);
            const std::string oursOfOurs = OurRead(q.section, q.key, oursFile);
            const std::string windowsOfWindows = Cp1252ToUtf8(WindowsRead(q.section, q.key, windowsFile));
            // Our file is UTF-8, which the system reads as 8-bit text: it finds
            // names by their UTF-8 bytes and hands the value's bytes back unchanged.
            const std::string windowsOfOurs = WindowsRead(Cp1252ToUtf8(q.section), Cp1252ToUtf8(q.key), oursFile);
            const bool agree = oursOfWindows == oursOfOurs && AsWindowsReadsIt(oursOfOurs) == windowsOfWindows &&
                               AsWindowsReadsIt(oursOfOurs) == windowsOfOurs;
            if (!agree) {
                ++failures;
                ADD_FAILURE() << "[" << q.section << "] " << q.key
                              << "\nours of windows' file: " << Shown(oursOfWindows)
                              << "\nours of ours:          " << Shown(oursOfOurs)
                              << "\nwindows of windows':   " << Shown(windowsOfWindows)
                              << "\nwindows of ours:       " << Shown(windowsOfOurs) << "\nstarting file:\n"
                              << ShownFile(start);
            }
        }
    }
}

// The deliberate differences, each shown on one file read by both.
class ProfileDifferenceTest : public ProfileAgreementTest {
protected:
    struct Both {
        std::string ours, windows;
    };
    Both ReadBoth(const std::string& bytes, const std::string& section, const std::string& key,
                  DWORD size = kBufferSize) {
        const std::string name = "difference" + std::to_string(m_files++) + ".ini";
        m_folder.Write(name, bytes);
        std::string buffer(size, '\0');
        const DWORD length =
            GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), size, PathOf(name).c_str());
        buffer.resize(length);
        return {OurRead(section, key, PathOf(name)), buffer};
    }
    int m_files = 0;
};

TEST_F(ProfileDifferenceTest, ValuesComeBackWholeWhereTheSystemCutsThemToItsBuffer) {
    const std::string value(300, 'n');
    const Both both = ReadBoth("[Notes]\r\n0=" + value + "\r\n", "Notes", "0", 255);
    EXPECT_EQ(both.ours, value);
    EXPECT_EQ(both.windows, value.substr(0, 254));
}

TEST_F(ProfileDifferenceTest, QuotesAroundAValueStay) {
    for (const std::string value : {"\"a b\"", "'x'", "\"\""}) {
        const Both both = ReadBoth("[TextTC]\r\nStrTC=" + value + "\r\n", "TextTC", "StrTC");
        EXPECT_EQ(both.ours, value);
        EXPECT_EQ(both.windows, value.substr(1, value.size() - 2));
    }
}

TEST_F(ProfileDifferenceTest, AFileThatIsValidUtf8ReadsAsUtf8) {
    // "\xC3\xA9" is "Ã©" to the system and "é" in UTF-8; a file with any
    // other 8-bit byte is Windows-1252 to both.
    Both both = ReadBoth("[Form]\r\nName=Caf\xC3\xA9\r\n", "Form", "Name");
    EXPECT_EQ(both.ours, "Caf\xC3\xA9");
    EXPECT_EQ(Cp1252ToUtf8(both.windows), "Caf\xC3\x83\xC2\xA9");
    both = ReadBoth("[Form]\r\nName=Caf\xC3\xA9\r\nOther=\xE9t\xE9\r\n", "Form", "Name");
    EXPECT_EQ(both.ours, Cp1252ToUtf8("Caf\xC3\xA9"));
    EXPECT_EQ(both.windows, "Caf\xC3\xA9");
}

// Not a difference under wine: both fold ASCII letters only, so 8-bit
// letters in names must match exactly.
TEST_F(ProfileDifferenceTest, NamesFoldOnlyAsciiLetters) {
    Both both = ReadBoth("[\xC9tat]\r\n\xC9t\xE9=1\r\n", "\xE9tat", "\xE9t\xE9");
    EXPECT_EQ(both.ours, "");
    EXPECT_EQ(both.windows, "");
    both = ReadBoth("[\xC9tat Form]\r\n\xC9t\xE9 X=1\r\n", "\xC9TAT form", "\xC9t\xE9 x");
    EXPECT_EQ(both.ours, Cp1252ToUtf8("1"));
    EXPECT_EQ(both.windows, "1");
}

TEST_F(ProfileDifferenceTest, BareLineHidesALaterKey) {
    // To the system a line without "=" is its key with an empty value, and
    // the first of two keys wins; the profile file skips such lines.
    const Both both = ReadBoth("[Form]\r\nLoop\r\nLoop=yes\r\n", "Form", "Loop");
    EXPECT_EQ(both.ours, "yes");
    EXPECT_EQ(both.windows, "");
}

}  // namespace
}  // namespace tapwell
