// Texts of the main window shown whole in their fixed places: the values of
// the entry fields, the live pointer read-out, the step numbers of any table
// and the Single-Click panel's captions, at the default font and, in child
// runs of this program, at display scales 1.25 and 1.5.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/StepCount.h"
#include "app/StepEditor.h"
#include "helpers/MainWindowFixture.h"

extern char** environ;

namespace tapwell::test {
namespace {

// The width a text takes in a font on a widget, by the font's own metrics.
double Advance(const QFont& font, const QString& text, QWidget* on) {
    return QFontMetricsF(font, on).horizontalAdvance(text);
}

bool IsInk(QColor c, QColor back) {
    return std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) + std::abs(c.blue() - back.blue()) > 90;
}

// Compares how `narrow` draws its text with how `wide`, the same text in the
// same font with room to spare, draws it: inside `inside` (the narrow one's
// text area, in its pixels) every device pixel must be the same, and the wide
// one must have no ink to the right of that area. A text cut off or shifted
// to make room fails one or the other.
void ExpectDrawnWhole(QWidget* narrow, QWidget* wide, QRect inside, QColor back, const QString& what) {
    const QImage a = narrow->grab().toImage(), b = wide->grab().toImage();
    ASSERT_EQ(a.devicePixelRatio(), b.devicePixelRatio());
    const double dpr = a.devicePixelRatio();
    // Whole device pixels of the area; a border drawn at a fractional scale may
    // bleed into the outermost one.
    const int edge = dpr == 1 ? 0 : 1;
    const int left = static_cast<int>(std::ceil(inside.left() * dpr)) + edge;
    const int right = static_cast<int>(std::floor((inside.right() + 1) * dpr)) - 1 - edge;
    const int top = static_cast<int>(std::ceil(inside.top() * dpr)) + edge;
    const int bottom = static_cast<int>(std::floor((inside.bottom() + 1) * dpr)) - 1 - edge;
    int differing = 0, inkInside = 0, inkBeyond = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
            if (IsInk(a.pixelColor(x, y), back)) ++inkInside;
        }
        // The wide twin's own right edge (border) is far away; stop well before it.
        for (int x = right + 1; x < b.width() - static_cast<int>(4 * dpr); ++x) {
            if (IsInk(b.pixelColor(x, y), back)) ++inkBeyond;
        }
    }
    EXPECT_GT(inkInside, 0) << what.toStdString() << ": nothing drawn";
    EXPECT_EQ(differing, 0) << what.toStdString() << ": drawn otherwise than with room to spare";
    EXPECT_EQ(inkBeyond, 0) << what.toStdString() << ": runs past its place";
}

class TextFitTest : public MainWindowFixture {
protected:
    // Shows `value` in the field as the program does (a loaded or captured
    // value) and checks that it shows whole.
    void ExpectWhole(EntryField* field, const QString& value) {
        ASSERT_NE(field, nullptr);
        const QString what = field->objectName() + " \"" + value + "\"";
        // Shown as a field the user is not in: no caret.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        field->ShowText(value);
        QApplication::processEvents();
        // By the metrics: the text and the caret within the field's inside
        // (1 pixel of border each side), in a font of a readable size.
        const QRect inside = field->rect().adjusted(1, 1, -1, -1);
        EXPECT_LE(std::ceil(Advance(field->font(), value, field)) + 1, inside.width()) << what.toStdString();
        EXPECT_GE(QFontInfo(field->font()).pixelSize(), EntryField::kSmallestPixels) << what.toStdString();
        // By the pixels: drawn as a field with room to spare draws it.
        EntryField wide(field->parentWidget(), "wide");
        wide.resize(field->width() + 200, field->height());
        wide.SetColours(kNavy, kYellow);
        wide.SetDesignFont(field->font());  // it fits there as it is
        wide.ShowText(value);
        ExpectDrawnWhole(field, &wide, inside, Colour(kNavy), what);
    }
};

// Values the fields hold: X and Y take 4 characters (screen positions to
// 9999, negative ones, a sign), minutes 2; seconds, clicks and loop counts
// have no limit and are shown whole up to 4 characters.
const QStringList kPositions = {"1920", "1234", "8888", "-888", "+888", "0.25", "1e10"};
const QStringList kMinutes = {"99", "-9", "+9"};
const QStringList kCounts = {"1", "60", "100", "9999", "-999", "2.75"};

TEST_F(TextFitTest, EveryStepFieldShowsItsValuesWhole) {
    SetSteps({{"", "", "", "", "", ""}});
    ShowState();
    for (const char* name : {"Text8", "Text9"}) {
        for (const QString& v : kPositions) ExpectWhole(Named<EntryField>(Indexed(name, 0)), v);
    }
    for (const QString& v : kMinutes) ExpectWhole(Named<EntryField>(Indexed("Text10", 0)), v);
    for (const char* name : {"Text11", "Text12", "Text16"}) {
        for (const QString& v : kCounts) ExpectWhole(Named<EntryField>(Indexed(name, 0)), v);
    }
}

TEST_F(TextFitTest, EverySingleClickFieldShowsItsValuesWhole) {
    for (const char* name : {"Text3", "Text4"}) {
        for (const QString& v : kPositions) ExpectWhole(Named<EntryField>(name), v);
    }
    for (const char* name : {"Text5", "Text6", "Text7"}) {
        for (const QString& v : kCounts) ExpectWhole(Named<EntryField>(name), v);
    }
}

TEST_F(TextFitTest, TheLivePointerReadOutShowsFourDigitsWhole) {
    for (const char* name : {"Text1", "Text2"}) {
        for (const QString& v : {QString("1920"), QString("1234"), QString("8888"), QString("0")}) {
            ExpectWhole(Named<EntryField>(name), v);
        }
    }
}

TEST_F(TextFitTest, AValueTypedIntoAFieldShowsWholeAsItGrows) {
    SetSteps({{"", "", "", "", "", ""}});
    ShowState();
    EntryField* clicks = Named<EntryField>("Text12(0)");
    clicks->setFocus();
    QTest::keyClicks(clicks, "9999");
    EXPECT_EQ(clicks->text(), "9999");
    clicks->clearFocus();
    QApplication::processEvents();
    EXPECT_LE(std::ceil(Advance(clicks->font(), "9999", clicks)) + 1, clicks->width() - 2);
    // Shorter again, the field's own font comes back.
    clicks->setFocus();
    QTest::keyClick(clicks, Qt::Key_End);
    for (int i = 0; i < 3; ++i) QTest::keyClick(clicks, Qt::Key_Backspace);
    EXPECT_EQ(clicks->text(), "9");
    EXPECT_EQ(clicks->font().pixelSize(), 11);
}

// A table of `count` rows scrolled to its end.
class RowNumberTest : public TextFitTest {
protected:
    void ShowTableEnd(int count) {
        state.table.Edit().Rows().assign(static_cast<size_t>(count), Step{});
        state.table.Edit().SetStepCountText(std::to_string(count));
        state.SyncRowMarks();
        state.layout.Edit() = StepCount::ComputeLayout(count, count);
        ShowState();
        app.Editor().Scroll(state.layout->scrollMax);
        ShowState();
    }
};

TEST_F(RowNumberTest, EveryRowNumberReadsWholeInItsColumn) {
    for (int count : {9, 12, 99, 100, 110, 999, 1000, 1234, 9999, 10000, 32768}) {
        SCOPED_TRACE(count);
        ShowTableEnd(count);
        int checked = 0;
        for (int row = std::max(0, count - 12); row < count; ++row) {
            auto* number = mainWindow.findChild<QLabel*>(Indexed("Label8", row));
            if (number == nullptr || !number->isVisible()) continue;
            ++checked;
            const QString text = row == 0 ? "1. " : QString("%1.").arg(row + 1);
            const QString what = number->objectName() + " \"" + text + "\"";
            ASSERT_EQ(number->text(), text);
            // Whole in the label, readable, and clear of the minutes field.
            const double needed = number->indent() + std::ceil(Advance(number->font(), text, number));
            EXPECT_LE(needed, number->contentsRect().width()) << what.toStdString();
            EXPECT_GE(QFontInfo(number->font()).pixelSize(), 7) << what.toStdString();
            EntryField* minutes = mainWindow.Table()->Field(row, StepField::Minutes);
            ASSERT_NE(minutes, nullptr);
            EXPECT_LT(number->geometry().right(), minutes->x()) << what.toStdString();
            EXPECT_GE(number->x(), 0);
            // Drawn as a label with room to spare draws it.
            QLabel wide(number->parentWidget());
            wide.setFont(number->font());
            wide.setIndent(number->indent());
            wide.setAlignment(number->alignment());
            wide.setPalette(number->palette());
            wide.setAutoFillBackground(number->autoFillBackground());
            wide.setText(text);
            wide.resize(number->width() + 200, number->height());
            ExpectDrawnWhole(number, &wide, number->rect(), number->palette().color(QPalette::Window), what);
        }
        EXPECT_GE(checked, std::min(count, 10));
    }
}

TEST_F(TextFitTest, TheSingleClickCaptionsEndBeforeTheirFields) {
    struct Caption {
        const char* label;
        const char* field;
        const char* text;
    };
    for (const Caption& c : {Caption{"Label1(2)", "Text3", "X="}, Caption{"Label1(3)", "Text4", "Y="},
                             Caption{"Label1(4)", "Text5", "Mins"}, Caption{"Label1(5)", "Text6", "Secs"}}) {
        SCOPED_TRACE(c.text);
        auto* label = Named<QLabel>(c.label);
        auto* field = Named<EntryField>(c.field);
        ASSERT_EQ(label->text(), c.text);
        EXPECT_LE(std::ceil(Advance(label->font(), c.text, label)), label->contentsRect().width());
        EXPECT_LT(label->geometry().right(), field->x());
        EXPECT_GE(QFontInfo(label->font()).pixelSize(), 8);
    }
}

// The same tests at display scales 1.25 and 1.5: a child run of this program
// each, since the scale is fixed when the application starts.
TEST(TextFitAtScaleTest, FitsAtDisplayScalesOfOneAndAQuarterAndOneAndAHalf) {
    if (std::getenv("QT_SCALE_FACTOR") != nullptr) GTEST_SKIP() << "already a scaled run";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const char* scale : {"1.25", "1.5"}) {
        SCOPED_TRACE(scale);
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
        environment.push_back(std::string("QT_SCALE_FACTOR=") + scale);
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=TextFitTest.*:RowNumberTest.*";
        std::string program = self;
        char* argv[] = {program.data(), filter.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the run at scale " << scale << " failed (its output is above)";
    }
}

TEST_F(TextFitTest, ScaledRunsRunAtTheirScale) {
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    const double expected = scale ? std::atof(scale) : 1.0;
    EXPECT_DOUBLE_EQ(mainWindow.devicePixelRatio(), expected);
}

}  // namespace
}  // namespace tapwell::test
