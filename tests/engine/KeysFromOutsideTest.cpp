// Keys pressed from outside the desktop read as taps of the key, once, beside
// the desktop's own state; everything else is the desktop's.
#include "engine/KeysFromOutside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/KeyDescription.h"
#include "platform/fake/FakeDesktop.h"

namespace tapwell {
namespace {

struct KeyCase {
    const char* what;
    bool desktopDown;  // the user holds the key on the desktop
    bool fromOutside;  // a command pressed it
    std::uint16_t first;
    std::uint16_t second;
};

TEST(KeysFromOutside, APressReadsAsATapAtTheNextQueryOnlyBesideTheDesktopsOwnState) {
    // clang-format off
    const KeyCase cases[] = {
        {"nothing", false, false, 0, 0},
        {"from outside", false, true, kKeyPressedSinceLastQuery, 0},
        {"held on the desktop", true, false, kKeyDownNow | kKeyPressedSinceLastQuery, kKeyDownNow},
        {"both", true, true, kKeyDownNow | kKeyPressedSinceLastQuery, kKeyDownNow},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop desktop;
        KeysFromOutside keys(desktop);
        if (c.desktopDown) desktop.PressKey(kVkF6);
        if (c.fromOutside) keys.Press(kVkF6);
        EXPECT_EQ(keys.GetAsyncKeyState(kVkF6), c.first);
        EXPECT_EQ(keys.GetAsyncKeyState(kVkF6), c.second);
        // Another key is untouched.
        EXPECT_EQ(keys.GetAsyncKeyState(kVkF12), 0);
    }
}

TEST(KeysFromOutside, KeysOutsideTheCodesAreIgnored) {
    FakeDesktop desktop;
    KeysFromOutside keys(desktop);
    keys.Press(-1);
    keys.Press(256);
    keys.Press(100000);
    for (int key = 0; key < 256; ++key) EXPECT_EQ(keys.GetAsyncKeyState(key), 0) << key;
    EXPECT_EQ(keys.GetAsyncKeyState(256), 0);
}

TEST(KeysFromOutside, EverythingElseIsTheDesktops) {
    // The same calls through the keys and straight to a desktop leave the same record.
    const auto use = [](InputOps& input) {
        std::vector<std::string> answers;
        answers.push_back(std::to_string(input.SetCursorPos(10, 20)));
        answers.push_back(std::to_string(input.ClickLeft()));
        input.BeginClickBurst();
        answers.push_back(std::to_string(input.ClickRight()));
        input.EndClickBurst();
        answers.push_back(std::to_string(input.SetCursorPosForClick(30, 40)));
        answers.push_back(std::to_string(input.SendHeldInput()));
        answers.push_back(std::to_string(input.MoveAbsolute(32768, 32768)));
        answers.push_back(std::to_string(input.SendKeyStrokes({KeyStroke{NamedKey::None, U'a'}}, true)));
        // What the desktop could not type is the desktop's to say.
        answers.push_back(std::to_string(input.SendKeyStrokes(
            {KeyStroke{NamedKey::None, U'é'}, KeyStroke{NamedKey::None, U'b'}, KeyStroke{NamedKey::None, U'ö'}},
            false)));
        answers.push_back(WriteKeyDescription(input.TakeUntypedStrokes()));
        answers.push_back(WriteKeyDescription(input.TakeUntypedStrokes()));
        answers.push_back(std::to_string(input.FocusFollowedClick()));
        input.TakeStopKeys(true);
        input.TakeStopKeys(false);
        input.CatchClicks(true);
        input.CatchClicks(false);
        answers.push_back("digits " + std::to_string(static_cast<int>(input.TakeDigitKeys(true))));
        input.TakeDigitKeys(false);
        answers.push_back(std::to_string(input.PointerIsLive()));
        const std::optional<ScreenPoint> captured = input.PointerForCapture();
        answers.push_back(captured ? std::to_string(captured->x) + "," + std::to_string(captured->y) : "none");
        const ScreenPoint at = input.GetCursorPos();
        const ScreenPoint pressed = input.GetLeftPressPos();
        const ScreenSize size = input.GetScreenSize();
        answers.push_back(std::to_string(at.x) + "," + std::to_string(at.y) + " " + std::to_string(pressed.x) + "," +
                          std::to_string(pressed.y) + " " + std::to_string(size.width) + "x" +
                          std::to_string(size.height));
        return answers;
    };
    FakeDesktop direct, behind;
    direct.SetFailing(FakeInputOp::ClickRight);
    behind.SetFailing(FakeInputOp::ClickRight);
    // A desktop that hides the pointer (Wayland), so its answers differ from the defaults.
    direct.HidePointer();
    behind.HidePointer();
    direct.SetDigitKeys(DigitKeys::Taken);
    behind.SetDigitKeys(DigitKeys::Taken);
    // A layout that lacks é and types around it, and ö that only the desktop finds it cannot type.
    for (FakeDesktop* desktop : {&direct, &behind}) {
        desktop->SetMissingCharacters(U"é");
        desktop->SetUntypable(U"ö");
    }
    KeysFromOutside keys(behind);
    const std::vector<std::string> answers = use(keys);
    EXPECT_EQ(answers, use(direct));
    EXPECT_NE(std::find(answers.begin(), answers.end(), "éö"), answers.end()) << ::testing::PrintToString(answers);
    EXPECT_EQ(behind.Log(), direct.Log());
    EXPECT_EQ(keys.Recorder(), behind.Recorder());
    EXPECT_EQ(behind.StopKeyChanges(), direct.StopKeyChanges());
    EXPECT_EQ(behind.StopKeyChanges(), (std::vector<bool>{true, false}));
    EXPECT_EQ(behind.CatchClicksChanges(), (std::vector<bool>{true, false}));
    EXPECT_EQ(behind.DigitKeyChanges(), (std::vector<bool>{true, false}));
    const std::string taken = "digits " + std::to_string(static_cast<int>(DigitKeys::Taken));
    EXPECT_NE(std::find(answers.begin(), answers.end(), taken), answers.end()) << ::testing::PrintToString(answers);
}

}  // namespace
}  // namespace tapwell
