// The number-of-steps dialog, opened from the main menu of the main window:
// what the rows shown and the window become for each answer.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <cmath>
#include <optional>

#include "app/StepCount.h"
#include "common/Version.h"
#include "helpers/MainWindowFixture.h"
#include "settings/StepRecords.h"

namespace tapwell::test {
namespace {

// Window height for n steps: the panel grows with the rows up to a viewing
// height of 298.2 pixels, then the control bar (37) and 4 pixels below it.
int WindowHeightFor(int n) {
    const double panel = (n + 1) * 6.667 + (n + 1) * 19 + 16.667;
    return static_cast<int>(std::lround(105 + (n > 10 ? 298.2 : panel) + 37 + 4));
}

class StepCountDialogTest : public MainWindowFixture {
protected:
    // Three saved rows (as the file has them), then changes on screen that
    // were not saved.
    void ThreeSavedRows() {
        SetSteps({{"11", "21", "1", "31", "41", "0"},
                  {"12", "22", "2", "32", "42", "1"},
                  {"13", "23", "3", "33", "43", "2"}});
        ASSERT_TRUE(SaveStepTable(app.Settings(), *state.table).ok);
        state.layout.Edit() = StepCount::ComputeLayout(3, 3);
        Step& first = state.table.Edit().Row(0);
        first.button = ClickButton::Right;
        first.typing = true;
        first.textToType = "hello";
        state.table.Edit().Row(1).button = ClickButton::Right;
        ShowState();
        // Typed, not saved.
        UserClick(Field(1, "Text8"));
        QTest::keyClick(Field(1, "Text8"), Qt::Key_End);
        QTest::keyClicks(Field(1, "Text8"), "5");
        ASSERT_EQ(state.table->Row(1).x, "125");
        UserClick(Field(0, "Text9"));  // leave the field
    }

    // Right-click the table, choose "Change # of Steps" and answer the box.
    // `messages` boxes that follow are answered Ok.
    void ChangeSteps(std::optional<std::string> answer, int messages = 0) {
        dialogs.QueueInput(std::move(answer));
        for (int i = 0; i < messages; ++i) dialogs.QueueAnswer(DialogAnswer::Ok);
        PopupChooser chooser("SetSteps");
        UserClick(mainWindow.Table(), Qt::RightButton, QPoint(60, 10));
        QApplication::processEvents();
        EXPECT_EQ(chooser.menuName, "menu");
        EXPECT_TRUE(chooser.chosen);
    }

    // The field of a row in view, or nothing when no visible widget plays it.
    EntryField* Field(int row, const char* name) {
        for (EntryField* f : mainWindow.findChildren<EntryField*>(QString("%1(%2)").arg(name).arg(row))) {
            if (f->isVisible()) return f;
        }
        return nullptr;
    }
    QWidget* Visible(const QString& name) {
        for (QWidget* w : mainWindow.findChildren<QWidget*>(name)) {
            if (w->isVisible()) return w;
        }
        return nullptr;
    }

    std::string InputLine(const std::string& answerShown, int windowHeight) const {
        // The box is centred on the screen (1024 x 768 on the fake desktop) less half the window.
        const int x = static_cast<int>(std::nearbyint(1024 / 2.0 - 259 / 2.0));
        const int y = static_cast<int>(std::nearbyint(768 / 2.0 - windowHeight / 2.0));
        return "input \"Set Steps for " + AppCaption() + "\" default \"10\" at " + std::to_string(x) + "," +
               std::to_string(y) + ": " + StepCount::kPrompt + " -> " + answerShown;
    }
};

struct ValidCase {
    const char* answer;
    int rows;
};
void PrintTo(const ValidCase& c, std::ostream* os) { *os << '"' << c.answer << '"'; }

class StepCountAnswerTest : public StepCountDialogTest, public ::testing::WithParamInterface<ValidCase> {};

TEST_P(StepCountAnswerTest, AWholeNumberRebuildsTheRowsShownAndFitsTheWindowToThem) {
    const ValidCase& c = GetParam();
    ThreeSavedRows();
    const int heightBefore = mainWindow.height();
    ASSERT_EQ(heightBefore, WindowHeightFor(3));
    // While the rows are rebuilt the window is its title bar, showing LOADING.
    int heightWhileLoading = -1;
    QString hintWhileLoading;
    // Looked at as the hint line first changes.
    QLineEdit* hint = Named<QLineEdit>("Text43");
    const QMetaObject::Connection probe = QObject::connect(hint, &QLineEdit::textChanged, [&](const QString& text) {
        if (!hintWhileLoading.isEmpty()) return;
        heightWhileLoading = mainWindow.height();
        hintWhileLoading = text;
    });

    ChangeSteps(c.answer);

    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{InputLine(std::string("\"") + c.answer + "\"", heightBefore)});
    QObject::disconnect(probe);
    EXPECT_EQ(heightWhileLoading, 32);
    EXPECT_EQ(hintWhileLoading, "LOADING");
    EXPECT_EQ(HintLine(), "");
    EXPECT_EQ(state.table->StepCountText(), c.answer);
    ASSERT_EQ(state.table->RowCount(), c.rows);
    EXPECT_EQ(mainWindow.height(), WindowHeightFor(c.rows));

    auto* bar = mainWindow.findChild<QScrollBar*>("VScroll1");
    EXPECT_EQ(bar->isVisible(), c.rows > 10);
    if (c.rows > 10) {
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->maximum(), -state.layout->scrollMax);
        EXPECT_GT(bar->maximum(), 0);
    }

    // Every row in view has its widgets, named for it, showing the values of
    // the file (the unsaved typing is gone); rows beyond the file are empty.
    const int inView = std::min(c.rows, 10);
    for (int r = 0; r < inView; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const std::string n = std::to_string(r + 1);
        const bool saved = r < 3;
        const std::vector<std::pair<const char*, std::string>> expected = {
            {"Text8", saved ? "1" + n : ""},  {"Text9", saved ? "2" + n : ""},
            {"Text10", saved ? n : ""},       {"Text11", saved ? "3" + n : ""},
            {"Text12", saved ? "4" + n : ""}, {"Text16", saved ? std::to_string(r) : ""}};
        for (const auto& [name, text] : expected) {
            EntryField* field = Field(r, name);
            ASSERT_NE(field, nullptr) << name;
            EXPECT_EQ(field->text().toStdString(), text) << name;
        }
        auto* number = qobject_cast<QLabel*>(Visible(QString("Label8(%1)").arg(r)));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->text().toStdString(), r == 0 ? "1. " : n + ".");
        // Row 0 is reset and new rows copy it; a row that stays when the table grows keeps its button.
        const bool keepsRight = r == 1 && c.rows > 3;
        auto* left = qobject_cast<PictureWidget*>(Visible(QString("Picture1(%1)").arg(r)));
        auto* typing = qobject_cast<PictureWidget*>(Visible(QString("Text14(%1)").arg(r)));
        ASSERT_NE(left, nullptr);
        ASSERT_NE(typing, nullptr);
        EXPECT_EQ(ShownColour(left), Colour(keepsRight ? kRed : kGreen));
        EXPECT_EQ(ShownColour(typing), Colour(kOlive));
    }
    EXPECT_EQ(state.table->Row(0).textToType, "0");
    EXPECT_FALSE(state.table->Row(0).typing);
    // No widget in view plays a row that does not exist.
    for (const char* name : {"Text8", "Text16", "Label8", "Picture1", "Text14"}) {
        EXPECT_EQ(Visible(QString("%1(%2)").arg(name).arg(c.rows)), nullptr) << name;
    }
    if (c.rows <= 10) {
        int shownRows = 0;
        for (EntryField* f : mainWindow.Table()->findChildren<EntryField*>()) shownRows += f->isVisible();
        EXPECT_EQ(shownRows, 6 * c.rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, StepCountAnswerTest,
                         ::testing::Values(ValidCase{"1", 1}, ValidCase{"2", 2}, ValidCase{"3", 3}, ValidCase{"5", 5},
                                           ValidCase{"10", 10}, ValidCase{"11", 11}, ValidCase{"20", 20},
                                           ValidCase{"08", 8}, ValidCase{"7.0", 7}));

struct RefusedCase {
    std::optional<std::string> answer;  // nothing: cancel
    bool refusalMessage;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << (c.answer ? '"' + *c.answer + '"' : "cancel"); }

class StepCountRefusedTest : public StepCountDialogTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(StepCountRefusedTest, AnAnswerThatIsNotACountChangesNothing) {
    const RefusedCase& c = GetParam();
    ThreeSavedRows();
    const std::vector<Step> rows = state.table->Rows();
    const int height = mainWindow.height();

    ChangeSteps(c.answer, c.refusalMessage ? 1 : 0);

    std::vector<std::string> expected{InputLine(c.answer ? "\"" + *c.answer + "\"" : "cancel", height)};
    if (c.refusalMessage) {
        expected.push_back("message \"" + AppCaption() + "\" Ok Exclamation: " + StepCount::kRefused + " -> Ok");
    }
    EXPECT_EQ(dialogs.Log(), expected);
    EXPECT_EQ(state.table->StepCountText(), "3");
    EXPECT_EQ(state.table->Rows(), rows);
    EXPECT_EQ(mainWindow.height(), height);
    EXPECT_EQ(HintLine(), "");
    // The screen still shows what was typed, unsaved, and the rows' own choices.
    ASSERT_NE(Field(1, "Text8"), nullptr);
    EXPECT_EQ(Field(1, "Text8")->text(), "125");
    EXPECT_EQ(ShownColour(Visible("Picture2(0)")), Colour(kGreen));
    EXPECT_EQ(ShownColour(Visible("Text14(0)")), Colour(kYellow));
    EXPECT_EQ(Field(3, "Text8"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, StepCountRefusedTest,
                         ::testing::Values(RefusedCase{std::nullopt, false}, RefusedCase{"", false},
                                           RefusedCase{"abc", false}, RefusedCase{"12a", false},
                                           RefusedCase{"0", false},  // the count follows the rows on screen
                                           RefusedCase{"40000", true}, RefusedCase{"32769", true},
                                           RefusedCase{"2.5", true}, RefusedCase{"-3", true}, RefusedCase{"-0.5", true},
                                           RefusedCase{"0.0", true}));

}  // namespace
}  // namespace tapwell::test
