/*
 * Copies a rectangle of the root window into an Image of 8-bit channels. Open checks that the
 * default visual holds direct colour masks and records the pixel layout, then tries to set up a
 * shared memory segment. Read checks the area against the current screen size and picks the shared
 * path when the segment exists and is large enough, otherwise the plain one; the shared path falls
 * back to the plain one when it fails. Both end in Convert, which turns the server's pixel format
 * into the program's.
 */
#include "platform/x11/X11ScreenReader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <bit>
#include <cstring>

namespace tapwell {

namespace {

// What a request on the reader's connection was refused with; the handler
// is in place only around the requests that the server may refuse.
std::atomic<int> refusalCode{0};

// Returning lets the program go on, where Xlib's default handler would end it. The code is left
// for AttachSharedMemory to test after its sync.
int NoteRefusal(Display* /*display*/, XErrorEvent* event) {
    refusalCode = event->error_code;
    return 0;
}

// A colour channel's place in a pixel, and how to widen it to 8 bits.
struct Channel {
    unsigned long mask = 0;
    int shift = 0;
    int bits = 0;

    // Mask 0xF800 gives shift 11 and 5 bits. An empty mask would count as many trailing zeros as
    // the type has bits, and shifting by that is undefined, hence the 0.
    explicit Channel(unsigned long m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
    int Value(unsigned long pixel) const {
        const unsigned long value = (pixel & mask) >> shift;
        // Wider channels keep their top 8 bits: in a 10-bit channel 1023 >> 2 is 255.
        if (bits >= 8) return static_cast<int>(value >> (bits - 8));
        if (bits == 0) return 0;
        // Narrow channels are scaled so that full stays full, with half of top added to round to
        // nearest. With 5 bits top is 31: 31 becomes 7920 / 31 = 255, and 16 becomes 4095 / 31 =
        // 132.
        const unsigned long top = (1ul << bits) - 1;
        return static_cast<int>((value * 255 + top / 2) / top);
    }
};

}  // namespace

// Kept on the heap because images made by XShmCreateImage hold a pointer to info; moving the
// unique_ptr leaves its address unchanged.
struct X11ScreenReader::Shared {
    XShmSegmentInfo info{};
    std::size_t capacity = 0;
};

std::unique_ptr<X11ScreenReader> X11ScreenReader::Open(const char* displayName, std::string& problem) {
    return Open(displayName, true, problem);
}

std::unique_ptr<X11ScreenReader> X11ScreenReader::Open(const char* displayName, bool useSharedMemory,
                                                       std::string& problem) {
    Display* display = XOpenDisplay(displayName);
    if (!display) {
        // With no name given, XDisplayName tells which display Xlib tried, so the message can name
        // it.
        const char* name = displayName ? displayName : XDisplayName(nullptr);
        problem = "The screen cannot be read: cannot open the X display \"" + std::string(name ? name : "") + "\".";
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    // The colour masks describe pixels directly only in these two classes; in the others a pixel
    // is an index into a colour map.
    const bool trueColour = info && count > 0 && (info->c_class == TrueColor || info->c_class == DirectColor);
    if (info) XFree(info);
    int bitsPerPixel = 0;
    int formats = 0;
    if (XPixmapFormatValues* list = XListPixmapFormats(display, &formats)) {
        for (int i = 0; i < formats; ++i) {
            // Depth counts the meaningful bits, not the storage: a depth of 24 is commonly stored
            // in 32 bits. Convert steps through memory by the storage size.
            if (list[i].depth == depth) bitsPerPixel = list[i].bits_per_pixel;
        }
        XFree(list);
    }
    if (!trueColour || (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
        problem = "The screen cannot be read: the X display's default visual (depth " + std::to_string(depth) +
                  ") holds no true colours of 16 to 32 bits a pixel.";
        XCloseDisplay(display);
        return nullptr;
    }
    Layout layout;
    layout.bitsPerPixel = bitsPerPixel;
    layout.mostSignificantFirst = ImageByteOrder(display) == MSBFirst;
    layout.redMask = visual->red_mask;
    layout.greenMask = visual->green_mask;
    layout.blueMask = visual->blue_mask;
    std::unique_ptr<X11ScreenReader> reader(new X11ScreenReader(display, RootWindow(display, screen), layout));
    // ReadShared needs the depth and visual to describe the segment to Xlib; the constructor does
    // not set them.
    reader->m_depth = depth;
    reader->m_visual = visual;
    // The result can be ignored: on failure m_shm stays null and Read takes the plain path.
    if (useSharedMemory) reader->AttachSharedMemory();
    return reader;
}

X11ScreenReader::X11ScreenReader(Display* display, unsigned long root, Layout layout)
    : m_display(display), m_root(root), m_layout(layout) {}

X11ScreenReader::~X11ScreenReader() {
    if (m_shm) {
        // The server is told to let go first, and the sync sees that through before our own
        // mapping goes and the connection closes.
        XShmDetach(m_display, &m_shm->info);
        XSync(m_display, False);
        shmdt(m_shm->info.shmaddr);
    }
    XCloseDisplay(m_display);
}

bool X11ScreenReader::AttachSharedMemory() {
    if (!XShmQueryExtension(m_display)) return false;
    const ScreenSize size = Size();
    if (size.width <= 0 || size.height <= 0) return false;
    auto shared = std::make_unique<Shared>();
    // Room for the whole screen at 4 bytes a pixel, whatever the format.
    shared->capacity = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4;
    shared->info.shmid = shmget(IPC_PRIVATE, shared->capacity, IPC_CREAT | 0600);
    if (shared->info.shmid < 0) return false;
    void* address = shmat(shared->info.shmid, nullptr, 0);
    // shmat signals failure with -1, not null. The segment must be removed here, since System V
    // segments outlive the process that made them.
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(shared->info.shmid, IPC_RMID, nullptr);
        return false;
    }
    shared->info.shmaddr = static_cast<char*>(address);
    shared->info.readOnly = False;
    // A server on another machine refuses the attach; it says so only
    // once the request is handled.
    XSync(m_display, False);
    // The sync above has already delivered errors from earlier requests to the old handler, so
    // they are not mistaken for a refused attach. The sync after the attach brings its own error
    // in while NoteRefusal is still installed.
    refusalCode = 0;
    XErrorHandler previous = XSetErrorHandler(NoteRefusal);
    const Bool attached = XShmAttach(m_display, &shared->info);
    XSync(m_display, False);
    XSetErrorHandler(previous);
    // Gone once both sides detach, also if the program ends without a word.
    shmctl(shared->info.shmid, IPC_RMID, nullptr);
    // XShmAttach's result alone does not tell of a refusal by the server, so the noted code is
    // tested too. The segment is already marked for removal, so detaching is all the cleanup left.
    if (!attached || refusalCode != 0) {
        shmdt(shared->info.shmaddr);
        return false;
    }
    m_shm = std::move(shared);
    return true;
}

ScreenSize X11ScreenReader::Size() {
    Window rootReturn = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // Asks the server each time, so a screen resized since the connection opened is measured as it
    // is now.
    if (!XGetGeometry(m_display, m_root, &rootReturn, &x, &y, &width, &height, &border, &depth)) return {};
    return {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

ScreenRead X11ScreenReader::Read(const ScreenRect& area, Image& into) {
    if (area.Empty()) return ScreenRead::Failed("The area to read (" + AreaText(area) + ") is empty.");
    const ScreenSize size = Size();
    // The server answers a request reaching outside the root window with an error rather than a
    // clipped image, so such areas are turned away here.
    if (!ScreenRect{0, 0, size.width, size.height}.Contains(area)) {
        return ScreenRead::Failed("The area " + AreaText(area) + " is not wholly on the screen (" +
                                  std::to_string(size.width) + " x " + std::to_string(size.height) + ").");
    }
    // The capacity is fixed when the segment is made. One made for 1920 x 1080 holds 8294400
    // bytes; if the screen grows, a 2560 x 1440 read needs 14745600 and goes the plain way.
    const std::size_t bytes = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4;
    if (m_shm && bytes <= m_shm->capacity) return ReadShared(area, into);
    return ReadPlain(area, into);
}

ScreenRead X11ScreenReader::ReadShared(const ScreenRect& area, Image& into) {
    // Makes only a header over the segment; no pixel memory is allocated, and each read overwrites
    // the last one's pixels. Convert must therefore copy them out before the next read.
    XImage* image = XShmCreateImage(m_display, static_cast<Visual*>(m_visual), static_cast<unsigned int>(m_depth),
                                    ZPixmap, m_shm->info.shmaddr, &m_shm->info, static_cast<unsigned int>(area.width),
                                    static_cast<unsigned int>(area.height));
    if (!image) return ReadPlain(area, into);
    const Bool read = XShmGetImage(m_display, m_root, image, area.x, area.y, AllPlanes);
    if (read)
        Convert(m_layout, reinterpret_cast<unsigned char*>(image->data), area.width, area.height, image->bytes_per_line,
                into);
    image->data = nullptr;  // the segment's, not the image's to free
    XDestroyImage(image);
    if (!read) return ReadPlain(area, into);
    return ScreenRead::Done();
}

ScreenRead X11ScreenReader::ReadPlain(const ScreenRect& area, Image& into) {
    XImage* image = XGetImage(m_display, m_root, area.x, area.y, static_cast<unsigned int>(area.width),
                              static_cast<unsigned int>(area.height), AllPlanes, ZPixmap);
    if (!image) return ScreenRead::Failed("The X server did not give the pixels of " + AreaText(area) + ".");
    // The returned image states its own storage size and byte order, which replace those noted at
    // opening; the colour masks are kept.
    Layout layout = m_layout;
    layout.bitsPerPixel = image->bits_per_pixel;
    layout.mostSignificantFirst = image->byte_order == MSBFirst;
    Convert(layout, reinterpret_cast<unsigned char*>(image->data), area.width, area.height, image->bytes_per_line,
            into);
    // Here the image owns its pixels and frees them too, so this must follow Convert.
    XDestroyImage(image);
    return ScreenRead::Done();
}

void X11ScreenReader::Convert(const Layout& layout, const unsigned char* data, std::int32_t width, std::int32_t rows,
                              std::int32_t stride, Image& into) {
    into.width = width;
    into.height = rows;
    into.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    Pixel* out = into.pixels.data();
    const bool plain = layout.bitsPerPixel == 32 && !layout.mostSignificantFirst && layout.redMask == 0xFF0000 &&
                       layout.greenMask == 0xFF00 && layout.blueMask == 0xFF;
    if constexpr (std::endian::native == std::endian::little) {
        if (plain) {
            // The common case: the server's words are our pixels but for alpha.
            for (std::int32_t y = 0; y < rows; ++y) {
                // Rows are found by stride, not width, because the server may pad them. The
                // product is taken in ptrdiff_t so that a large image does not overflow int.
                const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
                std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
                for (std::int32_t x = 0; x < width; ++x) out[x] |= 0xFF000000u;
                out += width;
            }
            return;
        }
    }
    const Channel red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
    const int bytesPerPixel = layout.bitsPerPixel / 8;
    for (std::int32_t y = 0; y < rows; ++y) {
        const unsigned char* p = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (std::int32_t x = 0; x < width; ++x, p += bytesPerPixel) {
            unsigned long word = 0;
            for (int b = 0; b < bytesPerPixel; ++b) {
                // Builds the pixel's value whatever this machine's own byte order. For the 16-bit
                // pixel 0xF800, bytes F8 00 sent most significant first are shifted by 8 and 0;
                // sent the other way as 00 F8, by 0 and 8. Both give 0xF800, which a red mask of
                // 0xF800 turns into 31 and then 255.
                const int shift = layout.mostSignificantFirst ? (bytesPerPixel - 1 - b) * 8 : b * 8;
                word |= static_cast<unsigned long>(p[b]) << shift;
            }
            *out++ = MakePixel(red.Value(word), green.Value(word), blue.Value(word));
        }
    }
}

}  // namespace tapwell
