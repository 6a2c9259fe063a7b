// The KDE screen reader on a headless KWin of each test's own, through
// KWin's screenshot service: the contract for a program KWin lets have its
// screenshots (a desktop entry names it, as Tapwell's installed entry does),
// the known picture of a native Wayland window, and the refusal any other
// program gets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "KwinSession.h"
#include "SwaySession.h"
#include "contracts/ScreenReaderContract.h"
#include "engine/ScreenMatch.h"
#include "helpers/KnownPicture.h"
#include "helpers/TempFolder.h"
#include "platform/wayland/KwinScreenReader.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::KwinSession;
using test::WaylandTarget;

std::filesystem::path TheTestProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

// Whether every pixel but those in `besides` is `colour`.
bool IsWhole(const Image& image, Pixel colour, const ScreenRect& besides) {
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            if (image.At(x, y) != colour && !besides.Contains({x, y, 1, 1})) return false;
        }
    }
    return true;
}

// A full-screen native window that paints what it is told (its --commands pipe).
class KdeScreenSubject : public contract::ScreenReaderSubject {
public:
    explicit KdeScreenSubject(const std::vector<std::string>& extra = {}, const ScreenRect& besides = {})
        : m_session({TheTestProgram()}) {
        if (!m_session.Ready()) return;
        const std::string fifo = (m_folder / "commands").string();
        if (mkfifo(fifo.c_str(), 0600) != 0) return;
        std::vector<std::string> options{"--commands", fifo};
        options.insert(options.end(), extra.begin(), extra.end());
        m_target = m_session.FullScreenTarget(options);
        if (!m_target->Ready()) return;
        m_commands = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        std::string problem;
        m_reader = KwinScreenReader::Open(
            m_session.BusAddress(),
            [] {
                return ScreenSize{KwinSession::kWidth, KwinSession::kHeight};
            },
            problem);
        if (!m_reader) return;
        // Ready once the window covers the screen.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        Image whole;
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_reader->Read({0, 0, KwinSession::kWidth, KwinSession::kHeight}, whole) &&
                IsWhole(whole, MakePixel(255, 255, 255), besides)) {
                m_ready = true;
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    ~KdeScreenSubject() override {
        if (m_commands >= 0) close(m_commands);
    }
    bool Ready() const { return m_ready && m_commands >= 0; }
    ScreenReader& Reader() override { return *m_reader; }
    const WaylandTarget& Target() const { return *m_target; }

    // Drawn by the window; KWin's next screenshot has it.
    void Paint(const ScreenRect& area, Pixel colour) override {
        char line[96];
        const int length = std::snprintf(line, sizeof line, "paint %d %d %d %d %06x\n", area.x, area.y, area.width,
                                         area.height, colour & 0xFFFFFFu);
        ++m_painted;
        ASSERT_EQ(write(m_commands, line, static_cast<std::size_t>(length)), length);
        const std::string painted = "Painted " + std::to_string(m_painted);
        ASSERT_EQ(m_target
                      ->WaitForLines(
                          1, [&](const std::string& l) { return l == painted; }, 5s)
                      .size(),
                  1u)
            << "the window did not paint";
        // The window's commit reaches KWin after its paint: a moment.
        std::this_thread::sleep_for(100ms);
    }

private:
    KwinSession m_session;
    test::TempFolder m_folder;
    std::unique_ptr<WaylandTarget> m_target;
    int m_commands = -1;
    int m_painted = 0;
    std::unique_ptr<KwinScreenReader> m_reader;
    bool m_ready = false;
};

using contract::ScreenReaderContract;
INSTANTIATE_TEST_SUITE_P(Kde, ScreenReaderContract,
                         ::testing::Values(contract::ScreenReaderBackend{
                             "KwinScreenShot",
                             []() -> std::unique_ptr<contract::ScreenReaderSubject> {
                                 auto subject = std::make_unique<KdeScreenSubject>();
                                 if (!subject->Ready()) return nullptr;
                                 return subject;
                             }}),
                         contract::ScreenReaderBackendName);

TEST(KdeScreenReaderTest, TheTargetsPictureReadsAsItIsAndIsFoundWhereItIs) {
    KdeScreenSubject subject({"--show", "333,111,0"}, {333, 111, test::kKnownPictureSide, test::kKnownPictureSide});
    ASSERT_TRUE(subject.Ready());
    const Image known = test::KnownPicture();
    Image read;
    ASSERT_TRUE(subject.Reader().Read({333, 111, known.width, known.height}, read));
    EXPECT_EQ(read, known);
    Image whole;
    ASSERT_TRUE(subject.Reader().Read({0, 0, KwinSession::kWidth, KwinSession::kHeight}, whole));
    PictureFinder finder(known);
    const std::optional<PictureMatch> match = finder.Find(whole, 0.9);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->x, 333);
    EXPECT_EQ(match->y, 111);
}

// A program no desktop entry names is refused: CannotRead and every read
// say why, and what to do.
TEST(KdeScreenReaderTest, AProgramKwinDoesNotKnowIsRefusedAndToldWhy) {
    KwinSession session({});
    ASSERT_TRUE(session.Ready()) << session.Problem();
    std::string problem;
    auto reader = KwinScreenReader::Open(
        session.BusAddress(),
        [] {
            return ScreenSize{KwinSession::kWidth, KwinSession::kHeight};
        },
        problem);
    ASSERT_NE(reader, nullptr) << problem;
    const std::string why = reader->CannotRead();
    EXPECT_NE(why.find("only to programs whose installed desktop entry names that interface"), std::string::npos)
        << why;
    Image image;
    const ScreenRead read = reader->Read({0, 0, 10, 10}, image);
    EXPECT_FALSE(read);
    EXPECT_NE(read.problem.find("refused Tapwell"), std::string::npos) << read.problem;
}

}  // namespace
}  // namespace tapwell
