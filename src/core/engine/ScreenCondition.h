#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/TapwellError.h"
#include "engine/EventLoop.h"
#include "engine/HintLine.h"
#include "engine/ScreenReader.h"
#include "engine/StateChange.h"
#include "settings/StepCondition.h"

namespace tapwell {

// A screen condition the run could not use or that did not come in time,
// as the error step reports it.
class ScreenConditionError : public TapwellError {
public:
    static constexpr std::int32_t kInvalidArgument = 5;
    explicit ScreenConditionError(std::string description) : TapwellError(kInvalidArgument, std::move(description)) {}
};

enum class ConditionKind { Colour, NotColour, Picture };
enum class TimeoutAction { GoOn, Skip, Stop };

// The defaults of a condition's empty fields.
inline constexpr double kDefaultConditionTimeout = 30;  // seconds
inline constexpr double kDefaultConditionRate = 10;     // polls a second
inline constexpr double kDefaultPictureThreshold = 90;  // per cent
inline constexpr double kLowestConditionRate = 0.1;
inline constexpr double kHighestConditionRate = 100;
inline constexpr double kLongestConditionTimeout = 1e9;  // seconds

// A time-out as stored or typed: a number of seconds from 0 (no time-out) to
// kLongestConditionTimeout, by the program's rules for numbers; nothing else.
std::optional<double> ConditionTimeoutSeconds(const std::string& text);

// A step's condition as the run uses it.
struct ScreenCondition {
    ConditionKind kind = ConditionKind::Colour;
    std::optional<ScreenPoint> point;  // none: the step's own position
    Pixel colour = 0;
    int tolerance = 0;
    std::string picture;               // the file's name in the data folder
    std::optional<ScreenRect> region;  // none: the whole screen
    double threshold = kDefaultPictureThreshold / 100;
    ScreenPoint offset;
    bool clickAtOwnPosition = false;
    double timeout = kDefaultConditionTimeout;  // 0: none
    TimeoutAction onTimeout = TimeoutAction::Skip;
    double rate = kDefaultConditionRate;
};

// What came of reading a step's stored condition.
struct ParsedCondition {
    // Nothing when the condition cannot be used at all (`unusable` says why);
    // the run then does what its time-out action says.
    std::optional<ScreenCondition> condition;
    std::string unusable;
    // Values that were not understood and gave way to their defaults, one
    // sentence each ("the tolerance \"lots\" is no number from 0 to 255, so 0 is used").
    std::vector<std::string> ignored;
    TimeoutAction onTimeout = TimeoutAction::Skip;
};

// Reads a stored condition (which is not empty). Numbers follow the
// program's rules for numbers as text.
ParsedCondition ParseCondition(const StepCondition& stored);

// How a step's wait for the screen ended.
enum class ConditionEnd {
    Met,       // it holds: act (at `clickAt` when a picture gave it)
    TimedOut,  // the time-out ran out first
    Failed,    // it could not be tested (`problem` says why)
    Stopped,   // a stop ended the wait
};

struct ConditionOutcome {
    ConditionEnd end = ConditionEnd::Met;
    std::optional<ScreenPoint> clickAt;  // a picture's centre plus the offset, unless "own"
    std::string problem;
    double waited = 0;  // seconds
};

// What the wait looks at and shows.
struct ScreenWaitView {
    EventLoop& loop;
    StatePart<HintLine>& hint;
    std::function<bool()> stopRequested;
    std::function<bool()> showCountdown;
    std::function<bool()> saverCounting;  // a mouse-saver countdown owns the hint line
};

// A short name for what is awaited, for the hint line: "ok.png",
// "#00FF00 at 10,20", "not #00FF00 at 10,20".
std::string DescribeAwaited(const ScreenCondition& condition, ScreenPoint point);

// Polls the screen until the condition holds, the time-out runs out or a stop
// comes. Polls go at the condition's rate against a fixed schedule (the n-th
// poll is due at start + n periods), so they do not drift, and one that falls
// behind (a pause box held open) is dropped rather than made up. Each poll
// reads only what it needs: one pixel for a colour, the region clipped to the
// screen for a picture, which is read from the file and prepared once. The
// hint line says what is awaited, and the seconds left with "Show countdown",
// unless the mouse saver's countdown has it.
// Between polls the program's events flow, so Escape and F6 act as in any wait.
ConditionOutcome WaitForCondition(const ScreenCondition& condition, ScreenPoint ownPosition, ScreenReader* screen,
                                  const std::filesystem::path& dataFolder, ScreenWaitView& view);

}  // namespace tapwell
