/*
 * Drives real Qt message and input boxes and checks what QtDialogs returns for them. A call to
 * MessageBox or InputBox blocks until its box closes, so a test first arms WhenModalOpens with the
 * user's gesture and then makes the call. The gesture runs from the event loop that turns while
 * the box is open; it may copy what the box shows into the test's variables, and it closes the
 * box. The checks on those copies follow once the call has returned. The shared dialogs contract
 * takes the same path through QtDialogsSubject, with its gestures described by UserAnswer values.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "contracts/DialogsContract.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtEventLoop.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;

// Runs `act` on the modal box once it is open, from inside its own event loop.
void WhenModalOpens(std::function<void(QWidget*)> act) {
    // The watcher belongs to qApp because this function returns before the box opens. It then
    // looks every 5 ms until a visible modal widget is active.
    auto* watcher = new QTimer(qApp);
    QObject::connect(watcher, &QTimer::timeout, [watcher, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        // Stopped before act runs, as act may let events through and another tick would repeat the
        // gesture. It goes by deleteLater because this code is called from the timer's own signal.
        watcher->stop();
        watcher->deleteLater();
        act(modal);
    });
    watcher->start(5);
}

using contract::DialogsContract;

// The user's answers as gestures on the open box.
class QtDialogsSubject : public contract::DialogsSubject {
public:
    Dialogs& Boxes() override { return m_dialogs; }
    EventLoop& Loop() override { return m_loop; }
    void Answer(const contract::UserAnswer& answer) override {
        // Works in two stages: the watcher finds the open box, then a single shot acts on it after
        // answer.hold. The answer is copied because Answer returns long before either stage runs.
        // With modal as the context, a gesture still pending is dropped when the box goes first.
        WhenModalOpens([answer](QWidget* modal) {
            QTimer::singleShot(answer.hold, modal, [answer, modal] { Act(answer, modal); });
        });
    }

private:
    static void Act(const contract::UserAnswer& answer, QWidget* modal) {
        using Act = contract::UserAnswer::Act;
        // At least one of these casts gives null, depending on the kind of box. The cases that
        // need a certain kind assert it, so a gesture meant for the other kind fails the test and
        // does not crash it.
        auto* box = qobject_cast<QMessageBox*>(modal);
        auto* input = qobject_cast<QInputDialog*>(modal);
        switch (answer.act) {
            case Act::Press: {
                ASSERT_NE(box, nullptr);
                // An answer other than Yes or No presses Ok. button() gives null when the box does
                // not have that button, which the next check catches.
                const QMessageBox::StandardButton button = answer.button == DialogAnswer::Yes  ? QMessageBox::Yes
                                                           : answer.button == DialogAnswer::No ? QMessageBox::No
                                                                                               : QMessageBox::Ok;
                ASSERT_NE(box->button(button), nullptr);
                box->button(button)->click();
                break;
            }
            case Act::Close: QTest::keyClick(modal, Qt::Key_Escape); break;
            case Act::Type: {
                ASSERT_NE(input, nullptr);
                auto* edit = input->findChild<QLineEdit*>();
                ASSERT_NE(edit, nullptr);
                // The default text is cleared first, so that the field ends up holding answer.text
                // alone, even when that is empty.
                edit->selectAll();
                edit->del();
                edit->insert(QString::fromStdString(answer.text));  // the test keyboard knows ASCII only
                QTest::keyClick(edit, Qt::Key_Return);
                break;
            }
            case Act::Accept:
                ASSERT_NE(input, nullptr);
                // The field is left as it is, so the box closes with the text it was opened with.
                input->accept();
                break;
        }
    }

    QtEventLoop m_loop;
    QtDialogs m_dialogs;
};

INSTANTIATE_TEST_SUITE_P(Qt, DialogsContract,
                         ::testing::Values(contract::DialogsBackend{
                             "Qt", [] { return std::make_unique<QtDialogsSubject>(); }}),
                         contract::DialogsBackendName);

// The first two fields are what the caller asks for, the last two what the Qt box must then show.
struct MessageCase {
    MessageButtons buttons;
    MessageIcon icon;
    QMessageBox::Icon qtIcon;
    QMessageBox::StandardButtons qtButtons;
};

class QtDialogsMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(QtDialogsMessageTest, ShowsTitleTextIconAndButtonsAndReturnsTheButtonPressed) {
    const MessageCase& c = GetParam();
    QtDialogs dialogs;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Capturing by reference works because MessageBox returns only after the click below, while
    // these locals still exist. The values are copied out here because the box has closed by the
    // time they are checked.
    WhenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(c.buttons == MessageButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok)->click();
    });
    const DialogAnswer answer = dialogs.MessageBox("Paused. Press OK to resume.", "PAUSED", c.buttons, c.icon);
    EXPECT_EQ(answer, c.buttons == MessageButtons::YesNo ? DialogAnswer::Yes : DialogAnswer::Ok);
    EXPECT_EQ(title, "PAUSED");
    EXPECT_EQ(text, "Paused. Press OK to resume.");
    EXPECT_EQ(icon, c.qtIcon);
    EXPECT_EQ(buttons, c.qtButtons);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, QtDialogsMessageTest,
    ::testing::Values(MessageCase{MessageButtons::Ok, MessageIcon::None, QMessageBox::NoIcon, QMessageBox::Ok},
                      MessageCase{MessageButtons::Ok, MessageIcon::Critical, QMessageBox::Critical, QMessageBox::Ok},
                      MessageCase{MessageButtons::Ok, MessageIcon::Exclamation, QMessageBox::Warning, QMessageBox::Ok},
                      MessageCase{MessageButtons::Ok, MessageIcon::Information, QMessageBox::Information,
                                  QMessageBox::Ok},
                      MessageCase{MessageButtons::YesNo, MessageIcon::Question, QMessageBox::Question,
                                  QMessageBox::Yes | QMessageBox::No}));

TEST(QtDialogsTest, NoIsAnswered) {
    QtDialogs dialogs;
    WhenModalOpens([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click(); });
    EXPECT_EQ(dialogs.MessageBox("Save?", "Tapwell", MessageButtons::YesNo, MessageIcon::Question), DialogAnswer::No);
}

TEST(QtDialogsTest, ClosingABoxAnswersItsLastButton) {
    const std::pair<MessageButtons, DialogAnswer> cases[] = {{MessageButtons::YesNo, DialogAnswer::No},
                                                             {MessageButtons::Ok, DialogAnswer::Ok}};
    // Four runs: both button sets, closed once by Escape and once by close(). With Yes and No both
    // ways must answer No, the last button; with Ok alone, closing counts as Ok.
    for (const auto& [buttons, answer] : cases) {
        for (bool byEscape : {true, false}) {
            SCOPED_TRACE(byEscape ? "Escape" : "close");
            QtDialogs dialogs;
            WhenModalOpens([byEscape](QWidget* modal) {
                if (byEscape) {
                    QTest::keyClick(modal, Qt::Key_Escape);
                } else {
                    modal->close();
                }
            });
            EXPECT_EQ(dialogs.MessageBox("text", "title", buttons, MessageIcon::None), answer);
        }
    }
}

TEST(QtDialogsTest, TimersKeepTickingWhileABoxIsOpen) {
    QtEventLoop loop;
    QtDialogs dialogs;
    int ticks = 0;
    auto timer = loop.CreateTimer([&] { ++ticks; });
    timer->SetInterval(10ms);
    timer->SetEnabled(true);
    int ticksWhenClosed = 0;
    WhenModalOpens([&](QWidget* modal) {
        // At one tick per 10 ms, 150 ms would bring about 15 ticks; 3 are enough to pass, which
        // leaves room for a slow machine. The count is taken before the click, so ticks after the
        // box has closed do not help.
        QTimer::singleShot(150, modal, [&, modal] {
            ticksWhenClosed = ticks;
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        });
    });
    const int ticksBefore = ticks;
    dialogs.MessageBox("Paused. Press OK to resume.", "PAUSED", MessageButtons::Ok, MessageIcon::None);
    EXPECT_GE(ticksWhenClosed - ticksBefore, 3);
}

TEST(QtDialogsTest, InputBoxShowsPromptTitleDefaultAndPositionAndReturnsTheText) {
    QtDialogs dialogs;
    QString title, label, initial;
    QPoint where;
    WhenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        label = dialog->labelText();
        initial = dialog->textValue();
        where = dialog->pos();
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // With the default "12" selected, the typed "Zw" replaces it, and insert then adds the
        // rest at the cursor, which makes "Zwölf € 12".
        edit->selectAll();
        QTest::keyClicks(edit, "Zw");
        edit->insert(QString::fromUtf8("ölf € 12"));  // the test keyboard knows ASCII only
        QTest::keyClick(edit, Qt::Key_Return);
    });
    const auto text = dialogs.InputBox("How many steps?", "Tapwell v1.2", "12", DialogPosition{140, 90});
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "Zwölf € 12");
    EXPECT_EQ(title, "Tapwell v1.2");
    EXPECT_EQ(label, "How many steps?");
    EXPECT_EQ(initial, "12");
    EXPECT_EQ(where, QPoint(140, 90));
}

TEST(QtDialogsTest, CancelledInputBoxGivesNothing) {
    QtDialogs dialogs;
    // Cancelling must give nullopt, neither the default nor an empty string, so that a caller can
    // tell it from an answer.
    WhenModalOpens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.InputBox("Name?", "Tapwell", "default"), std::nullopt);
}

TEST(QtDialogsTest, AcceptedUnchangedInputBoxGivesTheDefault) {
    QtDialogs dialogs;
    // Accepts without touching the field, so the default has to come back as an actual value,
    // unlike after a cancel.
    WhenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
    EXPECT_EQ(dialogs.InputBox("Name?", "Tapwell", "default"), std::optional<std::string>("default"));
}

}  // namespace
}  // namespace tapwell
