// The wlroots screen reader on a headless sway of each test's own: the
// contract at scale 1 and 2 and across two outputs, and the known picture
// of a native Wayland window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LayerPainter.h"
#include "SwaySession.h"
#include "contracts/ScreenReaderContract.h"
#include "engine/ScreenMatch.h"
#include "helpers/KnownPicture.h"
#include "platform/wayland/WlrootsScreenReader.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::SwaySession;

class WlrootsScreenReaderSubject : public contract::ScreenReaderSubject {
public:
    WlrootsScreenReaderSubject(const std::string& config, int outputs) : m_session(config, outputs) {
        if (!m_session.Ready()) return;
        m_painter = std::make_unique<test::LayerPainter>(m_session.Display());
        std::string problem;
        m_reader = WlrootsScreenReader::Open(m_session.Display().c_str(), problem);
    }
    bool Ready() const { return m_reader && m_painter && m_painter->Ready(); }
    ScreenReader& Reader() override { return *m_reader; }
    void Paint(const ScreenRect& area, Pixel colour) override { m_painter->Paint(area, colour); }
    WlrootsScreenReader& Wlroots() { return *m_reader; }

private:
    SwaySession m_session;
    std::unique_ptr<test::LayerPainter> m_painter;
    std::unique_ptr<WlrootsScreenReader> m_reader;
};

contract::ScreenReaderBackend SwayBackend(const std::string& name, const std::string& config, int outputs) {
    return {name, [config, outputs]() -> std::unique_ptr<contract::ScreenReaderSubject> {
                auto subject = std::make_unique<WlrootsScreenReaderSubject>(config, outputs);
                if (!subject->Ready()) return nullptr;
                return subject;
            }};
}

using contract::ScreenReaderContract;
INSTANTIATE_TEST_SUITE_P(Wlroots, ScreenReaderContract,
                         ::testing::Values(SwayBackend("Sway", "", 1),
                                           SwayBackend("SwayScale2", "output HEADLESS-1 scale 2", 1)),
                         contract::ScreenReaderBackendName);

// Two outputs side by side: the layout is both, and an area across the
// seam reads from each its part.
TEST(WlrootsScreenReaderTest, AnAreaAcrossTwoOutputsReadsFromBoth) {
    WlrootsScreenReaderSubject subject("output HEADLESS-2 mode 1280x720 position 1280 0", 2);
    ASSERT_TRUE(subject.Ready());
    EXPECT_EQ(subject.Reader().Size(), (ScreenSize{2560, 720}));
    const Pixel left = MakePixel(200, 10, 10), right = MakePixel(10, 10, 200);
    subject.Paint({1270, 100, 10, 20}, left);
    subject.Paint({1280, 100, 10, 20}, right);
    Image image;
    const ScreenRead read = subject.Reader().Read({1265, 95, 30, 30}, image);
    ASSERT_TRUE(read) << read.problem;
    EXPECT_EQ(image.At(4, 5), MakePixel(255, 255, 255));
    EXPECT_EQ(image.At(5, 5), left);
    EXPECT_EQ(image.At(14, 24), left);
    EXPECT_EQ(image.At(15, 5), right);
    EXPECT_EQ(image.At(24, 24), right);
    EXPECT_EQ(image.At(25, 5), MakePixel(255, 255, 255));
}

// At scale 2 the output has twice the pixels each way: the reader gives
// the logical ones, the pointer's, with a painted pixel where it was painted.
TEST(WlrootsScreenReaderTest, AScaledOutputReadsInLogicalPixels) {
    WlrootsScreenReaderSubject subject("output HEADLESS-1 scale 2", 1);
    ASSERT_TRUE(subject.Ready());
    EXPECT_EQ(subject.Reader().Size(), (ScreenSize{SwaySession::kWidth / 2, SwaySession::kHeight / 2}));
    const Pixel dot = MakePixel(0, 120, 0);
    subject.Paint({600, 300, 1, 1}, dot);
    Image image;
    ASSERT_TRUE(subject.Reader().Read({599, 299, 3, 3}, image));
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(image.At(x, y), x == 1 && y == 1 ? dot : MakePixel(255, 255, 255)) << x << "," << y;
    }
}

// Sway offers the screen copy; a compositor that cannot be reached is named.
TEST(WlrootsScreenReaderTest, SwayIsReadableAndAnUnreachableCompositorIsNamed) {
    SwaySession session;
    ASSERT_TRUE(session.Ready());
    std::string problem;
    auto reader = WlrootsScreenReader::Open(session.Display().c_str(), problem);
    ASSERT_NE(reader, nullptr) << problem;
    EXPECT_EQ(reader->CannotRead(), "");
    EXPECT_EQ(WlrootsScreenReader::Open("/nonexistent/wayland-socket", problem), nullptr);
    EXPECT_NE(problem.find("cannot connect to the Wayland compositor \"/nonexistent/wayland-socket\""),
              std::string::npos)
        << problem;
}

// The native target shows the known picture: read, it is that picture,
// found at its place on the whole screen.
TEST(WlrootsScreenReaderTest, TheTargetsPictureReadsAsItIsAndIsFoundWhereItIs) {
    SwaySession session("for_window [app_id=\"tapwell_full\"] fullscreen enable");
    ASSERT_TRUE(session.Ready());
    test::WaylandTarget target(session, {"--app-id", "tapwell_full", "--show", "401,203,0"});
    ASSERT_TRUE(target.Ready());
    ASSERT_EQ(target
                  .WaitForLines(
                      1, [](const std::string& l) { return l.rfind("Shown ", 0) == 0; }, 5s)
                  .size(),
              1u);
    std::string problem;
    auto reader = WlrootsScreenReader::Open(session.Display().c_str(), problem);
    ASSERT_NE(reader, nullptr) << problem;
    const Image known = test::KnownPicture();
    Image read;
    ASSERT_TRUE(reader->Read({401, 203, known.width, known.height}, read));
    EXPECT_EQ(read, known);
    Image whole;
    ASSERT_TRUE(reader->Read({0, 0, SwaySession::kWidth, SwaySession::kHeight}, whole));
    PictureFinder finder(known);
    const std::optional<PictureMatch> match = finder.Find(whole, 0.9);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->x, 401);
    EXPECT_EQ(match->y, 203);
}

}  // namespace
}  // namespace tapwell
