#pragma once

#include <string_view>

// Every section and key of Settings.ini, in one place. Names compare without
// regard to case, so "FORM" and "Form" are one section.
namespace tapwell::keys {

inline constexpr std::string_view kSettingsFileName = "Settings.ini";

// Step count and click counter.
inline constexpr std::string_view kStepCountSection = "StepCount";
inline constexpr std::string_view kStepCountKey = "#";
inline constexpr std::string_view kClicksSection = "Clicks";
inline constexpr std::string_view kTotalClicksKey = "Total#";

// The step table: one section per column, keyed by row index.
inline constexpr std::string_view kStepXSection = "X";
inline constexpr std::string_view kStepYSection = "Y";
inline constexpr std::string_view kStepMinutesSection = "MIN";
inline constexpr std::string_view kStepSecondsSection = "SEC";
inline constexpr std::string_view kStepClicksSection = "#";
inline constexpr std::string_view kStepLoopsSection = "L";
inline constexpr std::string_view kStepButtonSection = "RLClick";          // "0" Left, "1" Right
inline constexpr std::string_view kStepTypingSection = "TextSendEnabled";  // "1" on, "0" off
inline constexpr std::string_view kStepTextSection = "TextType";
inline constexpr std::string_view kStepNotesSection = "Notes";
// A step's wait for the screen (StepCondition, each field a section keyed by
// row). A row without a condition has none of these keys; a file without
// them runs as before.
inline constexpr std::string_view kWaitForSection = "WaitFor";  // "colour", "notcolour", "picture"
inline constexpr std::string_view kWaitXSection = "WaitX";
inline constexpr std::string_view kWaitYSection = "WaitY";
inline constexpr std::string_view kWaitColourSection = "WaitColour";
inline constexpr std::string_view kWaitToleranceSection = "WaitTolerance";
inline constexpr std::string_view kWaitPictureSection = "WaitPicture";
inline constexpr std::string_view kWaitLeftSection = "WaitLeft";
inline constexpr std::string_view kWaitTopSection = "WaitTop";
inline constexpr std::string_view kWaitWidthSection = "WaitWidth";
inline constexpr std::string_view kWaitHeightSection = "WaitHeight";
inline constexpr std::string_view kWaitThresholdSection = "WaitThreshold";
inline constexpr std::string_view kWaitOffsetXSection = "WaitOffsetX";
inline constexpr std::string_view kWaitOffsetYSection = "WaitOffsetY";
inline constexpr std::string_view kWaitClickAtSection = "WaitClickAt";  // "own", or at the picture
inline constexpr std::string_view kWaitTimeoutSection = "WaitTimeout";
inline constexpr std::string_view kWaitOnTimeoutSection = "WaitOnTimeout";  // "go on", "skip", "stop"
inline constexpr std::string_view kWaitRateSection = "WaitRate";
// The single-click job's condition: the same names, as keys of section "Time".

// The single-click job.
inline constexpr std::string_view kJobSection = "Time";
inline constexpr std::string_view kJobXKey = "X";
inline constexpr std::string_view kJobYKey = "Y";
inline constexpr std::string_view kJobMinutesKey = "MIN";
inline constexpr std::string_view kJobSecondsKey = "SEC";
inline constexpr std::string_view kJobClicksKey = "#";
inline constexpr std::string_view kSendTextSection = "TextTC";
inline constexpr std::string_view kSendTextKey = "StrTC";

// Window switches and options.
inline constexpr std::string_view kFormSection = "FORM";
inline constexpr std::string_view kOnTopKey = "Action";       // "1"/"0"
inline constexpr std::string_view kLoopKey = "Loop";          // "yes"/"no"
inline constexpr std::string_view kErrorLogKey = "ErrorLog";  // "1"/"0"
inline constexpr std::string_view kSmoothPointerKey = "SmoothPointer";
inline constexpr std::string_view kShowCountKey = "ShowCount";
inline constexpr std::string_view kStartMinKey = "StartMin";
inline constexpr std::string_view kMouseSaverKey = "MouseSaver";
inline constexpr std::string_view kMouseSaverDelayKey = "MSaverDelay";  // seconds, 1 to 60
inline constexpr std::string_view kFirstRunKey = "FirstRun";            // "0" greets once
inline constexpr std::string_view kAutoWindowsKey = "AutoWindows";      // "yes"/"no"
inline constexpr std::string_view kAutoStartKey = "AutoStart";          // "yes"/"no"
// Humanised runs and the mouse saver's tolerance: whole numbers 0 to 50, 0
// (and a missing key) meaning off.
inline constexpr std::string_view kJitterPixelsKey = "JitterPixels";      // click offset radius, pixels
inline constexpr std::string_view kJitterPercentKey = "JitterPercent";    // wait spread, per cent
inline constexpr std::string_view kSaverToleranceKey = "SaverTolerance";  // pixels a move must span
// "1": Record Steps makes each recorded click wait for its picture; "0" and
// a missing key: it does not.
inline constexpr std::string_view kRecordPicturesKey = "RecordPictures";

// Colours: the same section as "FORM".
inline constexpr std::string_view kColourSection = "Form";
inline constexpr std::string_view kBackColourKey = "BGColor";
inline constexpr std::string_view kFontColourKey = "FontColor";

// Values with a fixed meaning.
inline constexpr std::string_view kYes = "yes";
inline constexpr std::string_view kNo = "no";

}  // namespace tapwell::keys
