/*
 * Points QtShell at small shell scripts that write down what they were given, so the checks
 * compare a file's text instead of watching a real program open something. One class plugs the
 * shell into the shared ShellContract suite; the other fixture checks the exact working folder and
 * arguments. The script's record may not be there yet when Open returns, so both poll for it until
 * a deadline. An old record is removed before the next request is judged, or it would answer for
 * that one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "contracts/ShellContract.h"
#include "helpers/TempFolder.h"
#include "platform/qt/QtShell.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using contract::ShellContract;

// An opener that writes down its arguments; a target is opened when it is among them.
class QtShellSubject : public contract::ShellSubject {
public:
    QtShellSubject() {
        // The script appends one line per argument, so the record holds each call made since
        // Opened last removed it.
        m_folder.Write("opener", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" +
                                     (m_folder / "opened").string() + "\"\n");
        std::filesystem::permissions(m_folder / "opener", std::filesystem::perms::owner_all);
        m_folder.Write("page.html", "<p>help</p>");
    }
    Shell& Opener() override { return m_shell; }
    ShellRequest Openable() override {
        return {"frmMain", "open", (m_folder / "page.html").string(), "", m_folder.Path().string(), kShowNormal};
    }
    bool Opened() override {
        // The newline ties the match to the end of the argument: a line "page.html.bak" would not
        // count, nor would a half-written one.
        const std::string expected = (m_folder / "page.html").string() + "\n";
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (m_folder.Read("opened").find(expected) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        const bool opened = m_folder.Read("opened").find(expected) != std::string::npos;
        // Forgets this request, so that the next call waits for its own. A file that was never
        // made is no error here.
        std::filesystem::remove(m_folder / "opened");
        return opened;
    }

private:
    test::TempFolder m_folder;
    // Must stay below m_folder: members are built in the order they are declared, and this path is
    // taken from the folder.
    QtShell m_shell{(m_folder / "opener").string()};
};

INSTANTIATE_TEST_SUITE_P(Qt, ShellContract,
                         ::testing::Values(contract::ShellBackend{"Qt",
                                                                  [] { return std::make_unique<QtShellSubject>(); }}),
                         contract::ShellBackendName);

// An opener that writes down its working folder and each argument, one a line.
class QtShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_opener = m_folder / "opener";
        // The record is written to args.tmp and then renamed, so "args" appears only when
        // complete. Record relies on this, as it takes the file's existence as the sign that the
        // script is done.
        m_folder.Write("opener",
                       "#!/bin/sh\n"
                       "out=\"" +
                           (m_folder / "args").string() +
                           "\"\n"
                           "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.tmp\"\n"
                           "mv \"$out.tmp\" \"$out\"\n");
        std::filesystem::permissions(m_opener, std::filesystem::perms::owner_all);
    }

    // The opener's record, once it has run.
    std::string Record() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!std::filesystem::exists(m_folder / "args") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        return m_folder.Read("args");
    }

    test::TempFolder m_folder;
    std::filesystem::path m_opener;
};

TEST_F(QtShellTest, TargetsReachTheOpenerAsOneArgumentUntouched) {
    const std::string targets[] = {
        "https://example.org/programs/Tapwell/Updates.htm",
        "mailto:support@example.org?subject=Error report&body=line one $(id) `id` ; rm -rf ~ | x",
        "/opt/tapwell folder/Tapwell help.chm",
        "it's \"quoted\" & <odd>",
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        // Without this, Record would find the previous target's file and return it at once.
        std::filesystem::remove(m_folder / "args");
        QtShell shell(m_opener.string());
        ShellRequest request{"frmMain", "open", target, "", m_folder.Path().string(), kShowMaximised};
        EXPECT_EQ(shell.Open(request), QtShell::kAccepted);
        EXPECT_EQ(Record(), m_folder.Path().string() + "\n" + target + "\n");
    }
}

TEST_F(QtShellTest, ATargetLookingLikeAnOptionIsPassedAsAPath) {
    QtShell shell(m_opener.string());
    ShellRequest request{"", "open", "--help", "", m_folder.Path().string(), kShowNormal};
    EXPECT_EQ(shell.Open(request), QtShell::kAccepted);
    // The "./" keeps an opener from reading the target as an option, while it still names the same
    // file in the working folder.
    EXPECT_EQ(Record(), m_folder.Path().string() + "\n./--help\n");
}

TEST_F(QtShellTest, AnOpenerThatCannotStartIsAFailure) {
    QtShell shell((m_folder / "no-such-opener").string());
    EXPECT_EQ(shell.Open({"", "open", "https://example.org/", "", "", kShowNormal}), QtShell::kFailed);
    // The second failure has a working opener but an empty target, so there is nothing to open.
    EXPECT_EQ(QtShell(m_opener.string()).Open({"", "open", "", "", "", kShowNormal}), QtShell::kFailed);
}

}  // namespace
}  // namespace tapwell
