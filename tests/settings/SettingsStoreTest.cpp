#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "helpers/AsOtherUser.h"
#include "helpers/TempFolder.h"

namespace tapwell {
namespace {

using test::TempFolder;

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
    EXPECT_EQ(SettingsStore(folder / "Settings.ini").ReadSetting("form", "bgcolor"), "0");
}

TEST_F(SettingsStoreTest, WritingLeavesNoTemporaryFileBehind) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(store.WriteSetting("X", std::to_string(i), "1"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsStoreTest, AFileFromTheWindowsProgramLoadsUnchanged) {
    folder.Write("Settings.ini", "[TextType]\r\n0=Gr\xFC\xDF" "e\r\n[FORM]\r\nLoop=yes\r\n");
    EXPECT_EQ(store.ReadSetting("TextType", "0"), "Gr\xC3\xBC\xC3\x9F" "e");
    ASSERT_TRUE(store.WriteSetting("FORM", "Loop", "no"));
    EXPECT_EQ(folder.Read("Settings.ini"), "[TextType]\r\n0=Gr\xC3\xBC\xC3\x9F" "e\r\n[FORM]\r\nLoop=no\r\n");
}

TEST_F(SettingsStoreTest, AWriteIntoAReadOnlyFolderFailsAndSaysWhy) {
    ASSERT_TRUE(store.WriteSetting("FORM", "Action", "1"));
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_write |
                                                    std::filesystem::perms::group_write |
                                                    std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    std::string message = test::AsUnprivilegedUser([&] {
        WriteResult result = store.WriteSetting("FORM", "Action", "0");
        return result ? std::string("written") : result.Message();
    });
    EXPECT_EQ(message, "Could not write " + store.Path().string() + ": Permission denied");
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nAction=1\r\n");
}

TEST_F(SettingsStoreTest, AReadOnlyFileIsNotReplaced) {
    ASSERT_TRUE(store.WriteSetting("FORM", "Action", "1"));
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
    EXPECT_NE(result.Message().find("could not be read"), std::string::npos) << result.Message();
    EXPECT_TRUE(std::filesystem::is_directory(store.Path()));
}

TEST_F(SettingsStoreTest, ABatchWithARefusedValueWritesNothing) {
    ASSERT_TRUE(store.WriteSetting("FORM", "Action", "1"));
    WriteResult result = store.Update([](ProfileFile& file) {
        file.Set("X", "0", "10");
        file.Set("TextType", "0", "two\nlines");
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nAction=1\r\n");
}

}  // namespace
}  // namespace tapwell
