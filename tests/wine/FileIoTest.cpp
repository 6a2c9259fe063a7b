// Whole-file writes on Windows: a file is replaced by renaming over it.
#include "common/FileIo.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

// Every test here runs once for each file name listed at the end, two of which hold non-ASCII
// characters. The tests write through WriteFileAtomically and read back through ReadWholeFile, so
// the two functions check each other. Because the fixture has a folder of its own, counting that
// folder's entries shows whether a write left a second file beside the target.
size_t FilesIn(const std::filesystem::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

class FileIoTest : public ::testing::TestWithParam<const char8_t*> {
protected:
    // The parameter is char8_t, so the path is built from UTF-8; a plain char string would be
    // taken in the system's narrow encoding and could garble the non-ASCII names.
    std::filesystem::path File() const { return m_folder.Path() / std::filesystem::path(GetParam()); }
    test::TempFolder m_folder;
};

TEST_P(FileIoTest, AFileIsCreatedThenReplacedWholeWithNothingLeftBeside) {
    const std::string first = "[Form]\r\nLoop=yes\r\n";
    const std::string second(100000, 'x');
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
    // DeleteFileW refuses a read-only file, so the attribute comes off before the test ends.
    SetFileAttributesW(File().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FilesIn(m_folder.Path()), 1u);
}

TEST_P(FileIoTest, AWriteIntoAMissingFolderFailsWithAReason) {
    const auto file = m_folder.Path() / "no such folder" / std::filesystem::path(GetParam());
    const WriteResult result = WriteFileAtomically(file, "x");
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_FALSE(FileExists(file));
}

// googletest wants letters, digits and underscores in a test name, so the index is used instead of
// the file name: Settings.ini runs as Name0.
INSTANTIATE_TEST_SUITE_P(FileIo, FileIoTest,
                         ::testing::Values(u8"Settings.ini", u8"Caf\u00e9 set.cfg", u8"\u4e2d\u6587.cfg"),
                         [](const auto& info) { return "Name" + std::to_string(info.index); });

}  // namespace
}  // namespace tapwell
