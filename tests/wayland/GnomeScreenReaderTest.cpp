// The portal screen reader on a headless mutter of each test's own, through
// mutter's remote-desktop API and its screen cast over PipeWire: the
// contract, and the known picture of a native Wayland window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "MutterSession.h"
#include "SwaySession.h"
#include "contracts/ScreenReaderContract.h"
#include "engine/ScreenMatch.h"
#include "helpers/KnownPicture.h"
#include "helpers/TempFolder.h"
#include "platform/portal/MutterRemoteDesktop.h"
#include "platform/portal/PortalScreenReader.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::MutterSession;
using test::WaylandTarget;

// Whether every pixel but those in `besides` is `colour`.
bool IsWhole(const Image& image, Pixel colour, const ScreenRect& besides) {
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            if (image.At(x, y) != colour && !besides.Contains({x, y, 1, 1})) return false;
        }
    }
    return true;
}

// A full-screen native window that paints what it is told (its --commands
// pipe), read through the session's screen cast.
class GnomeScreenSubject : public contract::ScreenReaderSubject {
public:
    // `extra`: more options for the window; `besides`: where it may show
    // something else than its white ground from the start.
    explicit GnomeScreenSubject(const std::vector<std::string>& extra = {}, const ScreenRect& besides = {}) {
        if (!m_session.Ready()) {
            m_problem = "mutter did not start";
            return;
        }
        const std::string fifo = (m_folder / "commands").string();
        if (mkfifo(fifo.c_str(), 0600) != 0) {
            m_problem = "no command pipe";
            return;
        }
        std::vector<std::string> options{
            "--fullscreen", "--size",
            std::to_string(MutterSession::kWidth) + "x" + std::to_string(MutterSession::kHeight), "--commands", fifo};
        options.insert(options.end(), extra.begin(), extra.end());
        m_target =
            std::make_unique<WaylandTarget>(m_session.ClientEnvironment(), MutterSession::DroppedVariables(), options);
        if (!m_target->Ready()) {
            m_problem = "the Wayland target did not start";
            return;
        }
        m_commands = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        std::string problem;
        std::unique_ptr<MutterRemoteDesktop> remote =
            MutterRemoteDesktop::Start(m_session.BusAddress(), problem, m_session.PipeWireSocket());
        if (!remote) {
            m_problem = "no remote-desktop session: " + problem;
            return;
        }
        m_input = std::make_unique<PortalInputOps>(std::move(remote), m_session.Display());
        m_reader = std::make_unique<PortalScreenReader>(*m_input);
        // mutter slides a new window in: ready once the frames show it all.
        // mutter sends a frame only when something changed: where a loaded
        // machine lost the last frame of the slide, a white dot painted on the
        // white ground each second asks for another.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        auto nudge = std::chrono::steady_clock::now() + 1s;
        Image whole;
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_reader->Read({0, 0, MutterSession::kWidth, MutterSession::kHeight}, whole) &&
                IsWhole(whole, MakePixel(255, 255, 255), besides)) {
                m_ready = true;
                break;
            }
            if (std::chrono::steady_clock::now() >= nudge && besides.width == 0) {
                const char dot[] = "paint 0 0 1 1 ffffff\n";
                if (write(m_commands, dot, sizeof dot - 1) == static_cast<ssize_t>(sizeof dot - 1)) ++m_painted;
                nudge += 1s;
            }
            std::this_thread::sleep_for(20ms);
        }
        if (!m_ready) m_problem = "no frame showed the window's white ground within 20 s";
    }
    ~GnomeScreenSubject() override {
        m_reader.reset();
        m_input.reset();
        if (m_commands >= 0) close(m_commands);
    }
    bool Ready() const { return m_ready && m_commands >= 0; }
    const std::string& Problem() const { return m_problem; }
    ScreenReader& Reader() override { return *m_reader; }
    PortalScreenReader& Portal() { return *m_reader; }
    const WaylandTarget& Target() const { return *m_target; }

    // Drawn by the window, then in a frame of the stream.
    void Paint(const ScreenRect& area, Pixel colour) override {
        char line[96];
        const int length = std::snprintf(line, sizeof line, "paint %d %d %d %d %06x\n", area.x, area.y, area.width,
                                         area.height, colour & 0xFFFFFFu);
        ++m_painted;
        const std::vector<std::uint64_t> frames = m_reader->FrameCounts();
        ASSERT_EQ(write(m_commands, line, static_cast<std::size_t>(length)), length);
        const std::string painted = "Painted " + std::to_string(m_painted);
        const auto logged = m_target->WaitForLines(
            1, [&](const std::string& l) { return l == painted; }, 5s);
        ASSERT_EQ(logged.size(), 1u) << "the window did not paint";
        ASSERT_TRUE(m_reader->WaitForFramesAfter(frames, 5s)) << "no frame showed the paint";
        // A frame already on its way when the window painted shows it only in
        // the next one: the paint is done once the area's middle shows it.
        const ScreenRect middle{area.x + area.width / 2, area.y + area.height / 2, 1, 1};
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        Image dot;
        while (!(m_reader->Read(middle, dot) && dot.At(0, 0) == colour) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
    }

private:
    MutterSession m_session;
    test::TempFolder m_folder;
    std::unique_ptr<WaylandTarget> m_target;
    int m_commands = -1;
    int m_painted = 0;
    std::unique_ptr<PortalInputOps> m_input;
    std::unique_ptr<PortalScreenReader> m_reader;
    bool m_ready = false;
    std::string m_problem;
};

using contract::ScreenReaderContract;
INSTANTIATE_TEST_SUITE_P(Portal, ScreenReaderContract,
                         ::testing::Values(contract::ScreenReaderBackend{
                             "MutterScreenCast",
                             []() -> std::unique_ptr<contract::ScreenReaderSubject> {
                                 auto subject = std::make_unique<GnomeScreenSubject>();
                                 if (!subject->Ready()) {
                                     ADD_FAILURE() << subject->Problem();
                                     return nullptr;
                                 }
                                 return subject;
                             }}),
                         contract::ScreenReaderBackendName);

// The window shows the known picture: in the stream's next frames it is
// that picture, found at its place on the whole screen.
TEST(GnomeScreenReaderTest, TheTargetsPictureReadsAsItIsAndIsFoundWhereItIs) {
    GnomeScreenSubject subject({"--show", "501,222,300"}, {501, 222, test::kKnownPictureSide, test::kKnownPictureSide});
    ASSERT_TRUE(subject.Ready());
    ASSERT_EQ(subject.Target()
                  .WaitForLines(
                      1, [](const std::string& l) { return l.rfind("Shown ", 0) == 0; }, 5s)
                  .size(),
              1u);
    const Image known = test::KnownPicture();
    Image read;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(subject.Reader().Read({501, 222, known.width, known.height}, read));
        if (read == known) break;
        subject.Portal().WaitForFramesAfter(subject.Portal().FrameCounts(), 200ms);
    }
    EXPECT_EQ(read, known);
    Image whole;
    ASSERT_TRUE(subject.Reader().Read({0, 0, MutterSession::kWidth, MutterSession::kHeight}, whole));
    PictureFinder finder(known);
    const std::optional<PictureMatch> match = finder.Find(whole, 0.9);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->x, 501);
    EXPECT_EQ(match->y, 222);
}

}  // namespace
}  // namespace tapwell
