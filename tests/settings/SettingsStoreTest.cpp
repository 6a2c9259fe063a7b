/*
 * Checks reading and writing of one settings file, using real files in temporary folders. Read
 * gives a status and a reason, and ReadSetting only the text, empty when there is none.
 * WriteSetting changes one value and Update a batch; both give a WriteResult that tests as true or
 * false and can say why. Tests of a refused write also look at the file afterwards, since a
 * refusal must leave it as it was. Where a test needs fewer rights or little memory, the work runs
 * in a helper that hands its findings back as one string.
 */
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/AsOtherUser.h"
#include "helpers/FifoGuard.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

using test::TempFolder;

// The folder is declared before the store because members are built in that order and the store's
// path comes from the folder.
class SettingsStoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    SettingsStore store{folder / "Settings.ini"};
};

TEST_F(SettingsStoreTest, ReadingAMissingFileGivesEmptyTextAndCreatesNothing) {
    EXPECT_EQ(store.ReadSetting("FORM", "Action"), "");
    EXPECT_FALSE(std::filesystem::exists(store.Path()));
}

TEST_F(SettingsStoreTest, TheFirstWriteCreatesTheFileAndEachWriteIsOnDisk) {
    ASSERT_TRUE(store.WriteSetting("FORM", "Action", "1"));
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nAction=1\r\n");
    ASSERT_TRUE(store.WriteSetting("Form", "BGColor", "0"));
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nAction=1\r\nBGColor=0\r\n");
    // A second store has seen none of the writes, so its answer has to come from the disk.
    EXPECT_EQ(SettingsStore(folder / "Settings.ini").ReadSetting("form", "bgcolor"), "0");
}

TEST_F(SettingsStoreTest, WritingLeavesNoTemporaryFileBehind) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(store.WriteSetting("X", std::to_string(i), "1"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        (void)entry;
        ++files;
    }
    // One temporary file left by each of the five writes would make this six.
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsStoreTest, AFileFromTheWindowsProgramLoadsUnchanged) {
    // The literal is split before the e because a hex escape takes in all hex digits that follow;
    // unsplit, DF and e would run together into one escape.
    folder.Write("Settings.ini",
                 "[TextType]\r\n0=Gr\xFC\xDF"
                 "e\r\n[FORM]\r\nLoop=yes\r\n");
    // The bytes are Windows-1252 and come back as UTF-8: FC turns into C3 BC and DF into C3 9F.
    EXPECT_EQ(store.ReadSetting("TextType", "0"),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
    ASSERT_TRUE(store.WriteSetting("FORM", "Loop", "no"));
    // A write puts out the whole file as UTF-8, so the text line changes its bytes as well, though
    // only Loop was set.
    EXPECT_EQ(folder.Read("Settings.ini"),
              "[TextType]\r\n0=Gr\xC3\xBC\xC3\x9F"
              "e\r\n[FORM]\r\nLoop=no\r\n");
}

TEST_F(SettingsStoreTest, AWriteIntoAReadOnlyFolderFailsAndSaysWhy) {
    ASSERT_TRUE(store.WriteSetting("FORM", "Action", "1"));
    // Only the write bits of the folder are taken away. They would not hold back a superuser,
    // which is why the write below runs as an unprivileged user.
    std::filesystem::permissions(folder.Path(),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    std::string message = test::AsUnprivilegedUser([&] {
        WriteResult result = store.WriteSetting("FORM", "Action", "0");
        // Both outcomes become text, so an unexpected success shows up as "written" in the failed
        // comparison.
        return result ? std::string("written") : result.Message();
    });
    EXPECT_EQ(message, "Could not write " + store.Path().string() + ": Permission denied");
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nAction=1\r\n");
}

TEST_F(SettingsStoreTest, AReadOnlyFileIsNotReplaced) {
    ASSERT_TRUE(store.WriteSetting("FORM", "Action", "1"));
    // On POSIX a rename can replace a read-only file as long as its folder is writable, so the
    // system alone would not stop every way of writing. The reason expected below is the store's
    // own wording, not a system error.
    std::filesystem::permissions(store.Path(), std::filesystem::perms::owner_read);
    WriteResult result = store.WriteSetting("FORM", "Action", "0");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.reason, "the file is read-only");
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nAction=1\r\n");
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNotOverwritten) {
    std::filesystem::create_directory(store.Path());  // there, but not readable as a file
    WriteResult result = store.WriteSetting("FORM", "Action", "1");
    EXPECT_FALSE(result);
    // An unreadable file must not be treated like a missing one: the store would start from empty
    // settings and put them in place of what is there.
    EXPECT_NE(result.Message().find("could not be read"), std::string::npos) << result.Message();
    EXPECT_TRUE(std::filesystem::is_directory(store.Path()));
}

TEST_F(SettingsStoreTest, ABatchWithARefusedValueWritesNothing) {
    ASSERT_TRUE(store.WriteSetting("FORM", "Action", "1"));
    // The second Set throws, as a value with a line break cannot be one line. Update turns that
    // into a failed result, and the valid X value set before it is dropped too, so a batch refused
    // this way leaves no half of itself on disk.
    WriteResult result = store.Update([](ProfileFile& file) {
        file.Set("X", "0", "10");
        file.Set("TextType", "0", "two\nlines");
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nAction=1\r\n");
}

TEST_F(SettingsStoreTest, AFileWithoutSettingsIsKeptAsBakBeforeItIsReplaced) {
    // The length is given because the text begins with a NUL, at which a string made from the bare
    // literal would end at once, leaving it empty. The 29 bytes are 10 up to and including FF, 2
    // for the line end, 15 for the words and 2 more for the last line end.
    const std::string junk("\x00\x01garbage\xFF\r\nno section here\r\n", 29);
    folder.Write("Settings.ini", junk);
    const SettingsRead read = store.Read();
    EXPECT_EQ(read.status, SettingsRead::Status::NoSettings);
    EXPECT_EQ(store.ReadSetting("FORM", "Action"), "");
    // Before a write this tells where the copy would go; the next check shows that asking does not
    // create it.
    EXPECT_EQ(store.BackupPath(), folder / "Settings.ini.bak");
    EXPECT_FALSE(std::filesystem::exists(store.BackupPath()));  // not before a write

    ASSERT_TRUE(store.WriteSetting("FORM", "Action", "1"));
    // The copy holds the original bytes, NUL and FF included, not a text converted to UTF-8.
    EXPECT_EQ(folder.Read("Settings.ini.bak"), junk);
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nAction=1\r\n");  // clean, without the junk
    EXPECT_EQ(store.Read().status, SettingsRead::Status::Read);
}

TEST_F(SettingsStoreTest, EarlierBackupsStayAndTheCopyTakesTheFirstFreeNumber) {
    struct Case {
        const char* name;
        std::vector<std::string> taken;  // already there; a name ending in "@" is a link that leads nowhere
        std::string backup;
    };
    // The first free name wins: first the plain .bak, then .1.bak, .2.bak and so on. Numbers are
    // not counted on from the highest, so with .bak and .2.bak taken the copy becomes .1.bak.
    const Case cases[] = {
        {"none yet", {}, "Settings.ini.bak"},
        {"the user's own .bak", {"Settings.ini.bak"}, "Settings.ini.1.bak"},
        {"two earlier", {"Settings.ini.bak", "Settings.ini.1.bak"}, "Settings.ini.2.bak"},
        {"a gap is filled", {"Settings.ini.bak", "Settings.ini.2.bak"}, "Settings.ini.1.bak"},
        {"a dangling link is taken", {"Settings.ini.bak@"}, "Settings.ini.1.bak"},
    };
    const std::string junk = "no section here\r\n";
    for (const Case& c : cases) {
        TempFolder here;
        SettingsStore own{here / "Settings.ini"};
        // The name is copied, not taken by reference, because the "@" is cut off it while the
        // table stays const.
        for (std::string name : c.taken) {
            if (name.ends_with('@')) {
                name.pop_back();
                // The link's target does not exist, so std::filesystem::exists, which follows
                // links, says false for it. A search for a free name built on that alone would
                // pick this one.
                std::filesystem::create_symlink("nowhere", here / name);
            } else {
                here.Write(name, "earlier copy " + name);
            }
        }
        here.Write("Settings.ini", junk);
        // Asked before the write, while the name is still free.
        EXPECT_EQ(own.BackupPath(), here / c.backup) << c.name;

        ASSERT_TRUE(own.WriteSetting("FORM", "Action", "1")) << c.name;
        EXPECT_EQ(here.Read(c.backup), junk) << c.name;
        for (const std::string& name : c.taken) {
            if (name.ends_with('@')) {
                const std::string link = name.substr(0, name.size() - 1);
                // symlink_status looks at the link itself and not at its target. The check after
                // it makes sure that the copy was not written through the link, which would have
                // created "nowhere".
                EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(here / link))) << c.name;
                EXPECT_FALSE(std::filesystem::exists(here / "nowhere")) << c.name;
            } else {
                EXPECT_EQ(here.Read(name), "earlier copy " + name) << c.name;
            }
        }
        EXPECT_EQ(here.Read("Settings.ini"), "[FORM]\r\nAction=1\r\n") << c.name;
    }
}

TEST_F(SettingsStoreTest, AFifoAsTheFileIsToldUnreadableAndNeverWrittenOver) {
    ASSERT_TRUE(test::MakeFifo(store.Path()));
    SettingsRead read;
    WriteResult written;
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so a plain
    // open would hang the program. Both the read and the write, which has to look at the old file
    // first, must come back with no writer there.
    EXPECT_TRUE(test::ReturnsWithoutAWriter(store.Path(), [&] {
        read = store.Read();
        written = store.WriteSetting("FORM", "Loop", "no");
    }));
    EXPECT_EQ(read.status, SettingsRead::Status::Unreadable);
    EXPECT_EQ(read.reason, "it is a pipe (FIFO), not a regular file");
    EXPECT_FALSE(written);
    // Putting a new file in its place would have left a regular file here.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(store.Path())));
}

// Reading turns Windows-1252 and UTF-16 into UTF-8, which can be larger: up to
// three bytes for one. What would not be read back is not written.
TEST_F(SettingsStoreTest, SettingsThatWouldGrowPastTheReadLimitAreNotWritten) {
    constexpr std::uintmax_t kLimit = 4096;
    std::string cjkUtf16 = "\xFF\xFE";  // little-endian, with its mark
    // In little-endian UTF-16 an ASCII character is its own byte followed by a zero byte.
    for (char c : std::string("[TextType]\r\n0=")) cjkUtf16 += std::string{c, '\0'};
    // The low byte 2D comes first. 1800 characters take 3600 bytes here, so the file stays under
    // the 4096 limit, but in UTF-8 they take 5400 and go over it.
    for (int i = 0; i < 1800; ++i) cjkUtf16 += "\x2D\x4E";  // U+4E2D: two bytes here, three in UTF-8
    for (char c : std::string("\r\n")) cjkUtf16 += std::string{c, '\0'};
    struct Case {
        const char* name;
        std::string bytes;
    };
    // In each case the file fits the limit and its value alone, once in UTF-8, does not: 1400
    // bytes become 4200, and 2500 become 5000.
    const Case cases[] = {
        {"Windows-1252, one byte to three", "[TextType]\r\n0=" + std::string(1400, '\x80') + "\r\n"},
        {"Windows-1252, one byte to two", "[TextType]\r\n0=" + std::string(2500, '\xE9') + "\r\n"},
        {"UTF-16, two bytes to three", cjkUtf16},
    };
    for (const Case& c : cases) {
        ASSERT_LE(c.bytes.size(), kLimit) << c.name;
        TempFolder here;
        SettingsStore limited{here / "Settings.ini", kLimit};
        here.Write("Settings.ini", c.bytes);
        // The limit for reading applies to the bytes of the file, not to the converted text, so
        // these files load.
        ASSERT_EQ(limited.Read().status, SettingsRead::Status::Read) << c.name;
        const std::string value = limited.ReadSetting("TextType", "0");
        ASSERT_GT(value.size(), kLimit) << c.name;

        // The new key is tiny, but saving it means writing the whole text as UTF-8, and that would
        // be more than the next read accepts.
        const WriteResult result = limited.WriteSetting("FORM", "Loop", "yes");
        EXPECT_FALSE(result) << c.name;
        EXPECT_NE(result.Message().find("this program reads back; the file was left as it is"), std::string::npos)
            << c.name << ": " << result.Message();
        EXPECT_EQ(here.Read("Settings.ini"), c.bytes) << c.name;
        // And the next start reads it as before.
        SettingsStore nextStart{here / "Settings.ini", kLimit};
        // Had the larger text been written, this start would find a file over the limit and lose
        // all settings.
        EXPECT_EQ(nextStart.Read().status, SettingsRead::Status::Read) << c.name;
        EXPECT_EQ(nextStart.ReadSetting("TextType", "0"), value) << c.name;
    }
    // What fits is written, and read back.
    TempFolder here;
    SettingsStore limited{here / "Settings.ini", kLimit};
    // 1000 characters become 2000 bytes, so with headers and the new key the file is 2034 bytes
    // long, well within 4096.
    here.Write("Settings.ini", "[TextType]\r\n0=" + std::string(1000, '\xE9') + "\r\n");
    ASSERT_TRUE(limited.WriteSetting("FORM", "Loop", "yes"));
    EXPECT_EQ(SettingsStore(here / "Settings.ini", kLimit).ReadSetting("FORM", "Loop"), "yes");
}

TEST_F(SettingsStoreTest, AnEmptyFileOrAnEmptySectionIsNoFileToKeep) {
    // These have no key either, but nothing in them would be lost by a write, so they count as
    // Read and not as NoSettings, the status of the junk file that was kept as a backup.
    for (const char* blank : {"", "\r\n\r\n", "  \n", "[FORM]\r\n"}) {
        folder.Write("Settings.ini", blank);
        EXPECT_EQ(store.Read().status, SettingsRead::Status::Read) << blank;
    }
}

TEST_F(SettingsStoreTest, AFileFarLargerThanTheProgramWritesIsNotReadNorReplaced) {
    folder.Write("Settings.ini", "[FORM]\r\nLoop=yes\r\n");
    // One byte past the limit is the smallest size that must be refused. The 18 bytes written
    // first stay at the front, and the rest reads as zeros.
    std::filesystem::resize_file(store.Path(), SettingsStore::kMaxFileBytes + 1);  // sparse: cheap
    const SettingsRead read = store.Read();
    EXPECT_EQ(read.status, SettingsRead::Status::TooLarge);
    EXPECT_EQ(read.reason, "it is 64 MB, far larger than any settings file this program writes");
    // ReadSetting has no way to report a status, so a file that was refused looks like one without
    // the key.
    EXPECT_EQ(store.ReadSetting("FORM", "Loop"), "");
    const WriteResult result = store.WriteSetting("FORM", "Loop", "no");
    EXPECT_FALSE(result);
    EXPECT_NE(result.Message().find("left as it is"), std::string::npos) << result.Message();
    EXPECT_EQ(std::filesystem::file_size(store.Path()), SettingsStore::kMaxFileBytes + 1);
    std::ifstream in(store.Path(), std::ios::binary);
    // 18 is the length of the text written at first; the size was checked above, so the head is
    // enough to show that nothing was replaced.
    std::string head(18, '\0');
    in.read(head.data(), 18);
    EXPECT_EQ(head, "[FORM]\r\nLoop=yes\r\n");
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsToldAsSuch) {
    folder.Write("Settings.ini", "[FORM]\r\nLoop=yes\r\n");
    // The folder is opened to all so that the other user can get to the file; the refusal then
    // comes from the rights of the file alone.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
    std::filesystem::permissions(store.Path(), std::filesystem::perms::none);
    const std::string seen = test::AsUnprivilegedUser([&] {
        const SettingsRead read = store.Read();
        const WriteResult written = store.WriteSetting("FORM", "Loop", "no");
        return std::to_string(static_cast<int>(read.status)) + " " + read.reason + " | " + written.Message();
    });
    EXPECT_EQ(seen, std::to_string(static_cast<int>(SettingsRead::Status::Unreadable)) +
                        " Permission denied | Could not write " + store.Path().string() +
                        ": the file could not be read (Permission denied)");
    // The read right is given back because the test itself has to read the file on the next line.
    std::filesystem::permissions(store.Path(), std::filesystem::perms::owner_read);
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nLoop=yes\r\n");
}

// With little memory left, reading a large file ends in a status, not in std::bad_alloc.
TEST_F(SettingsStoreTest, RunningOutOfMemoryWhileReadingIsTooLargeNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own allocator runs out first; the plain build runs this";
#endif
    std::string big;
    // The number makes each section name a different one, so none is a mere duplicate and each has
    // to be kept track of. At 48 MB the file is below the size limit, so a TooLarge status can
    // only come from the lack of memory.
    for (int i = 0; big.size() < 48u * 1024 * 1024; ++i) big += "[s" + std::to_string(i) + "]\r\nk=v\r\n";
    folder.Write("Settings.ini", big);
    // Assigning a new string gives the 48 MB back, while clear() would keep them reserved.
    big = std::string();
    const std::string seen = test::InChildProcess([&] {
        // The allowed 24 MB are half the size of the file, so not even its text fits. The limit is
        // set in a child process so that it does not hold for the other tests.
        test::LimitAddressSpaceGrowth(24u * 1024 * 1024);
        const SettingsRead read = store.Read();
        const WriteResult written = store.WriteSetting("FORM", "Loop", "no");
        return std::to_string(static_cast<int>(read.status)) + " " + read.reason + " | " +
               (written ? "written" : "refused");
    });
    EXPECT_EQ(seen, std::to_string(static_cast<int>(SettingsRead::Status::TooLarge)) +
                        " there is not enough memory to read it | refused");
}

// Lines that nothing can read (junk, the same section again and again) cost
// next to nothing beyond their text: a file of many short lines is read
// within a few times its size.
TEST_F(SettingsStoreTest, AFileOfManyShortLinesIsReadInLittleMoreMemoryThanItsSize) {
    // With "ab" and a line end, three bytes, this makes 8,388,608 lines. The limit of 4 * kSize,
    // 96 MB, then leaves 12 bytes for each line, its text included; a 32-byte object per line
    // would already need 256 MB.
    constexpr size_t kSize = 24u * 1024 * 1024;
    struct Case {
        const char* first;
        const char* repeated;
        SettingsRead::Status status;
    };
    const Case cases[] = {
        {"", "ab\n", SettingsRead::Status::NoSettings},
        {"", "[]\n", SettingsRead::Status::NoSettings},
        {"[X]\n", "x=1\n", SettingsRead::Status::Read},  // one key, then the same key again and again
    };
    for (const Case& c : cases) {
        std::string text = c.first;
        // The 8 spare bytes hold the last piece, which may run past kSize by a few bytes, so the
        // string does not have to move to a larger block.
        text.reserve(kSize + 8);
        while (text.size() < kSize) text += c.repeated;
        folder.Write("Settings.ini", text);
        text = std::string();
        const std::string seen = test::InChildProcess([&] {
            test::LimitAddressSpaceGrowth(4 * kSize);
            const SettingsRead read = store.Read();
            return std::to_string(static_cast<int>(read.status)) + " " + read.reason;
        });
        // The reason is empty for both statuses, so the string ends in the blank after the number.
        EXPECT_EQ(seen, std::to_string(static_cast<int>(c.status)) + " ") << c.repeated;
    }
}

TEST_F(SettingsStoreTest, AnUnchangedFileIsParsedOnceAndAChangedOneAgain) {
    folder.Write("Settings.ini", "[FORM]\r\nLoop=yes\r\n");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(store.ReadSetting("FORM", "Loop"), "yes");
    // Four reads led to one parse: the store keeps the parsed file as long as the one on disk has
    // not changed.
    EXPECT_EQ(store.ParseCount(), 1u);
    ASSERT_TRUE(store.WriteSetting("FORM", "Action", "1"));  // what it wrote serves the next read
    EXPECT_EQ(store.ReadSetting("FORM", "Action"), "1");
    EXPECT_EQ(store.ParseCount(), 1u);
    folder.Write("Settings.ini", "[FORM]\r\nLoop=no\r\n");  // another hand, same size, same moment
    // A store that went by its memory alone would still answer "yes".
    EXPECT_EQ(store.ReadSetting("FORM", "Loop"), "no");
    EXPECT_EQ(store.ParseCount(), 2u);
}

TEST_F(SettingsStoreTest, ABatchLeavesOutAValueTheFileCannotHoldAndWritesTheRest) {
    WriteResult result = store.Update([](ProfileFile& file) {
        // The last argument is not written to the file. It names the value for the user and comes
        // back in `skipped` when the value is left out, where Set would throw and fail the whole
        // batch.
        file.SetOrSkip("X", "0", "10", "step 1, X");
        file.SetOrSkip("TextType", "0", "two\nlines", "step 1, text to type");
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(result.skipped, std::vector<std::string>{"step 1, text to type"});
    EXPECT_EQ(folder.Read("Settings.ini"), "[X]\r\n0=10\r\n");
    // The next batch does not report it again.
    EXPECT_TRUE(store.WriteSetting("X", "1", "20").skipped.empty());
}

}  // namespace
}  // namespace tapwell
