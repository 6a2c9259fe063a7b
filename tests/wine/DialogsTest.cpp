// The Win32 message and input boxes, answered by messages from a thread timer
// that the boxes' own modal loops dispatch.
#include "platform/win32/Win32Dialogs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "BoxAnswerer.h"
#include "contracts/DialogsContract.h"
#include "platform/win32/Win32EventLoop.h"
#include "platform/win32/Win32Text.h"
#include "support/ErrorStep.h"

namespace tapwell {
namespace {

using contract::DialogsContract;
using test::BoxAnswerer;

// Gives the control id under which a message box keeps the button for this answer, so the subject
// can look it up and press it. A value that matches none of the cases falls out of the switch and
// gives IDOK.
int ButtonId(DialogAnswer answer) {
    switch (answer) {
        case DialogAnswer::Ok: return IDOK;
        case DialogAnswer::Yes: return IDYES;
        case DialogAnswer::No: return IDNO;
    }
    return IDOK;
}

class Win32DialogsSubject : public contract::DialogsSubject {
public:
    Dialogs& Boxes() override { return m_dialogs; }
    EventLoop& Loop() override { return m_loop; }
    // Arms the answerer and returns before there is a box: the timer fires later, inside the modal
    // loop of the box opened next. The answer is captured by value because the reference may be
    // gone by then. The hold is passed on as the milliseconds the box must have been open.
    void Answer(const contract::UserAnswer& answer) override {
        BoxAnswerer::WhenBoxOpens([answer](HWND box) { Act(answer, box); }, static_cast<UINT>(answer.hold.count()));
    }

private:
    static void Act(const contract::UserAnswer& answer, HWND box) {
        using Act = contract::UserAnswer::Act;
        // Null in a box without a text field. Press and Close do without it, so the check is left
        // to the two branches that need the field.
        HWND edit = GetDlgItem(box, Win32Dialogs::kTextId);
        switch (answer.act) {
            case Act::Press:
                // BoxAnswerer::Press does nothing when the button is missing, so its presence is
                // checked first to turn that into a named failure.
                ASSERT_NE(GetDlgItem(box, ButtonId(answer.button)), nullptr);
                BoxAnswerer::Press(box, ButtonId(answer.button));
                break;
            // Posted, not sent: the box handles the close from its own loop after this callback
            // has returned.
            case Act::Close: PostMessageW(box, WM_CLOSE, 0, 0); break;
            case Act::Type:
                ASSERT_NE(edit, nullptr);
                // SetWindowTextW takes effect before it returns, while the Enter below waits in
                // the queue, so the field holds the new text when the key is handled.
                SetWindowTextW(edit, Utf8ToWide(answer.text).c_str());
                // Enter in the field: the box's default button takes it.
                PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
                PostMessageW(edit, WM_KEYUP, VK_RETURN, 0);
                break;
            case Act::Accept:
                ASSERT_NE(edit, nullptr);
                // The field is left untouched, so the box is accepted with the default text it was
                // opened with.
                BoxAnswerer::Press(box, IDOK);
                break;
        }
    }

    Win32EventLoop m_loop;
    Win32Dialogs m_dialogs;
};

INSTANTIATE_TEST_SUITE_P(Win32, DialogsContract,
                         ::testing::Values(contract::DialogsBackend{
                             "Win32", [] { return std::make_unique<Win32DialogsSubject>(); }}),
                         contract::DialogsBackendName);

// The icon a message box shows: the icon of its icon control, if it has one.
HICON ShownIcon(HWND box) {
    // Walks the direct children in z-order. SS_TYPEMASK keeps the low style bits that hold a
    // static control's type. The window class is not looked at: push buttons have 0 or 1 in those
    // bits, while SS_ICON is 3, so a message box's buttons do not match. A hidden icon control
    // counts as no icon.
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if ((style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child)) {
            return reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        }
    }
    return nullptr;
}

// The system's icons by number (IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION).
constexpr WORD kErrorIcon = 32513, kQuestionIcon = 32514, kWarningIcon = 32515, kInformationIcon = 32516;

struct MessageCase {
    MessageButtons buttons;
    MessageIcon icon;
    WORD systemIcon;  // the system icon's number; 0: no icon
};

class DialogsMessageTest : public ::testing::TestWithParam<MessageCase> {};

// The box exists only while MessageBox runs, so the callback copies out what it shows and the
// expectations follow after the call. Capturing the locals by reference works because the call
// does not return until the box is closed.
TEST_P(DialogsMessageTest, ShowsTitleTextIconAndButtons) {
    const MessageCase& c = GetParam();
    Win32Dialogs dialogs;
    std::wstring title;
    bool textShown = false, okShown = false, yesShown = false, noShown = false;
    HICON icon = nullptr;
    BoxAnswerer::WhenBoxOpens([&](HWND box) {
        title = BoxAnswerer::TextOf(box);
        textShown = BoxAnswerer::Child(box, L"Static", L"Paused. Press OK to r\u00e9sum\u00e9.") != nullptr;
        okShown = GetDlgItem(box, IDOK) != nullptr;
        yesShown = GetDlgItem(box, IDYES) != nullptr;
        noShown = GetDlgItem(box, IDNO) != nullptr;
        icon = ShownIcon(box);
        // The callback has to close the box, or the modal call would not return. Everything read
        // from the box must come before this.
        BoxAnswerer::Press(box, c.buttons == MessageButtons::YesNo ? IDYES : IDOK);
    });
    const DialogAnswer answer =
        dialogs.MessageBox("Paused. Press OK to r\xC3\xA9sum\xC3\xA9.", "PAUSED \xE2\x82\xAC", c.buttons, c.icon);
    EXPECT_EQ(answer, c.buttons == MessageButtons::YesNo ? DialogAnswer::Yes : DialogAnswer::Ok);
    EXPECT_EQ(title, L"PAUSED \u20ac");
    EXPECT_TRUE(textShown);
    EXPECT_EQ(okShown, c.buttons == MessageButtons::Ok);
    EXPECT_EQ(yesShown, c.buttons == MessageButtons::YesNo);
    EXPECT_EQ(noShown, c.buttons == MessageButtons::YesNo);
    if (c.systemIcon == 0) {
        EXPECT_EQ(icon, nullptr);
    } else {
        // With a null instance LoadIconW gives the shared handle of a system icon, so comparing
        // handles is enough to tell the icons apart.
        EXPECT_EQ(icon, LoadIconW(nullptr, MAKEINTRESOURCEW(c.systemIcon)));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DialogsMessageTest,
                         ::testing::Values(MessageCase{MessageButtons::Ok, MessageIcon::None, 0},
                                           MessageCase{MessageButtons::Ok, MessageIcon::Critical, kErrorIcon},
                                           MessageCase{MessageButtons::Ok, MessageIcon::Exclamation, kWarningIcon},
                                           MessageCase{MessageButtons::Ok, MessageIcon::Information, kInformationIcon},
                                           MessageCase{MessageButtons::YesNo, MessageIcon::Question, kQuestionIcon}));

// A window standing in for the main window.
class OwnerWindow {
public:
    // STATIC is a class the system registers itself, so no window class or procedure is needed
    // here.
    OwnerWindow() {
        m_window = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 400, 300,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~OwnerWindow() { DestroyWindow(m_window); }
    // A copy would destroy the same window a second time.
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND Get() const { return m_window; }

private:
    HWND m_window = nullptr;
};

TEST(DialogsTest, BothBoxesBelongToTheOwnerAndDisableItWhileOpen) {
    OwnerWindow owner;
    ASSERT_NE(owner.Get(), nullptr);
    Win32Dialogs dialogs;
    dialogs.SetOwner(owner.Get());
    for (bool input : {false, true}) {
        SCOPED_TRACE(input ? "input box" : "message box");
        // Both start at the opposite of what is expected, so a callback that did not run fails the
        // test as well.
        HWND boxOwner = nullptr;
        bool ownerEnabled = true;
        BoxAnswerer::WhenBoxOpens([&](HWND box) {
            boxOwner = GetWindow(box, GW_OWNER);
            ownerEnabled = IsWindowEnabled(owner.Get()) != FALSE;
            BoxAnswerer::Press(box, IDOK);
        });
        if (input) {
            dialogs.InputBox("Name?", "Tapwell", "x");
        } else {
            dialogs.MessageBox("text", "title", MessageButtons::Ok, MessageIcon::None);
        }
        EXPECT_EQ(boxOwner, owner.Get());
        EXPECT_FALSE(ownerEnabled);
        EXPECT_TRUE(IsWindowEnabled(owner.Get())) << "enabled again once the box is closed";
    }
}

struct InputLook {
    std::wstring title, prompt, text;
    // Neither start value is what the test expects (0 and 4), so a selection that was not read
    // shows up.
    DWORD selStart = 1, selEnd = 0;
    RECT where{};
    bool focusInField = false;
};

// Opens the input box, copies its looks while it is open and accepts it with OK. It also checks
// that the untouched default comes back, so a text changed on its way through UTF-16 fails here.
InputLook LookAtInputBoxAndAccept(Win32Dialogs& dialogs, std::optional<DialogPosition> position) {
    InputLook look;
    BoxAnswerer::WhenBoxOpens([&](HWND box) {
        HWND edit = GetDlgItem(box, Win32Dialogs::kTextId);
        look.title = BoxAnswerer::TextOf(box);
        look.prompt = BoxAnswerer::TextOf(GetDlgItem(box, Win32Dialogs::kPromptId));
        look.text = BoxAnswerer::TextOf(edit);
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&look.selStart), reinterpret_cast<LPARAM>(&look.selEnd));
        GetWindowRect(box, &look.where);
        // GetFocus reports the focus of the calling thread. That works because the timer callback
        // runs on the thread that opened the box.
        look.focusInField = GetFocus() == edit;
        BoxAnswerer::Press(box, IDOK);
    });
    EXPECT_EQ(dialogs.InputBox("How many steps?", "Tapwell v1.2 \xE2\x82\xAC", "12 \xC3\xB6", position),
              std::optional<std::string>("12 \xC3\xB6"));
    return look;
}

TEST(DialogsTest, AnInputBoxShowsPromptTitleAndItsDefaultSelectedWhereAsked) {
    Win32Dialogs dialogs;
    const InputLook look = LookAtInputBoxAndAccept(dialogs, DialogPosition{140, 90});
    EXPECT_EQ(look.title, L"Tapwell v1.2 \u20ac");
    EXPECT_EQ(look.prompt, L"How many steps?");
    EXPECT_EQ(look.text, L"12 \u00f6");
    EXPECT_EQ(look.selStart, 0u);
    // EM_GETSEL counts UTF-16 units: the default is five bytes in UTF-8 but four units, since the
    // two bytes C3 B6 become one.
    EXPECT_EQ(look.selEnd, 4u) << "the whole default is selected, so typing replaces it";
    EXPECT_TRUE(look.focusInField);
    EXPECT_EQ(look.where.left, 140);
    EXPECT_EQ(look.where.top, 90);
}

TEST(DialogsTest, AnInputBoxWithoutAPositionIsCentredOnItsOwner) {
    OwnerWindow owner;
    Win32Dialogs dialogs(owner.Get());
    const InputLook look = LookAtInputBoxAndAccept(dialogs, std::nullopt);
    RECT ownerRect{};
    GetWindowRect(owner.Get(), &ownerRect);
    // The tolerance covers halving in whole pixels. For an owner whose middle is 500, a box 301
    // wide placed from 349 to 650 has its middle at 499.
    EXPECT_NEAR((look.where.left + look.where.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
    EXPECT_NEAR((look.where.top + look.where.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
}

// Where a control of the box lies in the box's client area.
RECT PlaceIn(HWND box, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    // The count of 2 makes the call convert the rectangle as two points, its top left and bottom
    // right corners.
    MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(DialogsTest, AnInputBoxPromptShowsWholeHoweverManyLinesItTakes) {
    const std::string prompts[] = {
        "How many steps?",
        std::string(ErrorStep::kAddressPrompt),
        "One line.\nTwo lines.\nThree lines.\nFour lines.\nFive lines, the last of them.",
    };
    Win32Dialogs dialogs;
    for (const std::string& prompt : prompts) {
        SCOPED_TRACE(prompt);
        LONG needed = 0, shown = 0, promptBottom = 0, fieldTop = 0, okBottom = 0, clientBottom = 0;
        BoxAnswerer::WhenBoxOpens([&](HWND box) {
            HWND label = GetDlgItem(box, Win32Dialogs::kPromptId);
            const std::wstring text = BoxAnswerer::TextOf(label);
            const RECT place = PlaceIn(box, label);
            // Only the width is given. DT_CALCRECT with DT_WORDBREAK draws nothing; it wraps the
            // text at that width and sets the bottom to the height needed.
            RECT calc{0, 0, place.right - place.left, 0};
            HDC dc = GetDC(label);
            // A fresh DC has the system's default font. Without the label's own font the lines
            // would break elsewhere and the height would be that of another text.
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &calc,
                      DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
            SelectObject(dc, old);
            ReleaseDC(label, dc);
            needed = calc.bottom;
            shown = place.bottom - place.top;
            promptBottom = place.bottom;
            fieldTop = PlaceIn(box, GetDlgItem(box, Win32Dialogs::kTextId)).top;
            okBottom = PlaceIn(box, GetDlgItem(box, IDOK)).bottom;
            RECT client{};
            GetClientRect(box, &client);
            clientBottom = client.bottom;
            BoxAnswerer::Press(box, IDCANCEL);
        });
        dialogs.InputBox(prompt, "Tapwell", "");
        EXPECT_GE(shown, needed) << "the prompt's last lines are cut off";
        EXPECT_GE(fieldTop, promptBottom) << "the field covers the prompt";
        EXPECT_LE(okBottom, clientBottom) << "the buttons are outside the box";
    }
}

TEST(DialogsTest, EscapeAndCancelGiveNoAnswer) {
    Win32Dialogs dialogs;
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        BoxAnswerer::WhenBoxOpens([escape](HWND box) {
            if (escape) {
                HWND edit = GetDlgItem(box, Win32Dialogs::kTextId);
                // Posted so that the key passes through the box's message loop, where dialog keys
                // are recognised. A sent message would go straight to the edit control's window
                // procedure.
                PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
                PostMessageW(edit, WM_KEYUP, VK_ESCAPE, 0);
            } else {
                BoxAnswerer::Press(box, IDCANCEL);
            }
        });
        EXPECT_EQ(dialogs.InputBox("Name?", "Tapwell", "default"), std::nullopt);
    }
}

}  // namespace
}  // namespace tapwell
