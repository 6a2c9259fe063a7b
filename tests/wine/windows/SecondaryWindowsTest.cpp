// The Win32 secondary windows on the application with fake services, under
// wine: what each shows, and what its buttons and the pointer do.
#include "frontend/win32/SecondaryWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Version.h"
#include "helpers/AppFixture.h"
#include "options/ColourTheme.h"
#include "platform/win32/Win32Text.h"
#include "support/HelpAndUpdates.h"
#include "support/MakerSettings.h"
#include "support/Tutorial.h"
#include "frontend/win32/AboutWindow.h"
#include "frontend/win32/ColourSelectorWindow.h"
#include "frontend/win32/LoadSetWindow.h"
#include "frontend/win32/TutorialPanel.h"

namespace tapwell {
namespace {

// Drives the secondary windows through window messages and checks what they show, store and ask of
// the fake services. The fixture supplies the application and a plain owner window; a test opens a
// window through its Open or Show function, finds it again by class and caption, and sends it
// commands or mouse messages. Results are read back from the controls, from the settings, files
// and requests of the fixture, and from pixels painted into a bitmap. A message sent within the
// thread is handled before the call returns, so checks follow directly; the key tests post theirs
// and pump the queue instead.
constexpr const wchar_t* kPopupClass = L"TapwellPopupWindow";

// The length excludes the terminator, so the buffer is one longer; the second resize cuts it to
// the count actually copied. A window without text gives length 0, a buffer of 1 and an empty
// result.
std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string Utf8TextOf(HWND window) { return WideToUtf8(TextOf(window)); }

// Every window of ours with that caption.
std::vector<HWND> WindowsTitled(const wchar_t* title) {
    // The callback has to convert to a plain function pointer, so its lambda captures nothing;
    // caption and results travel through the LPARAM instead.
    struct Search {
        const wchar_t* title;
        std::vector<HWND> found;
    } search{title, {}};
    // Enumerates top-level windows, which owned popups are, and hidden ones are included. An empty
    // result therefore means that the window is gone, not merely hidden.
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            // The class is compared first, so a window of another class is never asked for its
            // caption and cannot match by chance, whatever it is called.
            if (std::wstring(name) == kPopupClass && TextOf(window) == s->title) s->found.push_back(window);
            // Going on after a match lets a second window with the same caption be found, which
            // the open-once test depends on.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Gives null for no match and for several alike, so asserting a non-null result also asserts that
// the window exists only once.
HWND OnlyWindowTitled(const wchar_t* title) {
    const std::vector<HWND> found = WindowsTitled(title);
    return found.size() == 1 ? found[0] : nullptr;
}

// Sends the parent the notification that a pressed button would send. The button itself is not
// involved, so this also reaches the handler of a hidden or disabled one; tests that care check
// visibility and enabling separately.
void Click(HWND window, int id) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// The client area as painted into a bitmap, read back as colour words.
class Snapshot {
public:
    // Has the window paint into a memory bitmap, so nothing that covers it on the screen can
    // disturb the result. The child controls are not asked for, as PRF_CHILDREN is not passed:
    // only what the window draws itself can be checked.
    explicit Snapshot(HWND window) {
        RECT area{};
        GetClientRect(window, &area);
        m_width = area.right;
        m_height = area.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = m_width;
        // A negative height makes the bitmap top-down, so row 0 is the top line and At can index
        // by y * width + x. At 32 bits a pixel the rows need no padding either.
        info.bmiHeader.biHeight = -m_height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HDC dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
        // GDI may batch its drawing; the bits may be read directly only after a flush.
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        // Copied here because the bits belong to the bitmap and go when it is deleted below.
        m_pixels.assign(pixels, pixels + static_cast<std::size_t>(m_width) * m_height);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The bitmap keeps blue in the lowest byte, a colour word keeps red there, so the channels are
    // taken apart and put together again. A pixel read as 0x000000A0 is blue 160 and comes back
    // equal to RGB(0, 0, 160), which is 0x00A00000. The point must lie inside the client area;
    // nothing checks it.
    ColourWord At(int x, int y) const {
        const DWORD p = m_pixels[static_cast<std::size_t>(y) * m_width + x];
        return Rgb(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
    }

private:
    int m_width = 0;
    int m_height = 0;
    // Row after row from the top, m_width pixels each.
    std::vector<DWORD> m_pixels;
};

class SecondaryWindowsTest : public test::AppFixture {
protected:
    SecondaryWindowsTest() {
        // Stands in as the owner: just a static control with a frame, 259 by 400 at (100, 120).
        // Tests that compare positions read its rectangle back instead of repeating these numbers.
        m_main = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 120, 259, 400, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~SecondaryWindowsTest() override {
        // The secondary windows go first, while their owner and the application still exist; the
        // base fixture with the application is destroyed only after this body. Destroying the
        // owner would take its owned windows along in any case.
        CloseSecondaryWindows();
        DestroyWindow(m_main);
    }

    // Reads through the application's own settings, so a check sees what the program would read
    // back. The tests take an empty string to mean that nothing was stored.
    std::string Setting(std::string_view section, std::string_view key) {
        return app.Settings().ReadSetting(section, key);
    }

    HWND m_main = nullptr;
};

TEST_F(SecondaryWindowsTest, EachOpensOnceBelongsToTheMainWindowAndAllCloseTogether) {
    const wchar_t* titles[] = {L"About", L"Simulator", L"Color Selector", L"Load Settings..."};
    // The second round asks for windows that are already open. Each caption must still be found
    // exactly once afterwards.
    for (int round = 0; round < 2; ++round) {
        ShowAboutBox(m_main, app);
        OpenTutorialWindow(m_main, app);
        OpenColourSelector(m_main, app, [] {});
        OpenLoadSetDialog(m_main, app, [] {});
    }
    for (const wchar_t* title : titles) {
        SCOPED_TRACE(WideToUtf8(title));
        const std::vector<HWND> found = WindowsTitled(title);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(IsWindowVisible(found[0]));
        // Ownership makes the system keep the window above the main one and hide it when that is
        // minimised.
        EXPECT_EQ(GetWindow(found[0], GW_OWNER), m_main);
    }
    CloseSecondaryWindows();
    for (const wchar_t* title : titles) EXPECT_TRUE(WindowsTitled(title).empty()) << WideToUtf8(title);
    // Closed ones open again.
    ShowAboutBox(m_main, app);
    EXPECT_NE(OnlyWindowTitled(L"About"), nullptr);
}

TEST_F(SecondaryWindowsTest, AboutSelectorAndLoadOpenCentredOverTheMainWindow) {
    // Not at the screen's top left over the main window: over its middle, as
    // the Linux program places them, and inside the work area.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT main{};
    GetWindowRect(m_main, &main);
    // The Simulator is left out: it opens beside the main window and has its own test.
    ShowAboutBox(m_main, app);
    OpenColourSelector(m_main, app, [] {});
    OpenLoadSetDialog(m_main, app, [] {});
    for (const wchar_t* title : {L"About", L"Color Selector", L"Load Settings..."}) {
        SCOPED_TRACE(WideToUtf8(title));
        HWND window = OnlyWindowTitled(title);
        ASSERT_NE(window, nullptr);
        RECT r{};
        GetWindowRect(window, &r);
        // Halving whole numbers drops half a pixel when a sum is odd, as in (100 + 359) / 2 = 229,
        // so the centres may differ by one.
        EXPECT_NEAR((r.left + r.right) / 2, (main.left + main.right) / 2, 1);
        EXPECT_NEAR((r.top + r.bottom) / 2, (main.top + main.bottom) / 2, 1);
        EXPECT_GE(r.left, work.left);
        EXPECT_GE(r.top, work.top);
        EXPECT_LE(r.right, work.right);
        EXPECT_LE(r.bottom, work.bottom);
    }
}

TEST_F(SecondaryWindowsTest, ABoxOverAMainWindowAtTheScreensEdgeStaysOnTheScreen) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Only 100 of the main window's 259 pixels stay inside the work area, so its middle lies about
    // 29 pixels past the right edge and a box centred there would hang over. SWP_NOSIZE makes the
    // zero sizes count for nothing.
    SetWindowPos(m_main, nullptr, work.right - 100, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    OpenColourSelector(m_main, app, [] {});
    HWND window = OnlyWindowTitled(L"Color Selector");
    ASSERT_NE(window, nullptr);
    RECT r{};
    GetWindowRect(window, &r);
    // Equality, not just a limit: the box moves left only as far as it must. Its vertical
    // centring, checked below, is not affected by that.
    EXPECT_EQ(r.right, work.right);
    RECT main{};
    GetWindowRect(m_main, &main);
    EXPECT_NEAR((r.top + r.bottom) / 2, (main.top + main.bottom) / 2, 1);
}

// --- Load Settings...

TEST_F(SecondaryWindowsTest, TheLoadDialogListsTheSetsAndEnablesLoadOnceOneIsChosen) {
    folder.Write("alpha.cfg", "[FORM]\r\n");
    folder.Write("beta.cfg", "[FORM]\r\n");
    // Has the wrong extension and must not be listed, hence the count of two below.
    folder.Write("notes.txt", "not a set");
    OpenLoadSetDialog(m_main, app, [] {});
    HWND dialog = OnlyWindowTitled(L"Load Settings...");
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, LoadSetWindow::kListId);
    HWND load = GetDlgItem(dialog, LoadSetWindow::kLoadId);
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        wchar_t name[64] = {};
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(name));
        names.push_back(WideToUtf8(name));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"alpha.cfg", "beta.cfg"}));
    EXPECT_EQ(TextOf(load), L"Load");
    EXPECT_FALSE(IsWindowEnabled(load));
    // LB_SETCURSEL selects without notifying the parent, unlike a user's click, so the test sends
    // LBN_SELCHANGE itself. Without it the dialog would not hear of the choice.
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(LoadSetWindow::kListId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_TRUE(IsWindowEnabled(load));
}

TEST_F(SecondaryWindowsTest, LoadingASetCopiesItAndEndsTheProgramUnlessDeclined) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // Written anew in each round with a FirstRun that differs from the set's, so the
        // comparisons below can tell a copied file from an untouched one.
        folder.Write("Settings.ini", "[FORM]\r\nFirstRun=1\r\n");
        folder.Write("work.cfg", "[FORM]\r\nFirstRun=0\r\n[Maker]\r\nWebHost=set\r\n");
        int ends = 0;
        // Starts as true so that the check below fails as well when no closing message is shown at
        // all.
        bool visibleAtTheLastMessage = true;
        dialogs.SetResponder([&](const DialogRequest& request) {
            DialogReply reply;
            // The Yes/No request is the question whether to load; a request with any other buttons
            // is taken as the closing message, and the dialog's visibility is noted at that
            // moment. If the dialog is already destroyed the lookup gives null, which counts as
            // not visible.
            if (request.buttons == MessageButtons::YesNo) {
                reply.answer = yes ? DialogAnswer::Yes : DialogAnswer::No;
            } else {
                visibleAtTheLastMessage = IsWindowVisible(OnlyWindowTitled(L"Load Settings...")) != FALSE;
            }
            return reply;
        });
        OpenLoadSetDialog(m_main, app, [&] { ++ends; });
        HWND dialog = OnlyWindowTitled(L"Load Settings...");
        ASSERT_NE(dialog, nullptr);
        HWND list = GetDlgItem(dialog, LoadSetWindow::kListId);
        SendMessageW(list, LB_SETCURSEL, 0, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(LoadSetWindow::kListId, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
        Click(dialog, LoadSetWindow::kLoadId);
        if (yes) {
            EXPECT_EQ(ends, 1);
            EXPECT_EQ(folder.Read("Settings.ini"), folder.Read("work.cfg"));
            EXPECT_TRUE(WindowsTitled(L"Load Settings...").empty());
            EXPECT_FALSE(visibleAtTheLastMessage) << "the dialog goes before the program says it ends";
        } else {
            EXPECT_EQ(ends, 0);
            EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nFirstRun=1\r\n");
            EXPECT_TRUE(IsWindowVisible(dialog)) << "a declined load leaves the dialog open";
            // The next round needs a dialog of its own. This one holds a callback that refers to
            // this round's counter, and opening again while it is there would not create a second.
            CloseSecondaryWindows();
        }
    }
}

// --- Simulator

TEST_F(SecondaryWindowsTest, TheTutorialOpensBesideTheMainWindowWithItsIntroduction) {
    // Begins at 0, so the 1 read at the end can only come from opening the window.
    folder.Write("Settings.ini", "[FORM]\r\nFirstRun=0\r\n");
    OpenTutorialWindow(m_main, app);
    HWND panel = OnlyWindowTitled(L"Simulator");
    ASSERT_NE(panel, nullptr);
    RECT main{}, own{};
    GetWindowRect(m_main, &main);
    GetWindowRect(panel, &own);
    // The panel's left edge touches the main window's right edge and their tops are level: for a
    // main window at (100, 120) and 259 wide, that is (359, 120).
    EXPECT_EQ(own.left, main.right);
    EXPECT_EQ(own.top, main.top);
    EXPECT_EQ(Utf8TextOf(GetDlgItem(panel, TutorialPanel::kTextId)), Tutorial::kIntro);
    EXPECT_EQ(Utf8TextOf(GetDlgItem(panel, TutorialPanel::kNextId)), "Next->");
    EXPECT_EQ(Utf8TextOf(GetDlgItem(panel, TutorialPanel::kCloseId)), "Close");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(panel, TutorialPanel::kCloseId)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel, TutorialPanel::kHelpId)));
    EXPECT_EQ(Setting("FORM", "FirstRun"), "1") << "opening it stops the greeting at the next start";
}

TEST_F(SecondaryWindowsTest, NextWalksThroughTheParagraphsMarkingFieldsThenCloses) {
    OpenTutorialWindow(m_main, app);
    HWND panel = OnlyWindowTitled(L"Simulator");
    ASSERT_NE(panel, nullptr);
    // The introduction is not one of the paragraphs, so the first press shows paragraph 0 and
    // press i + 1 shows paragraph i.
    for (std::size_t i = 0; i < Tutorial::kParagraphs.size(); ++i) {
        SCOPED_TRACE(i);
        Click(panel, TutorialPanel::kNextId);
        // The same window has to stay and change its text; a closed or newly created one fails
        // here.
        ASSERT_EQ(OnlyWindowTitled(L"Simulator"), panel);
        EXPECT_EQ(Utf8TextOf(GetDlgItem(panel, TutorialPanel::kTextId)), Tutorial::kParagraphs[i]);
        // On the last paragraph the buttons change roles: Next is captioned "Close", the separate
        // Close button disappears and Help takes its turn. Before that it is the other way round.
        const bool last = static_cast<int>(i) == Tutorial::kLastParagraph;
        EXPECT_EQ(Utf8TextOf(GetDlgItem(panel, TutorialPanel::kNextId)), last ? "Close" : "Next->");
        EXPECT_EQ(IsWindowVisible(GetDlgItem(panel, TutorialPanel::kCloseId)) != FALSE, !last);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(panel, TutorialPanel::kHelpId)) != FALSE, last);
        if (i == 0) {
            const TutorialMarks::Fields marks = app.TutorialFieldMarks().Marked();
            EXPECT_NE(std::count(marks.begin(), marks.end(), true), 0) << "the interval fields are marked";
        }
    }
    // One press more than there are paragraphs: on the last one the Next button closes the window.
    Click(panel, TutorialPanel::kNextId);
    EXPECT_TRUE(WindowsTitled(L"Simulator").empty());
}

TEST_F(SecondaryWindowsTest, TheTutorialsCloseButtonClearsTheMarksAndHelpOpensItsPage) {
    OpenTutorialWindow(m_main, app);
    HWND panel = OnlyWindowTitled(L"Simulator");
    ASSERT_NE(panel, nullptr);
    // The first paragraph marks fields, as the walk-through test checks, so there is something for
    // Close to clear.
    Click(panel, TutorialPanel::kNextId);
    // Help is still hidden at this paragraph. Its command goes straight to the panel, which spares
    // the test the walk to the last one.
    Click(panel, TutorialPanel::kHelpId);
    ASSERT_FALSE(shell.Requests().empty());
    EXPECT_EQ(shell.Requests().back().owner, HelpAndUpdates::kTutorialWindow);
    Click(panel, TutorialPanel::kCloseId);
    EXPECT_TRUE(WindowsTitled(L"Simulator").empty());
    const TutorialMarks::Fields marks = app.TutorialFieldMarks().Marked();
    EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 0);
}

// --- About

TEST_F(SecondaryWindowsTest, TheAboutBoxShowsTheNameBuildAndLinks) {
    ShowAboutBox(m_main, app);
    HWND box = OnlyWindowTitled(L"About");
    ASSERT_NE(box, nullptr);
    // The expected address and site are read from the same settings the box is opened with, so the
    // test holds whatever values they give.
    const MakerSettings maker = MakerSettings::Read(app.Settings());
    EXPECT_EQ(Utf8TextOf(GetDlgItem(box, AboutWindow::kTitleId)), AppCaption());
    EXPECT_EQ(Utf8TextOf(GetDlgItem(box, AboutWindow::kBuildId)), "Build " + std::to_string(kVersionRevision));
    EXPECT_EQ(Utf8TextOf(GetDlgItem(box, AboutWindow::kMailId)), maker.supportMail);
    EXPECT_EQ(Utf8TextOf(GetDlgItem(box, AboutWindow::kWebSiteId)), maker.webSite);
    EXPECT_EQ(Utf8TextOf(GetDlgItem(box, AboutWindow::kUpdatesId)), "Updates");
    EXPECT_EQ(Utf8TextOf(GetDlgItem(box, AboutWindow::kOkId)), "OK");
    EXPECT_FALSE(TextOf(GetDlgItem(box, AboutWindow::kCreditsId)).empty());
    RECT client{};
    GetClientRect(box, &client);
    // The client area, without caption and frame. Points used in other tests, such as (300, 10),
    // have to stay inside it.
    EXPECT_EQ(client.right, 325);
    EXPECT_EQ(client.bottom, 214);
}

// Where a child lies in its window's client area.
RECT PlaceIn(HWND window, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // A RECT is laid out as two points, so a count of 2 converts both corners from screen to
    // client coordinates in one call.
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The width of a control's text in its own font.
LONG TextWidthOf(HWND control) {
    const std::wstring text = TextOf(control);
    HDC dc = GetDC(control);
    // A fresh device context carries the system font; without the control's own font the width
    // would belong to other letters.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

TEST_F(SecondaryWindowsTest, TheMailAddressEndsBeforeTheBuildNumber) {
    const std::string addresses[] = {"", "tapwell.support@example.org"};
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        // An empty entry leaves the settings alone, so that round measures the address they give
        // by themselves; the other round measures a long one.
        if (!address.empty()) {
            ASSERT_TRUE(app.Settings().WriteSetting("Maker", "SupportMail", address));
        }
        ShowAboutBox(m_main, app);
        HWND box = OnlyWindowTitled(L"About");
        ASSERT_NE(box, nullptr);
        const RECT mail = PlaceIn(box, GetDlgItem(box, AboutWindow::kMailId));
        const RECT build = PlaceIn(box, GetDlgItem(box, AboutWindow::kBuildId));
        RECT both{};
        // IntersectRect reports no overlap for rectangles that only share an edge, so the mail
        // label may end exactly where the build label starts.
        EXPECT_FALSE(IntersectRect(&both, &mail, &build)) << "the address runs into \"Build\"";
        // The overlap check alone would pass for a label that is too narrow and cuts its text, so
        // the text is measured as well.
        EXPECT_LE(TextWidthOf(GetDlgItem(box, AboutWindow::kMailId)), mail.right - mail.left) << "cut off";
        // Closed so that the next round builds a new box, which reads the address written for it.
        CloseSecondaryWindows();
    }
}

// The text colour a control is given when it asks its window.
COLORREF TextColourOf(HWND window, HWND control) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A marker colour that none of the tests expects: if the window sets no text colour, it comes
    // back unchanged and the comparison fails.
    SetTextColor(dc, RGB(1, 2, 3));
    // A static control sends this to its parent before it paints, and the parent answers by
    // setting colours in the device context. A memory context is enough, since nothing is drawn.
    SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    const COLORREF colour = GetTextColor(dc);
    DeleteDC(dc);
    return colour;
}

// Blue links would vanish on a blue theme: under a theme they take its text
// colour and stay underlined; without one they are blue.
TEST_F(SecondaryWindowsTest, UnderAThemeTheLinksTakeItsTextColourAndStayUnderlined) {
    // Colours are stored as decimal colour words with red in the lowest byte: RGB(0, 0, 160)
    // becomes 10485760, and 65280 is 0xFF00, pure green.
    ASSERT_TRUE(app.Settings().WriteSetting("Form", "BGColor", std::to_string(RGB(0, 0, 160))));
    ASSERT_TRUE(app.Settings().WriteSetting("Form", "FontColor", "65280"));
    ShowAboutBox(m_main, app);
    HWND box = OnlyWindowTitled(L"About");
    ASSERT_NE(box, nullptr);
    // The window keeps a pointer to its object in its user data. The pointer is good only while
    // the box is open, so it is not used after the close below.
    auto* about = reinterpret_cast<AboutWindow*>(GetWindowLongPtrW(box, GWLP_USERDATA));
    for (int id : {AboutWindow::kTitleId, AboutWindow::kMailId, AboutWindow::kWebSiteId}) {
        EXPECT_EQ(TextColourOf(box, GetDlgItem(box, id)), RGB(0, 255, 0)) << id;
    }
    SendMessageW(box, WM_MOUSEMOVE, 0, MAKELPARAM(300, 10));
    EXPECT_TRUE(about->Underlined(AboutWindow::kMailId)) << "the pointer away from the links";
    EXPECT_TRUE(about->Underlined(AboutWindow::kWebSiteId));
    EXPECT_EQ(Snapshot(box).At(300, 10), static_cast<ColourWord>(RGB(0, 0, 160))) << "the background takes the theme";
    CloseSecondaryWindows();

    ASSERT_TRUE(app.Settings().WriteSetting("Form", "BGColor", ""));
    ASSERT_TRUE(app.Settings().WriteSetting("Form", "FontColor", ""));
    ShowAboutBox(m_main, app);
    box = OnlyWindowTitled(L"About");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextColourOf(box, GetDlgItem(box, AboutWindow::kMailId)), RGB(0, 0, 255)) << "no theme: blue";
    EXPECT_EQ(TextColourOf(box, GetDlgItem(box, AboutWindow::kWebSiteId)), RGB(0, 0, 255));
}

TEST_F(SecondaryWindowsTest, TheLinksOpenThroughTheShellAndCloseTheBox) {
    const MakerSettings maker = MakerSettings::Read(app.Settings());
    // The web link opens just what its label shows; the mail link puts "mailto:" in front of the
    // address.
    const std::pair<int, std::string> cases[] = {{AboutWindow::kWebSiteId, maker.webSite},
                                                 {AboutWindow::kMailId, "mailto:" + maker.supportMail}};
    for (const auto& [link, target] : cases) {
        SCOPED_TRACE(target);
        ShowAboutBox(m_main, app);
        HWND box = OnlyWindowTitled(L"About");
        ASSERT_NE(box, nullptr);
        // Requests pile up over the rounds, so each round counts from where it starts.
        const std::size_t before = shell.Requests().size();
        // The links are static controls, so the click arrives as STN_CLICKED and not as a button's
        // notification.
        SendMessageW(box, WM_COMMAND, MAKEWPARAM(link, STN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, link)));
        ASSERT_EQ(shell.Requests().size(), before + 1);
        EXPECT_EQ(shell.Requests().back().target, target);
        EXPECT_TRUE(WindowsTitled(L"About").empty());
    }
}

TEST_F(SecondaryWindowsTest, UpdatesOpensTheUpdatesPageAndOkCloses) {
    ShowAboutBox(m_main, app);
    HWND box = OnlyWindowTitled(L"About");
    ASSERT_NE(box, nullptr);
    Click(box, AboutWindow::kUpdatesId);
    ASSERT_EQ(shell.Requests().size(), 1u);
    // Only the path is looked for; what stands before it in the target is not checked here.
    EXPECT_NE(shell.Requests().back().target.find(HelpAndUpdates::kUpdatesPath), std::string::npos);
    EXPECT_EQ(OnlyWindowTitled(L"About"), box) << "the box stays";
    Click(box, AboutWindow::kOkId);
    EXPECT_TRUE(WindowsTitled(L"About").empty());
}

TEST_F(SecondaryWindowsTest, TheLinksAreUnderlinedUnderThePointerOnly) {
    ShowAboutBox(m_main, app);
    HWND box = OnlyWindowTitled(L"About");
    ASSERT_NE(box, nullptr);
    auto* about = reinterpret_cast<AboutWindow*>(GetWindowLongPtrW(box, GWLP_USERDATA));
    HWND mail = GetDlgItem(box, AboutWindow::kMailId);
    // While the pointer is over a child, the parent learns of it through WM_SETCURSOR, with the
    // child in wParam. A WM_MOUSEMOVE of its own, as sent below, tells the box that the pointer
    // has left the links.
    SendMessageW(box, WM_SETCURSOR, reinterpret_cast<WPARAM>(mail), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(about->Underlined(AboutWindow::kMailId));
    EXPECT_FALSE(about->Underlined(AboutWindow::kWebSiteId));
    SendMessageW(box, WM_MOUSEMOVE, 0, MAKELPARAM(300, 10));
    EXPECT_FALSE(about->Underlined(AboutWindow::kMailId));
}

// --- Color Selector

class ColourSelectorTest : public SecondaryWindowsTest {
protected:
    // The callback adds to a member of the fixture, which outlives the window, so it may be called
    // at any time until the window closes.
    HWND Open() {
        OpenColourSelector(m_main, app, [this] { ++m_mainColoured; });
        return OnlyWindowTitled(L"Color Selector");
    }
    // Reaches the model through the object pointer in the window's user data. The window must be
    // open, and the reference must not be kept past its closing.
    ColourSelectorModel& Model(HWND window) {
        return reinterpret_cast<ColourSelectorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA))->Model();
    }
    // Turns a point inside a picture into the client coordinates a mouse message carries; x and y
    // may lie outside the picture on purpose.
    static LPARAM At(const RECT& picture, int x, int y) { return MAKELPARAM(picture.left + x, picture.top + y); }
    // CheckRadioButton moves the mark but sends no notification, so the command follows. In this
    // order the option is already marked when the window handles it.
    static void Choose(HWND window, int option) {
        CheckRadioButton(window, ColourSelectorWindow::kFontOptionId, ColourSelectorWindow::kBackOptionId, option);
        Click(window, option);
    }

    int m_mainColoured = 0;
};

TEST_F(ColourSelectorTest, TheColourFieldIsDrawnAsTheFormulasGiveIt) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    const Snapshot shot(window);
    const RECT square = ColourSelectorWindow::kSquare;
    const RECT strip = ColourSelectorWindow::kStrip;
    // The corners catch a drawing that is shifted or a pixel short; the two inner points have
    // unequal x and y, so swapped axes show up too.
    const std::pair<int, int> points[] = {{0, 0}, {255, 0}, {0, 255}, {255, 255}, {100, 37}, {17, 201}};
    for (const auto& [x, y] : points) {
        EXPECT_EQ(shot.At(square.left + x, square.top + y), SquarePixel(x, y)) << x << "," << y;
    }
    // The strip's colour depends on y alone, so one column 8 pixels in is enough. Both ends and
    // their neighbours are checked.
    for (int y : {0, 1, 128, 254, 255}) {
        EXPECT_EQ(shot.At(strip.left + 8, strip.top + y), StripPixel(y)) << y;
    }
}

TEST_F(ColourSelectorTest, APickSetsTheChosenNewColourAndThePreview) {
    const struct {
        int option;
        ColourChoice choice;
        int swatch;  // the new swatch that shows it
    } cases[] = {{ColourSelectorWindow::kFontOptionId, ColourChoice::Font, 2},
                 {ColourSelectorWindow::kBackOptionId, ColourChoice::Background, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.swatch);
        HWND window = Open();
        ASSERT_NE(window, nullptr);
        Choose(window, c.option);
        EXPECT_EQ(Model(window).Selected(), c.choice);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(ColourSelectorWindow::kSquare, 40, 200));
        SendMessageW(window, WM_LBUTTONUP, 0, At(ColourSelectorWindow::kSquare, 40, 200));
        const ColourWord picked = SquarePixel(40, 200);
        EXPECT_EQ(c.choice == ColourChoice::Font ? Model(window).NewFont() : Model(window).NewBack(), picked);
        const Snapshot shot(window);
        const RECT preview = ColourSelectorWindow::kPreview;
        EXPECT_EQ(shot.At((preview.left + preview.right) / 2, (preview.top + preview.bottom) / 2), picked);
        const RECT swatch = ColourSelectorWindow::kSwatches[c.swatch];
        EXPECT_EQ(shot.At(swatch.left + 5, swatch.top + 5), picked);
        if (c.choice == ColourChoice::Background) {
            // A spot on the window's own background. The colour has to show there before anything
            // is saved.
            EXPECT_EQ(shot.At(430, 5), picked) << "the window previews the background";
        }
        CloseSecondaryWindows();
    }
}

TEST_F(ColourSelectorTest, DraggingPicksWithTheLeftButtonAloneAndNeverOutsideTheDrawing) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    const RECT strip = ColourSelectorWindow::kStrip;
    // No option was chosen before, so the pick goes to the font colour, which a new selector
    // starts with.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(strip, 3, 10));
    EXPECT_EQ(Model(window).NewFont(), StripPixel(10));
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(strip, 3, 90));
    EXPECT_EQ(Model(window).NewFont(), StripPixel(90));
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, At(strip, 3, 150));
    EXPECT_EQ(Model(window).NewFont(), StripPixel(90)) << "two buttons held: no pick";
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(strip, 3, 300));
    EXPECT_EQ(Model(window).NewFont(), StripPixel(90)) << "below the drawing: no pick";
    SendMessageW(window, WM_LBUTTONUP, 0, At(strip, 3, 300));
    SendMessageW(window, WM_MOUSEMOVE, 0, At(strip, 3, 40));
    EXPECT_EQ(Model(window).NewFont(), StripPixel(90)) << "no button: no pick";
    // The square's box is larger than its drawing.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(ColourSelectorWindow::kSquare, 258, 5));
    // The drawing is 256 pixels wide, columns 0 to 255, so column 258 is past it although the
    // square's box still contains it. The last colour picked must stay.
    EXPECT_EQ(Model(window).NewFont(), StripPixel(90));
}

TEST_F(ColourSelectorTest, SaveStoresThePairAndColoursTheMainWindowAgain) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    // Taken after opening, so the check below counts what Save adds and not whatever opening may
    // have caused.
    const int colouredAtOpen = m_mainColoured;
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(ColourSelectorWindow::kSquare, 0, 0));
    SendMessageW(window, WM_LBUTTONUP, 0, At(ColourSelectorWindow::kSquare, 0, 0));
    // The first pick went to the font colour; from here on picks go to the background, so the two
    // corners end up under different keys.
    Choose(window, ColourSelectorWindow::kBackOptionId);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(ColourSelectorWindow::kSquare, 255, 255));
    SendMessageW(window, WM_LBUTTONUP, 0, At(ColourSelectorWindow::kSquare, 255, 255));
    Click(window, ColourSelectorWindow::kSaveId);
    EXPECT_EQ(Setting("Form", "FontColor"), std::to_string(SquarePixel(0, 0)));
    EXPECT_EQ(Setting("Form", "BGColor"), std::to_string(SquarePixel(255, 255)));
    EXPECT_EQ(m_mainColoured, colouredAtOpen + 1);
    // Saving turns the new pair into the current one, without the window being opened again.
    EXPECT_EQ(Model(window).CurrentBack(), SquarePixel(255, 255));
    // The stored background now colours the selector itself.
    EXPECT_EQ(Snapshot(window).At(430, 5), SquarePixel(255, 255));
}

TEST_F(ColourSelectorTest, EveryLabelIsWideEnoughForItsText) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    int labels = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        // Class names are not case-sensitive, so they are compared without regard to case.
        if (_wcsicmp(name, L"Static") != 0) continue;
        ++labels;
        SCOPED_TRACE(Utf8TextOf(child));
        const RECT place = PlaceIn(window, child);
        // Strictly less, so each label has at least one pixel to spare.
        EXPECT_LT(TextWidthOf(child), place.right - place.left);
    }
    // Keeps the loop honest: if it found no labels, nothing in it would fail.
    EXPECT_EQ(labels, 7);
}

TEST_F(ColourSelectorTest, SavingAThemePaintsTheLabelsAndOptionBoxesAgain) {
    // They are windows of their own: unless they paint again they keep the
    // old background around their text.
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    // Paints everything still pending from the opening. Otherwise the children would have an
    // update region anyway, and the last check would pass without Save doing anything.
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Choose(window, ColourSelectorWindow::kBackOptionId);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(ColourSelectorWindow::kSquare, 255, 255));
    SendMessageW(window, WM_LBUTTONUP, 0, At(ColourSelectorWindow::kSquare, 255, 255));
    // Once more after the pick, since previewing the background may ask for painting too. What is
    // pending at the end then comes from Save.
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Click(window, ColourSelectorWindow::kSaveId);
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        // The button type is a value in the low style bits, not a flag, so it is masked out and
        // compared. The bits mean this for buttons only, hence the class check beside it below.
        const bool option = (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
        if (_wcsicmp(name, L"Static") != 0 && !(_wcsicmp(name, L"Button") == 0 && option)) continue;
        SCOPED_TRACE(Utf8TextOf(child));
        // Nonzero as long as the control has an area waiting to be painted. The test does not pump
        // messages after Save, so the request is still there to be seen.
        EXPECT_TRUE(GetUpdateRect(child, nullptr, FALSE)) << "it keeps the old colours";
    }
}

TEST_F(ColourSelectorTest, PresetFillsTheNewSwatchesAndDefaultStoresTheDefaultPairAndCloses) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    Click(window, ColourSelectorWindow::kPresetId);
    EXPECT_EQ(Model(window).NewBack(), kPresetBackColour);
    EXPECT_EQ(Model(window).NewFont(), kPresetFontColour);
    EXPECT_EQ(
        Snapshot(window).At(ColourSelectorWindow::kSwatches[3].left + 5, ColourSelectorWindow::kSwatches[3].top + 5),
        kPresetBackColour);
    EXPECT_EQ(Setting("Form", "BGColor"), "") << "Preset writes nothing";
    Click(window, ColourSelectorWindow::kDefaultId);
    // Black as the background and white, 16777215 or 0xFFFFFF, as the font. Unlike Preset, this
    // button stores its pair at once and closes the window.
    EXPECT_EQ(Setting("Form", "BGColor"), "0");
    EXPECT_EQ(Setting("Form", "FontColor"), "16777215");
    EXPECT_TRUE(WindowsTitled(L"Color Selector").empty());
}

// --- Keys, through whatever loop takes the thread's messages

void PumpKey(HWND target, WPARAM key) {
    // Posted, not sent, so that the key passes through a message loop as a typed one does. The
    // loop is a bare one that never calls IsDialogMessage, so Tab, Enter and Escape work only if
    // the windows see to them without their caller's help.
    PostMessageW(target, WM_KEYDOWN, key, 0);
    PostMessageW(target, WM_KEYUP, key, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST_F(SecondaryWindowsTest, TabMovesTheFocusAndEscapeClosesTheLoadDialog) {
    folder.Write("alpha.cfg", "[FORM]\r\n");
    OpenLoadSetDialog(m_main, app, [] {});
    HWND dialog = OnlyWindowTitled(L"Load Settings...");
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, LoadSetWindow::kListId);
    HWND load = GetDlgItem(dialog, LoadSetWindow::kLoadId);
    // No set is chosen, so Load would be disabled, and Tab passes over disabled controls. Enabling
    // it directly gives the focus somewhere to go.
    EnableWindow(load, TRUE);
    SetFocus(list);
    ASSERT_EQ(GetFocus(), list);
    PumpKey(list, VK_TAB);
    EXPECT_EQ(GetFocus(), load);
    PumpKey(load, VK_ESCAPE);
    EXPECT_TRUE(WindowsTitled(L"Load Settings...").empty());
}

TEST_F(SecondaryWindowsTest, EnterAndEscapeCloseTheAboutBox) {
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        ShowAboutBox(m_main, app);
        HWND box = OnlyWindowTitled(L"About");
        ASSERT_NE(box, nullptr);
        HWND updates = GetDlgItem(box, AboutWindow::kUpdatesId);
        // Starting on Updates, one Tab has to reach OK. The key under test then goes to the
        // control that really has the focus.
        SetFocus(updates);
        PumpKey(updates, VK_TAB);
        EXPECT_EQ(GetFocus(), GetDlgItem(box, AboutWindow::kOkId));
        PumpKey(GetFocus(), key);
        EXPECT_TRUE(WindowsTitled(L"About").empty());
        // Enter on the wrong button would have opened the updates page and left a request behind.
        EXPECT_TRUE(shell.Requests().empty()) << "nothing else was pressed";
    }
}

// Enter and Escape press nothing in the windows that have no OK or Cancel.
TEST_F(SecondaryWindowsTest, EnterAndEscapeLeaveTheTutorialAndTheSelectorAlone) {
    OpenTutorialWindow(m_main, app);
    OpenColourSelector(m_main, app, [] {});
    HWND panel = OnlyWindowTitled(L"Simulator");
    HWND selector = OnlyWindowTitled(L"Color Selector");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(selector, nullptr);
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        // The keys go to a button in each window, where a dialog's usual key handling could turn
        // them into a press or a close.
        PumpKey(GetDlgItem(panel, TutorialPanel::kHelpId), key);
        PumpKey(GetDlgItem(selector, ColourSelectorWindow::kPresetId), key);
    }
    EXPECT_EQ(OnlyWindowTitled(L"Simulator"), panel);
    // Preset would only change the swatches, so the checks look at what a wrong press could do
    // otherwise: close a window, turn the tutorial's page or store a colour.
    EXPECT_EQ(OnlyWindowTitled(L"Color Selector"), selector);
    EXPECT_EQ(Utf8TextOf(GetDlgItem(panel, TutorialPanel::kTextId)), Tutorial::kIntro) << "Next was not pressed";
    EXPECT_EQ(Setting("Form", "FontColor"), "") << "Save was not pressed";
}

}  // namespace
}  // namespace tapwell
