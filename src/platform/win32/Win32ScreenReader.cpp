#include "platform/win32/Win32ScreenReader.h"

#include <windows.h>

#include <cstring>

namespace tapwell {

Win32ScreenReader::Win32ScreenReader() {
    HDC screen = GetDC(nullptr);
    if (screen) {
        m_memory = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
    }
}

Win32ScreenReader::~Win32ScreenReader() {
    if (m_memory && m_original) SelectObject(m_memory, m_original);
    if (m_bitmap) DeleteObject(m_bitmap);
    if (m_memory) DeleteDC(m_memory);
}

ScreenRect Win32ScreenReader::Desktop() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

ScreenSize Win32ScreenReader::Size() {
    const ScreenRect desktop = Desktop();
    if (desktop.Empty()) return {};
    return {desktop.x + desktop.width, desktop.y + desktop.height};
}

std::string Win32ScreenReader::CannotRead() {
    if (!m_memory) return "The screen cannot be read: Windows gave no drawing context for it.";
    // One pixel tells whether the desktop gives its pixels at all.
    const ScreenRect desktop = Desktop();
    HDC screen = GetDC(nullptr);
    const bool copied =
        screen && Reserve(1, 1) && BitBlt(m_memory, 0, 0, 1, 1, screen, desktop.x, desktop.y, SRCCOPY | CAPTUREBLT);
    if (screen) ReleaseDC(nullptr, screen);
    if (!copied) {
        return "The screen cannot be read: Windows refuses to copy its pixels (a locked desktop, another "
               "session's, or a display without a screen).";
    }
    return {};
}

bool Win32ScreenReader::Reserve(std::int32_t width, std::int32_t height) {
    if (m_bitmap && width <= m_width && height <= m_height) return true;
    const std::int32_t newWidth = width > m_width ? width : m_width;
    const std::int32_t newHeight = height > m_height ? height : m_height;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = newWidth;
    info.bmiHeader.biHeight = -newHeight;  // top-down: rows in reading order
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(m_memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return false;
    HGDIOBJ previous = SelectObject(m_memory, bitmap);
    if (!m_original) m_original = static_cast<HBITMAP>(previous);
    if (m_bitmap) DeleteObject(m_bitmap);
    m_bitmap = bitmap;
    m_bits = bits;
    m_width = newWidth;
    m_height = newHeight;
    return true;
}

ScreenRead Win32ScreenReader::Read(const ScreenRect& area, Image& into) {
    if (area.Empty()) return ScreenRead::Failed("The area to read (" + AreaText(area) + ") is empty.");
    const ScreenRect desktop = Desktop();
    if (!desktop.Contains(area)) {
        return ScreenRead::Failed("The area " + AreaText(area) + " is not wholly on the screen (" + AreaText(desktop) +
                                  ").");
    }
    if (!m_memory) return ScreenRead::Failed("The screen cannot be read: Windows gave no drawing context for it.");
    if (!Reserve(area.width, area.height)) {
        return ScreenRead::Failed("No room for the pixels of " + AreaText(area) + " could be made.");
    }
    HDC screen = GetDC(nullptr);
    if (!screen) return ScreenRead::Failed("Windows gave no drawing context for the screen.");
    // CAPTUREBLT: layered windows (menus, tool tips, faded windows) too.
    const BOOL copied = BitBlt(m_memory, 0, 0, area.width, area.height, screen, area.x, area.y, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);
    if (!copied) {
        return ScreenRead::Failed("Windows did not copy the screen's pixels of " + AreaText(area) +
                                  " (the desktop may be locked or on another session).");
    }
    GdiFlush();
    into.width = area.width;
    into.height = area.height;
    into.pixels.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    const auto* source = static_cast<const Pixel*>(m_bits);
    Pixel* out = into.pixels.data();
    for (std::int32_t y = 0; y < area.height; ++y) {
        const Pixel* row = source + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
        for (std::int32_t x = 0; x < area.width; ++x) out[x] = row[x] | 0xFF000000u;
        out += area.width;
    }
    return ScreenRead::Done();
}

}  // namespace tapwell
