#pragma once

#include <string>

namespace tapwell {

// What a step waits for on the screen before it acts, each field as stored
// (text, as the step's number fields are); the run reads them when it uses
// them (engine/ScreenCondition.h). An empty kind is no condition: the step
// acts as it always has. Fields left empty take their defaults.
struct StepCondition {
    std::string kind;  // kConditionColour, kConditionNotColour, kConditionPicture; "" none
    std::string x;     // the colour's point; empty: the step's own position
    std::string y;
    std::string colour;     // a colour word in decimal (red in the lowest byte)
    std::string tolerance;  // per channel, 0 .. 255; empty 0
    std::string picture;    // a PNG file's name in the data folder
    std::string left;       // the region searched; all four empty: the whole screen
    std::string top;
    std::string width;
    std::string height;
    std::string threshold;  // per cent, 0 .. 100; empty 90
    std::string offsetX;    // the click's place from the picture's centre; empty 0
    std::string offsetY;
    std::string clickAt;    // kClickAtOwnPosition, or empty: at the picture
    std::string timeout;    // seconds; empty 30; 0 waits until the condition holds
    std::string onTimeout;  // kOnTimeoutGoOn, kOnTimeoutSkip, kOnTimeoutStop; empty skip
    std::string rate;       // polls a second, 0.1 .. 100; empty 10

    bool Empty() const { return kind.empty(); }
    bool operator==(const StepCondition&) const = default;
};

inline constexpr const char* kConditionColour = "colour";        // the point is the colour
inline constexpr const char* kConditionNotColour = "notcolour";  // the point is no longer the colour
inline constexpr const char* kConditionPicture = "picture";      // the picture is in the region
inline constexpr const char* kClickAtOwnPosition = "own";
inline constexpr const char* kOnTimeoutGoOn = "go on";  // act as if it had come
inline constexpr const char* kOnTimeoutSkip = "skip";   // leave out the step's action
inline constexpr const char* kOnTimeoutStop = "stop";   // stop the run, with a message

}  // namespace tapwell
