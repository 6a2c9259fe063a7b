#include "ProgramMenu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace tapwell::test {

using namespace std::chrono_literals;

void ChooseEnableHotKeys(InputOps& user, ScreenPoint window) {
    const ScreenPoint title{window.x + 40, window.y + 12};
    ASSERT_TRUE(user.SetCursorPos(title.x, title.y));
    ASSERT_TRUE(user.ClickRight());
    // The menu is shown within some tens of milliseconds.
    std::this_thread::sleep_for(300ms);
    // Off the menu, whose top left corner is at the pointer, and back onto
    // the title strip: no item is current, whatever the pointer's first
    // place over the menu made current.
    ASSERT_TRUE(user.SetCursorPos(title.x - 30, title.y));
    std::this_thread::sleep_for(100ms);
    // One key at a time, as a user presses them.
    for (int i = 0; i < 13; ++i) {
        ASSERT_TRUE(user.SendKeyStrokes({KeyStroke{NamedKey::Down}}, true));
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_TRUE(user.SendKeyStrokes({KeyStroke{NamedKey::Enter}}, true));
    std::this_thread::sleep_for(300ms);
}

}  // namespace tapwell::test
