#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#include "helpers/XvfbServer.h"
#include "platform/x11/X11KeyboardNotices.h"

namespace tapwell {
namespace {

using test::XvfbServer;

// Two clients of one Xvfb: a listener that follows the keyboard's state as Qt
// does (every detail of every state notice), and another program's input.
class KeyboardNoticesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_server.Name().empty()) << "Xvfb did not start";
        m_listener = XOpenDisplay(m_server.Name().c_str());
        m_actor = XOpenDisplay(m_server.Name().c_str());
        ASSERT_TRUE(m_listener && m_actor);
        int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        ASSERT_TRUE(XkbQueryExtension(m_listener, &opcode, &m_xkbEventBase, &error, &major, &minor));
        ASSERT_TRUE(XkbSelectEvents(m_listener, XkbUseCoreKbd, XkbStateNotifyMask, XkbStateNotifyMask));
        XSync(m_listener, False);
    }
    void TearDown() override {
        if (m_actor) XCloseDisplay(m_actor);
        if (m_listener) XCloseDisplay(m_listener);
    }

    void Click() {
        XTestFakeButtonEvent(m_actor, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_actor, 1, False, CurrentTime);
        XSync(m_actor, False);
    }
    void TapShift() {
        const KeyCode shift = XKeysymToKeycode(m_actor, XK_Shift_L);
        ASSERT_NE(shift, 0);
        XTestFakeKeyEvent(m_actor, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_actor, shift, False, CurrentTime);
        XSync(m_actor, False);
    }
    // The state notices the listener has had since the last call. The
    // server sent them before it answered the actor, and a round trip of the
    // listener's own reads all it was sent before.
    int StateNotices() {
        XSync(m_listener, False);
        int notices = 0;
        while (XPending(m_listener) > 0) {
            XEvent event;
            XNextEvent(m_listener, &event);
            if (event.type == m_xkbEventBase && reinterpret_cast<XkbEvent*>(&event)->any.xkb_type == XkbStateNotify)
                ++notices;
        }
        return notices;
    }

    XvfbServer m_server;
    Display* m_listener = nullptr;
    Display* m_actor = nullptr;
    int m_xkbEventBase = 0;
};

TEST_F(KeyboardNoticesTest, ButtonsAloneAreNoLongerToldButModifiersStillAre) {
    Click();
    EXPECT_GT(StateNotices(), 0) << "a press and a release are told to whoever follows every detail";

    ASSERT_TRUE(IgnorePointerButtonsInKeyboardState(m_listener));
    XSync(m_listener, False);  // in force before the other program's input
    Click();
    Click();
    EXPECT_EQ(StateNotices(), 0);

    TapShift();
    EXPECT_GT(StateNotices(), 0) << "Shift down and up change the modifiers, which are still told";
}

TEST(KeyboardNotices, NoConnectionIsRefused) { EXPECT_FALSE(IgnorePointerButtonsInKeyboardState(nullptr)); }

}  // namespace
}  // namespace tapwell
