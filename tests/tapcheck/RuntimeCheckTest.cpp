/*
 * Checks the runtime check from the file on disk to the text on the terminal, and the helpers that
 * escape text and build the download address. A fixture test sets system.directory, places a
 * MSVBVM60.DLL of a chosen size there and calls Run, then compares the output, the status and the
 * calls the fake recorded. The files are real; the question, the start and the opening of an
 * address are faked. The right size leads to a start whose result becomes the status, while a
 * wrong or missing file leads to a question and status 1.
 */
#include "tapcheck/RuntimeCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "helpers/HostNameCases.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

// The expected output is put together from these pieces in a fixed order: the start, the directory
// line, found or not found, the size line if found, and kDeclined if the download was refused.
const std::string kRuntimeCheckStart =
    "\nThis program will check for the right file size of \nDynamic Link Library (MSVBVM60.DLL)\n";
const std::string kNotFound = "\nFile (MSVBVM60.DLL): Not Found\n";
const std::string kFound = "\nFile (MSVBVM60.DLL): Found\n\nPlease Wait...\n";
const std::string kDeclined = "\nPlease download Visual Basic SP5 Runtime Files in order to use Tapwell v1.2\n";
// Handed to RunCheck by the fixture. A yes must open precisely this address, so the test can tell
// it from one the check might make up itself.
const std::string kAddress = "http://mirror.example.org/download/vb60pro/Redist/sp5/WIN98Me/EN-US/vbrun60sp5.exe";

std::string DirectoryLine(const std::string& directory) { return "\nSystem directory " + directory + "\n"; }
// The number is written out instead of taken from kRuntimeSize, so a change of that constant makes
// these tests fail instead of passing along with it.
std::string CorrectLine() { return "\nSize of MSVBVM60.DLL is 1388544 bytes: Correct\n"; }
std::string IncorrectLine(unsigned long size) {
    return "\nThe size of MSVBVM60.DLL is " + std::to_string(size) + " bytes: Incorrect\n";
}

// Stands in for the user and the desktop: it gives the preset answer and start result and records
// what was asked, started and opened.
class FakeCheckerSystem : public CheckerSystem {
public:
    std::string directory;
    // No by default, so a test that leaves it alone must expect kDeclined after a wrong or missing
    // file.
    bool answer = false;
    int startResult = 42;

    struct Question {
        std::string title, text;
    };
    std::vector<Question> questions;
    int starts = 0;
    std::vector<std::string> opened;

    std::string SystemDirectory() override { return directory; }
    bool AskYesNo(const std::string& title, const std::string& text) override {
        questions.push_back({title, text});
        return answer;
    }
    int StartTapwell() override {
        ++starts;
        return startResult;
    }
    void OpenAddress(const std::string& address) override { opened.push_back(address); }
};

class RuntimeCheckTest : public ::testing::Test {
protected:
    // Runs the check and returns everything it wrote.
    std::string Run() {
        std::FILE* out = std::tmpfile();
        // The result goes to the member status, so a test has to call Run before it looks at
        // status.
        status = RunCheck(system, out, kAddress);
        std::string text;
        std::rewind(out);
        for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
        std::fclose(out);
        return text;
    }
    // Only the length matters, so the content is one byte repeated. A size of 0 still creates the
    // file, which differs from not calling this at all.
    void PlaceRuntime(const std::filesystem::path& directory, size_t size) {
        std::filesystem::create_directories(directory);
        std::ofstream(directory / "MSVBVM60.DLL", std::ios::binary) << std::string(size, '\x5A');
    }

    test::TempFolder folder;
    FakeCheckerSystem system;
    // None of the results expected here, so a status check cannot pass without a run.
    int status = -1;
};

TEST_F(RuntimeCheckTest, CorrectSizeStartsTapwellAndEndsWithTheShellsResult) {
    // The start's result is passed on whatever it is. Low values such as 2 and 0 lead to no
    // question and no download either, since the file itself was right.
    for (int shellResult : {42, 33, 2, 0}) {
        SCOPED_TRACE(shellResult);
        // A fresh fake for each round, or starts would count up over the loop and fail the check
        // for 1.
        system = FakeCheckerSystem{};
        system.directory = folder.Path().string();
        system.startResult = shellResult;
        PlaceRuntime(folder.Path(), kRuntimeSize);
        EXPECT_EQ(Run(), kRuntimeCheckStart + DirectoryLine(system.directory) + kFound + CorrectLine());
        EXPECT_EQ(status, shellResult);
        EXPECT_EQ(system.starts, 1);
        EXPECT_TRUE(system.questions.empty());
        EXPECT_TRUE(system.opened.empty());
    }
}

// One wrong runtime and the user's answer to the offer, run as one test each.
struct WrongSize {
    const char* name;
    std::optional<size_t> size;  // none: no file
    bool answer;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WrongSize. Without it a failure would print the struct's raw bytes.
void PrintTo(const WrongSize& c, std::ostream* os) { *os << c.name; }

class WrongRuntimeTest : public RuntimeCheckTest, public ::testing::WithParamInterface<WrongSize> {};

TEST_P(WrongRuntimeTest, OffersTheDownloadAndEndsWithOne) {
    const WrongSize& c = GetParam();
    system.directory = folder.Path().string();
    system.answer = c.answer;
    if (c.size) PlaceRuntime(folder.Path(), *c.size);

    std::string expected = kRuntimeCheckStart + DirectoryLine(system.directory);
    // Tests whether there is a size, not its value: an empty file has one, so it reads Found and
    // then 0 bytes Incorrect, while nullopt places no file and reads Not Found.
    expected += c.size ? kFound + IncorrectLine(static_cast<unsigned long>(*c.size)) : kNotFound;
    if (!c.answer) expected += kDeclined;

    EXPECT_EQ(Run(), expected);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(system.starts, 0);
    // An ASSERT, because questions[0] is read next and would be out of range on an empty vector.
    ASSERT_EQ(system.questions.size(), 1u);
    EXPECT_EQ(system.questions[0].title, "tapcheck");
    EXPECT_EQ(system.questions[0].text, "Would you like to download the Visual Basic SP5 Runtime Files?");
    EXPECT_EQ(system.opened, c.answer ? std::vector<std::string>{kAddress} : std::vector<std::string>{});
}

// The sizes one byte to either side, 1388543 and 1388545, show that the comparison is exact. The
// names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WrongRuntimeTest,
                         ::testing::Values(WrongSize{"OneByteShortNo", kRuntimeSize - 1, false},
                                           WrongSize{"OneByteShortYes", kRuntimeSize - 1, true},
                                           WrongSize{"OneByteLongNo", kRuntimeSize + 1, false},
                                           WrongSize{"EmptyNo", 0, false}, WrongSize{"EmptyYes", 0, true},
                                           WrongSize{"MissingNo", std::nullopt, false},
                                           WrongSize{"MissingYes", std::nullopt, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a regular file counts as found: a folder of that name is missing.
// (Pipes and devices, which hang a reader, are tried on the program itself.)
TEST_F(RuntimeCheckTest, AFolderInTheRuntimesPlaceIsMissing) {
    system.directory = folder.Path().string();
    std::filesystem::create_directories(folder.Path() / "MSVBVM60.DLL");
    EXPECT_EQ(Run(), kRuntimeCheckStart + DirectoryLine(system.directory) + kNotFound + kDeclined);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(system.starts, 0);
}

// A link's own size is the length of its target path, so the Correct line shows that the file
// behind it was measured.
TEST_F(RuntimeCheckTest, ALinkIsFollowedToARegularFile) {
    system.directory = folder.Path().string();
    PlaceRuntime(folder.Path() / "real", kRuntimeSize);
    std::filesystem::create_symlink(folder.Path() / "real" / "MSVBVM60.DLL", folder.Path() / "MSVBVM60.DLL");
    EXPECT_EQ(Run(), kRuntimeCheckStart + DirectoryLine(system.directory) + kFound + CorrectLine());
    EXPECT_EQ(system.starts, 1);
}

// 4 GiB more than the right size must not pass for it: the count has 64 bits.
// The file is sparse, so it takes no room on the disk.
TEST_F(RuntimeCheckTest, AFileFourGibibytesTooLongIsIncorrect) {
    system.directory = folder.Path().string();
    // 4294967296 + 1388544 = 4296355840. Cut to 32 bits that is 1388544 again, the right size, so
    // a narrower count would start Tapwell here.
    const std::uint64_t size = (std::uint64_t{1} << 32) + kRuntimeSize;
    // The file has to exist before resize_file can stretch it.
    std::ofstream(folder.Path() / "MSVBVM60.DLL", std::ios::binary).close();
    std::filesystem::resize_file(folder.Path() / "MSVBVM60.DLL", size);
    EXPECT_EQ(Run(), kRuntimeCheckStart + DirectoryLine(system.directory) + kFound +
                         "\nThe size of MSVBVM60.DLL is 4296355840 bytes: Incorrect\n" + kDeclined);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(system.starts, 0);
}

// A system directory with control characters in its name reaches the terminal
// escaped, so it cannot clear the screen or retitle the window.
TEST_F(RuntimeCheckTest, ControlCharactersOfTheDirectoryArePrintedEscaped) {
    // This folder is never created: the directory line is printed before the file is looked for,
    // and only the text up to that line is compared.
    system.directory = (folder.Path() / "sys\x1b]0;owned\x07\x1b[2J").string();
    const std::string text = Run();
    const std::string shown = folder.Path().string() + "/sys\\x1b]0;owned\\x07\\x1b[2J";
    EXPECT_EQ(text.substr(0, kRuntimeCheckStart.size() + DirectoryLine(shown).size()),
              kRuntimeCheckStart + DirectoryLine(shown));
    // Searches the whole output, so the raw bytes may not turn up in any later line either.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
}

TEST(EscapeForTerminalTest, EscapesControlsAndBrokenBytesAndKeepsTheRest) {
    struct Case {
        // Strings with a length, not char pointers, since one case holds a zero byte in the
        // middle.
        std::string given, shown;
    };
    // Well-formed UTF-8 stays, except control characters. The bytes c2 9b are the control U+009B
    // and both are escaped; c2 a0 is U+00A0, just past that range, and is kept. Bytes that form no
    // valid sequence (stray, cut short, overlong, surrogate) are escaped one by one. The csi
    // literals are split because the 2 of "2J" is a hex digit and would otherwise be read as part
    // of \x9b.
    for (const Case& c : std::vector<Case>{
             {"/usr/lib", "/usr/lib"},
             {"C:\\WINDOWS\\system32", "C:\\WINDOWS\\system32"},
             {"/opt/runtime dir", "/opt/runtime dir"},
             {"a\tb\nc\rd", "a\\x09b\\x0ac\\x0dd"},
             {std::string("a\0b", 3), "a\\x00b"},
             {"\x1b[31mred", "\\x1b[31mred"},
             {"del\x7f", "del\\x7f"},
             {"/home/j\xc3\xbcrgen/\xe2\x82\xac/\xf0\x9f\x99\x82", "/home/j\xc3\xbcrgen/\xe2\x82\xac/\xf0\x9f\x99\x82"},
             {"csi\xc2\x9b"
              "2J",
              "csi\\xc2\\x9b"
              "2J"},
             {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
             {"latin1 \x9b\xe9", "latin1 \\x9b\\xe9"},
             {"cut \xe2\x82", "cut \\xe2\\x82"},
             {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
             {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
         }) {
        EXPECT_EQ(EscapeForTerminal(c.given), c.shown) << c.given;
    }
}
// The directory and "/MSVBVM60.DLL" share a 128-byte buffer with the final zero:
// 114 characters of directory fit, 115 no longer do, however long the directory.
TEST_F(RuntimeCheckTest, ADirectoryTooLongForTheBufferIsReportedAsNotFound) {
    // "/MSVBVM60.DLL" has 13 characters: 114 + 13 + 1 for the zero is 128 and fits, 115 makes 129.
    // With 127 and 128 the directory alone fills the buffer, and 300 is far beyond it.
    for (size_t length : {114u, 115u, 127u, 128u, 300u}) {
        SCOPED_TRACE(length);
        // Nested folders, since one name may not be that long.
        std::string directory = folder.Path().string();
        // Each round adds a slash and up to 60 letters. From 20 characters to 114: 21 + 60 = 81,
        // then 82 + 32 = 114. At least one letter follows a slash, so the path never ends in one.
        while (directory.size() < length) {
            directory += '/';
            directory += std::string(std::min<size_t>(60, std::max<size_t>(length - directory.size(), 1)), 'd');
        }
        // Stops the test if the length was missed, for instance because the temporary folder's own
        // path is already longer than the length wanted.
        ASSERT_EQ(directory.size(), length);
        PlaceRuntime(directory, kRuntimeSize);
        system = FakeCheckerSystem{};
        system.directory = directory;
        const std::string text = Run();
        if (length <= 114) {
            EXPECT_EQ(text, kRuntimeCheckStart + DirectoryLine(directory) + kFound + CorrectLine());
            EXPECT_EQ(system.starts, 1);
        } else {
            // The file does exist with the right size, so Not Found comes from the length of the
            // path alone.
            EXPECT_EQ(text, kRuntimeCheckStart + DirectoryLine(directory) + kNotFound + kDeclined);
            EXPECT_EQ(status, 1);
            EXPECT_EQ(system.starts, 0);
        }
    }
}

// With nothing before the slash the path becomes /MSVBVM60.DLL. Only the opening lines and the
// status are compared.
TEST_F(RuntimeCheckTest, AnEmptySystemDirectoryLooksAtTheRootAndFindsNothing) {
    system.directory = "";
    const std::string text = Run();
    EXPECT_EQ(text.substr(0, kRuntimeCheckStart.size() + DirectoryLine("").size()),
              kRuntimeCheckStart + DirectoryLine(""));
    EXPECT_EQ(status, 1);
}

TEST(DownloadHostTest, TakesAHostNameFromTheEnvironmentAndOtherwiseTheDefault) {
    struct Case {
        // A pointer, because an environment variable that is not set arrives as null, and null
        // must give the default just as the empty string does.
        const char* given;
        std::string expected;
    };
    const std::string fallback(kDefaultDownloadHost);
    // A refused value is replaced as a whole, never trimmed to a usable part:
    // "evil.example.org/other/path" gives the default, not its host. A port may follow the host;
    // 8080 passes, while an empty one, 80a and the six digits of 123456 do not.
    for (const Case& c : std::vector<Case>{
             {nullptr, fallback},
             {"", fallback},
             {"mirror.example.org", "mirror.example.org"},
             {"Mirror-2.example.org:8080", "Mirror-2.example.org:8080"},
             {"localhost", "localhost"},
             {"evil.example.org/other/path", fallback},
             {"user@evil.example.org", fallback},
             {"host name", fallback},
             {"host;rm -rf ~", fallback},
             {"$(touch x)", fallback},
             {"example.org:", fallback},
             {"example.org:80a", fallback},
             {"example.org:123456", fallback},
             {":80", fallback},
             {"-flag", fallback},
             {"http://example.org", fallback},
         }) {
        // Null gets a text of its own here, since streaming a null char pointer is undefined.
        EXPECT_EQ(DownloadHost(c.given), c.expected) << (c.given ? c.given : "(null)");
    }
    // One character more than the 253 a host name may have.
    EXPECT_EQ(DownloadHost(std::string(254, 'a').c_str()), fallback);
}

// The same rule as Tapwell's own maker settings (tests/common/HostNameTest).
TEST(DownloadHostTest, TakesAHostByTheSharedRule) {
    const std::string fallback(kDefaultDownloadHost);
    for (const test::HostNameCase& c : test::HostNameCases()) {
        if (c.text.empty()) continue;  // no host set: the default, either way
        // An accepted host comes back unchanged. The quotes in the message make spaces at either
        // end visible.
        EXPECT_EQ(DownloadHost(c.text.c_str()), c.accepted ? c.text : fallback) << '"' << c.text << '"';
    }
}

TEST(DownloadHostTest, TheAddressIsTheHostWithThePackagesPath) {
    EXPECT_EQ(DownloadAddress("download.tapwell.example"),
              "http://download.tapwell.example/download/vb60pro/Redist/sp5/WIN98Me/EN-US/vbrun60sp5.exe");
    EXPECT_EQ(DownloadAddress("mirror.example.org:8080"),
              "http://mirror.example.org:8080/download/vb60pro/Redist/sp5/WIN98Me/EN-US/vbrun60sp5.exe");
}

}  // namespace
}  // namespace tapwell
