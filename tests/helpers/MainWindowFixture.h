#pragma once

// The main window on the fakes, and gestures made the way a user makes them:
// through the window system, at a point of the window, so that each event goes
// to whatever widget lies there and a double click is two presses in quick
// succession, not a lone double-click event.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>

#include "common/ColourWords.h"
#include "helpers/AppFixture.h"
#include "frontend/qt/EntryField.h"
#include "frontend/qt/MainWindow.h"
#include "frontend/qt/PictureWidget.h"

namespace tapwell::test {

// The object name of a step row's control: "Text8(3)".
inline QString Indexed(const char* name, int row) { return QString("%1(%2)").arg(name).arg(row); }

// A point of a widget in the coordinates of its top-level window.
inline QPoint InWindow(QWidget* widget, QPoint at) {
    if (at.isNull()) at = widget->rect().center();
    return widget->window()->windowHandle()->mapFromGlobal(widget->mapToGlobal(at));
}

inline QWindow* WindowOf(QWidget* widget) { return widget->window()->windowHandle(); }

inline void UserClick(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {}) {
    QTest::mouseClick(WindowOf(widget), button, {}, InWindow(widget, at));
}
inline void UserPress(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {}) {
    QTest::mousePress(WindowOf(widget), button, {}, InWindow(widget, at));
}
inline void UserRelease(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {}) {
    QTest::mouseRelease(WindowOf(widget), button, {}, InWindow(widget, at));
}
// Press, release, press, release: the window system makes the second press a double click.
inline void UserDoubleClick(QWidget* widget, QPoint at = {}) {
    QTest::mouseDClick(WindowOf(widget), Qt::LeftButton, {}, InWindow(widget, at));
}
// The window system drops a move to where the pointer already is, so the
// pointer first comes from one pixel to the left.
inline void UserMove(QWidget* widget, QPoint at = {}) {
    if (at.isNull()) at = widget->rect().center();
    QTest::mouseMove(WindowOf(widget), InWindow(widget, at - QPoint(1, 0)));
    QTest::mouseMove(WindowOf(widget), InWindow(widget, at));
}

// The colour a widget shows at a point (its centre by default).
inline QColor ShownColour(QWidget* widget, QPoint at = {}) {
    if (at.isNull()) at = widget->rect().center();
    return widget->grab().toImage().pixelColor(at);
}

// The rightmost column of a line edit's picture with ink of its text.
inline int InkRight(QLineEdit& edit) {
    const QImage image = edit.grab().toImage();
    const QColor base = edit.palette().color(QPalette::Base);
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.green() - base.green()) + std::abs(c.red() - base.red()) > 60) return x;
        }
    }
    return -1;
}

// The hint box shows all of its text: its ink ends where the same text's ends
// in a box wide enough for any hint, and short of the box's edge.
inline void ExpectShownWhole(QLineEdit* hint) {
    QLineEdit wide;
    wide.setFrame(false);
    wide.setFont(hint->font());
    wide.setTextMargins(hint->textMargins());
    wide.setPalette(hint->palette());
    wide.resize(600, hint->height());
    wide.setText(hint->text());
    const int right = InkRight(*hint);
    EXPECT_GT(right, 0);
    EXPECT_LT(right, hint->width() - 1);
    EXPECT_EQ(right, InkRight(wide)) << hint->text().toStdString();
}

// Answers the next popup menu that opens while it lives: notes its name and
// chooses the item named `item` with a click, or closes the menu when there is
// no such item. The menus run their own loop, so this watches from a timer.
class PopupChooser {
public:
    explicit PopupChooser(QString item, std::function<void(QMenu*)> onOpen = {})
        : m_item(std::move(item)), m_onOpen(std::move(onOpen)) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Check(); });
        m_timer.start();
    }
    PopupChooser(const PopupChooser&) = delete;
    PopupChooser& operator=(const PopupChooser&) = delete;

    QString menuName;  // empty while no menu has opened
    bool chosen = false;

private:
    void Check() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || !menu->windowHandle()) return;
        m_timer.stop();
        menuName = menu->objectName();
        if (m_onOpen) m_onOpen(menu);
        for (QAction* action : menu->actions()) {
            if (action->objectName() != m_item) continue;
            chosen = true;
            QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
            break;
        }
        if (menu->isVisible()) menu->close();
    }

    QString m_item;
    std::function<void(QMenu*)> m_onOpen;
    QTimer m_timer;
};

// Tapwell on the fakes with its main window shown and active; made with a
// screen (kWithScreen), it reads the fixture's scripted one.
class MainWindowFixture : public AppFixture {
protected:
    explicit MainWindowFixture(bool withScreen = false) : AppFixture(withScreen), mainWindow(app) {
        app.SetWindowHost(&mainWindow);
        // In the program Qt's loop is the only loop: what the handlers post
        // runs on its next turn. Here each turn of Qt's loop also turns the
        // virtual one, at the same virtual time.
        m_turns.setInterval(0);
        QObject::connect(&m_turns, &QTimer::timeout, [this] { loop.Pump(); });
        m_turns.start();
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = false;
        mainWindow.show();
        mainWindow.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    }
    ~MainWindowFixture() override {
        m_turns.stop();
        app.SetWindowHost(nullptr);
    }

    // Lets the loop turn: the window draws what changed, and Qt shows it.
    void ShowState() {
        loop.Pump();
        QApplication::processEvents();
    }

    // The widget playing a named control; of pooled widgets the one in view.
    template <typename W>
    W* Named(const QString& name) {
        const QList<W*> all = mainWindow.findChildren<W*>(name);
        for (W* widget : all) {
            if (widget->isVisible()) return widget;
        }
        EXPECT_FALSE(all.isEmpty()) << name.toStdString();
        return all.isEmpty() ? nullptr : all.front();
    }

    QString HintLine() { return Named<QLineEdit>("Text43")->text(); }

    MainWindow mainWindow;

private:
    QTimer m_turns;
};

inline QColor Colour(ColourWord word) { return ToQColor(word); }

}  // namespace tapwell::test
