// The X11 screen reader on Xvfb: the contract with and without shared
// memory, other visuals' pixels, and the known picture the target shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "helpers/TargetWindow.h"
#include "helpers/XvfbServer.h"
#include "contracts/ScreenReaderContract.h"
#include "engine/ScreenMatch.h"
#include "helpers/KnownPicture.h"
#include "platform/x11/X11ScreenReader.h"

// Last: Xlib's macros (None, Status) clash with names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::XvfbServer;

// Windows of one colour each, without a frame, over everything: made on a
// connection of the test's own and shown once the server has drawn them.
class XPainter {
public:
    // XOpenDisplay returns null when it can't connect, so Connected() has to be checked before the
    // first Paint(). The destructor closes the connection, and with it the server destroys the
    // windows made on it, so painted areas last as long as the painter does.
    explicit XPainter(const std::string& displayName) : m_display(XOpenDisplay(displayName.c_str())) {}
    ~XPainter() {
        if (m_display) XCloseDisplay(m_display);
    }
    // A copy would hold the same Display pointer and close it a second time.
    XPainter(const XPainter&) = delete;
    XPainter& operator=(const XPainter&) = delete;
    bool Connected() const { return m_display != nullptr; }

    // Needs an open connection. ASSERT_NE returns from this function only: if the colour can't be
    // allocated, the test is marked failed but the caller carries on with nothing painted.
    void Paint(const ScreenRect& area, Pixel colour) {
        const int screen = DefaultScreen(m_display);
        XColor wanted{};
        // X colour channels have 16 bits. Multiplying by 257 repeats the byte in both halves, so
        // 0x80 becomes 0x8080 and 255 becomes 65535, full intensity.
        wanted.red = static_cast<unsigned short>(PixelRed(colour) * 257);
        wanted.green = static_cast<unsigned short>(PixelGreen(colour) * 257);
        wanted.blue = static_cast<unsigned short>(PixelBlue(colour) * 257);
        // XAllocColor fills in wanted.pixel, the value that stands for this colour in the screen's
        // default visual, so the same code paints on 24-bit and 16-bit servers.
        ASSERT_NE(XAllocColor(m_display, DefaultColormap(m_display, screen), &wanted), 0);
        XSetWindowAttributes attributes{};
        // Override-redirect keeps a window manager from moving or framing the window, so it covers
        // exactly the area asked for.
        attributes.override_redirect = True;
        attributes.background_pixel = wanted.pixel;
        const Window window =
            XCreateWindow(m_display, RootWindow(m_display, screen), area.x, area.y,
                          static_cast<unsigned int>(area.width), static_cast<unsigned int>(area.height), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        // Earlier windows are not removed, so the new one has to be raised to show where areas
        // overlap.
        XMapRaised(m_display, window);
        // Handled, background drawn, before any request of another connection that follows.
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

// Gives the contract tests a server, a painter and a reader of their own. The painter and the
// reader use separate connections, which is why Paint() has to sync before the next read.
class X11ScreenReaderSubject : public contract::ScreenReaderSubject {
public:
    // On failure this leaves null members behind instead of reporting; Ready() turns them into a
    // plain false.
    explicit X11ScreenReaderSubject(bool sharedMemory) {
        if (m_server.Name().empty()) return;
        m_painter = std::make_unique<XPainter>(m_server.Name());
        std::string problem;
        m_reader = X11ScreenReader::Open(m_server.Name().c_str(), sharedMemory, problem);
        m_sharedMemory = sharedMemory;
    }
    // The painter is created before the reader, so a non-null reader means m_painter can be
    // dereferenced. The last check rejects a reader that uses another way of reading than the one
    // requested; otherwise the shared memory run could pass without testing shared memory.
    bool Ready() const { return m_reader && m_painter->Connected() && m_reader->UsesSharedMemory() == m_sharedMemory; }
    ScreenReader& Reader() override { return *m_reader; }
    void Paint(const ScreenRect& area, Pixel colour) override { m_painter->Paint(area, colour); }

private:
    // Declared first so that it is destroyed last, after the reader and the painter that are
    // connected to it.
    XvfbServer m_server;
    std::unique_ptr<XPainter> m_painter;
    std::unique_ptr<X11ScreenReader> m_reader;
    bool m_sharedMemory = false;
};

// Each call of the returned factory builds a fresh subject with its own server, or gives nullptr
// if that subject isn't ready. The flag is captured by value because the factory outlives this
// call.
contract::ScreenReaderBackend X11Backend(const std::string& name, bool sharedMemory) {
    return {name, [sharedMemory]() -> std::unique_ptr<contract::ScreenReaderSubject> {
                auto subject = std::make_unique<X11ScreenReaderSubject>(sharedMemory);
                if (!subject->Ready()) return nullptr;
                return subject;
            }};
}

using contract::ScreenReaderContract;
INSTANTIATE_TEST_SUITE_P(X11, ScreenReaderContract,
                         ::testing::Values(X11Backend("SharedMemory", true), X11Backend("GetImage", false)),
                         contract::ScreenReaderBackendName);

// The server's pixel words, as each layout lays them out, read back as pixels.
TEST(X11ScreenReaderConvertTest, EveryLayoutGivesThePixelsItHolds) {
    // The layout values are, in order: bits per pixel, whether the most significant byte comes
    // first, then the red, green and blue masks.
    struct Case {
        const char* name;
        X11ScreenReader::Layout layout;
        std::vector<unsigned char> bytes;  // two pixels
        Pixel first, second;
    };
    // In the first case the bytes 30 20 10 00 form the word 0x00102030, and the masks pick out red
    // 0x10, green 0x20 and blue 0x30. The 0x7F in its second pixel lies outside all masks and must
    // not affect the result. Narrower channels are scaled to 0..255: in the 5-5-5 case 10 42 is
    // 0x4210, 16 in each channel, and 16 * 255 / 31 rounds to 132.
    const std::vector<Case> cases = {
        {"32 bits, least significant byte first",
         {32, false, 0xFF0000, 0xFF00, 0xFF},
         {0x30, 0x20, 0x10, 0x00, 0xFF, 0x80, 0x01, 0x7F},
         MakePixel(0x10, 0x20, 0x30),
         MakePixel(0x01, 0x80, 0xFF)},
        {"32 bits, most significant byte first",
         {32, true, 0xFF0000, 0xFF00, 0xFF},
         {0x00, 0x10, 0x20, 0x30, 0x7F, 0x01, 0x80, 0xFF},
         MakePixel(0x10, 0x20, 0x30),
         MakePixel(0x01, 0x80, 0xFF)},
        {"32 bits, blue in the high byte",
         {32, false, 0xFF, 0xFF00, 0xFF0000},
         {0x30, 0x20, 0x10, 0x00, 0x00, 0x00, 0xFF, 0x00},
         MakePixel(0x30, 0x20, 0x10),
         MakePixel(0, 0, 0xFF)},
        {"24 bits packed",
         {24, false, 0xFF0000, 0xFF00, 0xFF},
         {0x03, 0x02, 0x01, 0xFF, 0xFE, 0xFD},
         MakePixel(1, 2, 3),
         MakePixel(0xFD, 0xFE, 0xFF)},
        {"16 bits 5-6-5",
         {16, false, 0xF800, 0x07E0, 0x001F},
         {0x00, 0xF8, 0xFF, 0x07},
         MakePixel(255, 0, 0),
         MakePixel(0, 255, 255)},
        {"15 bits 5-5-5",
         {16, false, 0x7C00, 0x03E0, 0x001F},
         {0x10, 0x42, 0x00, 0x00},
         MakePixel(132, 132, 132),
         MakePixel(0, 0, 0)},
        {"30 bits 10-10-10",
         {32, false, 0x3FF00000, 0xFFC00, 0x3FF},
         {0xFF, 0x03, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F},
         MakePixel(0, 0, 255),
         MakePixel(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        // Every case holds two pixels, so half its size is the pixel size: 4, 3 or 2 bytes.
        const auto bytesPerPixel = static_cast<std::int32_t>(c.bytes.size() / 2);
        // One row of two pixels, and a second row that must not be read.
        std::vector<unsigned char> data = c.bytes;
        // The filler covers the 4 bytes of row padding and a full second row, at most 12 bytes, so
        // a stray read gives wrong pixels instead of leaving the buffer.
        data.resize(data.size() + 16, 0xAB);
        X11ScreenReader::Convert(c.layout, data.data(), 2, 1, bytesPerPixel * 2 + 4, image);
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 1);
        EXPECT_EQ(image.At(0, 0), c.first) << std::hex << image.At(0, 0);
        EXPECT_EQ(image.At(1, 0), c.second) << std::hex << image.At(1, 0);
    }
}

// Rows are read `stride` bytes apart, not packed.
TEST(X11ScreenReaderConvertTest, RowsFollowTheStride) {
    // Each row is one 4-byte pixel and 4 bytes of padding. With a stride of 8 the second row
    // starts at the 2; a packed read would take the 9s instead.
    const std::vector<unsigned char> data = {1, 0, 0, 0, 9, 9, 9, 9, 2, 0, 0, 0, 9, 9, 9, 9};
    Image image;
    X11ScreenReader::Convert({}, data.data(), 1, 2, 8, image);
    ASSERT_EQ(image.pixels.size(), 2u);
    EXPECT_EQ(image.At(0, 0), MakePixel(0, 0, 1));
    EXPECT_EQ(image.At(0, 1), MakePixel(0, 0, 2));
}

// A server of 16 bits a pixel: the colours it holds exactly read as themselves.
TEST(X11ScreenReaderDepthTest, ADisplayOfSixteenBitsReadsItsColours) {
    XvfbServer server({"-screen", "0", "640x480x16"});
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    XPainter painter(server.Name());
    ASSERT_TRUE(painter.Connected());
    for (bool sharedMemory : {true, false}) {
        std::string problem;
        std::unique_ptr<X11ScreenReader> reader = X11ScreenReader::Open(server.Name().c_str(), sharedMemory, problem);
        ASSERT_NE(reader, nullptr) << problem;
        EXPECT_EQ(reader->Size(), (ScreenSize{640, 480}));
        // Channels are only 0 or 255, which 5-6-5 holds without loss; values in between could come
        // back rounded.
        const std::vector<Pixel> colours = {MakePixel(255, 0, 0), MakePixel(0, 255, 0), MakePixel(0, 0, 255),
                                            MakePixel(255, 255, 255), MakePixel(0, 0, 0)};
        for (std::size_t i = 0; i < colours.size(); ++i) {
            // The areas start at x = 10, 30, 50, 70 and 90 and are 12 wide, so they never overlap.
            const ScreenRect area{static_cast<std::int32_t>(10 + 20 * i), 30, 12, 8};
            painter.Paint(area, colours[i]);
            Image image;
            ASSERT_TRUE(reader->Read(area, image));
            for (Pixel p : image.pixels) ASSERT_EQ(p, colours[i]) << std::hex << p << " shm " << sharedMemory;
        }
    }
}

TEST(X11ScreenReaderOpenTest, NoServerIsReportedByName) {
    std::string problem;
    EXPECT_EQ(X11ScreenReader::Open(":4999", problem), nullptr);
    EXPECT_NE(problem.find("cannot open the X display \":4999\""), std::string::npos) << problem;
}

// The target shows the known picture at a known place: read, it is that
// picture, and the finder finds it at that pixel of the whole screen.
TEST(X11ScreenReaderPictureTest, TheTargetsPictureReadsAsItIsAndIsFoundWhereItIs) {
    XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    // TargetWindow is not handed a display name, so the variable must be set before it is
    // constructed.
    setenv("DISPLAY", server.Name().c_str(), 1);
    test::TargetWindow target(false, false, {"--show", "301,207,0"});
    ASSERT_TRUE(target.Ready());
    // Waits for the target to report a line starting with "Shown "; reading earlier could catch
    // the screen without the picture.
    ASSERT_EQ(target
                  .WaitForLines(
                      1, [](const std::string& l) { return l.rfind("Shown ", 0) == 0; }, 5s)
                  .size(),
              1u);
    std::string problem;
    std::unique_ptr<X11ScreenReader> reader = X11ScreenReader::Open(server.Name().c_str(), problem);
    ASSERT_NE(reader, nullptr) << problem;
    // Open() was called without the flag here, and shared memory is expected to be in use by
    // default.
    ASSERT_TRUE(reader->UsesSharedMemory());
    const Image known = test::KnownPicture();
    Image read;
    ASSERT_TRUE(reader->Read({301, 207, known.width, known.height}, read));
    EXPECT_EQ(read, known);
    const ScreenSize size = reader->Size();
    Image whole;
    // Read from 0,0, so positions in this image are screen positions and the match below needs no
    // offset.
    ASSERT_TRUE(reader->Read({0, 0, size.width, size.height}, whole));
    // Column 300 is directly left of the picture, which shows that its edge really is at 301.
    EXPECT_EQ(whole.At(300, 207), MakePixel(255, 255, 255));  // the target's ground beside it
    PictureFinder finder(known);
    const std::optional<PictureMatch> match = finder.Find(whole, 0.9);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->x, 301);
    EXPECT_EQ(match->y, 207);
}

}  // namespace
}  // namespace tapwell
