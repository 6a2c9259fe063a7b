#include "ProgramMenu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "app/MenuModel.h"
#include "app/WindowModel.h"

namespace tapwell::test {

using namespace std::chrono_literals;

namespace {

// How many Down presses reach `item` from no current item, on a desktop
// where steps cannot be recorded.
int DownPresses(const char* item) {
    int position = 0;
    for (const menu_model::Entry& e : menu_model::Entries()) {
        if (std::string_view(e.menu) != menu_model::kMainMenu || e.kind == menu_model::Kind::Separator) continue;
        if (e.shown == menu_model::ShownWhen::StepsCanBeRecorded) continue;
        ++position;
        if (std::string_view(e.name) == item) return position;
    }
    ADD_FAILURE() << "no item " << item << " in the main menu";
    return 0;
}

}  // namespace

void ChooseFromMainMenu(InputOps& user, ScreenPoint window, const char* item) {
    const int presses = DownPresses(item);
    ASSERT_GT(presses, 0);
    // The title strip between its left end and the hint line, as a user aims.
    namespace wm = window_model;
    const wm::Rect strip = wm::InWindow(wm::Named("Image18"), 0), hint = wm::InWindow(wm::Named("Text43"), 0);
    const ScreenPoint title{window.x + static_cast<std::int32_t>((strip.x + hint.x) / 2),
                            window.y + static_cast<std::int32_t>(strip.CentreY())};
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
    for (int i = 0; i < presses; ++i) {
        ASSERT_TRUE(user.SendKeyStrokes({KeyStroke{NamedKey::Down}}, true));
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_TRUE(user.SendKeyStrokes({KeyStroke{NamedKey::Enter}}, true));
    std::this_thread::sleep_for(300ms);
}

}  // namespace tapwell::test
