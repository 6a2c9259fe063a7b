#pragma once

#include <span>

#include "app/MenuMarks.h"
#include "support/HelpAndUpdates.h"

namespace tapwell {

class Tapwell;

// The menus, described once: every front-end builds its popup menus from this
// table, and the tests that drive a program find its items here.
namespace menu_model {

// The popup menus, by name: the main menu, its About submenu, the click-type
// menu of the Single-Click panel and the step number's note menu.
inline constexpr const char* kMainMenu = "menu";
inline constexpr const char* kAboutMenu = "ab";
inline constexpr const char* kClickTypeMenu = "tc";
inline constexpr const char* kNoteMenu = "an";

enum class Kind {
    Item,       // acts when chosen
    CheckItem,  // acts when chosen and shows a mark (MenuMarks)
    Separator,
    Submenu,  // opens the menu of the same name
};

// What a front-end opens itself, with its own toolkit's windows, when the
// item is chosen. Everything else is a handler of the application's.
enum class WindowAction { None, LoadSettings, ChangeColours, AboutBox, Tutorial };

enum class ShownWhen {
    Always,
    StepsCanBeRecorded,  // the desktop tells the user's own clicks and keys (Tapwell::CanRecordSteps)
};

struct Entry {
    const char* menu;     // the menu it is in
    const char* name;     // the item's outside name
    const char* caption;  // as first shown; MenuCaptions and the front-ends' counter item follow the state
    Kind kind;
    void (*handler)(Tapwell&) = nullptr;  // the application's handler, or nullptr
    WindowAction window = WindowAction::None;
    ShownWhen shown = ShownWhen::Always;
};

// Every entry of every menu, each menu's in the order they stand.
std::span<const Entry> Entries();

// Whether the entry is in the menu on this desktop.
bool IsShown(const Entry& entry, const Tapwell& app);

}  // namespace menu_model

// The help, updates and link requests of the application, on its shell and
// its settings: what the About menu's items, the about box and the tutorial ask for.
HelpAndUpdates MakeHelp(Tapwell& app);

}  // namespace tapwell
