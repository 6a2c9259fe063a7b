// Popup menus of the main window (one press opens one menu; the hint line
// opens none), the load dialog's farewell and themed windows' push buttons,
// offscreen, over the application on fakes.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "helpers/MainWindowFixture.h"
#include "frontend/qt/AboutBox.h"
#include "frontend/qt/ColourSelector.h"
#include "frontend/qt/HelpMenu.h"

namespace tapwell::test {
namespace {

// Notes every popup menu that shows while it lives, and closes each at once,
// as a user pressing Escape would.
class MenuWatcher : public QObject {
public:
    MenuWatcher() { QApplication::instance()->installEventFilter(this); }
    ~MenuWatcher() override { QApplication::instance()->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                shown << (menu->objectName().isEmpty() ? QString("(a menu of its own)") : menu->objectName());
                QTimer::singleShot(0, menu, [menu] { menu->close(); });
            }
        }
        return false;
    }
};

class WindowMenuTest : public MainWindowFixture {};

TEST_F(WindowMenuTest, ARightPressOpensTheMainMenuOnceOrNoMenuOnTheHintLine) {
    struct Case {
        const char* name;
        const char* widget;
        QPoint at;  // in the widget; null for its centre
        QStringList menus;
    };
    for (const Case& c :
         {Case{"POS panel", "Frame1", QPoint(4, 60), {"menu"}},
          Case{"Single-Click panel", "Frame3", QPoint(4, 60), {"menu"}},
          Case{"title picture", "Image18", QPoint(40, 10), {"menu"}}, Case{"hint line", "Text43", QPoint(), {}}}) {
        SCOPED_TRACE(c.name);
        QWidget* widget = Named<QWidget>(c.widget);
        ASSERT_NE(widget, nullptr);
        MenuWatcher watcher;
        UserClick(widget, Qt::RightButton, c.at);
        QApplication::processEvents();
        EXPECT_EQ(watcher.shown.join(" ").toStdString(), c.menus.join(" ").toStdString());
    }
}

// The counter item follows the count by itself now that the count marks
// itself changed: both presses open the menu showing the count as it stands.
TEST_F(WindowMenuTest, ARightPressOnThePosPanelOrTheTitleOpensTheMenuWithTheCountAsItStands) {
    state.run.Edit().totalClicks = "5";
    {
        MenuWatcher watcher;  // the title picture refreshes the item
        UserClick(Named<QWidget>("Image18"), Qt::RightButton, QPoint(40, 10));
    }
    state.run.Edit().totalClicks = "7";
    {
        MenuWatcher watcher;
        UserClick(Named<QWidget>("Frame1"), Qt::RightButton, QPoint(4, 60));
        ASSERT_EQ(watcher.shown.join(" ").toStdString(), "menu");
    }
    EXPECT_EQ(mainWindow.MenuItem("totclicks")->text(), "Total Clicks: 7");
}

// A counter of six or seven digits is shown whole in the open menu.
TEST_F(WindowMenuTest, ALongClickCountFitsItsMenuItem) {
    for (const char* count : {"123456", "9999999"}) {
        SCOPED_TRACE(count);
        state.run.Edit().totalClicks = count;
        int room = 0, needed = 0;
        QString shown;
        PopupChooser chooser("", [&](QMenu* menu) {
            QAction* item = mainWindow.MenuItem("totclicks");
            shown = item->text();
            room = menu->actionGeometry(item).width();
            needed = menu->fontMetrics().horizontalAdvance(shown);
        });
        UserClick(Named<QWidget>("Image18"), Qt::RightButton, QPoint(40, 10));
        ASSERT_EQ(chooser.menuName, "menu");
        EXPECT_EQ(shown.toStdString(), std::string("Total Clicks: ") + count);
        EXPECT_GT(room, needed);
    }
}

TEST_F(WindowMenuTest, LoadingASetClosesTheDialogBeforeSayingTheProgramEnds) {
    folder.Write("Work.cfg", "[StepCount]\r\n#=3\r\n");
    bool dialogOpenAtFarewell = true;
    std::string farewell;
    dialogs.SetResponder([&](const DialogRequest& request) {
        DialogReply reply;
        if (request.buttons == MessageButtons::YesNo) {
            reply.answer = DialogAnswer::Yes;
            return reply;
        }
        farewell = request.text;
        QWidget* dialog = mainWindow.findChild<QWidget*>("frmLoadSet");
        dialogOpenAtFarewell = dialog != nullptr && dialog->isVisible();
        return reply;
    });
    mainWindow.MenuItem("loadset")->trigger();
    auto* dialog = mainWindow.findChild<QWidget*>("frmLoadSet");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* list = dialog->findChild<QListWidget*>("File1");
    ASSERT_EQ(list->count(), 1);
    UserClick(list->viewport(), Qt::LeftButton, list->visualItemRect(list->item(0)).center());
    auto* load = dialog->findChild<QPushButton*>("Command1");
    ASSERT_TRUE(load->isEnabled());
    UserClick(load);
    EXPECT_NE(farewell.find(" will terminate now."), std::string::npos) << farewell;
    EXPECT_FALSE(dialogOpenAtFarewell);
    EXPECT_EQ(folder.Read("Settings.ini"), "[StepCount]\r\n#=3\r\n");
}

// --- Push buttons under a colour theme -----------------------------------------

double Lightness(QColor c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); }

// How well a push button's caption stands out from its face: the largest
// difference in lightness between the face (its commonest colour) and any
// pixel inside its bevel, and how many pixels differ that much.
struct Legibility {
    double contrast = 0;
    int strongPixels = 0;
};

Legibility Measure(QPushButton* button) {
    const QImage image = button->grab().toImage();
    const double dpr = image.devicePixelRatio();
    const QRect inside(
        QPoint(static_cast<int>(4 * dpr), static_cast<int>(4 * dpr)),
        QPoint(image.width() - 1 - static_cast<int>(4 * dpr), image.height() - 1 - static_cast<int>(4 * dpr)));
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
    }
    QRgb face = 0;
    int most = 0;
    for (auto [colour, n] : counts) {
        if (n > most) most = n, face = colour;
    }
    Legibility l;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const double d = std::abs(Lightness(image.pixelColor(x, y)) - Lightness(QColor(face)));
            l.contrast = std::max(l.contrast, d);
            if (d >= 100) ++l.strongPixels;
        }
    }
    return l;
}

class ThemeButtonsTest : public MainWindowFixture {
protected:
    ThemeButtonsTest() { ConnectHelpMenu(mainWindow, app); }
    ~ThemeButtonsTest() override {
        CloseHelpWindows(mainWindow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void ExpectLegible(QWidget* window, const QStringList& names) {
        for (const QString& name : names) {
            auto* button = window->findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr) << name.toStdString();
            const Legibility l = Measure(button);
            EXPECT_GE(l.contrast, 100) << window->objectName().toStdString() << " " << button->text().toStdString();
            EXPECT_GE(l.strongPixels, 8) << window->objectName().toStdString() << " " << button->text().toStdString();
        }
    }
};

TEST_F(ThemeButtonsTest, PushButtonsStayLegibleUnderALightTextColour) {
    struct Theme {
        const char* name;
        const char* back;
        const char* font;
    };
    // Colour words: red in the lowest byte.
    for (const Theme& t :
         {Theme{"white-ish text on dark", "2105376", "15790320"}, Theme{"white text on light", "15794175", "16777215"},
          Theme{"light yellow text on navy", "4194304", "13434879"}}) {
        SCOPED_TRACE(t.name);
        app.Settings().WriteSetting("Form", "BGColor", t.back);
        app.Settings().WriteSetting("Form", "FontColor", t.font);

        ColourSelector selector(
            app, [] {}, nullptr);
        selector.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector));
        ExpectLegible(&selector, {"Command1", "Command2", "Command3", "Command4"});
        // The theme did reach the window: its captions take the text colour.
        const QColor text = ToQColor(std::stoi(t.font));
        EXPECT_EQ(selector.findChild<QLabel*>()->palette().color(QPalette::WindowText), text);

        mainWindow.MenuItem("AboutForm")->trigger();
        auto* about = mainWindow.findChild<QWidget*>("frmAbout");
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
        ExpectLegible(about, {"Command3", "Command1"});

        mainWindow.MenuItem("sim")->trigger();
        auto* tutorial = mainWindow.findChild<QWidget*>("frmSimulator");
        ASSERT_NE(tutorial, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tutorial));
        ExpectLegible(tutorial, {"Command2", "Command1"});
        // "Help" shows at the last paragraph.
        auto* next = tutorial->findChild<QPushButton*>("Command1");
        for (int i = 0; i < 5; ++i) next->click();
        auto* help = tutorial->findChild<QPushButton*>("Command3");
        ASSERT_TRUE(help->isVisible());
        ExpectLegible(tutorial, {"Command3", "Command1"});

        CloseHelpWindows(mainWindow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A theme of a blue background: the dialogs take it, and the About box's
// links stand out from it as well as its other text does.
struct BlueTheme {
    const char* name;
    const char* back;  // colour words: red in the lowest byte
    const char* font;
};
const BlueTheme kBlueThemes[] = {{"white on navy", "8388608", "16777215"},
                                 {"yellow on blue", "16711680", "65535"},
                                 {"black on light blue", "16769984", "0"}};

TEST_F(ThemeButtonsTest, TheLoadSettingsDialogTakesTheTheme) {
    folder.Write("Work.cfg", "[StepCount]\r\n#=3\r\n");
    for (const BlueTheme& t : kBlueThemes) {
        SCOPED_TRACE(t.name);
        app.Settings().WriteSetting("Form", "BGColor", t.back);
        app.Settings().WriteSetting("Form", "FontColor", t.font);
        mainWindow.MenuItem("loadset")->trigger();
        auto* dialog = mainWindow.findChild<QWidget*>("frmLoadSet");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Its background, between the list and the button's edge.
        const QImage image = dialog->grab().toImage();
        EXPECT_EQ(image.pixelColor(3, image.height() - 3), ToQColor(std::stoi(t.back)));
        EXPECT_EQ(image.pixelColor(image.width() / 2, 4), ToQColor(std::stoi(t.back)));
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The most the link's pixels differ in lightness from the box's background,
// and how many differ by 100 or more.
Legibility LinkLegibility(QWidget* box, QLabel* link, QColor back) {
    const QImage image = box->grab(link->geometry()).toImage();
    Legibility l;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double d = std::abs(Lightness(image.pixelColor(x, y)) - Lightness(back));
            l.contrast = std::max(l.contrast, d);
            if (d >= 100) ++l.strongPixels;
        }
    }
    return l;
}

TEST_F(ThemeButtonsTest, TheAboutBoxsLinksStandOutFromTheThemesBackground) {
    for (const BlueTheme& t : kBlueThemes) {
        SCOPED_TRACE(t.name);
        app.Settings().WriteSetting("Form", "BGColor", t.back);
        app.Settings().WriteSetting("Form", "FontColor", t.font);
        mainWindow.MenuItem("AboutForm")->trigger();
        auto* about = mainWindow.findChild<AboutBox*>("frmAbout");
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
        const QColor back = ToQColor(std::stoi(t.back));
        for (QLabel* link : {about->MailLink(), about->WebSiteLink()}) {
            const Legibility l = LinkLegibility(about, link, back);
            EXPECT_GE(l.contrast, 100) << link->text().toStdString();
            EXPECT_GE(l.strongPixels, 20) << link->text().toStdString();
            // In any colour they read as links: underlined, also with the pointer elsewhere.
            EXPECT_TRUE(link->font().underline()) << link->text().toStdString();
        }
        CloseHelpWindows(mainWindow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace tapwell::test
