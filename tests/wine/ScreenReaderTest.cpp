// The Windows screen reader against windows of this process that paint
// known colours and the known picture.
#include "platform/win32/Win32ScreenReader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "contracts/ScreenReaderContract.h"
#include "engine/ScreenMatch.h"
#include "helpers/KnownPicture.h"

namespace tapwell {
namespace {

// Checks Win32ScreenReader against pop-up windows that this process paints itself, so the expected
// pixels are known. Painter creates each window, leaves the Face to draw in the window's user
// data, where FaceProc finds it, and drains the message queue before Show returns; a reader looks
// at the screen only after that. The contract suite reaches the same path through
// Win32ScreenReaderSubject, which turns a colour request into a Show call, and the two tests at
// the end check the desktop's size and the known picture directly.
void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// What a painted window shows: one colour, or the known picture.
struct Face {
    // Used only when picture is false.
    COLORREF colour = 0;
    bool picture = false;
};

LRESULT CALLBACK FaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // Needed even when there is no face: BeginPaint validates the window, and without that
        // WM_PAINT would keep coming and PumpMessages would never run dry.
        HDC dc = BeginPaint(window, &paint);
        const auto* face = reinterpret_cast<const Face*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        RECT client;
        GetClientRect(window, &client);
        if (face && face->picture) {
            // Drawn unscaled from the client corner. The pop-up has no frame, so picture pixel (5,
            // 2) of a window at (123, 77) lands on screen pixel (128, 79).
            const int side = test::kKnownPictureSide;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const Pixel p = test::KnownPicturePixel(x, y);
                    SetPixel(dc, x, y, RGB(PixelRed(p), PixelGreen(p), PixelBlue(p)));
                }
            }
        } else if (face) {
            HBRUSH brush = CreateSolidBrush(face->colour);
            FillRect(dc, &client, brush);
            DeleteObject(brush);
        }
        EndPaint(window, &paint);
        return 0;
    }
    // Nonzero says the background is dealt with; WM_PAINT alone decides the pixels.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Pop-up windows without a frame, over everything, each painted before
// Show returns.
class Painter {
public:
    Painter() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = FaceProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TapwellScreenFace";
        // The class stays registered, so a second Painter's call fails and the existing class,
        // with the same FaceProc, serves it.
        RegisterClassW(&windowClass);
    }
    // The windows go first, while the faces they point to still exist: members are freed only
    // after this body.
    ~Painter() {
        for (HWND window : m_windows) DestroyWindow(window);
        PumpMessages();
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void Show(const ScreenRect& area, Face face) {
        // On the heap, so the address a window holds stays good when the vector grows.
        m_faces.push_back(std::make_unique<Face>(face));
        HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"TapwellScreenFace", L"",
                                      WS_POPUP, area.x, area.y, area.width, area.height, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        // A failure here leaves Show only; the calling test runs on.
        ASSERT_NE(window, nullptr);
        // Must precede UpdateWindow, which calls FaceProc at once.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_faces.back().get()));
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        PumpMessages();
        // GDI may batch drawing calls; this carries them out before anyone reads the screen.
        GdiFlush();
        m_windows.push_back(window);
    }

private:
    std::vector<std::unique_ptr<Face>> m_faces;
    std::vector<HWND> m_windows;
};

class Win32ScreenReaderSubject : public contract::ScreenReaderSubject {
public:
    ScreenReader& Reader() override { return m_reader; }
    void Paint(const ScreenRect& area, Pixel colour) override {
        m_painter.Show(area, {RGB(PixelRed(colour), PixelGreen(colour), PixelBlue(colour)), false});
    }

private:
    Painter m_painter;
    Win32ScreenReader m_reader;
};

using contract::ScreenReaderContract;
INSTANTIATE_TEST_SUITE_P(Win32, ScreenReaderContract,
                         ::testing::Values(contract::ScreenReaderBackend{
                             "Win32", [] { return std::make_unique<Win32ScreenReaderSubject>(); }}),
                         contract::ScreenReaderBackendName);

// The screen is the virtual desktop, as far as the pointer goes.
TEST(ScreenReaderTest, TheSizeReachesTheVirtualDesktopsEdges) {
    Win32ScreenReader reader;
    const ScreenSize size = reader.Size();
    // Size is the right and bottom edge, not the extent: a desktop from -1920 that is 3840 wide
    // gives 1920.
    EXPECT_EQ(size.width, GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(size.height, GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_GE(size.width, GetSystemMetrics(SM_CXSCREEN));
}

// A window shows the known picture: read, it is that picture, also after a
// larger read and a smaller one (the kept bitmap's rows), and it is found
// at that pixel.
TEST(ScreenReaderTest, TheKnownPictureReadsAsItIsAndIsFoundWhereItIs) {
    Painter painter;
    const Image known = test::KnownPicture();
    painter.Show({0, 0, 400, 300}, {RGB(255, 255, 255), false});
    // Shown second, so it lies above the white window.
    painter.Show({123, 77, known.width, known.height}, {0, true});
    Win32ScreenReader reader;
    Image read;
    ASSERT_TRUE(reader.Read({123, 77, known.width, known.height}, read));
    EXPECT_EQ(read, known);
    Image around;
    ASSERT_TRUE(reader.Read({0, 0, 400, 300}, around));
    // One pixel left of the picture's first column, 123, so still white.
    EXPECT_EQ(around.At(122, 77), MakePixel(255, 255, 255));
    PictureFinder finder(known);
    const std::optional<PictureMatch> match = finder.Find(around, 0.9);
    ASSERT_TRUE(match.has_value());
    // The read began at (0, 0), so positions in the image equal screen positions.
    EXPECT_EQ(match->x, 123);
    EXPECT_EQ(match->y, 77);
    ASSERT_TRUE(reader.Read({123, 77, known.width, known.height}, read));
    EXPECT_EQ(read, known);
}

}  // namespace
}  // namespace tapwell
