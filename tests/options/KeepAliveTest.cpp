/*
 * Runs the keep-alive click against scripted dialogs and a recording shell, and checks the page
 * texts and their removal on their own. The window hooks, the dialogs and the shell all append to
 * one list of events, so a test can compare the order of steps across them. A click minimises,
 * tells the user, writes both pages, opens the first and restores; when a page cannot be written,
 * a second message takes the place of the opening.
 */
#include "options/KeepAlive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fake/Printers.h"
#include "helpers/TempFolder.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/ScriptedDialogs.h"

namespace tapwell {
namespace {

using test::TempFolder;

// Splits at CR LF and keeps empty lines. "a\r\nb\r\n" gives "a" and "b" with begin at 6, the full
// size; "a\r\nb" stops with begin at 3 of 4, so the check below reports the unended "b", which is
// not in the result.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
        lines.push_back(text.substr(begin, end - begin));
    }
    EXPECT_EQ(begin, text.size()) << "text after the last line end";
    return lines;
}

// A shell that notes, in the shared order of events, what the pages held at
// the moment the target was handed over.
class PageCheckingShell : public RecordingShell {
public:
    // Keeps references only, so the list and the folder must outlive the shell.
    PageCheckingShell(std::vector<std::string>& events, const TempFolder& folder)
        : m_events(events), m_folder(folder) {}
    int Open(const ShellRequest& request) override {
        m_events.push_back("open");
        // Read here and not after the click, since only this shows that both pages were complete
        // before the browser could load them.
        pagesAtOpen = {m_folder.Read("temp1.html"), m_folder.Read("temp2.html")};
        return RecordingShell::Open(request);
    }
    std::vector<std::string> pagesAtOpen;

private:
    std::vector<std::string>& m_events;
    const TempFolder& m_folder;
};

class KeepAliveTest : public ::testing::Test {
protected:
    KeepAliveTest() {
        // Installed for each test, so that message boxes land in the same list as the hooks and
        // the shell. The default reply appears in the dialog log as Ok.
        dialogs.SetResponder([this](const DialogRequest& request) {
            events.push_back("message " + request.text);
            return DialogReply{};
        });
    }

    // The order of these members matters: they are built from top to bottom, and the shell and
    // keepAlive take the ones above them.
    TempFolder folder;
    std::vector<std::string> events;
    ScriptedDialogs dialogs;
    PageCheckingShell shell{events, folder};
    KeepAlive keepAlive{dialogs, shell, folder.Path(), [this] { events.push_back("minimise"); },
                        [this] { events.push_back("restore"); }};
};

TEST(KeepAlivePages, NineLinesTheFifthEmptyDifferingOnlyInTheRefreshTarget) {
    const std::vector<std::string> first = Lines(KeepAlive::PageText(1));
    const std::vector<std::string> second = Lines(KeepAlive::PageText(2));
    EXPECT_EQ(first, (std::vector<std::string>{
                         "<html>", "<head>", "<meta HTTP-EQUIV=\"Refresh\" CONTENT=\"50; URL=temp2.html\">", "</head>",
                         "", "<body>", "<p>Keep Alive is now active.</p>", "</body>", "</html>"}));
    // Stops the test before the loop could index past the end of a shorter page.
    ASSERT_EQ(second.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        if (i != 2) {
            EXPECT_EQ(second[i], first[i]) << "line " << i + 1;
        }
    }
    EXPECT_EQ(second[2], "<meta HTTP-EQUIV=\"Refresh\" CONTENT=\"50; URL=temp1.html\">");
}

TEST_F(KeepAliveTest, MinimisesTellsWritesOpensTheFirstPageAndRestores) {
    EXPECT_TRUE(keepAlive.KA_Click());
    EXPECT_EQ(events,
              (std::vector<std::string>{"minimise", "message Open new webbrowser window or current will be used!",
                                        "open", "restore"}));
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{
                                 "message \"Tapwell v1.2\" Ok Information: Open new webbrowser window or current will "
                                 "be used! -> Ok"});
    EXPECT_EQ(shell.pagesAtOpen, (std::vector<std::string>{KeepAlive::PageText(1), KeepAlive::PageText(2)}));
    // The folder of the pages is also the working directory, and the target is the full path of
    // the first page.
    const ShellRequest expected{"frmMain",  "Open", (folder / "temp1.html").string(), "", folder.Path().string(),
                                kShowNormal};
    EXPECT_EQ(shell.Requests(), std::vector<ShellRequest>{expected});
}

TEST_F(KeepAliveTest, ASecondUseRewritesBothPagesAndOpensTheFirstAgain) {
    // Both names are taken beforehand, so the click has to replace files and not just create them.
    folder.Write("temp1.html", "stale first page that is longer than the new one ....................................");
    folder.Write("temp2.html", "x");
    EXPECT_TRUE(keepAlive.KA_Click());
    EXPECT_TRUE(keepAlive.KA_Click());
    EXPECT_EQ(folder.Read("temp1.html"), KeepAlive::PageText(1));
    EXPECT_EQ(folder.Read("temp2.html"), KeepAlive::PageText(2));
    ASSERT_EQ(shell.Requests().size(), 2u);
    EXPECT_EQ(shell.Requests()[0], shell.Requests()[1]);
    // Only the two pages are left in the folder: no temporary files.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"temp1.html", "temp2.html"}));
}

TEST_F(KeepAliveTest, APageThatCannotBeWrittenIsReportedAndNothingIsOpened) {
    // Each page is blocked in turn. With temp2.html blocked the first page is no obstacle, yet it
    // must not be opened without its partner.
    for (const char* page : {"temp1.html", "temp2.html"}) {
        SCOPED_TRACE(page);
        // A new folder for each round keeps the read-only file of the first round out of the
        // second.
        TempFolder data;
        data.Write(page, "locked");
        std::filesystem::permissions(data / page, std::filesystem::perms::owner_read);
        events.clear();
        dialogs.ClearLog();
        KeepAlive blocked{dialogs, shell, data.Path(), [this] { events.push_back("minimise"); },
                          [this] { events.push_back("restore"); }};
        EXPECT_FALSE(blocked.KA_Click());
        // The shell is shared by both rounds and its requests are not cleared, so this covers the
        // earlier round too.
        EXPECT_TRUE(shell.Requests().empty());
        EXPECT_EQ(data.Read(page), "locked");
        const std::string failure = "Could not write " + (data / page).string() +
                                    ": the file is read-only. The keep-alive page was not opened.";
        // The restore still comes last after a failure; otherwise the window would stay minimised.
        EXPECT_EQ(events,
                  (std::vector<std::string>{"minimise", "message Open new webbrowser window or current will be used!",
                                            "message " + failure, "restore"}));
        ASSERT_EQ(dialogs.Log().size(), 2u);
        EXPECT_EQ(dialogs.Log()[1], "message \"Tapwell v1.2\" Ok Exclamation: " + failure + " -> Ok");
    }
}

TEST(KeepAlivePages, RemovePagesDeletesEitherSpellingAndNothingElse) {
    TempFolder folder;
    // Where case matters these are six files, elsewhere some names fall together; the two names
    // expected to remain are the same in both cases.
    for (const char* name : {"temp1.html", "Temp2.html", "Temp1.html", "temp2.html", "temp3.html", "Settings.ini"}) {
        folder.Write(name, "x");
    }
    KeepAlive::RemovePages(folder.Path());
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"temp3.html", "Settings.ini"}));
    KeepAlive::RemovePages(folder.Path());  // nothing there: no error
    KeepAlive::RemovePages(folder / "missing folder");
    EXPECT_TRUE(std::filesystem::exists(folder / "temp3.html"));
}

}  // namespace
}  // namespace tapwell
