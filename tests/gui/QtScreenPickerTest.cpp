// The Qt screen picker, offscreen: the rectangle dragged over the still of
// the screen, what cancels it, the screens' parts of the still at any pixel
// ratio, and the preview's dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "helpers/Pictures.h"
#include "platform/qt/QtScreenPicker.h"

namespace tapwell::test {
namespace {

using Pixels = QtScreenPicker::Pixels;

// The first visible top-level widget of that name, or null.
QWidget* ShownWindow(const char* name) {
    // Being visible is not enough: input is sent to the native window, which may not exist yet or
    // may not be exposed. The order of the tests matters, as windowHandle() is null until the
    // native window has been made.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) return w;
    }
    return nullptr;
}

// Runs `act` on the window of that name once it shows, from the event loop
// the picker runs; the window is closed if it never comes to an end.
class WhenShown {
public:
    // Build this before calling the picker and keep it until the call returns. The call blocks in
    // its own event loop, and the timer started here is what gets a turn inside that loop.
    WhenShown(const char* name, std::function<void(QWidget*)> act) : m_name(name), m_act(std::move(act)) {
        m_timer.setInterval(5);
        // The lambda holds this object's address, so the object must stay where it is; the timer
        // is a member, so no tick can come after its end.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Check(); });
        m_timer.start();
    }
    // Read once the picker has returned: false means the window never showed and the act's results
    // were never filled in.
    bool acted = false;

private:
    void Check() {
        // At 5 ms a tick this is about five seconds. Ticks are counted after the act too, so a
        // window that ignores its answer is also closed, and the test fails instead of hanging.
        if (++m_ticks > 1000) {
            m_timer.stop();
            ADD_FAILURE() << m_name << " never showed, or never closed";
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == m_name) w->close();
            }
            return;
        }
        if (acted) return;
        QWidget* window = ShownWindow(m_name);
        if (!window) return;
        // Set before the act, because the act may process events itself, and a tick arriving then
        // would run it a second time.
        acted = true;
        m_act(window);
    }

    // Only the pointer is kept, so the name must outlive this object.
    const char* m_name;
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
    int m_ticks = 0;
};

// The still the tests pick from: the screen's size, a pattern that differs at every pixel.
Image ScreenStill() {
    // Taken from the screen itself, so that a point on the overlay and a pixel of the still have
    // the same coordinates.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Image still(screen.width(), screen.height());
    for (std::int32_t y = 0; y < still.height; ++y) {
        // Each channel keeps the low eight bits: at (300, 250) red is 44, green 250 and blue 38.
        // Neighbouring pixels differ, so a picture shifted by one pixel is noticed.
        for (std::int32_t x = 0; x < still.width; ++x) still.At(x, y) = MakePixel(x & 0xFF, y & 0xFF, (x + y) & 0xFF);
    }
    return still;
}

// Mouse events go to the native window, so they pass through Qt's own delivery as real ones do.
// ShownWindow has already made sure that the handle is not null.
QWindow* Win(QWidget* w) { return w->windowHandle(); }

TEST(QtScreenPickerTest, ADragGivesTheRectangleBetweenPressAndRelease) {
    const Image still = ScreenStill();
    struct Case {
        QPoint press, release;
        ScreenRect expected;
    };
    // The expected values are left, top, width and height. The size is the plain difference of the
    // corners, without counting the last pixel: 100 to 300 gives 200. The corner is the smaller of
    // each coordinate, whichever way the drag went.
    const Case cases[] = {
        {{100, 50}, {300, 250}, {100, 50, 200, 200}},
        {{300, 250}, {100, 50}, {100, 50, 200, 200}},  // dragged up and to the left
        {{10, 400}, {74, 336}, {10, 336, 64, 64}},
        {{5, 5}, {7, 7}, {5, 5, 2, 2}},  // the smallest that counts
    };
    for (const Case& c : cases) {
        QtScreenPicker picker;
        QColor inside, outside;
        WhenShown driver(QtScreenPicker::kOverlayName, [&](QWidget* overlay) {
            QTest::mousePress(Win(overlay), Qt::LeftButton, {}, c.press);
            QTest::mouseMove(Win(overlay), (c.press + c.release) / 2);
            QTest::mouseMove(Win(overlay), c.release);
            // The rectangle shows the still as it is, the rest dimmed.
            const QImage shown = overlay->grab().toImage();
            // The middle of the rectangle, away from its drawn edge: (200, 150) in the first case.
            const QPoint in(c.expected.x + c.expected.width / 2, c.expected.y + c.expected.height / 2);
            inside = shown.pixelColor(in);
            // Row 590 lies below every rectangle of the cases, the lowest of which ends at 400;
            // the screen must be taller than that row.
            outside = shown.pixelColor(in.x(), 590);
            // The grab comes before this, since the release ends the pick and takes the overlay
            // away.
            QTest::mouseRelease(Win(overlay), Qt::LeftButton, {}, c.release);
        });
        // Blocks until the driver's release; inside and outside are filled during this call.
        const std::optional<ScreenRect> picked = picker.PickRegion(still, "Step 1: drag over the picture");
        ASSERT_TRUE(driver.acted);
        ASSERT_TRUE(picked);
        EXPECT_EQ(*picked, c.expected);
        // (A rectangle of a few pixels is all edge.)
        const Pixel at = still.At(c.expected.x + c.expected.width / 2, c.expected.y + c.expected.height / 2);
        if (c.expected.width > 4) {
            EXPECT_EQ(inside, QColor(PixelRed(at), PixelGreen(at), PixelBlue(at)));
        }
        const Pixel below = still.At(c.expected.x + c.expected.width / 2, 590);
        // In the first case the pixel at (200, 590) is 200, 78 and 22, 300 in all, so the dimmed
        // one must stay below 240.
        EXPECT_LT(outside.red() + outside.green() + outside.blue(),
                  0.8 * (PixelRed(below) + PixelGreen(below) + PixelBlue(below)));
        EXPECT_EQ(ShownWindow(QtScreenPicker::kOverlayName), nullptr);  // gone once answered
    }
}

TEST(QtScreenPickerTest, TheOverlayCoversTheScreenWithTheStillACrosshairAndThePrompt) {
    // One light colour all over, so that dark pixels can only come from what the overlay draws.
    const Image still(ScreenStill().width, ScreenStill().height, MakePixel(250, 250, 250));
    QtScreenPicker picker;
    WhenShown driver(QtScreenPicker::kOverlayName, [&](QWidget* overlay) {
        EXPECT_EQ(overlay->geometry(), QGuiApplication::primaryScreen()->geometry());
        EXPECT_EQ(overlay->cursor().shape(), Qt::CrossCursor);
        EXPECT_TRUE(overlay->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(overlay->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        const QImage shown = overlay->grab().toImage();
        // The prompt's dark box at the top, with light text in it; the light still elsewhere, dimmed.
        const int middle = shown.width() / 2;
        // The block searched is 120 by 40, 4800 pixels. More than 1000 dark ones mean a box and
        // not just an outline, and more than 20 light ones mean text on it.
        int dark = 0, light = 0;
        for (int x = middle - 60; x < middle + 60; ++x) {
            for (int y = 20; y < 60; ++y) {
                const int level = qGray(shown.pixel(x, y));
                dark += level < 60 ? 1 : 0;
                light += level > 200 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, 1000);
        EXPECT_GT(light, 20);
        // The bottom left corner is far from the prompt: dimmed from 250, but still plainly
        // visible.
        EXPECT_GT(qGray(shown.pixel(10, shown.height() - 10)), 120);
        // Ends the pick; without it the call below would wait until the driver gives up.
        QTest::keyClick(overlay, Qt::Key_Escape);
    });
    EXPECT_FALSE(picker.PickRegion(still, "Step 2: drag over the picture to wait for. Escape cancels."));
    EXPECT_TRUE(driver.acted);
}

TEST(QtScreenPickerTest, EscapeTheRightButtonATinyDragOrClosingGiveNothing) {
    const Image still = ScreenStill();
    struct Case {
        const char* what;
        std::function<void(QWidget*)> act;
    };
    // The ways to end a pick without a rectangle. Each has to end the call by itself, or the
    // driver reports a failure when its time is up.
    const Case cases[] = {
        {"Escape", [](QWidget* o) { QTest::keyClick(o, Qt::Key_Escape); }},
        {"Escape while dragging",
         [](QWidget* o) {
             // A drag already begun must be dropped, not returned as the rectangle so far.
             QTest::mousePress(Win(o), Qt::LeftButton, {}, {10, 10});
             QTest::mouseMove(Win(o), {80, 90});
             QTest::keyClick(o, Qt::Key_Escape);
         }},
        {"right button",
         [](QWidget* o) {
             QTest::mouseClick(Win(o), Qt::RightButton, {}, {50, 50});
         }},
        {"a click",
         [](QWidget* o) {
             // Press and release at one point give a rectangle of no size.
             QTest::mouseClick(Win(o), Qt::LeftButton, {}, {50, 50});
         }},
        {"a line",
         [](QWidget* o) {
             // 100 wide but only 1 high: both sides need at least 2 pixels, so a long drag can
             // still be too small.
             QTest::mousePress(Win(o), Qt::LeftButton, {}, {50, 50});
             QTest::mouseMove(Win(o), {150, 51});
             QTest::mouseRelease(Win(o), Qt::LeftButton, {}, {150, 51});
         }},
        {"closed", [](QWidget* o) { o->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QtScreenPicker picker;
        WhenShown driver(QtScreenPicker::kOverlayName, c.act);
        EXPECT_EQ(picker.PickRegion(still, "pick"), std::nullopt);
        // Tells a cancelled pick from one that returned nothing before the window had shown.
        EXPECT_TRUE(driver.acted);
        EXPECT_EQ(ShownWindow(QtScreenPicker::kOverlayName), nullptr);
    }
}

// Each screen shows its own part of the still. On X11 the reader counts the
// display's pixels: a screen's logical size times its ratio, from the same
// top left; on Wayland it counts logical pixels.
TEST(QtScreenPickerTest, EachScreensPartOfTheStillFollowsItsGeometryAndPixelRatio) {
    struct Case {
        const char* what;
        std::vector<QtScreenPicker::Screen> screens;
        Pixels pixels;
        ScreenSize still;
        std::vector<ScreenRect> parts;
    };
    // With device pixels a part's size is the logical size times the ratio: 1536 by 864 at 1.25
    // gives 1920 by 1080. The left edge is not multiplied: beside a 1280 wide screen at 1.5, the
    // second screen starts at 1920, and the still is 1920 + 1024 = 2944 wide. In the last case the
    // still ends where the second screen begins, so that screen keeps its place but gets an empty
    // part.
    const Case cases[] = {
        {"one screen", {{{0, 0, 800, 600}, 1}}, Pixels::Device, {800, 600}, {{0, 0, 800, 600}}},
        {"twice as dense", {{{0, 0, 960, 540}, 2}}, Pixels::Device, {1920, 1080}, {{0, 0, 1920, 1080}}},
        {"twice as dense, logical", {{{0, 0, 960, 540}, 2}}, Pixels::Logical, {960, 540}, {{0, 0, 960, 540}}},
        {"125 %", {{{0, 0, 1536, 864}, 1.25}}, Pixels::Device, {1920, 1080}, {{0, 0, 1920, 1080}}},
        {"two ratios side by side",
         {{{0, 0, 1280, 720}, 1.5}, {{1920, 0, 1024, 768}, 1}},
         Pixels::Device,
         {2944, 1080},
         {{0, 0, 1920, 1080}, {1920, 0, 1024, 768}}},
        {"one to the left of the first",
         {{{0, 0, 800, 600}, 1}, {{-1024, 100, 1024, 768}, 1}},
         Pixels::Logical,
         {1824, 768},
         {{1024, 0, 800, 600}, {0, 100, 1024, 768}}},
        {"a screen the still does not reach",
         {{{0, 0, 800, 600}, 1}, {{800, 0, 800, 600}, 1}},
         Pixels::Device,
         {800, 600},
         {{0, 0, 800, 600}, {800, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares whole lists, so the parts must come in the order of the screens, one for each.
        // No window is needed for this.
        EXPECT_EQ(QtScreenPicker::StillParts(c.screens, c.pixels, c.still), c.parts);
    }
}

TEST(QtScreenPickerTest, ThePreviewShowsThePictureAndTheTextAndAnswersWithItsButton) {
    const Image picture = ButtonImage(40, 30);
    struct Case {
        const char* what;
        std::function<void(QDialog*)> answer;
        bool expected;
    };
    // Return counts as OK, and closing the dialog counts as Cancel, so only a clear yes accepts
    // the picture.
    const Case cases[] = {
        {"OK",
         [](QDialog* d) {
             d->findChild<QDialogButtonBox*>(QtScreenPicker::kPreviewButtonsName)
                 ->button(QDialogButtonBox::Ok)
                 ->click();
         },
         true},
        {"Return", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); }, true},
        {"Cancel",
         [](QDialog* d) {
             d->findChild<QDialogButtonBox*>(QtScreenPicker::kPreviewButtonsName)
                 ->button(QDialogButtonBox::Cancel)
                 ->click();
         },
         false},
        {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"closed", [](QDialog* d) { d->close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QtScreenPicker picker;
        QImage shown;
        QString text, title;
        WhenShown driver(QtScreenPicker::kPreviewName, [&](QWidget* window) {
            auto* dialog = qobject_cast<QDialog*>(window);
            // An ASSERT in here leaves only the lambda. The dialog then gets no answer and stays
            // until the driver's limit closes it.
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            auto* label = dialog->findChild<QLabel*>(QtScreenPicker::kPreviewPictureName);
            ASSERT_NE(label, nullptr);
            // Picture, text and title are copied out before the answer, because the dialog's
            // widgets may be gone once ConfirmPicture has returned.
            shown = label->pixmap().toImage();
            text = dialog->findChild<QLabel*>(QtScreenPicker::kPreviewTextName)->text();
            c.answer(dialog);
        });
        EXPECT_EQ(picker.ConfirmPicture(picture, "Wait for picture", "Step 1 waits until this picture shows."),
                  c.expected);
        ASSERT_TRUE(driver.acted);
        EXPECT_EQ(title, "Wait for picture");
        EXPECT_EQ(text, "Step 1 waits until this picture shows.");
        // Checked before the pixels are read, since a smaller picture would put some of the points
        // outside it.
        ASSERT_EQ(shown.size(), QSize(40, 30));
        // The first and the last pixel, the middle and a point off the centre: together they show
        // that the picture is neither cropped nor shifted.
        for (const QPoint at : {QPoint(0, 0), QPoint(20, 15), QPoint(39, 29), QPoint(30, 5)}) {
            const Pixel p = picture.At(at.x(), at.y());
            EXPECT_EQ(shown.pixelColor(at), QColor(PixelRed(p), PixelGreen(p), PixelBlue(p)))
                << at.x() << "," << at.y();
        }
    }
}

// A picture larger than much of the screen is shown smaller, in proportion;
// one that fits is shown at its size.
TEST(QtScreenPickerTest, APictureTooLargeForThePreviewIsScaledDownInProportion) {
    // The available area leaves out what the desktop keeps for itself, such as a task bar.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    struct Case {
        int width, height;
        bool scaled;
    };
    // The limit is 0.6 of the screen each way. On 800 by 600 that is 480 by 360: 1600 by 600
    // shrinks to 480 by 180, held by its width; 200 by 600 shrinks to 120 by 360, held by its
    // height; 400 by 300 fits and stays.
    const Case cases[] = {
        {screen.width() * 2, screen.height(), true},
        {200, screen.height(), true},
        {screen.width() / 2, screen.height() / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        QtScreenPicker picker;
        QSize shown;
        WhenShown driver(QtScreenPicker::kPreviewName, [&](QWidget* window) {
            // Measured before reject() ends the dialog, which also makes ConfirmPicture return
            // false.
            shown = window->findChild<QLabel*>(QtScreenPicker::kPreviewPictureName)->pixmap().size();
            qobject_cast<QDialog*>(window)->reject();
        });
        EXPECT_FALSE(picker.ConfirmPicture(NoiseImage(c.width, c.height, 3), "Wait for picture", "text"));
        ASSERT_TRUE(driver.acted);
        if (!c.scaled) {
            EXPECT_EQ(shown, QSize(c.width, c.height));
            continue;
        }
        // One pixel of slack, here and below, for rounding to whole pixels.
        EXPECT_LE(shown.width(), screen.width() * 0.6 + 1);
        EXPECT_LE(shown.height(), screen.height() * 0.6 + 1);
        EXPECT_NEAR(double(shown.width()) / shown.height(), double(c.width) / c.height, 0.02);
        // At least one side must reach its limit, so a picture shrunk further than necessary fails
        // too.
        EXPECT_TRUE(shown.width() >= screen.width() * 0.6 - 1 || shown.height() >= screen.height() * 0.6 - 1);
    }
}

}  // namespace
}  // namespace tapwell::test
