/*
 * Turns a step's stored text fields into a checked condition, then polls the screen until that
 * condition holds, time runs out or a stop comes. ParseCondition separates what makes a condition
 * unusable from what merely falls back to a default, and collects a sentence for the user in
 * either case. WaitForCondition resolves the rest against the real screen: its ScreenTest must be
 * prepared once, successfully, before the first poll, because each poll relies on the area and the
 * picture finder set up there. Failures travel back as text in the outcome, not as exceptions
 * thrown here.
 */
#include "engine/ScreenCondition.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "common/ColourWords.h"
#include "common/NumberText.h"
#include "common/Png.h"
#include "engine/ScreenMatch.h"

namespace tapwell {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A whole number from `lowest` to `highest`, or nothing.
std::optional<std::int32_t> WholeIn(const std::string& text, std::int32_t lowest, std::int32_t highest) {
    const std::optional<std::int32_t> value = TryToInt32(text);
    // Out of range is refused, not clamped: "256" for a range of 0 to 255 gives nothing, so the
    // caller can report the text and use its default.
    if (!value || *value < lowest || *value > highest) return std::nullopt;
    return value;
}

std::optional<double> NumberIn(const std::string& text, double lowest, double highest) {
    const std::optional<double> value = TryToDouble(text);
    // The test for a finite number is needed because NaN compares false with both limits and would
    // otherwise pass the range.
    if (!value || !std::isfinite(*value) || *value < lowest || *value > highest) return std::nullopt;
    return value;
}

// The largest number a position or offset may be: far beyond any screen.
constexpr std::int32_t kFarthest = 1'000'000;

// The name is later joined to the data folder's path, so both kinds of slash and the two dot names
// are refused on every platform. A NUL is refused too, as a call taking a C string would see only
// the part before it.
bool NameIsPlain(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != ".." &&
           name.find('\0') == std::string::npos;
}

std::string Seconds(double seconds) { return FormatOneDecimal(seconds); }

std::string HexColour(Pixel p) {
    // Seven characters and the closing zero are written for channels of one byte each, so 16
    // leaves room.
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", PixelRed(p), PixelGreen(p), PixelBlue(p));
    return text;
}

}  // namespace

std::optional<double> ConditionTimeoutSeconds(const std::string& text) {
    return NumberIn(text, 0, kLongestConditionTimeout);
}

// An unusable condition returns early with `condition` empty but keeps the sentences gathered so
// far. Any other bad value leaves the field of `c` at its default and adds a sentence: a tolerance
// of "300" leaves 0 and is reported.
ParsedCondition ParseCondition(const StepCondition& stored) {
    ParsedCondition parsed;
    ScreenCondition c;
    std::vector<std::string>& ignored = parsed.ignored;

    // What to do when it runs out comes first: it also says what to do when
    // the rest cannot be used.
    if (stored.onTimeout == kOnTimeoutGoOn) {
        c.onTimeout = TimeoutAction::GoOn;
    } else if (stored.onTimeout == kOnTimeoutStop) {
        c.onTimeout = TimeoutAction::Stop;
    } else if (!stored.onTimeout.empty() && stored.onTimeout != kOnTimeoutSkip) {
        // An empty field and the word for skipping both leave the default, Skip, without a remark;
        // only other text is reported.
        ignored.push_back("what to do at the time-out, " + Quoted(stored.onTimeout) +
                          ", is none of \"go on\", \"skip\" and \"stop\", so the step's action is skipped");
    }
    // Copied before the first early return, since the caller of an unusable condition has no
    // `condition` to read it from.
    parsed.onTimeout = c.onTimeout;

    if (stored.kind == kConditionColour) {
        c.kind = ConditionKind::Colour;
    } else if (stored.kind == kConditionNotColour) {
        c.kind = ConditionKind::NotColour;
    } else if (stored.kind == kConditionPicture) {
        c.kind = ConditionKind::Picture;
    } else {
        parsed.unusable =
            "it waits for " + Quoted(stored.kind) + ", which is none of \"colour\", \"notcolour\" and \"picture\"";
        return parsed;
    }

    // Here and below an empty field means the default and is passed over silently; only text that
    // was filled in and failed is reported.
    if (!stored.timeout.empty()) {
        if (const auto t = ConditionTimeoutSeconds(stored.timeout)) {
            c.timeout = *t;
        } else {
            ignored.push_back("the time-out " + Quoted(stored.timeout) + " is no number of seconds, so " +
                              NumberToText(kDefaultConditionTimeout) + " is used");
        }
    }
    if (!stored.rate.empty()) {
        // The lower limit also keeps the rate above zero, which the wait divides by: 0.1 gives a
        // poll every 10 seconds, 100 one every 10 milliseconds.
        if (const auto r = NumberIn(stored.rate, kLowestConditionRate, kHighestConditionRate)) {
            c.rate = *r;
        } else {
            ignored.push_back("the poll rate " + Quoted(stored.rate) + " is no number from 0.1 to 100 a second, so " +
                              NumberToText(kDefaultConditionRate) + " is used");
        }
    }

    // Only the fields of the chosen kind are read, so a leftover picture name in a colour
    // condition is neither used nor reported.
    if (c.kind != ConditionKind::Picture) {
        if (stored.x.empty() != stored.y.empty()) {
            ignored.push_back("the colour's point has only one of X and Y, so the step's own position is used");
        } else if (!stored.x.empty()) {
            // Negative numbers pass here. Whether the point lies on the screen is known only at
            // run time, and ScreenTest::Prepare tests it then.
            const auto x = WholeIn(stored.x, -kFarthest, kFarthest), y = WholeIn(stored.y, -kFarthest, kFarthest);
            if (x && y) {
                c.point = ScreenPoint{*x, *y};
            } else {
                ignored.push_back("the colour's point " + Quoted(stored.x) + "," + Quoted(stored.y) +
                                  " is no position, so the step's own position is used");
            }
        }
        const std::optional<ColourWord> word = StoredColour(stored.colour);
        // Only a fixed 24-bit colour can be compared with pixels. There is no default to fall back
        // on, so a missing or refused colour makes the whole condition unusable.
        if (!word || IsSystemColour(*word) || *word > 0xFFFFFF) {
            parsed.unusable = stored.colour.empty() ? "it names no colour to wait for"
                                                    : "its colour " + Quoted(stored.colour) + " is no colour";
            return parsed;
        }
        c.colour = PixelFromColourWord(*word);
        if (!stored.tolerance.empty()) {
            if (const auto t = WholeIn(stored.tolerance, 0, 255)) {
                c.tolerance = *t;
            } else {
                ignored.push_back("the tolerance " + Quoted(stored.tolerance) +
                                  " is no whole number from 0 to 255, so 0 is used");
            }
        }
    } else {
        if (!NameIsPlain(stored.picture)) {
            parsed.unusable = stored.picture.empty()
                                  ? "it names no picture to wait for"
                                  : "its picture " + Quoted(stored.picture) +
                                        " is not the name of a file in the data folder (no folders, no \"..\")";
            return parsed;
        }
        c.picture = stored.picture;
        // The four fields stand or fall together: all empty means the whole screen without a
        // remark, while one filled in requires all four to be valid.
        const std::string* corners[4] = {&stored.left, &stored.top, &stored.width, &stored.height};
        const bool any = std::any_of(std::begin(corners), std::end(corners), [](auto* s) { return !s->empty(); });
        if (any) {
            const auto l = WholeIn(stored.left, -kFarthest, kFarthest), t = WholeIn(stored.top, -kFarthest, kFarthest);
            // Width and height start at 1, so a region that is accepted is never empty before it
            // is clipped.
            const auto w = WholeIn(stored.width, 1, kFarthest), h = WholeIn(stored.height, 1, kFarthest);
            if (l && t && w && h) {
                c.region = ScreenRect{*l, *t, *w, *h};
            } else {
                ignored.push_back("the region " + Quoted(stored.left) + "," + Quoted(stored.top) + " " +
                                  Quoted(stored.width) + " x " + Quoted(stored.height) +
                                  " is no rectangle, so the whole screen is searched");
            }
        }
        if (!stored.threshold.empty()) {
            if (const auto t = NumberIn(stored.threshold, 0, 100)) {
                // Stored as per cent, compared as a fraction: "90" becomes 0.9, on the scale where
                // PictureSimilarity gives 1 to an exact copy.
                c.threshold = *t / 100;
            } else {
                ignored.push_back("the threshold " + Quoted(stored.threshold) + " is no per cent from 0 to 100, so " +
                                  NumberToText(kDefaultPictureThreshold) + " is used");
            }
        }
        if (!stored.offsetX.empty() || !stored.offsetY.empty()) {
            // Unlike the colour's point, one offset alone is enough and the other counts as 0: "5"
            // with an empty Y gives (5, 0).
            const auto x = stored.offsetX.empty() ? std::optional<std::int32_t>(0)
                                                  : WholeIn(stored.offsetX, -kFarthest, kFarthest);
            const auto y = stored.offsetY.empty() ? std::optional<std::int32_t>(0)
                                                  : WholeIn(stored.offsetY, -kFarthest, kFarthest);
            if (x && y) {
                c.offset = {*x, *y};
            } else {
                ignored.push_back("the click's offset " + Quoted(stored.offsetX) + "," + Quoted(stored.offsetY) +
                                  " is no pair of whole numbers, so the picture's centre is clicked");
            }
        }
        if (stored.clickAt == kClickAtOwnPosition) {
            c.clickAtOwnPosition = true;
        } else if (!stored.clickAt.empty()) {
            ignored.push_back("where to click, " + Quoted(stored.clickAt) +
                              ", is not \"own\", so the picture's place is clicked");
        }
    }
    // Set only here, after every early return, so a filled `condition` means that nothing made it
    // unusable.
    parsed.condition = c;
    return parsed;
}

// `point` is the place in effect, already chosen by the caller between the condition's point and
// the step's own; a picture's description leaves it out.
std::string DescribeAwaited(const ScreenCondition& condition, ScreenPoint point) {
    const std::string at = " at " + std::to_string(point.x) + "," + std::to_string(point.y);
    switch (condition.kind) {
        case ConditionKind::Colour: return HexColour(condition.colour) + at;
        case ConditionKind::NotColour: return "not " + HexColour(condition.colour) + at;
        case ConditionKind::Picture: break;
    }
    return condition.picture;
}

namespace {

// One test of the screen: whether the condition holds, and where to click.
class ScreenTest {
public:
    // Keeps references to the condition and the reader, so both must outlive the test. Holds may
    // be called only after Prepare has returned an empty string.
    ScreenTest(const ScreenCondition& condition, ScreenPoint ownPosition, ScreenReader& screen)
        : m_condition(condition), m_own(ownPosition), m_screen(screen) {}

    // Makes ready what every poll uses; a reason when the test cannot be made.
    std::string Prepare(const std::filesystem::path& dataFolder) {
        const ScreenSize size = m_screen.Size();
        // The screen is taken to start at 0,0, so a negative point counts as off the screen.
        const ScreenRect whole{0, 0, size.width, size.height};
        if (whole.Empty()) return "the screen's size cannot be known";
        if (m_condition.kind != ConditionKind::Picture) {
            const ScreenPoint p = m_condition.point.value_or(m_own);
            // One pixel is all that a colour poll reads.
            m_area = {p.x, p.y, 1, 1};
            if (!whole.Contains(m_area)) {
                return "the point " + std::to_string(p.x) + "," + std::to_string(p.y) + " is not on the screen (" +
                       std::to_string(size.width) + " x " + std::to_string(size.height) + ")";
            }
            return {};
        }
        const ScreenRect region = m_condition.region.value_or(whole);
        // A part off the screen is cut away: a region 100 wide at x = 1900 on a screen 1920 wide
        // leaves 20 columns. Matches are counted from the corner of this clipped area, not from
        // the region as stored.
        m_area = Intersection(region, whole);
        if (m_area.Empty()) {
            return "the region searched (" + std::to_string(region.width) + " x " + std::to_string(region.height) +
                   " at " + std::to_string(region.x) + "," + std::to_string(region.y) + ") is not on the screen (" +
                   std::to_string(size.width) + " x " + std::to_string(size.height) + ")";
        }
        // Read once, before polling starts; a change to the file during the wait is not noticed.
        PngRead read = ReadPngFile(dataFolder / m_condition.picture);
        if (!read.image) return "the picture " + read.problem;
        const Image& picture = *read.image;
        // Compared with the clipped area, since a picture that does not fit there could never be
        // found and the wait would only run into its time-out.
        if (picture.width > m_area.width || picture.height > m_area.height) {
            return "the picture " + m_condition.picture + " (" + std::to_string(picture.width) + " x " +
                   std::to_string(picture.height) + ") is larger than the part of the region on the screen (" +
                   std::to_string(m_area.width) + " x " + std::to_string(m_area.height) + ")";
        }
        // The pixels move into the finder, so `picture` must not be used after this line.
        m_finder.emplace(std::move(*read.image));
        return {};
    }

    // Whether it holds now; a reason when the screen could not be read.
    std::optional<std::string> Holds(bool& holds, std::optional<ScreenPoint>& clickAt) {
        const ScreenRead read = m_screen.Read(m_area, m_pixels);
        if (!read) return "the screen could not be read: " + ReaderReason(read.problem);
        holds = false;
        // Prepare makes a finder only for a picture, so without one this is a colour test.
        if (!m_finder) {
            const bool same = !m_pixels.pixels.empty() &&
                              ColourMatches(m_pixels.pixels[0], m_condition.colour, m_condition.tolerance);
            // The two colour kinds are exact opposites under the same tolerance, so one of them
            // holds for any pixel read.
            holds = m_condition.kind == ConditionKind::Colour ? same : !same;
            return std::nullopt;
        }
        if (const std::optional<PictureMatch> match = m_finder->Find(m_pixels, m_condition.threshold)) {
            holds = true;
            if (!m_condition.clickAtOwnPosition) {
                const Image& picture = m_finder->Picture();
                // From area to screen coordinates, then to the centre, halves rounded down. An
                // area at 100,50 with a match at 20,10 for a 33 x 16 picture and no offset gives
                // 100 + 20 + 16 = 136 and 50 + 10 + 8 = 68.
                clickAt = ScreenPoint{m_area.x + match->x + picture.width / 2 + m_condition.offset.x,
                                      m_area.y + match->y + picture.height / 2 + m_condition.offset.y};
            }
        }
        return std::nullopt;
    }

private:
    const ScreenCondition& m_condition;
    ScreenPoint m_own;
    ScreenReader& m_screen;
    // In screen coordinates, set by Prepare and unchanged from poll to poll.
    ScreenRect m_area;
    std::optional<PictureFinder> m_finder;
    // The last poll's pixels, kept as a member so that each read is handed the same image; its 0,0
    // is the corner of `m_area`.
    Image m_pixels;
};

}  // namespace

ConditionOutcome WaitForCondition(const ScreenCondition& condition, ScreenPoint ownPosition, ScreenReader* screen,
                                  const std::filesystem::path& dataFolder, ScreenWaitView& view) {
    ConditionOutcome outcome;
    if (!screen) {
        outcome.end = ConditionEnd::Failed;
        outcome.problem = "this desktop gives Tapwell no way to read the screen";
        return outcome;
    }
    if (std::string why = screen->CannotRead(); !why.empty()) {
        outcome.end = ConditionEnd::Failed;
        outcome.problem = "the screen cannot be read: " + ReaderReason(why);
        return outcome;
    }
    ScreenTest test(condition, ownPosition, *screen);
    if (std::string why = test.Prepare(dataFolder); !why.empty()) {
        outcome.end = ConditionEnd::Failed;
        outcome.problem = std::move(why);
        return outcome;
    }

    // Taken after Prepare, so the time spent loading the picture does not count against the
    // time-out.
    const TimePoint start = view.loop.Now();
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / condition.rate));
    // Without a time-out the wait has no end of its own.
    const bool timed = condition.timeout > 0;
    // The cap keeps the conversion to clock ticks in range: 1e9 seconds are 1e18 nanoseconds,
    // which fit in 64 bits. Without a time-out the far end of the clock makes the later comparison
    // with `next` harmless.
    const TimePoint end = timed ? start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                              std::min(condition.timeout, kLongestConditionTimeout)))
                                : TimePoint::max();
    const std::string awaited = "wait " + DescribeAwaited(condition, condition.point.value_or(ownPosition));
    auto showHint = [&](TimePoint now) {
        // An unset callback counts as "no" here, as it does for the countdown and the stop.
        if (view.saverCounting && view.saverCounting()) return;
        std::string text = awaited;
        if (timed && view.showCountdown && view.showCountdown()) {
            text += " " + Seconds(std::chrono::duration<double>(end - now).count());
        }
        view.hint.Set(&HintLine::text, std::move(text));
    };
    auto stopped = [&] { return view.stopRequested && view.stopRequested(); };
    // The number of the next poll on the schedule; its due time is start + polls * period.
    std::int64_t polls = 0;
    for (;;) {
        // One reading of the clock serves the whole turn. It is taken before the screen is read,
        // so a slow read does not by itself turn this poll into a time-out.
        const TimePoint now = view.loop.Now();
        outcome.waited = std::chrono::duration<double>(now - start).count();
        showHint(now);
        bool holds = false;
        if (std::optional<std::string> problem = test.Holds(holds, outcome.clickAt)) {
            outcome.end = ConditionEnd::Failed;
            outcome.problem = std::move(*problem);
            return outcome;
        }
        // Success is looked at before the stop and the time-out, so a condition that holds at the
        // very last poll still counts as met.
        if (holds) {
            outcome.end = ConditionEnd::Met;
            return outcome;
        }
        if (stopped()) {
            outcome.end = ConditionEnd::Stopped;
            return outcome;
        }
        if (timed && now >= end) {
            outcome.end = ConditionEnd::TimedOut;
            return outcome;
        }
        // The next poll on the schedule that is still to come.
        polls = std::max(polls + 1, static_cast<std::int64_t>((now - start) / period) + 1);
        // With a period of 100 ms, a poll that began at 350 ms gives 350 / 100 + 1 = 4, so the
        // next is due at 400 ms and the missed one at 300 ms is not made up.
        TimePoint next = start + polls * period;
        // Cut to the end so that a last poll falls on the time-out itself: 0.25 s at 10 polls a
        // second polls at 0, 0.1, 0.2 and 0.25 s. The wait below repeats because the event loop
        // may come back before `next`.
        if (next > end) next = end;
        while (view.loop.Now() < next && !stopped()) view.loop.WaitForEvents(next);
        // Asked again after the pause, so a stop that came during it is not followed by another
        // reading of the screen.
        if (stopped()) {
            outcome.end = ConditionEnd::Stopped;
            // Measured afresh, as the value from the top of the turn lacks the pause just made.
            outcome.waited = std::chrono::duration<double>(view.loop.Now() - start).count();
            return outcome;
        }
    }
}

}  // namespace tapwell
