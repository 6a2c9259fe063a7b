// KdeInputOps on a headless KWin of each test's own: the input contract, the
// layout's keys typed into a native Wayland window, and the characters the
// layout lacks said rather than dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "KwinSession.h"
#include "SwaySession.h"
#include "TargetWindow.h"
#include "contracts/InputOpsContract.h"
#include "engine/KeyDescription.h"
#include "platform/wayland/KdeInputOps.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using contract::InputOpsContract;
using test::KwinSession;
using test::WaylandTarget;

// This test program makes the fake input itself: KWin must know it by name.
std::filesystem::path ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::unique_ptr<WaylandTarget> FullScreenTarget(const KwinSession& session, bool motion) {
    std::vector<std::string> options{"--app-id", "tapwell_full", "--fullscreen"};
    if (motion) options.push_back("--motion");
    return std::make_unique<WaylandTarget>(session.ClientEnvironment(), KwinSession::DroppedVariables(), options);
}

// The full-screen target is the other program that sees the pointer.
class KdeInputOpsSubject : public contract::InputOpsSubject {
public:
    KdeInputOpsSubject() : m_session({ThisProgram()}) {
        if (!m_session.Ready()) return;
        m_target = FullScreenTarget(m_session, true);
        if (!m_target->Ready()) return;
        std::string problem;
        m_input = KdeInputOps::Open(m_session.Display().c_str(), problem);
    }
    bool Ready() const { return m_input != nullptr; }

    InputOps& Input() override { return *m_input; }
    ScreenPoint PointerSeenByOthers() override {
        const ScreenPoint expected = m_input->GetCursorPos();
        const auto deadline = std::chrono::steady_clock::now() + 1s;
        ScreenPoint seen{-1, -1};
        for (;;) {
            const std::vector<std::string> lines = m_target->Lines();
            for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
                int x = 0, y = 0;
                if (std::sscanf(it->c_str(), "Motion x=%d y=%d", &x, &y) == 2) {
                    seen = {x, y};
                    break;
                }
            }
            if (seen == expected || std::chrono::steady_clock::now() >= deadline) return seen;
            std::this_thread::sleep_for(5ms);
        }
    }
    void Settle() override { std::this_thread::sleep_for(5ms); }

private:
    KwinSession m_session;
    std::unique_ptr<WaylandTarget> m_target;
    std::unique_ptr<KdeInputOps> m_input;
};

INSTANTIATE_TEST_SUITE_P(Kde, InputOpsContract,
                         ::testing::Values(contract::InputOpsBackend{
                             "Kde",
                             []() -> std::unique_ptr<contract::InputOpsSubject> {
                                 auto subject = std::make_unique<KdeInputOpsSubject>();
                                 if (!subject->Ready()) return nullptr;
                                 return subject;
                             }}),
                         contract::InputOpsBackendName);

class KdeInputOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Ready()) << m_session.Problem();
        m_target = FullScreenTarget(m_session, false);
        ASSERT_TRUE(m_target->Ready()) << "the Wayland target did not start";
        std::string problem;
        m_input = KdeInputOps::Open(m_session.Display().c_str(), problem);
        ASSERT_NE(m_input, nullptr) << problem;
    }

    // The key lines the target logged for `count` strokes, modifiers left out.
    std::vector<test::LoggedKey> TypedKeys(std::size_t count) {
        std::vector<test::LoggedKey> keys;
        auto isTypedKey = [](const std::string& line) {
            test::LoggedKey key;
            return test::ParseKeyPress(line, key) && !test::IsModifierKeysym(key.keysym);
        };
        for (const std::string& line : m_target->WaitForLines(count, isTypedKey, 10s)) {
            test::LoggedKey key;
            test::ParseKeyPress(line, key);
            keys.push_back(key);
        }
        return keys;
    }

    KwinSession m_session{{ThisProgram()}};
    std::unique_ptr<WaylandTarget> m_target;
    std::unique_ptr<KdeInputOps> m_input;
};

TEST_F(KdeInputOpsTest, TheScreenIsTheOutputLayout) {
    EXPECT_EQ(m_input->GetScreenSize(), (ScreenSize{KwinSession::kWidth, KwinSession::kHeight}));
}

// Clicks land at the full-screen window's own places, with their buttons.
TEST_F(KdeInputOpsTest, ClicksArriveWhereAndWithTheButtonTheyWereMade) {
    ASSERT_TRUE(m_input->SetCursorPos(300, 200));
    ASSERT_TRUE(m_input->ClickLeft());
    ASSERT_TRUE(m_input->SetCursorPosForClick(1279, 719));
    ASSERT_TRUE(m_input->ClickRight());
    EXPECT_EQ(m_target->WaitForLines(4, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                     "ButtonPress button=1 x=300 y=200",
                                                                     "ButtonRelease button=1 x=300 y=200",
                                                                     "ButtonPress button=3 x=1279 y=719",
                                                                     "ButtonRelease button=3 x=1279 y=719",
                                                                 }));
}

// Each description as the engine expands it, on KWin's default (us)
// layout: keysym, modifier state and text of every key that is no
// modifier; a character of the second level comes with Shift, as the
// user types it. What the layout lacks is not typed, and is told.
TEST_F(KdeInputOpsTest, TheLayoutsCharactersArriveAndTheOthersAreTold) {
    struct Case {
        std::string description;
        bool allTyped;
        std::vector<std::string> keysyms;
        std::vector<unsigned int> states;
        std::string text;
        std::u32string untyped;
    };
    const Case cases[] = {
        {"Hi 5!", true, {"H", "i", "space", "5", "exclam"}, {1, 0, 0, 0, 1}, "Hi 5!", U""},
        {"+a^b%c",
         true,
         {"A", "b", "c"},
         {1, 4, 8},
         "A\x02"
         "c",
         U""},
        {"{ENTER}{TAB}{BACKSPACE}", true, {"Return", "Tab", "BackSpace"}, {0, 0, 0}, "\r\t\b", U""},
        {"{LEFT}{F5}{HOME}", true, {"Left", "F5", "Home"}, {0, 0, 0}, "", U""},
        {"a<b{{}", true, {"a", "less", "b", "braceleft"}, {0, 1, 0, 1}, "a<b{", U""},
        {"xé€y", false, {"x", "y"}, {0, 0}, "xy", U"é€"},
    };
    std::size_t typed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(m_input->SendKeyStrokes(ParseKeyDescription(c.description), true), c.allTyped);
        EXPECT_EQ(m_input->TakeUntypedCharacters(), c.untyped);
        EXPECT_EQ(m_input->TakeUntypedCharacters(), U"");
        typed += c.keysyms.size();
        const std::vector<test::LoggedKey> keys = TypedKeys(typed);
        ASSERT_EQ(keys.size(), typed);
        std::vector<std::string> keysyms;
        std::vector<unsigned int> states;
        std::string text;
        for (std::size_t i = typed - c.keysyms.size(); i < typed; ++i) {
            keysyms.push_back(keys[i].keysym);
            states.push_back(keys[i].state);
            text += keys[i].text;
        }
        EXPECT_EQ(keysyms, c.keysyms);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(text, c.text);
    }
}

// A program that no desktop entry names gets no fake input, and is told why.
TEST(KdeInputOpsOpenTest, AProgramNoDesktopEntryNamesIsRefusedWithTheReason) {
    KwinSession session({});
    ASSERT_TRUE(session.Ready()) << session.Problem();
    EXPECT_FALSE(KdeInputOps::CompositorOffersIt(session.Display().c_str()));
    std::string problem;
    EXPECT_EQ(KdeInputOps::Open(session.Display().c_str(), problem), nullptr);
    EXPECT_NE(problem.find("X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input"), std::string::npos) << problem;
}

}  // namespace
}  // namespace tapwell
