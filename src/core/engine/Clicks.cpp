#include "engine/Clicks.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/NumberText.h"
#include "engine/KeyDescription.h"

namespace tapwell {
namespace {

constexpr Clock::duration kBurstPumpInterval = std::chrono::milliseconds(1);
constexpr int kClicksPerPump = 64;
// How often AwaitFocusAfterClick asks the desktop: a window manager hands the
// focus over within a few milliseconds.
constexpr Clock::duration kFocusPoll = std::chrono::milliseconds(1);

// Clicks held back by the desktop go out however the burst ends.
class ClickBurst {
public:
    ClickBurst(InputOps& input, bool many) : m_input(many ? &input : nullptr) {
        if (m_input) m_input->BeginClickBurst();
    }
    ~ClickBurst() {
        if (m_input) m_input->EndClickBurst();
    }
    ClickBurst(const ClickBurst&) = delete;
    ClickBurst& operator=(const ClickBurst&) = delete;

private:
    InputOps* m_input;
};

int ClickTimes(InputOps& input, EventLoop& loop, std::string_view countText, bool left, const StopCheck& stopped) {
    const std::int16_t count = ToInt16(countText);
    const ClickBurst burst(input, count > 1);
    int made = 0;
    TimePoint lastPump = loop.Now();
    while (made < count) {
        if (left) {
            input.ClickLeft();
        } else {
            input.ClickRight();
        }
        ++made;
        if (made == count) break;  // the caller lets events through once it has noted the time
        // Events go through every millisecond (and every kClicksPerPump
        // clicks, whatever the clock says): often enough for Escape and STOP,
        // without a full turn of the loop for every click.
        const TimePoint now = loop.Now();
        if (now - lastPump >= kBurstPumpInterval || made % kClicksPerPump == 0) {
            loop.Pump();
            lastPump = now;
        }
        if (stopped && stopped()) break;
    }
    return made;
}

// Strokes are gathered into pieces; a piece that the desktop took slowly
// (characters missing from the keyboard map are slow on X11) makes the next
// one smaller, a quick one lets it grow, so a stop is seen within about
// kSlowPiece while plain text still goes out in large pieces.
class PieceSender {
public:
    PieceSender(InputOps& input, EventLoop& loop, bool wait, const StopCheck& stopped)
        : m_input(input), m_loop(loop), m_wait(wait), m_stopped(stopped) {
        m_piece.reserve(kLargestPiece);
    }

    bool Add(const KeyStroke& stroke, std::size_t count) {
        while (count > 0) {
            const std::size_t take = std::min(count, m_size - m_piece.size());
            m_piece.insert(m_piece.end(), take, stroke);
            count -= take;
            if (m_piece.size() >= m_size && !Flush()) return false;
        }
        return true;
    }

    // Sends what is gathered; false when a stop came meanwhile.
    bool Flush() {
        if (m_piece.empty()) return true;
        const TimePoint start = m_loop.Now();
        m_accepted = m_input.SendKeyStrokes(m_piece, m_wait) && m_accepted;
        const auto took = m_loop.Now() - start;
        m_piece.clear();
        if (took > kSlowPiece) {
            m_size = std::max<std::size_t>(1, m_size / 2);
        } else if (took < kSlowPiece / 4) {
            m_size = std::min(kLargestPiece, m_size * 2);
        }
        m_loop.Pump();
        return !(m_stopped && m_stopped());
    }

    bool Accepted() const { return m_accepted; }

private:
    static constexpr std::size_t kLargestPiece = 256;
    static constexpr Milliseconds kSlowPiece{20};

    InputOps& m_input;
    EventLoop& m_loop;
    bool m_wait;
    const StopCheck& m_stopped;
    std::vector<KeyStroke> m_piece;
    std::size_t m_size = 16;
    bool m_accepted = true;
};

std::int32_t Nearest(double value) { return static_cast<std::int32_t>(RoundHalfEven(value)); }

int Sign(std::int32_t v) { return (v > 0) - (v < 0); }

}  // namespace

int ClickLeftTimes(InputOps& input, EventLoop& loop, std::string_view countText, const StopCheck& stopped) {
    return ClickTimes(input, loop, countText, true, stopped);
}

int ClickRightTimes(InputOps& input, EventLoop& loop, std::string_view countText, const StopCheck& stopped) {
    return ClickTimes(input, loop, countText, false, stopped);
}

void GlideTo(InputOps& input, EventLoop& loop, std::int16_t x, std::int16_t y, const StopCheck& stopped) {
    const ScreenSize screen = input.GetScreenSize();
    if (screen.width <= 0 || screen.height <= 0) return;
    const double w = screen.width, h = screen.height;
    // A position recorded on another monitor can never be reached: aim at the
    // nearest point of the primary screen instead.
    const std::int32_t cx = std::clamp<std::int32_t>(x, 0, screen.width - 1);
    const std::int32_t cy = std::clamp<std::int32_t>(y, 0, screen.height - 1);
    const std::int32_t tx = Nearest(cx * 65535.0 / w), ty = Nearest(cy * 65535.0 / h);
    const std::int32_t sx = Nearest(65535.0 / w), sy = Nearest(65535.0 / h);
    for (;;) {
        const ScreenPoint p = input.GetCursorPos();
        const std::int32_t px = Nearest(p.x * 65535.0 / w), py = Nearest(p.y * 65535.0 / h);
        const std::int32_t dx = tx - px, dy = ty - py;
        const bool last = std::abs(dx) < 2 * sx && std::abs(dy) < 2 * sy;
        const std::int32_t nx = last ? tx : px + Sign(dx) * 2 * sx;
        const std::int32_t ny = last ? ty : py + Sign(dy) * 2 * sy;
        const bool moved = input.MoveAbsolute(nx, ny);
        loop.Pump();
        if (last || !moved || (stopped && stopped())) return;
    }
}

bool AwaitFocusAfterClick(InputOps& input, EventLoop& loop, const StopCheck& stopped) {
    const TimePoint limit = loop.Now() + kClickFocusWait;
    for (;;) {
        if (input.FocusFollowedClick()) return true;
        const TimePoint now = loop.Now();
        if (now >= limit || (stopped && stopped())) return false;
        loop.WaitForEvents(std::min(limit, now + kFocusPoll));
    }
}

bool SendKeys(InputOps& input, EventLoop& loop, std::string_view keys, bool wait, const StopCheck& stopped) {
    // The text is the caller's copy: handlers run inside the pumps below and
    // may change the field it came from.
    PieceSender sender(input, loop, wait, stopped);
    const bool finished =
        ForEachKeyStroke(keys, [&](const KeyStroke& stroke, std::size_t count) { return sender.Add(stroke, count); });
    if (finished) sender.Flush();
    return sender.Accepted();
}

std::string DescribeUntypedStrokes(const std::vector<KeyStroke>& untyped) {
    if (untyped.empty()) return {};
    constexpr std::size_t kShown = 16;
    // Each key once, in the order they came; a few name the trouble.
    std::vector<KeyStroke> distinct;
    for (const KeyStroke& stroke : untyped) {
        if (std::find(distinct.begin(), distinct.end(), stroke) == distinct.end()) distinct.push_back(stroke);
        if (distinct.size() == kShown) break;
    }
    return "this desktop has no key for " + WriteKeyDescription(distinct) + ", so those keys were not typed (" +
           std::to_string(untyped.size()) + " left out); the rest of the text was.";
}

}  // namespace tapwell
