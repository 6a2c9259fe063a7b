// A window for the end-to-end tests to click and type into. Every click it
// receives and every character typed goes to the log file named on the
// command line, one line each, written at once:
//   click left 210 160      (the button, then the pointer in screen pixels)
//   char a                  (the character, as UTF-8)
//   key 0x0D                (a control character, in hexadecimal)
// The first line, "ready", says the window is up.
//   TargetProgram.exe LOG [X Y WIDTH HEIGHT [PX PY MS]]
// With PX PY MS: MS milliseconds after "ready" the known picture
// (tests/helpers/KnownPicture.h) is drawn at PX, PY of the window, and the
// log says where on the screen, once it is drawn:
//   shown 310 220
#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "helpers/KnownPicture.h"

namespace {

// Where the known picture goes in the window, and whether it is shown yet.
POINT g_pictureAt{0, 0};
bool g_pictureShown = false;
constexpr UINT_PTR kShowTimer = 1;

void DrawPicture(HDC dc) {
    const int side = tapwell::test::kKnownPictureSide;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const tapwell::Pixel p = tapwell::test::KnownPicturePixel(x, y);
            SetPixel(dc, g_pictureAt.x + x, g_pictureAt.y + y,
                     RGB(tapwell::PixelRed(p), tapwell::PixelGreen(p), tapwell::PixelBlue(p)));
        }
    }
}

FILE* g_log = nullptr;

void Log(const std::string& line) {
    if (g_log == nullptr) return;
    std::fputs(line.c_str(), g_log);
    std::fputc('\n', g_log);
    std::fflush(g_log);
}

void LogClick(HWND window, const char* button, LPARAM lParam) {
    POINT where{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &where);
    Log(std::string("click ") + button + " " + std::to_string(where.x) + " " + std::to_string(where.y));
}

std::string Utf8(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

wchar_t g_highSurrogate = 0;

void LogCharacter(wchar_t c) {
    if (c >= 0xD800 && c < 0xDC00) {
        g_highSurrogate = c;
        return;
    }
    if (c >= 0xDC00 && c < 0xE000 && g_highSurrogate != 0) {
        const wchar_t pair[2] = {g_highSurrogate, c};
        g_highSurrogate = 0;
        Log("char " + Utf8(pair, 2));
        return;
    }
    if (c < 0x20 || c == 0x7F) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "key 0x%02X", static_cast<unsigned>(c));
        Log(hex);
        return;
    }
    Log("char " + Utf8(&c, 1));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN: LogClick(window, "left", lParam); return 0;
        case WM_RBUTTONDOWN: LogClick(window, "right", lParam); return 0;
        case WM_MBUTTONDOWN: LogClick(window, "middle", lParam); return 0;
        // A quick second click arrives as a double click: still a click.
        case WM_LBUTTONDBLCLK: LogClick(window, "left", lParam); return 0;
        case WM_RBUTTONDBLCLK: LogClick(window, "right", lParam); return 0;
        case WM_MBUTTONDBLCLK: LogClick(window, "middle", lParam); return 0;
        case WM_CHAR: LogCharacter(static_cast<wchar_t>(wParam)); return 0;
        case WM_TIMER:
            if (wParam == kShowTimer) {
                KillTimer(window, kShowTimer);
                g_pictureShown = true;
                InvalidateRect(window, nullptr, FALSE);
                UpdateWindow(window);
                GdiFlush();
                POINT screen = g_pictureAt;
                ClientToScreen(window, &screen);
                Log("shown " + std::to_string(screen.x) + " " + std::to_string(screen.y));
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (g_pictureShown) DrawPicture(dc);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2) return 2;
    g_log = _wfopen(arguments[1], L"wb");
    if (g_log == nullptr) return 3;
    int place[4] = {100, 100, 400, 300};
    for (int i = 0; i < 4 && i + 2 < count; ++i) place[i] = _wtoi(arguments[i + 2]);
    int showAfter = -1;
    if (count >= 9) {
        g_pictureAt = {_wtoi(arguments[6]), _wtoi(arguments[7])};
        showAfter = _wtoi(arguments[8]);
    }
    LocalFree(arguments);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"TapwellTestTarget";
    RegisterClassExW(&windowClass);
    // No frame: the client area is the whole window, where it was asked to be.
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Tapwell test target", WS_POPUP | WS_VISIBLE, place[0],
                                  place[1], place[2], place[3], nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 4;
    SetForegroundWindow(window);
    SetFocus(window);
    UpdateWindow(window);
    Log("ready");
    if (showAfter >= 0) SetTimer(window, kShowTimer, static_cast<UINT>(showAfter), nullptr);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    std::fclose(g_log);
    return 0;
}
