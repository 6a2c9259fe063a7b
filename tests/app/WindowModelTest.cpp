// The window and menu models: names that tell controls and items apart,
// places inside the window at every table size, and menus whose entries all
// lead somewhere.
#include "app/WindowModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/MenuModel.h"
#include "app/StepCount.h"
#include "engine/EngineState.h"

namespace tapwell::test {
namespace {

namespace wm = window_model;
namespace mm = menu_model;

// Every outside name the window gives: its controls, captions, headings, and
// the row controls as row 0 names them.
std::vector<std::string> EveryControlName() {
    std::vector<std::string> names;
    for (const wm::Control& c : wm::kControls) names.emplace_back(c.name);
    for (const wm::Caption& c : wm::kCaptions) {
        if (c.name) names.emplace_back(c.name);
    }
    for (const wm::Heading& h : wm::kHeadings) names.emplace_back(h.name);
    for (const wm::RowField& f : wm::kRowFields) names.push_back(wm::RowName(f.name, 0));
    for (const wm::RowSpot* s : {&wm::kRowNumber, &wm::kLeftSquare, &wm::kRightSquare, &wm::kTypingBox}) {
        names.push_back(wm::RowName(s->name, 0));
    }
    return names;
}

TEST(WindowModel, NoTwoControlsShareAName) {
    std::vector<std::string> names = EveryControlName();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end())
        << "named twice: " << *std::adjacent_find(names.begin(), names.end());
}

TEST(WindowModel, EveryParentIsAPanelListedBeforeItsControls) {
    std::set<std::string_view> listed;
    for (const wm::Control& c : wm::kControls) {
        if (c.parent) {
            EXPECT_TRUE(listed.count(c.parent)) << c.name << " in " << c.parent;
            EXPECT_EQ(wm::Named(c.parent).role, wm::Role::Panel) << c.parent;
        }
        listed.insert(c.name);
    }
    for (const wm::Caption& c : wm::kCaptions) EXPECT_EQ(wm::Named(c.parent).role, wm::Role::Panel) << c.text;
}

// The window's outline for a table of `steps` rows.
wm::Rect WindowFor(int steps) {
    const TableLayout shown = StepCount::ComputeLayout(steps, steps);
    return wm::Rect{0, 0, static_cast<int>(layout::kWindowWidth), static_cast<int>(shown.windowHeight + 0.5)};
}

TEST(WindowModel, EveryControlLiesInsideTheWindowWhateverTheTablesSize) {
    for (int steps : {1, 2, 10, 11, 40, 32768}) {
        SCOPED_TRACE(std::to_string(steps) + " steps");
        const TableLayout shown = StepCount::ComputeLayout(steps, steps);
        const wm::Rect window = WindowFor(steps);
        for (const wm::Control& c : wm::kControls) {
            // The title bar's frame reaches above the window, as drawn; what it holds lies inside.
            if (std::string_view(c.name) == wm::kTitleBarName || c.role == wm::Role::Window) continue;
            // The scroll bar is there only while the table scrolls.
            if (c.role == wm::Role::ScrollBar && !shown.scrollVisible) continue;
            wm::Rect r = wm::InWindow(c, shown.frame5Top);
            // The table's panel is as high as the window leaves it above the control bar.
            if (std::string_view(c.name) == wm::kTableName) r.height = static_cast<int>(shown.frame5Top) - r.y;
            EXPECT_TRUE(r.Inside(window)) << c.name << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
    }
}

TEST(WindowModel, TheRowsOfAShortTableFitInItsPanelAboveTheControlBar) {
    for (int steps = 1; steps <= layout::kRowsWithoutScrolling; ++steps) {
        SCOPED_TRACE(std::to_string(steps) + " steps");
        const TableLayout shown = StepCount::ComputeLayout(steps, steps);
        const wm::Rect panel{0, 0, wm::kTableRect.width, static_cast<int>(shown.frame5Top) - wm::kTableRect.y};
        const int lastTop = static_cast<int>(wm::RowTop(steps - 1) + 0.5);
        for (const wm::RowField& f : wm::kRowFields) {
            EXPECT_TRUE((wm::Rect{f.x, lastTop, f.width, wm::kRowFieldHeight}.Inside(panel))) << f.name;
        }
        for (const wm::RowSpot* s : {&wm::kRowNumber, &wm::kLeftSquare, &wm::kRightSquare, &wm::kTypingBox}) {
            EXPECT_TRUE(s->rect.Moved(0, lastTop).Inside(panel)) << s->name;
        }
    }
}

// More than a shared border: neighbouring fields share one column of pixels
// (their frames), as do a row's two squares.
bool Overlap(const wm::Rect& a, const wm::Rect& b) {
    return a.x < b.Right() - 1 && b.x < a.Right() - 1 && a.y < b.Bottom() - 1 && b.y < a.Bottom() - 1;
}

TEST(WindowModel, NoTwoFieldsOrButtonsCoverEachOther) {
    // A press goes to one control only; the control bar below a table that scrolls.
    const double barTop = StepCount::ComputeLayout(40, 40).frame5Top;
    std::vector<const wm::Control*> pressed;
    for (const wm::Control& c : wm::kControls) {
        if (c.role != wm::Role::Panel && c.role != wm::Role::Window && c.role != wm::Role::TitleStrip)
            pressed.push_back(&c);
    }
    for (size_t i = 0; i < pressed.size(); ++i) {
        for (size_t j = i + 1; j < pressed.size(); ++j) {
            EXPECT_FALSE(Overlap(wm::InWindow(*pressed[i], barTop), wm::InWindow(*pressed[j], barTop)))
                << pressed[i]->name << " and " << pressed[j]->name;
        }
    }
    std::vector<std::pair<std::string, wm::Rect>> row;
    for (const wm::RowField& f : wm::kRowFields)
        row.emplace_back(f.name, wm::Rect{f.x, 0, f.width, wm::kRowFieldHeight});
    for (const wm::RowSpot* s : {&wm::kLeftSquare, &wm::kRightSquare, &wm::kTypingBox})
        row.emplace_back(s->name, s->rect);
    // The number answers up to the first column rule.
    const wm::Rect number = wm::kRowNumber.rect;
    row.emplace_back(wm::kRowNumber.name, wm::Rect{number.x, number.y, wm::kColumnRules[0] - number.x, number.height});
    for (size_t i = 0; i < row.size(); ++i) {
        for (size_t j = i + 1; j < row.size(); ++j) {
            EXPECT_FALSE(Overlap(row[i].second, row[j].second)) << row[i].first << " and " << row[j].first;
        }
    }
}

TEST(WindowModel, EveryJobFieldIsAFieldOfTheSingleClickPanel) {
    std::set<JobField> fields;
    for (const wm::JobFieldPlace& place : wm::kJobFields) {
        const wm::Control& c = wm::Named(place.name);
        EXPECT_EQ(c.role, wm::Role::Field) << place.name;
        EXPECT_STREQ(c.parent, "Frame3") << place.name;
        fields.insert(place.field);
    }
    EXPECT_EQ(fields.size(), wm::kJobFields.size());
}

TEST(MenuModel, NoTwoEntriesShareANameAndEachStandsInAMenuThatExists) {
    std::set<std::string> names;
    std::set<std::string> menus{mm::kMainMenu, mm::kClickTypeMenu, mm::kNoteMenu};
    for (const mm::Entry& e : mm::Entries()) {
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        EXPECT_TRUE(menus.count(e.menu)) << e.name << " in " << e.menu;
        if (e.kind == mm::Kind::Submenu) menus.insert(e.name);
    }
    for (const char* menu : {mm::kMainMenu, mm::kAboutMenu, mm::kClickTypeMenu, mm::kNoteMenu}) {
        EXPECT_TRUE(menus.count(menu)) << menu;
    }
}

TEST(MenuModel, EveryItemDoesOneThingAndOnlyItemsDoAnything) {
    for (const mm::Entry& e : mm::Entries()) {
        const bool item = e.kind == mm::Kind::Item || e.kind == mm::Kind::CheckItem;
        const int actions = (e.handler ? 1 : 0) + (e.window != mm::WindowAction::None ? 1 : 0);
        EXPECT_EQ(actions, item ? 1 : 0) << e.name;
        EXPECT_EQ(std::string(e.caption).empty(), e.kind == mm::Kind::Separator) << e.name;
    }
}

TEST(MenuModel, TheMarkedItemsAreExactlyTheCheckItemsAndTheCaptionsFollowItems) {
    const EngineState state;
    std::set<std::string> checkable, items;
    for (const mm::Entry& e : mm::Entries()) {
        if (e.kind == mm::Kind::CheckItem) checkable.insert(e.name);
        if (e.kind == mm::Kind::Item || e.kind == mm::Kind::CheckItem) items.insert(e.name);
    }
    std::set<std::string> marked;
    for (const MenuMark& mark : MenuMarks(state)) marked.insert(mark.item);
    EXPECT_EQ(marked, checkable);
    for (const MenuCaption& caption : MenuCaptions(state)) EXPECT_TRUE(items.count(caption.item)) << caption.item;
}

}  // namespace
}  // namespace tapwell::test

namespace tapwell::test {
namespace {

// The rows' view both step tables size themselves by: the panel's part above
// the control bar, enough rows' controls to cover it while it scrolls, and
// the first row in sight (with the one above it, partly hidden).
TEST(WindowModel, TheRowsViewIsThePanelAboveTheControlBar) {
    namespace wm = window_model;
    EXPECT_DOUBLE_EQ(wm::TableViewHeight(300, 500), 301) << "the whole panel above the bar";
    EXPECT_DOUBLE_EQ(wm::TableViewHeight(300, 204), 101) << "the bar cuts it";
    EXPECT_DOUBLE_EQ(wm::TableViewHeight(0, 50), 1) << "never nothing";
    EXPECT_EQ(wm::RowsToCover(layout::kRowPitch * 10 - 1), 12);
    EXPECT_EQ(wm::RowsToCover(layout::kRowPitch * 10), 13);
    struct Case {
        double offset;
        int first;
    };
    for (const Case& c : {Case{0, 0}, Case{-layout::kRowPitch, 0}, Case{-2 * layout::kRowPitch, 1},
                          Case{-2.5 * layout::kRowPitch, 1}, Case{-100 * layout::kRowPitch, 99}}) {
        EXPECT_EQ(wm::FirstRowInSight(c.offset), c.first) << c.offset;
    }
}

}  // namespace
}  // namespace tapwell::test
