// The about box, the tutorial and the About menu's items on Qt's offscreen
// platform, over the application on fakes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "fake/Printers.h"
#include "helpers/AppFixture.h"
#include "frontend/qt/AboutBox.h"
#include "frontend/qt/EntryField.h"
#include "frontend/qt/HelpMenu.h"
#include "frontend/qt/MainWindow.h"
#include "frontend/qt/TutorialWindow.h"

namespace tapwell::test {
namespace {

// Opened from two places, the about box's Updates button and the cfu menu item, which differ in
// the owner they name and in the show value, 3 against 0.
const char* const kUpdatesPage = "http://www.tapwell.example/programs/Tapwell/Updates.htm";

// Puts a real main window over the application that AppFixture supplies. Menu items are triggered
// as a user would, and what they try to launch is read back from the recorded shell requests.
class HelpWindowsTest : public AppFixture {
protected:
    HelpWindowsTest() : main(app) {
        app.SetWindowHost(&main);
        ConnectHelpMenu(main, app);
    }
    // The order matters. The companions are closed and their pending deletions carried out while
    // the main window and the application both still exist. The host pointer is cleared last,
    // because the main window is destroyed right after this body while the application, a member
    // of the base fixture, lives on.
    ~HelpWindowsTest() override {
        CloseHelpWindows(main);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.SetWindowHost(nullptr);
    }

    // Finds a child by its object name and reports a missing one under that name. It uses an
    // expectation because googletest's fatal assertions need a function that returns void, so the
    // result can still be null.
    template <typename T = QWidget>
    T* Child(QWidget* parent, const char* name) {
        T* child = parent->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Goes through the menu item, so the menu's connection is tested along with the box. The wait
    // lets the window really appear before a test measures it or clicks on it. A null result means
    // the box was not found.
    AboutBox* OpenAbout() {
        main.MenuItem("AboutForm")->trigger();
        auto* box = main.findChild<AboutBox*>("frmAbout");
        EXPECT_NE(box, nullptr);
        if (box) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        }
        return box;
    }

    // Gone: hidden at once, deleted when the loop gets to it.
    bool Closed(const char* name) {
        // Deferred deletions normally wait for the event loop. Delivering them here, for all
        // objects, makes the lookup find nothing once a closed window is gone. Pointers to that
        // window must not be used after this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return main.findChild<QWidget*>(name) == nullptr;
    }

    // Fills in what the expected requests share, the "open" operation with no parameters or
    // folder, so that a test names just the owner, the target and the show value.
    static ShellRequest Request(std::string owner, std::string target, int show) {
        return ShellRequest{std::move(owner), "open", std::move(target), "", "", show};
    }

    static bool Underlined(QLabel* label) { return label->font().underline(); }

    // A pointer move with no button held, as the window system delivers it
    // to a widget that tracks the mouse.
    static void Hover(QWidget* widget, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // The red marks of row 0's fields as the main window paints them, once
    // the loop has turned and the window has been told.
    std::string RedFields() {
        loop.Pump();
        std::string names;
        // The order of this list is the order of names in the result, which tests compare as one
        // string such as "Text8(0) Text9(0)". A field that is missing comes back as text, so the
        // comparison fails with its name.
        for (const char* name : {"Text10(0)", "Text11(0)", "Text8(0)", "Text9(0)", "Text12(0)", "Text16(0)"}) {
            auto* field = main.findChild<EntryField*>(name);
            if (!field) return "no field " + std::string(name);
            if (field->styleSheet().contains("background-color: #ff0000")) {
                names += (names.empty() ? "" : " ") + std::string(name);
            }
        }
        return names;
    }

    MainWindow main;
};

TEST_F(HelpWindowsTest, TheAboutBoxShowsTheVersionAndTheMakersAddresses) {
    // Written after the fixture has connected the menu, and the box still shows it: the address is
    // looked up when the box is opened or later, not when the menu is connected.
    ASSERT_TRUE(app.Settings().WriteSetting("Maker", "SupportMail", "help@maker.example"));
    AboutBox* box = OpenAbout();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "About");
    EXPECT_EQ(box->size(), QSize(325, 214));
    EXPECT_EQ(Child<QLabel>(box, "Label6")->text(), "Tapwell v1.2");
    EXPECT_EQ(Child<QLabel>(box, "Label1")->text(), "Build 99");
    EXPECT_EQ(Child<QLabel>(box, "Label2")->text(), "E-Mail:");
    EXPECT_EQ(Child<QLabel>(box, "Label3")->text(), "Website:");
    EXPECT_EQ(box->MailLink()->text(), "help@maker.example");
    EXPECT_EQ(box->WebSiteLink()->text(), "http://www.tapwell.example/");
    EXPECT_EQ(box->MailLink()->toolTip(), "Email me");
    EXPECT_EQ(box->WebSiteLink()->toolTip(), "Launch my website");
    // At their places, at least as wide as designed, and wide enough for the whole address.
    EXPECT_EQ(box->MailLink()->pos(), QPoint(76, 36));
    EXPECT_EQ(box->WebSiteLink()->pos(), QPoint(76, 56));
    EXPECT_EQ(box->MailLink()->height(), 16);
    EXPECT_GE(box->MailLink()->width(), 151);
    EXPECT_GE(box->WebSiteLink()->width(), 157);
    const QRect build = Child<QLabel>(box, "Label1")->geometry();
    // The links grow with their text, so they are held to limits instead of exact widths. Each
    // must end within 4 pixels of the box's right side, at 321 or less, and must not run into the
    // build label, which starts at 260,32 beside the mail link.
    for (QLabel* link : {box->MailLink(), box->WebSiteLink()}) {
        EXPECT_GE(link->width(), link->sizeHint().width()) << link->text().toStdString();
        EXPECT_LE(link->geometry().right(), box->width() - 4);
        EXPECT_FALSE(link->geometry().intersects(build)) << link->text().toStdString();
    }
    EXPECT_EQ(Child<QLabel>(box, "Label6")->pos(), QPoint(8, 4));
    EXPECT_EQ(Child<QLabel>(box, "Label1")->pos(), QPoint(260, 32));
    EXPECT_TRUE(Child<QLabel>(box, "Label6")->font().bold());
    EXPECT_DOUBLE_EQ(Child<QLabel>(box, "Label6")->font().pointSizeF(), 13.5);
    auto* credits = Child<QPlainTextEdit>(box, "Text1");
    EXPECT_EQ(credits->geometry(), QRect(4, 80, 317, 97));
    EXPECT_TRUE(credits->isReadOnly());
    EXPECT_FALSE(credits->toPlainText().isEmpty());
    EXPECT_EQ(Child<QPushButton>(box, "Command3")->text(), "Updates");
    EXPECT_EQ(Child<QPushButton>(box, "Command3")->geometry(), QRect(88, 180, 81, 29));
    EXPECT_EQ(Child<QPushButton>(box, "Command1")->text(), "OK");
    EXPECT_EQ(Child<QPushButton>(box, "Command1")->geometry(), QRect(248, 180, 73, 29));
    EXPECT_TRUE(shell.Requests().empty());
}

TEST_F(HelpWindowsTest, ASecondAboutShowsTheSameBox) {
    AboutBox* first = OpenAbout();
    AboutBox* second = OpenAbout();
    EXPECT_EQ(first, second);
    EXPECT_EQ(main.findChildren<AboutBox*>().size(), 1);
}

TEST_F(HelpWindowsTest, TheLinksAreUnderlinedUnderThePointerOnly) {
    AboutBox* box = OpenAbout();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(Underlined(box->WebSiteLink()));
    Hover(box->WebSiteLink(), QPoint(5, 5));
    EXPECT_TRUE(Underlined(box->WebSiteLink()));
    EXPECT_FALSE(Underlined(box->MailLink()));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box->WebSiteLink(), &leave);
    EXPECT_FALSE(Underlined(box->WebSiteLink()));
    // No leave event is sent between these two moves, so the mail link keeps its underline when
    // the website link gains one. A link loses its underline by its own leave event or by a move
    // over the box's background.
    Hover(box->MailLink(), QPoint(5, 5));
    Hover(box->WebSiteLink(), QPoint(5, 5));
    EXPECT_TRUE(Underlined(box->MailLink()));
    EXPECT_TRUE(Underlined(box->WebSiteLink()));
    Hover(box, QPoint(300, 10));  // the background takes both underlines away
    EXPECT_FALSE(Underlined(box->MailLink()));
    EXPECT_FALSE(Underlined(box->WebSiteLink()));
    // Themes and hovering never touch the links' blue.
    EXPECT_EQ(box->MailLink()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

// One click on a link: which link, what the shell answers and what should be launched. The name
// becomes the test's suffix, so it has to be unique and free of punctuation.
struct LinkCase {
    const char* name;
    bool webSite;
    int shellResult;
    const char* target;
};

// HelpWindowsTest is already a googletest fixture, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class AboutLinkTest : public HelpWindowsTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(AboutLinkTest, AClickOpensTheTargetThenClosesTheBox) {
    const LinkCase& c = GetParam();
    shell.SetResult(c.shellResult);
    AboutBox* box = OpenAbout();
    ASSERT_NE(box, nullptr);
    QLabel* link = c.webSite ? box->WebSiteLink() : box->MailLink();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(shell.Requests(), (std::vector<ShellRequest>{Request("frmAbout", c.target, 5)}));
    // Visibility is checked before Closed(), which deletes the box and leaves this pointer
    // dangling.
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(Closed("frmAbout"));
}

// 42 stands for success, and 2 and 0 for failures, following the Windows ShellExecute rule that
// results above 32 mean success. The box must close in either case.
INSTANTIATE_TEST_SUITE_P(Links, AboutLinkTest,
                         ::testing::Values(LinkCase{"WebSite", true, 42, "http://www.tapwell.example/"},
                                           LinkCase{"Mail", false, 42, "mailto:support@tapwell.example"},
                                           LinkCase{"WebSiteShellFails", true, 2, "http://www.tapwell.example/"},
                                           LinkCase{"MailShellFails", false, 0, "mailto:support@tapwell.example"}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(HelpWindowsTest, AClickBesideALinkOpensNothing) {
    AboutBox* box = OpenAbout();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(300, 10));
    // Pressed on the link, released outside it: no click.
    QTest::mousePress(box->MailLink(), Qt::LeftButton, {}, QPoint(5, 5));
    // The point is in the link's own coordinates. The link starts at x 76, so 400 is 476 in a box
    // 325 wide, well outside both.
    QTest::mouseRelease(box->MailLink(), Qt::LeftButton, {}, QPoint(400, 5));
    EXPECT_TRUE(shell.Requests().empty());
    EXPECT_TRUE(box->isVisible());
}

TEST_F(HelpWindowsTest, UpdatesKeepsTheBoxOpenAndOkClosesIt) {
    AboutBox* box = OpenAbout();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(Child<QPushButton>(box, "Command3"), Qt::LeftButton);
    EXPECT_EQ(shell.Requests(), (std::vector<ShellRequest>{Request("frmAbout", kUpdatesPage, 3)}));
    EXPECT_TRUE(box->isVisible());
    QTest::mouseClick(Child<QPushButton>(box, "Command1"), Qt::LeftButton);
    EXPECT_TRUE(Closed("frmAbout"));
    // Still the one request from Updates: OK launches nothing.
    EXPECT_EQ(shell.Requests().size(), 1u);
}

// Blue would vanish on a blue background (the preset's is one): under a
// theme the links take its text colour and stay underlined; without one they
// are blue, underlined under the pointer only.
TEST_F(HelpWindowsTest, UnderAThemeTheLinksTakeItsTextColourAndStayUnderlined) {
    AboutBox* plain = OpenAbout();
    ASSERT_NE(plain, nullptr);
    for (QLabel* link : {plain->MailLink(), plain->WebSiteLink()}) {
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255)) << link->objectName().toStdString();
        EXPECT_FALSE(link->font().underline()) << link->objectName().toStdString();
    }
    // An open box would simply be shown again, so the plain one has to be closed and fully deleted
    // before the menu can build a new one under the theme.
    plain->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Stored colours keep red in the lowest byte: 11825991 is 180 x 65536 + 115 x 256 + 71, which
    // is the QColor(71, 115, 180) expected below, and 255 is pure red.
    ASSERT_TRUE(app.Settings().WriteSetting("Form", "BGColor", "11825991"));
    ASSERT_TRUE(app.Settings().WriteSetting("Form", "FontColor", "255"));
    AboutBox* box = OpenAbout();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Child<QLabel>(box, "Label2")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(Child<QLabel>(box, "Label6")->palette().color(QPalette::Window), QColor(71, 115, 180));
    for (QLabel* link : {box->MailLink(), box->WebSiteLink()}) {
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(255, 0, 0)) << link->objectName().toStdString();
        EXPECT_TRUE(link->font().underline()) << link->objectName().toStdString();
    }
}

TEST_F(HelpWindowsTest, HelpAndCheckForUpdatesOpenForTheMainWindow) {
    main.MenuItem("Help")->trigger();
    main.MenuItem("cfu")->trigger();
    EXPECT_EQ(shell.Requests(), (std::vector<ShellRequest>{Request("frmMain", app.HelpFile().string(), 3),
                                                           Request("frmMain", kUpdatesPage, 0)}));
    // Nothing is built into the temporary program folder: the portable HTML path.
    EXPECT_EQ(app.HelpFile(), folder.Path() / "help" / "index.html");
}

TEST_F(HelpWindowsTest, TheHelpFileFoundUnderShareIsTheOneOpened) {
    // A program in <prefix>/bin with its help installed in <prefix>/share/tapwell/help.
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::create_directories(folder / "share" / "tapwell" / "help");
    folder.Write("share/tapwell/help/index.html", "<html></html>");
    // The program folder must be changed before the menu is connected again, since connecting is
    // what picks the help file.
    app.SetProgramFolder(folder / "bin");
    ConnectHelpMenu(main, app);  // again: it picks the file again, and connects nothing twice
    main.MenuItem("Help")->trigger();
    const std::filesystem::path installed = folder.Path() / "share" / "tapwell" / "help" / "index.html";
    // Comparing the whole list also counts the requests: a menu item connected twice would have
    // launched the help two times.
    EXPECT_EQ(shell.Requests(), (std::vector<ShellRequest>{Request("frmMain", installed.string(), 3)}));
}

TEST_F(HelpWindowsTest, TheErrorReportGoesToTheStoredSupportAddress) {
    ASSERT_TRUE(app.Settings().WriteSetting("Maker", "SupportMail", "bugs@maker.example"));
    // The fixture connected the menu before this address was stored, so it is connected again
    // before the error reporter's address is checked.
    ConnectHelpMenu(main, app);
    EXPECT_EQ(app.Errors().SupportAddress(), "bugs@maker.example");
}

TEST_F(HelpWindowsTest, TheTutorialOpensBesideTheMainWindowAndEndsTheFirstRun) {
    ASSERT_TRUE(app.Settings().WriteSetting("FORM", "FirstRun", "0"));
    main.move(100, 50);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.MenuItem("sim")->trigger();
    auto* tutorial = main.findChild<TutorialWindow*>("frmSimulator");
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->windowTitle(), "Simulator");
    EXPECT_EQ(tutorial->size(), QSize(312, 148));
    // QRect::right() is the last column inside the rectangle, so one more is the first column
    // beside the main window. With the window at 100 and a frame 259 wide, that is 359.
    EXPECT_EQ(tutorial->pos(), QPoint(main.frameGeometry().right() + 1, main.frameGeometry().top()));
    EXPECT_EQ(tutorial->pos(), QPoint(100 + 259, 50));
    EXPECT_EQ(app.Settings().ReadSetting("FORM", "FirstRun"), "1");
    EXPECT_EQ(tutorial->Text()->text(),
              "This feature of the program will show you step by step how to use the program");
    // The opening page offers Close and hides Help. The last page turns this round, as the walk
    // through all the presses checks.
    EXPECT_TRUE(tutorial->CloseButton()->isVisible());
    EXPECT_FALSE(tutorial->HelpButton()->isVisible());
    EXPECT_EQ(tutorial->NextButton()->text(), "Next->");
    // A second Simulator raises the same window.
    main.MenuItem("sim")->trigger();
    EXPECT_EQ(main.findChildren<TutorialWindow*>().size(), 1);
}

TEST_F(HelpWindowsTest, NextWalksThroughTheFieldsOfTheFirstRow) {
    main.show();
    OpenTutorialWindow(main, app);
    auto* tutorial = main.findChild<TutorialWindow*>("frmSimulator");
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tutorial));
    // Entry i is what should be red after press i + 1. Each press clears the fields of the step
    // before, and the fifth marks none. The paragraphs use the same index because the
    // introduction, shown before the first press, is kept apart from them.
    const std::vector<std::string> red = {"Text10(0) Text11(0)", "Text8(0) Text9(0)", "Text12(0)", "Text16(0)", ""};
    for (size_t i = 0; i < red.size(); ++i) {
        QTest::mouseClick(tutorial->NextButton(), Qt::LeftButton);
        EXPECT_EQ(RedFields(), red[i]) << "press " << i + 1;
        QLabel* text = tutorial->Text();
        EXPECT_EQ(text->text().toStdString(), Tutorial::kParagraphs[i]);
        // Shown whole: the wrapped paragraph fits its place.
        EXPECT_LE(text->heightForWidth(text->width()), text->height()) << "press " << i + 1;
    }
    // On the last page the Next button takes over the closing, so the separate Close button makes
    // room for Help.
    EXPECT_FALSE(tutorial->CloseButton()->isVisible());
    EXPECT_TRUE(tutorial->HelpButton()->isVisible());
    EXPECT_EQ(tutorial->NextButton()->text(), "Close");

    QTest::mouseClick(tutorial->HelpButton(), Qt::LeftButton);
    EXPECT_EQ(shell.Requests(), (std::vector<ShellRequest>{Request("frmSimulator", app.HelpFile().string(), 3)}));

    QTest::mouseClick(tutorial->NextButton(), Qt::LeftButton);  // the sixth press
    EXPECT_TRUE(Closed("frmSimulator"));
}

TEST_F(HelpWindowsTest, CloseAfterTheFourthPressLeavesNoFieldRed) {
    OpenTutorialWindow(main, app);
    auto* tutorial = main.findChild<TutorialWindow*>("frmSimulator");
    ASSERT_NE(tutorial, nullptr);
    for (int i = 0; i < 4; ++i) QTest::mouseClick(tutorial->NextButton(), Qt::LeftButton);
    ASSERT_EQ(RedFields(), "Text16(0)");
    QTest::mouseClick(tutorial->CloseButton(), Qt::LeftButton);
    // The red marks belong to the main window's fields, not to the tutorial, so Close has to
    // remove them itself; they would outlive the window otherwise.
    EXPECT_EQ(RedFields(), "");
    EXPECT_TRUE(Closed("frmSimulator"));
}

TEST_F(HelpWindowsTest, TheWindowsOwnCloseBoxLeavesTheMarks) {
    OpenTutorialWindow(main, app);
    auto* tutorial = main.findChild<TutorialWindow*>("frmSimulator");
    ASSERT_NE(tutorial, nullptr);
    QTest::mouseClick(tutorial->NextButton(), Qt::LeftButton);
    tutorial->close();
    // Besides checking, this carries out the deletion, so that the tutorial opened further down is
    // a new window and not the one just closed.
    EXPECT_TRUE(Closed("frmSimulator"));
    EXPECT_EQ(RedFields(), "Text10(0) Text11(0)");
    // A later tutorial starts again and clears them with its own Close.
    OpenTutorialWindow(main, app);
    tutorial = main.findChild<TutorialWindow*>("frmSimulator");
    ASSERT_NE(tutorial, nullptr);
    // A new tutorial begins at the introduction, whatever page the last one had reached. Its Close
    // button also clears the marks left by that earlier window, although Next was not pressed in
    // this one.
    EXPECT_EQ(tutorial->Text()->text().toStdString(), Tutorial::kIntro);
    QTest::mouseClick(tutorial->CloseButton(), Qt::LeftButton);
    EXPECT_EQ(RedFields(), "");
}

TEST_F(HelpWindowsTest, ClosingTheMainWindowsCompanionsClosesBoth) {
    OpenAbout();
    OpenTutorialWindow(main, app);
    // The fixture's destructor makes this call again when both windows are already gone, so it
    // must also work with nothing open.
    CloseHelpWindows(main);
    EXPECT_TRUE(Closed("frmAbout"));
    EXPECT_TRUE(Closed("frmSimulator"));
}

}  // namespace
}  // namespace tapwell::test
