/*
 * Runs the recording shell through the shared contract, then checks that it keeps requests in
 * order and returns the scripted result.
 */
#include "platform/fake/RecordingShell.h"

#include <gtest/gtest.h>

#include "contracts/ShellContract.h"
#include "fake/Printers.h"

namespace tapwell {
namespace {

using contract::ShellContract;

class RecordingShellSubject : public contract::ShellSubject {
public:
    Shell& Opener() override { return m_shell; }
    ShellRequest Openable() override { return {"frmMain", "open", "/opt/tapwell/help/index.html", "", "/opt", 1}; }
    // Opened: a request with a target was accepted.
    bool Opened() override {
        const auto& requests = m_shell.Requests();
        // Refused requests are recorded too, so a non-empty list is not enough: the last one must
        // also have a target.
        const bool opened = !requests.empty() && !requests.back().target.empty();
        // Clearing makes the next call answer only for requests made after this one.
        m_shell.Clear();
        return opened;
    }

private:
    RecordingShell m_shell;
};

INSTANTIATE_TEST_SUITE_P(Fake, ShellContract,
                         ::testing::Values(contract::ShellBackend{
                             "Fake", [] { return std::make_unique<RecordingShellSubject>(); }}),
                         contract::ShellBackendName);

TEST(RecordingShellTest, RecordsEveryRequestAndAnswersAsScripted) {
    RecordingShell shell;
    const ShellRequest page{"frmMain", "Open", "https://example.org/", "", "", kShowMaximised};
    EXPECT_EQ(shell.Open(page), RecordingShell::kAccepted);
    shell.SetResult(2);
    EXPECT_EQ(shell.Open(page), 2);
    EXPECT_EQ(shell.Requests(), (std::vector<ShellRequest>{page, page}));
    // An empty target is refused whatever is scripted, and still recorded.
    shell.SetResult(RecordingShell::kAccepted);
    ShellRequest empty = page;
    empty.target.clear();
    // Following the ShellExecute convention, results up to 32 mean failure. The scripted result
    // was put back to accepted first, so the refusal comes from the empty target alone.
    EXPECT_LE(shell.Open(empty), 32);
    EXPECT_EQ(shell.Requests().back(), empty);
}

}  // namespace
}  // namespace tapwell
