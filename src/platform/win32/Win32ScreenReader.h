#pragma once

#include <cstdint>
#include <string>

#include "engine/ScreenReader.h"

struct HDC__;
struct HBITMAP__;

namespace tapwell {

// The Windows desktop's pixels: BitBlt from the screen into a 32-bit
// top-down DIB section selected into a memory DC, both kept between reads
// and made larger only when an area needs it. Areas are in the coordinates
// SetCursorPos takes (the primary monitor's top left corner at 0, 0) and may
// lie on any monitor of the virtual desktop: Size() reaches to its right
// and bottom edges.
class Win32ScreenReader final : public ScreenReader {
public:
    Win32ScreenReader();
    ~Win32ScreenReader() override;
    Win32ScreenReader(const Win32ScreenReader&) = delete;
    Win32ScreenReader& operator=(const Win32ScreenReader&) = delete;

    ScreenSize Size() override;
    std::string CannotRead() override;
    ScreenRead Read(const ScreenRect& area, Image& into) override;

private:
    // The virtual desktop: every monitor's pixels.
    static ScreenRect Desktop();
    bool Reserve(std::int32_t width, std::int32_t height);

    HDC__* m_memory = nullptr;
    HBITMAP__* m_bitmap = nullptr;
    HBITMAP__* m_original = nullptr;
    void* m_bits = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

}  // namespace tapwell
