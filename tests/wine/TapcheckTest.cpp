// tapcheck.exe as the user runs it: beside Tapwell.exe (a stand-in), in
// wine's system, started from another folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "helpers/TempFolder.h"
#include "wine/WineProcess.h"

namespace tapwell {
namespace {

namespace fs = std::filesystem;

// The C runtime writes each "\n" of the texts as CR LF.
std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The CR goes in ahead of its LF, so "a\nb" becomes "a\r\nb".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string SystemDirectory() {
    char buffer[MAX_PATH];
    // The length leaves out the terminator, as the string must.
    const UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
    return std::string(buffer, length);
}

const std::string kHead =
    "\nThis program will check for the files that Tapwell needs: \nTapwell.exe and Dynamic Link Library "
    "(COMCTL32.DLL)\n";
// Expected twice, on the console and as the box's text.
const std::string kProgramAdvice = "Please unpack Tapwell.exe again beside tapcheck.exe in order to use Tapwell v1.2";

// The box tapcheck showed, as it was when it was answered.
struct SeenBox {
    // Counts different boxes, not the times one was looked at.
    int seen = 0;
    std::string text;
    bool ok = false, yes = false, no = false;
};

// Each test gets two new folders: m_folder holds tapcheck.exe and, where a test puts one there,
// Tapwell.exe, while m_elsewhere is only the working directory. A program looked for or started in
// the wrong one therefore shows.
class TapcheckTest : public ::testing::Test {
protected:
    void SetUp() override { fs::copy_file(TAPCHECK_EXE, m_folder / "tapcheck.exe"); }

    // Runs the copy beside the program from another folder, and answers its box.
    test::ProcessOutcome Run() {
        // Reset on each call, since one test runs the checker several times.
        m_box = {};
        m_lastBox = nullptr;
        const std::string checker = (m_folder / "tapcheck.exe").string();
        // The quotes keep a path with spaces in one piece. The callback may be called again and
        // again while the box is up, and does nothing until it is visible.
        return test::RunProcess("\"" + checker + "\"", m_elsewhere.Path().string(), [this] {
            HWND box = FindWindowA("#32770", "tapcheck");
            if (box == nullptr || !IsWindowVisible(box)) return;
            // A box is counted and read once, on first sight, before it is answered.
            if (box != m_lastBox) {
                m_lastBox = box;
                ++m_box.seen;
                char text[512] = {};
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message's static text
                m_box.text = text;
                m_box.ok = GetDlgItem(box, IDOK) != nullptr;
                m_box.yes = GetDlgItem(box, IDYES) != nullptr;
                m_box.no = GetDlgItem(box, IDNO) != nullptr;
            }
            // Posted for a box already counted too, so an answer that had no effect is given
            // again.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
    }

    // The whole expected output up to the end of lines, still with bare "\n"; callers pass it
    // through Crlf.
    std::string Said(const std::string& lines) const {
        return kHead + "\nProgram folder " + m_folder.Path().string() + "\n\nSystem directory " + SystemDirectory() +
               "\n" + lines;
    }
    static std::string ControlsLines() {
        // Read from the real file, because the size depends on the system the test runs on.
        const auto size = fs::file_size(fs::path(SystemDirectory()) / "COMCTL32.DLL");
        return "\nFile (COMCTL32.DLL): Found\n\nPlease Wait...\n\nSize of COMCTL32.DLL is " + std::to_string(size) +
               " bytes: Correct\n";
    }
    // The started program runs on its own, so its mark may come after tapcheck has ended: look
    // every 50 ms for up to 20 seconds, then once more after the last sleep.
    bool Started() const {
        const auto until = GetTickCount() + 20000;
        while (!fs::exists(m_folder / "started.txt") && GetTickCount() < until) Sleep(50);
        return fs::exists(m_folder / "started.txt");
    }

    SeenBox m_box;
    HWND m_lastBox = nullptr;
    test::TempFolder m_folder, m_elsewhere;
};

TEST_F(TapcheckTest, StartsTheTapwellExeBesideItInItsOwnFolder) {
    fs::copy_file(TAPWELL_STUB_EXE, m_folder / "Tapwell.exe");
    const auto programSize = fs::file_size(m_folder / "Tapwell.exe");
    const auto outcome = Run();
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(outcome.out, Crlf(Said("\nFile (Tapwell.exe): Found\n\nPlease Wait...\n\nSize of Tapwell.exe is " +
                                     std::to_string(programSize) + " bytes: Correct\n" + ControlsLines())));
    // Above 32 is how ShellExecute reports success; the failing cases below exit with 1.
    EXPECT_GT(outcome.exitCode, 32u);
    EXPECT_EQ(m_box.seen, 0);
    // The stand-in leaves its mark in the folder it was started in.
    ASSERT_TRUE(Started());
    std::ifstream mark(m_folder / "started.txt");
    std::string folder;
    std::getline(mark, folder);
    // Compared as paths, not as text.
    EXPECT_EQ(fs::path(folder), m_folder.Path());
    EXPECT_FALSE(fs::exists(m_elsewhere / "started.txt"));
}

TEST_F(TapcheckTest, AMissingOrBrokenTapwellExeIsNamedWithNoDownloadOffered) {
    struct Case {
        const char* name;
        // Written up to its terminator: "PK\x03\x04" makes a file of 4 bytes, and "" one of 0
        // bytes, unlike nullptr.
        const char* bytes;  // nullptr: no Tapwell.exe
        std::string said;
    };
    for (const Case& c :
         {Case{"missing", nullptr, "\nFile (Tapwell.exe): Not Found\n"},
          Case{"empty", "",
               "\nFile (Tapwell.exe): Found\n\nPlease Wait...\n\nThe size of Tapwell.exe is 0 bytes: Incorrect\n"},
          Case{"no program", "PK\x03\x04",
               "\nFile (Tapwell.exe): Found\n\nPlease Wait...\n\nThe size of Tapwell.exe is 4 bytes: Incorrect\n"}}) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // The cases share one folder, so the file of the case before must go.
        fs::remove(m_folder / "Tapwell.exe", ignored);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Run.
        if (c.bytes) std::ofstream(m_folder / "Tapwell.exe", std::ios::binary) << c.bytes;
        const auto outcome = Run();
        ASSERT_TRUE(outcome.started);
        // ControlsLines is left out: after a bad Tapwell.exe the output goes straight to the
        // advice, without the DLL check.
        EXPECT_EQ(outcome.out, Crlf(Said(c.said + "\n" + kProgramAdvice + "\n")));
        EXPECT_EQ(outcome.exitCode, 1u);
        // One box that says the same, to be read before the console closes; nothing to download.
        EXPECT_EQ(m_box.seen, 1);
        EXPECT_EQ(m_box.text, kProgramAdvice);
        EXPECT_TRUE(m_box.ok);
        EXPECT_FALSE(m_box.yes);
        EXPECT_FALSE(m_box.no);
        EXPECT_FALSE(fs::exists(m_folder / "started.txt"));
    }
}

}  // namespace
}  // namespace tapwell
