/*
 * Checks how the maker's mail address, hosts and web site are read from the [Maker] section, and
 * when a stored value gives way to its default. Whole-section tests cover an absent section, names
 * in another case and empty values. A table then feeds one key and value at a time through
 * MakerSettings::Read and expects either the value unchanged or the default.
 */
#include "support/MakerSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/TempFolder.h"
#include "settings/SettingsStore.h"

namespace tapwell {
namespace {

TEST(MakerSettingsTest, WithoutTheSectionEveryValueIsItsDefault) {
    const MakerSettings maker = MakerSettings::Read(ProfileFile::FromText("[FORM]\r\nFirstRun=1\r\n"));
    EXPECT_EQ(maker.supportMail, "support@tapwell.example");
    EXPECT_EQ(maker.webHost, "www.tapwell.example");
    EXPECT_EQ(maker.webSite, "http://www.tapwell.example/");
    EXPECT_EQ(maker.downloadHost, "download.tapwell.example");
}

TEST(MakerSettingsTest, StoredValuesReplaceTheDefaultsWhateverTheCaseOfTheNames) {
    test::TempFolder folder;
    // Section and key names differ in case from those used elsewhere, and the first value has
    // blanks around the equals sign, which must not become part of it.
    folder.Write("Settings.ini",
                 "[maker]\r\nsupportmail = help@maker.example\r\nWEBHOST=updates.maker.example:8080\r\n"
                 "WebSite=https://maker.example/tapwell/\r\nDownloadHost=files.maker.example\r\n");
    const MakerSettings maker = MakerSettings::Read(SettingsStore(folder / "Settings.ini"));
    // The braces fill the fields in the order support mail, web host, web site, download host.
    EXPECT_EQ(maker, (MakerSettings{"help@maker.example", "updates.maker.example:8080",
                                    "https://maker.example/tapwell/", "files.maker.example"}));
}

TEST(MakerSettingsTest, AnEmptyValueKeepsTheDefault) {
    const MakerSettings maker =
        MakerSettings::Read(ProfileFile::FromText("[Maker]\nSupportMail=\nWebHost=\nWebSite=\nDownloadHost=\n"));
    // A default-built MakerSettings already holds the defaults, so it serves as the expected
    // result.
    EXPECT_EQ(maker, MakerSettings{});
}

// One line of the [Maker] section. When accepted is false the value must be dropped as a whole for
// the default, not trimmed into shape.
struct Candidate {
    std::string key;
    std::string value;
    bool accepted;
};

class MakerValueTest : public ::testing::TestWithParam<Candidate> {};

// Each value ends up in a browser or a mail program: anything that could turn
// the target into something else (a local file, another scheme, extra mail
// headers, options of the opener) keeps the default.
TEST_P(MakerValueTest, TakesOnlyValuesOfItsKind) {
    const Candidate& c = GetParam();
    const MakerSettings maker = MakerSettings::Read(ProfileFile::FromText("[Maker]\n" + c.key + "=" + c.value + "\n"));
    // Picks the field that belongs to the key. Any name other than the first three falls through
    // to downloadHost, so a new key needs its own branch both here and in the fallback below.
    const std::string& got = c.key == "SupportMail" ? maker.supportMail
                             : c.key == "WebHost"   ? maker.webHost
                             : c.key == "WebSite"   ? maker.webSite
                                                    : maker.downloadHost;
    const MakerSettings defaults;
    const std::string& fallback = c.key == "SupportMail" ? defaults.supportMail
                                  : c.key == "WebHost"   ? defaults.webHost
                                  : c.key == "WebSite"   ? defaults.webSite
                                                         : defaults.downloadHost;
    EXPECT_EQ(got, c.accepted ? c.value : fallback) << c.key << "=" << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, MakerValueTest,
    ::testing::Values(
        Candidate{"SupportMail", "first.last+tapwell@mail.maker-site.example", true},
        Candidate{"SupportMail", "no-at-sign.example", false}, Candidate{"SupportMail", "a@b@c.example", false},
        Candidate{"SupportMail", "@maker.example", false},
        Candidate{"SupportMail", "me@maker.example?bcc=all@else.example", false},
        Candidate{"SupportMail", "me@maker.example&body=x", false},
        Candidate{"SupportMail", "me me@maker.example", false}, Candidate{"SupportMail", "me@maker.example:25", false},
        Candidate{"SupportMail", "me%40x@maker.example", false}, Candidate{"WebHost", "localhost", true},
        Candidate{"WebHost", "maker.example:80", true}, Candidate{"WebHost", "maker.example:", false},
        Candidate{"WebHost", "maker.example:123456", false}, Candidate{"WebHost", "maker.example/evil", false},
        Candidate{"WebHost", "user@maker.example", false}, Candidate{"WebHost", "maker..example", false},
        Candidate{"WebHost", "-maker.example", false}, Candidate{"WebHost", "mak er.example", false},
        Candidate{"WebHost", std::string(64, 'a') + ".example", false},
        Candidate{"WebSite", "http://maker.example", true},
        Candidate{"WebSite", "https://maker.example/a/b.htm?x=1#top", true},
        Candidate{"WebSite", "file:///etc/passwd", false}, Candidate{"WebSite", "javascript:alert(1)", false},
        Candidate{"WebSite", "--help", false}, Candidate{"WebSite", "http://maker.example/a b", false},
        Candidate{"WebSite", "http://maker.example/\"x", false}, Candidate{"WebSite", "http:///nohost", false},
        Candidate{"WebSite", "http://bad_host.example/", false}, Candidate{"DownloadHost", "dl.maker.example", true},
        Candidate{"DownloadHost", "dl.maker.example/x", false}),
    [](const ::testing::TestParamInfo<Candidate>& info) {
        // Many rows share a key and test names must be unique, so the row's index goes in: the
        // localhost row, at index 9, becomes WebHost9Taken. Only letters and digits are used,
        // because values hold characters that GoogleTest does not allow in names.
        return info.param.key + std::to_string(info.index) + (info.param.accepted ? "Taken" : "Refused");
    });

}  // namespace
}  // namespace tapwell
