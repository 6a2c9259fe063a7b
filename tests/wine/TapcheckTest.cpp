// tapcheck.exe as the user runs it, against a runtime file in wine's system directory.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "helpers/TempFolder.h"
#include "wine/WineProcess.h"

namespace tapwell {
namespace {

// The C runtime writes each "\n" of the texts as CR LF.
std::string Crlf(const std::string& text) {
    // Turns "a\n" into "a\r\n". The input must hold bare "\n" only, as an existing "\r\n" would
    // become "\r\r\n"; the tests therefore join the whole expected text first and convert it once.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string SystemDirectory() {
    char buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
    // The returned length leaves out the terminator, so it is exactly the number of characters to
    // copy.
    return std::string(buffer, length);
}

const std::string kHead =
    "\nThis program will check for the right file size of \nDynamic Link Library (MSVBVM60.DLL)\n";
const std::string kFound = "\nFile (MSVBVM60.DLL): Found\n\nPlease Wait...\n";
const std::string kDeclined = "\nPlease download Visual Basic SP5 Runtime Files in order to use Tapwell v1.2\n";

// What the download question looked like when it was answered.
struct SeenQuestion {
    // Set at the first sight of the box, and tells the callback that the question has been
    // answered.
    bool seen = false;
    std::string text;
    // Whether the box has a button with each of these standard IDs; together they tell a Yes/No
    // box from an OK/Cancel one.
    bool yes = false, no = false, ok = false, cancel = false;
};

class TapcheckTest : public ::testing::Test {
protected:
    void SetUp() override { m_runtime = std::filesystem::path(SystemDirectory()) / "MSVBVM60.DLL"; }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(m_runtime, ignored);
    }
    // Puts a file of exactly this many bytes in the system directory. Zero makes an empty file,
    // while nullopt leaves none at all. The stream is a temporary, so it is closed, and the bytes
    // written, before the caller starts tapcheck.
    void PlaceRuntime(std::optional<size_t> size) {
        std::error_code ignored;
        std::filesystem::remove(m_runtime, ignored);
        if (size) std::ofstream(m_runtime, std::ios::binary) << std::string(*size, '\x4D');
    }
    // Runs tapcheck in the folder and answers its question No.
    test::ProcessOutcome Run(const std::filesystem::path& folder) {
        // Cleared for each run, or an earlier sighting would keep the callback from answering.
        m_question = {};
        return test::RunProcess(TAPCHECK_EXE, folder.string(), [this] {
            HWND box = FindWindowA("#32770", "tapcheck");
            // The callback can be called any number of times: it does nothing until the box exists
            // and nothing more once it has answered.
            if (box == nullptr || m_question.seen) return;
            m_question.seen = true;
            char text[512] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message's static text
            m_question.text = text;
            m_question.yes = GetDlgItem(box, IDYES) != nullptr;
            m_question.no = GetDlgItem(box, IDNO) != nullptr;
            m_question.ok = GetDlgItem(box, IDOK) != nullptr;
            m_question.cancel = GetDlgItem(box, IDCANCEL) != nullptr;
            // Comes last because the answer closes the box, whose text and buttons must be read
            // before. Posting returns at once instead of waiting for the other process to handle
            // the message.
            PostMessageA(box, WM_COMMAND, IDNO, 0);
        });
    }

    std::filesystem::path m_runtime;
    SeenQuestion m_question;
    test::TempFolder m_folder;
};

TEST_F(TapcheckTest, ACorrectRuntimeStartsTapwellExeFromTheCurrentFolder) {
    // The one size tapcheck accepts; 1388543 and 1388545 are among the wrong sizes tried below.
    PlaceRuntime(1388544);
    std::filesystem::copy_file(TAPWELL_STUB_EXE, m_folder / "Tapwell.exe");
    const auto outcome = Run(m_folder.Path());
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(outcome.out, Crlf(kHead + "\nSystem directory " + SystemDirectory() + "\n" + kFound +
                                "\nSize of MSVBVM60.DLL is 1388544 bytes: Correct\n"));
    // The exit code carries the shell's result for the start, where values above 32 mean success
    // and 32 or less an error.
    EXPECT_GT(outcome.exitCode, 32u);
    EXPECT_FALSE(m_question.seen);
    // The stub leaves its mark in the folder it was started in.
    const auto until = GetTickCount() + 20000;
    while (!std::filesystem::exists(m_folder / "started.txt") && GetTickCount() < until) Sleep(50);
    // tapcheck can end before the program it started has written its mark, so the loop above looks
    // every 50 ms for up to 20 seconds. The verdict is this check, not the loop.
    EXPECT_TRUE(std::filesystem::exists(m_folder / "started.txt"));
}

TEST_F(TapcheckTest, WithoutTapwellExeTheStatusIsTheShellsError) {
    PlaceRuntime(1388544);
    const auto outcome = Run(m_folder.Path());
    EXPECT_NE(outcome.out.find(Crlf("\nSize of MSVBVM60.DLL is 1388544 bytes: Correct\n")), std::string::npos)
        << outcome.out;
    EXPECT_LE(outcome.exitCode, 32u);
    EXPECT_FALSE(m_question.seen);
}

struct Wrong {
    const char* name;
    // nullopt stands for no file, which is a different case from a file of 0 bytes.
    std::optional<size_t> size;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Wrong.
void PrintTo(const Wrong& w, std::ostream* os) { *os << w.name; }

class TapcheckWrongRuntimeTest : public TapcheckTest, public ::testing::WithParamInterface<Wrong> {};

TEST_P(TapcheckWrongRuntimeTest, AsksAboutTheDownloadAndEndsWithOne) {
    PlaceRuntime(GetParam().size);
    // The stub is there to be started, so the missing mark at the end shows that tapcheck held
    // back, not that it had nothing to start.
    std::filesystem::copy_file(TAPWELL_STUB_EXE, m_folder / "Tapwell.exe");
    const auto outcome = Run(m_folder.Path());
    std::string expected = kHead + "\nSystem directory " + SystemDirectory() + "\n";
    // Asks whether there is a file, not whether its size is nonzero: the "Empty" row is still
    // found, and reported as "0 bytes: Incorrect".
    if (GetParam().size) {
        expected +=
            kFound + "\nThe size of MSVBVM60.DLL is " + std::to_string(*GetParam().size) + " bytes: Incorrect\n";
    } else {
        expected += "\nFile (MSVBVM60.DLL): Not Found\n";
    }
    EXPECT_EQ(outcome.out, Crlf(expected + kDeclined));
    EXPECT_EQ(outcome.exitCode, 1u);
    ASSERT_TRUE(m_question.seen);
    EXPECT_EQ(m_question.text, "Would you like to download the Visual Basic SP5 Runtime Files?");
    EXPECT_TRUE(m_question.yes);
    EXPECT_TRUE(m_question.no);
    EXPECT_FALSE(m_question.ok);
    EXPECT_FALSE(m_question.cancel);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "started.txt"));
}

INSTANTIATE_TEST_SUITE_P(Tapcheck, TapcheckWrongRuntimeTest,
                         ::testing::Values(Wrong{"OneByteShort", 1388543}, Wrong{"OneByteLong", 1388545},
                                           Wrong{"Empty", 0}, Wrong{"Missing", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tapwell
