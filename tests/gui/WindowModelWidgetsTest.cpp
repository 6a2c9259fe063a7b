// The Qt window as the window and menu models describe it: each control found
// by its outside name where the model puts it, with the model's words, and
// the menus built entry for entry.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/MenuModel.h"
#include "app/StepCount.h"
#include "app/WindowModel.h"
#include "helpers/MainWindowFixture.h"

namespace tapwell::test {
namespace {

namespace wm = window_model;
namespace mm = menu_model;

// Holds the live Qt widgets and menus against the tables in window_model and menu_model, so that a
// control, caption, hint or menu entry that differs from its model fails under its own name. The
// window tests start with ShowSteps, which sets the table's length and the matching layout before
// ShowState; widgets are read only after that. Places are compared in main window coordinates,
// because the model's offsets count from a table, a row or a panel and are added up to a place in
// the window. The menu test needs no steps and follows the model's entries in order.
class WindowModelWidgetsTest : public MainWindowFixture {
protected:
    // A widget's place in the main window.
    QRect InMainWindow(QWidget* widget) {
        // The window counts as standing at its own origin, wherever it is on the screen.
        if (widget == &mainWindow) return QRect(QPoint(0, 0), widget->size());
        return QRect(widget->mapTo(&mainWindow, QPoint(0, 0)), widget->size());
    }
    static QRect Expected(const wm::Rect& r) { return QRect(r.x, r.y, r.width, r.height); }
    void ShowSteps(int steps) {
        state.table.Edit().ResizeRows(steps);
        state.layout.Edit() = StepCount::ComputeLayout(steps, steps);
        ShowState();
    }
};

TEST_F(WindowModelWidgetsTest, EveryControlStandsWhereTheModelPutsIt) {
    // Two table lengths, since the places are worked out from barTop, which is read from the
    // layout of each length.
    for (int steps : {1, 12}) {
        SCOPED_TRACE(std::to_string(steps) + " steps");
        ShowSteps(steps);
        const double barTop = state.layout->frame5Top;
        for (const wm::Control& c : wm::kControls) {
            QWidget* widget = c.role == wm::Role::Window ? &mainWindow : Named<QWidget>(c.name);
            ASSERT_NE(widget, nullptr) << c.name;
            QRect expected = Expected(wm::InWindow(c, barTop));
            // Heights that follow the table: the window's and the table panel's.
            if (c.role == wm::Role::Window || std::string_view(c.name) == wm::kTableName)
                expected.setHeight(widget->height());
            EXPECT_EQ(InMainWindow(widget), expected) << c.name;
            EXPECT_EQ(widget->toolTip(), c.tooltip ? QString(c.tooltip) : QString()) << c.name;
        }
        // The loop took the window's height from the widget itself, so it is checked here, rounded
        // to the nearest pixel: 300.4 gives 300 and 300.5 gives 301.
        EXPECT_EQ(mainWindow.height(), static_cast<int>(state.layout->windowHeight + 0.5));
    }
}

TEST_F(WindowModelWidgetsTest, TheRowsCaptionsAndHeadingsAreTheModels) {
    ShowSteps(3);
    const QPoint table = Expected(wm::kTableRect).topLeft();
    for (int row = 0; row < 3; ++row) {
        const int top = static_cast<int>(wm::RowTop(row) + 0.5);
        for (const wm::RowField& f : wm::kRowFields) {
            QWidget* field = Named<QWidget>(QString::fromStdString(wm::RowName(f.name, row)));
            ASSERT_NE(field, nullptr);
            // Field offsets count from the table's corner, so that corner is added to get a place
            // in the window.
            EXPECT_EQ(InMainWindow(field), QRect(table + QPoint(f.x, top), QSize(f.width, wm::kRowFieldHeight)))
                << f.name << " row " << row;
        }
        for (const wm::RowSpot* s : {&wm::kRowNumber, &wm::kLeftSquare, &wm::kRightSquare, &wm::kTypingBox}) {
            QWidget* spot = Named<QWidget>(QString::fromStdString(wm::RowName(s->name, row)));
            ASSERT_NE(spot, nullptr);
            // A spot's rectangle counts from its row: with the table at (10, 100) and a row top of
            // 24, a spot at (5, 2) is expected at (15, 126).
            EXPECT_EQ(InMainWindow(spot), Expected(s->rect.Moved(table.x(), table.y() + top)))
                << s->name << " row " << row;
            if (s->tooltip) {
                EXPECT_EQ(spot->toolTip(), QString(s->tooltip)) << s->name;
            }
        }
    }
    for (const wm::Heading& h : wm::kHeadings) {
        auto* label = Named<QLabel>(h.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString(h.text));
        // Only the corner is compared; the label's size is left open.
        EXPECT_EQ(InMainWindow(label).topLeft(), table + QPoint(h.x, wm::kHeadingTop)) << h.name;
    }
    for (const wm::Caption& c : wm::kCaptions) {
        // A caption without a name cannot be looked up, so it is passed over.
        if (!c.name) continue;
        auto* label = Named<QLabel>(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString(c.text));
        EXPECT_EQ(InMainWindow(label).topLeft(), Expected(wm::Named(c.parent).rect).topLeft() + QPoint(c.x, c.y))
            << c.name;
    }
}

// The pointer over a control shows the model's hint for it; over a panel, none.
TEST_F(WindowModelWidgetsTest, EveryControlShowsItsHintUnderThePointer) {
    ShowSteps(1);
    std::vector<std::pair<QString, const char*>> hinted;  // in multi-click mode, then in single-click mode
    std::vector<std::pair<QString, const char*>> single;
    for (const wm::Control& c : wm::kControls) {
        if (!c.hint) continue;
        // Frame3 and its direct children are tested later, in single-click mode; a deeper
        // descendant would land in the first list.
        const bool inSinglePanel =
            std::string_view(c.name) == "Frame3" || (c.parent && std::string_view(c.parent) == "Frame3");
        (inSinglePanel ? single : hinted).emplace_back(c.name, c.hint);
    }
    for (const wm::RowSpot* s : {&wm::kLeftSquare, &wm::kRightSquare, &wm::kTypingBox}) {
        hinted.emplace_back(QString::fromStdString(wm::RowName(s->name, 0)), s->hint);
    }
    // The order matters: the menu item switches the mode once and nothing switches it back, so the
    // multi-click controls go first.
    for (const auto* controls : {&hinted, &single}) {
        if (controls == &single) {
            mainWindow.MenuItem("OneOrMulti")->trigger();
            ShowState();
            ASSERT_TRUE(state.layout->singleMode);
        }
        for (const auto& [name, hint] : *controls) {
            // Wipes the hint of the control before, which could otherwise pass for this one's if
            // the pointer had no effect.
            state.hint.Edit().text = "before";
            ShowState();
            QWidget* widget = Named<QWidget>(name);
            ASSERT_NE(widget, nullptr) << name.toStdString();
            UserMove(widget, QPoint(3, 3));
            ShowState();
            EXPECT_EQ(HintLine().toStdString(), hint) << name.toStdString();
        }
    }
}

TEST_F(WindowModelWidgetsTest, EveryMenuIsBuiltEntryForEntry) {
    // Submenus join this map as their entries are reached, so the model must list a submenu before
    // anything inside it.
    std::map<QString, QMenu*> menus{{mm::kMainMenu, mainWindow.MainMenu()}};
    for (const char* name : {mm::kClickTypeMenu, mm::kNoteMenu}) {
        menus[name] = mainWindow.findChild<QMenu*>(name);
        ASSERT_NE(menus[name], nullptr) << name;
    }
    std::map<QString, int> next;  // the next action of each menu
    for (const mm::Entry& e : mm::Entries()) {
        // An unknown menu name yields a null pointer here, which the next line turns into a
        // failure.
        QMenu* menu = menus[e.menu];
        ASSERT_NE(menu, nullptr) << e.menu;
        const QList<QAction*> actions = menu->actions();
        // Each menu counts for itself from zero: entries in main, note, main get the places 0, 0,
        // 1.
        const int at = next[e.menu]++;
        ASSERT_LT(at, actions.size()) << e.name;
        QAction* action = actions[at];
        // The action at this place must be the very one found by name, which proves the order as
        // well as the presence.
        EXPECT_EQ(action, mainWindow.MenuItem(e.name)) << e.name;
        EXPECT_EQ(action->isSeparator(), e.kind == mm::Kind::Separator) << e.name;
        EXPECT_EQ(action->isCheckable(), e.kind == mm::Kind::CheckItem) << e.name;
        EXPECT_EQ(action->menu() != nullptr, e.kind == mm::Kind::Submenu) << e.name;
        if (e.kind == mm::Kind::Submenu) {
            EXPECT_EQ(action->menu()->objectName(), QString(e.name));
            menus[e.name] = action->menu();
        }
        EXPECT_EQ(action->text().isEmpty(), e.kind == mm::Kind::Separator) << e.name;
    }
    // Catches surplus actions: a menu with five actions but four entries in the model fails here.
    for (const auto& [name, menu] : menus) EXPECT_EQ(next[name], menu->actions().size()) << name.toStdString();
}

}  // namespace
}  // namespace tapwell::test
