// Watches a rectangle of the screen for red, for the Escape benchmark: every
// millisecond or so it copies the rectangle and writes a line to the log
// whenever red appears in it or leaves it, with the wall-clock time:
//   1734370000123.456 red      (milliseconds since 1970, then "red" or "clear")
// The first line, "ready", says it watches.
//   RedWatch.exe LOG X Y WIDTH HEIGHT
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double NowMilliseconds() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // File time counts 100 ns from 1601; Unix time from 1970.
    return static_cast<double>(ticks - 116444736000000000ULL) / 10000.0;
}

bool HasRed(HDC screen, HDC memory, int x, int y, int width, int height, std::vector<DWORD>& pixels, BITMAPINFO& info) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
    SelectObject(memory, old);
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    for (DWORD p : pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r >= 200 && g <= 60 && b <= 60) return true;
    }
    return false;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    if (count < 6) return 2;
    FILE* log = _wfopen(arguments[1], L"wb");
    if (log == nullptr) return 3;
    const int x = _wtoi(arguments[2]), y = _wtoi(arguments[3]);
    const int width = _wtoi(arguments[4]), height = _wtoi(arguments[5]);
    if (width <= 0 || height <= 0) return 4;
    timeBeginPeriod(1);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::fputs("ready\n", log);
    std::fflush(log);
    int last = -1;
    for (;;) {
        const int red = HasRed(screen, memory, x, y, width, height, pixels, info) ? 1 : 0;
        if (red != last) {
            std::fprintf(log, "%.3f %s\n", NowMilliseconds(), red ? "red" : "clear");
            std::fflush(log);
            last = red;
        }
        Sleep(1);  // fixed: a look every millisecond, how finely the change is timed
    }
}
