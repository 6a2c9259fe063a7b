/*
 * Drives a HelpAndUpdates object against a recording shell and compares the requests it hands
 * over, field by field. The fixture wires the object to a settings store in a temporary folder and
 * to a callback that returns the help file's path, so a test can change either between two calls.
 * The parameterized test runs a table of triggers; the other tests check that host and help path
 * are looked up at call time, and that a failing shell does not stop later calls.
 */
#include "support/HelpAndUpdates.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake/Printers.h"
#include "helpers/TempFolder.h"
#include "platform/fake/RecordingShell.h"

namespace tapwell {
namespace {

class HelpAndUpdatesTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the folder must stay first: the
    // settings store and the help path are derived from it.
    test::TempFolder folder;
    SettingsStore settings{folder / "Settings.ini"};
    RecordingShell shell;
    std::filesystem::path helpFile = folder / "help" / "Tapwell.chm";
    // The callback returns the current value of helpFile, so assigning that member in a test
    // reaches the next call without rebuilding the object.
    HelpAndUpdates help{shell, settings, [this] { return helpFile; }};

    static ShellRequest Request(std::string owner, std::string target, int show) {
        return ShellRequest{std::move(owner), "open", std::move(target), "", "", show};
    }
};

struct Trigger {
    std::string name;
    // Takes the object as an argument because the table is built before any fixture exists.
    std::function<void(HelpAndUpdates&)> press;
    std::string owner;
    std::string target;  // "@help" stands for the help file
    int show;
};

class HelpAndUpdatesTriggerTest : public HelpAndUpdatesTest, public ::testing::WithParamInterface<Trigger> {};

TEST_P(HelpAndUpdatesTriggerTest, HandsOneRequestToTheShell) {
    const Trigger& t = GetParam();
    t.press(help);
    // The temporary folder's path is known only at run time, so the table holds a marker that is
    // replaced here.
    const std::string target = t.target == "@help" ? helpFile.string() : t.target;
    // Comparing the whole list also proves that there was just one request.
    EXPECT_EQ(shell.Requests(), (std::vector<ShellRequest>{Request(t.owner, target, t.show)}));
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, HelpAndUpdatesTriggerTest,
    ::testing::Values(
        Trigger{"HelpItem", [](HelpAndUpdates& h) { h.Help_Click(); }, "frmMain", "@help", 3},
        Trigger{"TutorialHelp", [](HelpAndUpdates& h) { h.OpenHelp("frmSimulator"); }, "frmSimulator", "@help", 3},
        Trigger{"CheckForUpdates", [](HelpAndUpdates& h) { h.cfu_Click(); }, "frmMain",
                "http://www.tapwell.example/programs/Tapwell/Updates.htm", 0},
        Trigger{"AboutUpdates", [](HelpAndUpdates& h) { h.AboutUpdates(); }, "frmAbout",
                "http://www.tapwell.example/programs/Tapwell/Updates.htm", 3},
        Trigger{"WebSiteLink", [](HelpAndUpdates& h) { h.OpenWebSiteLink("http://www.tapwell.example/"); }, "frmAbout",
                "http://www.tapwell.example/", 5},
        Trigger{"MailLink", [](HelpAndUpdates& h) { h.OpenMailLink("support@tapwell.example"); }, "frmAbout",
                "mailto:support@tapwell.example", 5}),
    [](const ::testing::TestParamInfo<Trigger>& info) { return info.param.name; });

TEST_F(HelpAndUpdatesTest, TheUpdatesPageFollowsTheStoredHostAtEveryCall) {
    help.cfu_Click();
    // Written after the object was built and used once, so a host remembered from either moment
    // would fail the second target.
    ASSERT_TRUE(settings.WriteSetting("Maker", "WebHost", "updates.maker.example"));
    help.cfu_Click();
    help.AboutUpdates();
    ASSERT_EQ(shell.Requests().size(), 3u);
    EXPECT_EQ(shell.Requests()[0].target, "http://www.tapwell.example/programs/Tapwell/Updates.htm");
    EXPECT_EQ(shell.Requests()[1].target, "http://updates.maker.example/programs/Tapwell/Updates.htm");
    EXPECT_EQ(shell.Requests()[2].target, shell.Requests()[1].target);
    // Same page, different show values: 0 from cfu_Click and 3 from AboutUpdates, as in the table.
    EXPECT_NE(shell.Requests()[1].show, shell.Requests()[2].show);
}

TEST_F(HelpAndUpdatesTest, TheHelpFileIsAskedForAtEveryCall) {
    help.Help_Click();
    helpFile = folder / "help" / "index.html";
    help.Help_Click();
    ASSERT_EQ(shell.Requests().size(), 2u);
    EXPECT_EQ(shell.Requests()[0].target, (folder / "help" / "Tapwell.chm").string());
    EXPECT_EQ(shell.Requests()[1].target, (folder / "help" / "index.html").string());
}

TEST_F(HelpAndUpdatesTest, AFailingShellChangesNothing) {
    // By the ShellExecute convention a result of 32 or less is a failure; the second call must
    // still be handed over.
    shell.SetResult(2);
    help.Help_Click();
    help.OpenMailLink("someone@maker.example");
    EXPECT_EQ(shell.Requests().size(), 2u);
    EXPECT_EQ(shell.Requests()[1], Request("frmAbout", "mailto:someone@maker.example", 5));
}

}  // namespace
}  // namespace tapwell
