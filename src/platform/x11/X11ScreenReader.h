#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ScreenReader.h"

struct _XDisplay;

namespace tapwell {

// The X screen's pixels, on a connection of its own (the reader may be used
// while other parts of the program talk to the server on theirs). Through
// MIT-SHM where the server shares memory with us (a segment as large as the
// screen, attached once, that the server writes the area asked into), and
// with XGetImage otherwise; only the area asked is read. Any TrueColor
// visual of 15 to 32 bits a pixel is converted to 32-bit pixels.
class X11ScreenReader final : public ScreenReader {
public:
    // `displayName` null: $DISPLAY. Null with `problem` set when the display
    // cannot be opened or its visual holds no true colours.
    static std::unique_ptr<X11ScreenReader> Open(const char* displayName, std::string& problem);
    // `useSharedMemory` false: XGetImage alone, as on a server that does not share memory.
    static std::unique_ptr<X11ScreenReader> Open(const char* displayName, bool useSharedMemory, std::string& problem);
    ~X11ScreenReader() override;
    X11ScreenReader(const X11ScreenReader&) = delete;
    X11ScreenReader& operator=(const X11ScreenReader&) = delete;

    ScreenSize Size() override;
    ScreenRead Read(const ScreenRect& area, Image& into) override;

    // Whether reads go through shared memory.
    bool UsesSharedMemory() const { return m_shm != nullptr; }

    // How a pixel of the server's image is laid out (public for the tests of
    // the conversion).
    struct Layout {
        int bitsPerPixel = 32;
        bool mostSignificantFirst = false;
        unsigned long redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF;
    };
    // Converts `rows` rows of `width` pixels, `stride` bytes apart, to pixels.
    static void Convert(const Layout& layout, const unsigned char* data, std::int32_t width, std::int32_t rows,
                        std::int32_t stride, Image& into);

private:
    struct Shared;
    X11ScreenReader(_XDisplay* display, unsigned long root, Layout layout);
    bool AttachSharedMemory();
    ScreenRead ReadShared(const ScreenRect& area, Image& into);
    ScreenRead ReadPlain(const ScreenRect& area, Image& into);

    _XDisplay* m_display;
    unsigned long m_root;
    Layout m_layout;
    int m_depth = 24;
    void* m_visual = nullptr;
    std::unique_ptr<Shared> m_shm;
};

}  // namespace tapwell
