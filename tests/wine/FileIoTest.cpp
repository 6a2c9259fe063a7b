// Whole-file writes on Windows: a file is replaced by renaming over it.
#include "common/FileIo.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <future>
#include <string>

#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

// Counts the entries directly in the folder, so a temporary file left by a write would raise the
// count above one.
size_t FilesIn(const std::filesystem::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

// The names are char8_t so that the path is built from UTF-8; plain char would be read in the
// system's narrow code page.
class FileIoTest : public ::testing::TestWithParam<const char8_t*> {
protected:
    std::filesystem::path File() const { return m_folder.Path() / std::filesystem::path(GetParam()); }
    test::TempFolder m_folder;
};

TEST_P(FileIoTest, AFileIsCreatedThenReplacedWholeWithNothingLeftBeside) {
    const std::string first = "[Form]\r\nLoop=yes\r\n";
    const std::string second(100000, 'x');
    // The second write runs only when the first has failed, as the message after the macro is not
    // evaluated otherwise.
    ASSERT_TRUE(WriteFileAtomically(File(), first)) << WriteFileAtomically(File(), first).Message();
    ReadResult read = ReadWholeFile(File());
    EXPECT_EQ(read.status, ReadResult::Status::Ok);
    EXPECT_EQ(read.bytes, first);

    const WriteResult replaced = WriteFileAtomically(File(), second);
    EXPECT_TRUE(replaced) << replaced.Message();
    read = ReadWholeFile(File());
    EXPECT_EQ(read.status, ReadResult::Status::Ok);
    EXPECT_EQ(read.bytes, second);
    EXPECT_EQ(FilesIn(m_folder.Path()), 1u);  // no temporary file left
}

TEST_P(FileIoTest, AMissingFileIsMissingNotFailed) {
    const ReadResult read = ReadWholeFile(File());
    EXPECT_EQ(read.status, ReadResult::Status::Missing);
    EXPECT_FALSE(FileExists(File()));
}

TEST_P(FileIoTest, AReadOnlyFileIsNotReplaced) {
    ASSERT_TRUE(WriteFileAtomically(File(), "old"));
    ASSERT_TRUE(SetFileAttributesW(File().c_str(), FILE_ATTRIBUTE_READONLY));
    const WriteResult result = WriteFileAtomically(File(), "new");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.reason, "the file is read-only");
    EXPECT_EQ(ReadWholeFile(File()).bytes, "old");
    // Windows refuses to delete a read-only file, so the attribute is taken off before the folder
    // is cleaned up.
    SetFileAttributesW(File().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FilesIn(m_folder.Path()), 1u);
}

// The write is expected to report the missing folder and not to create it.
TEST_P(FileIoTest, AWriteIntoAMissingFolderFailsWithAReason) {
    const auto file = m_folder.Path() / "no such folder" / std::filesystem::path(GetParam());
    const WriteResult result = WriteFileAtomically(file, "x");
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_FALSE(FileExists(file));
}

// A pipe or a device is not a settings file: reading one would wait for ever
// (a pipe whose server never writes) or read nothing as if it were empty.
TEST(FileIoNotAFile, APipeOrADeviceIsFailedWithoutWaiting) {
    // The process id keeps test programs that run at the same time from using one pipe name.
    const std::wstring pipeName = L"\\\\.\\pipe\\tapwell-test-" + std::to_wstring(GetCurrentProcessId());
    HANDLE server =
        CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (const std::filesystem::path& path : {std::filesystem::path(pipeName), std::filesystem::path(L"NUL")}) {
        // The read runs on a thread of its own so that a blocked one can be noticed after 20
        // seconds. The future's get and its destructor both wait for that thread, so a reader
        // stuck on the pipe has to be released first.
        auto read = std::async(std::launch::async, [&path] { return ReadWholeFile(path); });
        const bool returned = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // A reader held by the pipe is let go when the server drops it.
        if (!returned) DisconnectNamedPipe(server);
        EXPECT_TRUE(returned) << path.string();
        const ReadResult result = read.get();
        EXPECT_EQ(result.status, ReadResult::Status::Failed) << path.string();
        EXPECT_NE(result.reason.find("not a regular file"), std::string::npos)
            << path.string() << ": " << result.reason;
    }
    CloseHandle(server);
}

// The test names come from the index because GoogleTest allows only ASCII letters, digits and
// underscores there, which the accented and Chinese file names do not fit.
INSTANTIATE_TEST_SUITE_P(FileIo, FileIoTest,
                         ::testing::Values(u8"Settings.ini", u8"Caf\u00e9 set.cfg", u8"\u4e2d\u6587.cfg"),
                         [](const auto& info) { return "Name" + std::to_string(info.index); });

}  // namespace
}  // namespace tapwell
