#include "ProgramMenu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string_view>
#include <thread>
#include <vector>

#include "app/MenuModel.h"
#include "app/WindowModel.h"

namespace tapwell::test {

using namespace std::chrono_literals;

namespace {

namespace wm = window_model;

// How many Down presses reach `item` of `menu` from no current item, on a
// desktop where steps cannot be recorded.
int DownPresses(const char* menu, const char* item) {
    int position = 0;
    for (const menu_model::Entry& e : menu_model::Entries()) {
        if (std::string_view(e.menu) != menu || e.kind == menu_model::Kind::Separator) continue;
        if (e.shown == menu_model::ShownWhen::StepsCanBeRecorded) continue;
        ++position;
        if (std::string_view(e.name) == item) return position;
    }
    ADD_FAILURE() << "no item " << item << " in the menu " << menu;
    return 0;
}

// Opens `menu` with a click of `button` at `at`, which shows it at the
// pointer, and chooses `item` with the keyboard.
void ChooseFromMenuAt(InputOps& user, ScreenPoint at, bool rightButton, const char* menu, const char* item) {
    const int presses = DownPresses(menu, item);
    ASSERT_GT(presses, 0);
    ASSERT_TRUE(user.SetCursorPos(at.x, at.y));
    ASSERT_TRUE(rightButton ? user.ClickRight() : user.ClickLeft());
    // The menu is shown within some tens of milliseconds.
    std::this_thread::sleep_for(300ms);
    // Off the menu, whose top left corner is at the pointer, and back onto
    // the place clicked: no item is current, whatever the pointer's first
    // place over the menu made current.
    ASSERT_TRUE(user.SetCursorPos(at.x - 30, at.y));
    std::this_thread::sleep_for(100ms);
    // One key at a time, as a user presses them.
    for (int i = 0; i < presses; ++i) {
        ASSERT_TRUE(user.SendKeyStrokes({KeyStroke{NamedKey::Down}}, true));
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_TRUE(user.SendKeyStrokes({KeyStroke{NamedKey::Enter}}, true));
    std::this_thread::sleep_for(300ms);
}

}  // namespace

void ChooseFromMainMenu(InputOps& user, ScreenPoint window, const char* item) {
    // The title strip between its left end and the hint line, as a user aims.
    const wm::Rect strip = wm::InWindow(wm::Named("Image18"), 0), hint = wm::InWindow(wm::Named("Text43"), 0);
    const ScreenPoint title{window.x + static_cast<std::int32_t>((strip.x + hint.x) / 2),
                            window.y + static_cast<std::int32_t>(strip.CentreY())};
    ChooseFromMenuAt(user, title, true, menu_model::kMainMenu, item);
}

void ChooseFromNoteMenu(InputOps& user, ScreenPoint window, int row, const char* item) {
    const wm::Rect number =
        wm::kRowNumber.rect.Moved(wm::kTableRect.x, wm::kTableRect.y + static_cast<int>(std::lround(wm::RowTop(row))));
    const ScreenPoint at{window.x + number.CentreX(), window.y + number.CentreY()};
    ChooseFromMenuAt(user, at, false, menu_model::kNoteMenu, item);
}

}  // namespace tapwell::test
