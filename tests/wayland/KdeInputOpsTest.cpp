// KdeInputOps on a headless KWin of each test's own: the input contract, the
// layout's keys typed into a native Wayland window, and the characters the
// layout lacks said rather than dropped.
#include <gtest/gtest.h>
#include <QCoreApplication>

#include <poll.h>
#include <wayland-client.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "KwinSession.h"
#include "SwaySession.h"
#include "helpers/TargetWindow.h"
#include "contracts/InputOpsContract.h"
#include "engine/KeyDescription.h"
#include "platform/wayland/KdeInputOps.h"
#include "platform/wayland/SeatClipboard.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using contract::InputOpsContract;
using test::KwinSession;
using test::WaylandTarget;

// This test program makes the fake input itself: KWin must know it by name.
std::filesystem::path ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

// The full-screen target is the other program that sees the pointer.
class KdeInputOpsSubject : public contract::InputOpsSubject {
public:
    KdeInputOpsSubject() : m_session({ThisProgram()}) {
        if (!m_session.Ready()) return;
        m_target = m_session.FullScreenTarget({"--motion"});
        if (!m_target->Ready()) return;
        std::string problem;
        m_input = KdeInputOps::Open(m_session.Display().c_str(), problem);
    }
    bool Ready() const { return m_input != nullptr; }

    InputOps& Input() override { return *m_input; }
    ScreenPoint PointerSeenByOthers() override {
        const ScreenPoint expected = m_input->GetCursorPos();
        return m_target->WaitForLastMotion(expected, 1s);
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
        m_target = m_session.FullScreenTarget();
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
// user types it.
TEST_F(KdeInputOpsTest, TheLayoutsCharactersArriveWithTheirKeysAndLevels) {
    struct Case {
        std::string description;
        bool allTyped;
        std::vector<std::string> keysyms;
        std::vector<unsigned int> states;
        std::string text;
        std::vector<KeyStroke> untyped;
    };
    const Case cases[] = {
        {"Hi 5!", true, {"H", "i", "space", "5", "exclam"}, {1, 0, 0, 0, 1}, "Hi 5!", {}},
        {"+a^b%c",
         true,
         {"A", "b", "c"},
         {1, 4, 8},
         "A\x02"
         "c",
         {}},
        {"{ENTER}{TAB}{BACKSPACE}", true, {"Return", "Tab", "BackSpace"}, {0, 0, 0}, "\r\t\b", {}},
        {"{LEFT}{F5}{HOME}", true, {"Left", "F5", "Home"}, {0, 0, 0}, "", {}},
        {"a<b{{}", true, {"a", "less", "b", "braceleft"}, {0, 1, 0, 1}, "a<b{", {}},
    };
    std::size_t typed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(m_input->SendKeyStrokes(ParseKeyDescription(c.description), true), c.allTyped);
        EXPECT_EQ(m_input->TakeUntypedStrokes(), c.untyped);
        EXPECT_EQ(m_input->TakeUntypedStrokes(), std::vector<KeyStroke>{});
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

// While KWin's shortcut service holds the digits for it, a digit pressed
// on another client's fake input reads as a press of its key, once, and
// the window does not get it; the digits Tapwell types itself reach the
// window, count as no press, and leave the digits held. Given back, the
// digit is the window's again.
TEST_F(KdeInputOpsTest, ItsOwnDigitsReachTheWindowWhileItHoldsTheDigitsAndTheUsersDoNot) {
    // Qt's bus connection is made at its first use, from this address.
    setenv("DBUS_SESSION_BUS_ADDRESS", m_session.BusAddress().c_str(), 1);
    ASSERT_EQ(m_input->TakeDigitKeys(true), DigitKeys::Taken);
    std::string problem;
    std::unique_ptr<KdeInputOps> user = KdeInputOps::Open(m_session.Display().c_str(), problem);
    ASSERT_NE(user, nullptr) << problem;
    // Asks for the key until it reads as pressed, at most 2 s; what it read
    // last. The shortcut's press comes on the event loop.
    auto pressOf = [this](int key) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        QCoreApplication::processEvents();
        std::uint16_t state = m_input->GetAsyncKeyState(key);
        while (state == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
            QCoreApplication::processEvents();
            state = m_input->GetAsyncKeyState(key);
        }
        return state;
    };

    ASSERT_TRUE(m_input->SendKeyStrokes(ParseKeyDescription("a3b0"), true));
    ASSERT_TRUE(user->SendKeyStrokes(ParseKeyDescription("7"), true));
    EXPECT_EQ(pressOf(kVk0 + 7), kKeyDownNow | kKeyPressedSinceLastQuery);
    EXPECT_EQ(m_input->GetAsyncKeyState(kVk0 + 7), 0) << "one press read twice";
    for (const int digit : {0, 3}) EXPECT_EQ(m_input->GetAsyncKeyState(kVk0 + digit), 0) << digit;
    ASSERT_TRUE(m_input->SendKeyStrokes(ParseKeyDescription("c"), true));
    std::string typed;
    for (const test::LoggedKey& key : TypedKeys(5)) typed += key.text;
    EXPECT_EQ(typed, "a3b0c");

    EXPECT_EQ(m_input->TakeDigitKeys(false), DigitKeys::Taken);
    ASSERT_TRUE(user->SendKeyStrokes(ParseKeyDescription("7"), true));
    typed.clear();
    for (const test::LoggedKey& key : TypedKeys(6)) typed += key.text;
    EXPECT_EQ(typed, "a3b0c7");
    QCoreApplication::processEvents();
    EXPECT_EQ(m_input->GetAsyncKeyState(kVk0 + 7), 0);
}

// On a German layout, characters of the third and fourth levels are typed
// with AltGr (and Shift), as the user types them, none of them pasted.
TEST(KdeInputOpsLayoutTest, TheThirdLevelOfAGermanLayoutIsTypedWithAltGr) {
    KwinSession session({ThisProgram()}, "de");
    ASSERT_TRUE(session.Ready()) << session.Problem();
    std::unique_ptr<WaylandTarget> target = session.FullScreenTarget();
    ASSERT_TRUE(target->Ready()) << "the Wayland target did not start";
    std::string problem;
    std::unique_ptr<KdeInputOps> input = KdeInputOps::Open(session.Display().c_str(), problem);
    ASSERT_NE(input, nullptr) << problem;
    ASSERT_TRUE(input->SendKeyStrokes(ParseKeyDescription("z@ö{{}µ¿Ä"), true));
    EXPECT_EQ(input->TakeUntypedStrokes(), std::vector<KeyStroke>{});
    // Every key the target saw but Shift, AltGr among them, and every
    // paste. The target's state shows Shift alone.
    auto isTypedOrPasted = [](const std::string& line) {
        test::LoggedKey key;
        return line.rfind("Paste ", 0) == 0 || (test::ParseKeyPress(line, key) && key.keysym.rfind("Shift_", 0) != 0);
    };
    EXPECT_EQ(target->WaitForLines(11, isTypedOrPasted, 5s), (std::vector<std::string>{
                                                                 "KeyPress keysym=z state=0x0 text=z",
                                                                 "KeyPress keysym=ISO_Level3_Shift state=0x0 text=",
                                                                 "KeyPress keysym=at state=0x0 text=@",
                                                                 "KeyPress keysym=odiaeresis state=0x0 text=ö",
                                                                 "KeyPress keysym=ISO_Level3_Shift state=0x0 text=",
                                                                 "KeyPress keysym=braceleft state=0x0 text={",
                                                                 "KeyPress keysym=ISO_Level3_Shift state=0x0 text=",
                                                                 "KeyPress keysym=mu state=0x0 text=µ",
                                                                 "KeyPress keysym=ISO_Level3_Shift state=0x1 text=",
                                                                 "KeyPress keysym=questiondown state=0x1 text=¿",
                                                                 "KeyPress keysym=Adiaeresis state=0x1 text=Ä",
                                                             }));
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

// Another client's view of the seat's clipboard, as a clipboard manager has it.
class ClipboardClient {
public:
    explicit ClipboardClient(const std::string& display) : m_display(wl_display_connect(display.c_str())) {
        if (!m_display) return;
        wl_registry* registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(registry, &kListener, this);
        wl_display_roundtrip(m_display);
        wl_registry_destroy(registry);
        if (m_manager && m_seat) m_clipboard = std::make_unique<SeatClipboard>(m_display, m_manager, m_seat);
        wl_display_roundtrip(m_display);
    }
    ~ClipboardClient() {
        Serve(false);
        m_clipboard.reset();
        if (m_seat) wl_seat_destroy(m_seat);
        if (m_display) wl_display_disconnect(m_display);
    }
    SeatClipboard* Clipboard() { return m_clipboard.get(); }

    // Reads its events on a thread of its own (true) until told to stop
    // (false), so that what it offers is served while the test's thread is
    // busy; Clipboard() is not to be used meanwhile.
    void Serve(bool on) {
        if (!on) {
            m_stop = true;
            if (m_server.joinable()) m_server.join();
            return;
        }
        m_stop = false;
        m_server = std::thread([this] {
            while (!m_stop) {
                wl_display_flush(m_display);
                if (wl_display_prepare_read(m_display) != 0) {
                    wl_display_dispatch_pending(m_display);
                    continue;
                }
                pollfd fd{wl_display_get_fd(m_display), POLLIN, 0};
                if (poll(&fd, 1, 10) > 0) {
                    wl_display_read_events(m_display);
                } else {
                    wl_display_cancel_read(m_display);
                }
                wl_display_dispatch_pending(m_display);
            }
        });
    }

private:
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t /*version*/) {
        auto* self = static_cast<ClipboardClient*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat) {
            self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0 && !self->m_manager) {
            self->m_manager = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
        }
    }
    static void GlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
    static constexpr wl_registry_listener kListener = {Global, GlobalRemove};

    wl_display* m_display;
    wl_seat* m_seat = nullptr;
    zwlr_data_control_manager_v1* m_manager = nullptr;
    std::unique_ptr<SeatClipboard> m_clipboard;
    std::thread m_server;
    std::atomic<bool> m_stop{false};
};

// What the layout lacks is pasted with Ctrl+V into the focused window, and
// the clipboard holds what it held before once the typing is over.
TEST_F(KdeInputOpsTest, CharactersTheLayoutLacksArePastedAndTheClipboardIsPutBack) {
    ClipboardClient other(m_session.Display());
    ASSERT_NE(other.Clipboard(), nullptr) << "KWin offers no data control";
    ASSERT_TRUE(other.Clipboard()->SetText("kept"));

    other.Serve(true);  // the backend reads what it holds before it pastes
    ASSERT_TRUE(m_input->SendKeyStrokes(ParseKeyDescription("xé€y中"), true));
    other.Serve(false);
    EXPECT_EQ(m_input->TakeUntypedStrokes(), std::vector<KeyStroke>{});
    auto isTypedOrPasted = [](const std::string& line) {
        test::LoggedKey key;
        return line.rfind("Paste ", 0) == 0 || (test::ParseKeyPress(line, key) && !test::IsModifierKeysym(key.keysym));
    };
    EXPECT_EQ(m_target->WaitForLines(6, isTypedOrPasted, 5s), (std::vector<std::string>{
                                                                  "KeyPress keysym=x state=0x0 text=x",
                                                                  "KeyPress keysym=v state=0x4 text=\\x16",
                                                                  "Paste text=é€",
                                                                  "KeyPress keysym=y state=0x0 text=y",
                                                                  "KeyPress keysym=v state=0x4 text=\\x16",
                                                                  "Paste text=中",
                                                              }));

    // The old contents are the backend's to serve now: it reads its events while the other client asks.
    std::future<SeatClipboard::Contents> read =
        std::async(std::launch::async, [&] { return other.Clipboard()->Read(); });
    while (read.wait_for(5ms) != std::future_status::ready) m_input->GetScreenSize();
    const SeatClipboard::Contents contents = read.get();
    ASSERT_FALSE(contents.empty());
    for (const auto& [type, bytes] : contents) EXPECT_EQ(bytes, "kept") << type;
}

}  // namespace
}  // namespace tapwell
