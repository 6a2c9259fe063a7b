#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/FileIo.h"
#include "engine/EngineState.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"
#include "support/Dialogs.h"

namespace tapwell {

// "Total Clicks: " and the counter: the caption of the menu item totclicks.
std::string TotalClicksCaption(std::string_view counter);

// Start-up: the five "1"/"0" check marks, read in the order ErrorLog, StartMin,
// SmoothPointer, ShowCount, MouseSaver. 0 clears a mark and any other number
// sets it. A missing or empty key keeps the mark's design state; so does a
// text that is not a number, and its key is returned so the caller can tell
// the user which stored values were ignored.
std::vector<std::string> ReadOptionMarks(const ProfileFile& file, OptionMarks& marks);

// Start-up: "AutoWindows" and "AutoStart" check their items only when they read
// exactly "yes" (case matters: "Yes" leaves the item unchecked).
void ReadSwitchMarks(const ProfileFile& file, OptionMarks& marks);

// Start-up: "JitterPixels", "JitterPercent" and "SaverTolerance", each a
// number from 0 to 50 (rounded half to even). A missing or empty key is 0, off;
// any other text is 0 too, and its key is returned.
std::vector<std::string> ReadVariationNumbers(const ProfileFile& file, OptionMarks& marks);

// Start-up: the check marks added since, each "1"/"0" and off without its
// key: "RecordPictures". A text that is no number leaves the mark off, and
// its key is returned.
std::vector<std::string> ReadAddedMarks(const ProfileFile& file, OptionMarks& marks);

// Shut-down: the five "1"/"0" keys in the order ErrorLog, SmoothPointer,
// ShowCount, StartMin, MouseSaver. The file form joins the caller's batch.
void WriteOptionMarks(ProfileFile& file, const OptionMarks& marks);
WriteResult WriteOptionMarks(SettingsStore& store, const OptionMarks& marks);

// The option items of the main menu that no other part of the program owns.
class OptionsMenu {
public:
    OptionsMenu(EngineState& state, SettingsStore& settings, Dialogs& dialogs);

    // Flip the check mark; stored at shut-down.
    void showcount_Click();
    void smoothpointer_Click();
    void StartMin_Click();
    void errlog_Click();

    // Stored at the click. When the write fails the user is told why and the
    // check mark stays as it was, so the mark never disagrees with the file.
    void as1_Click();
    // "Record pictures": stored at the click the same way, as "1" or "0".
    void recpics_Click();

    // "Random offset...", "Random timing..." and "Mouse saver tolerance...":
    // ask for a whole number from 0 to 50, offering the one in use, and store
    // it at once. Cancel or an empty answer keeps the number; anything else
    // (a fraction such as "2.5" too) is refused with a message and asked for
    // again. A failed write is reported and the number stays as it was.
    void RandomOffset_Click();
    void RandomTiming_Click();
    void SaverTolerance_Click();

    static constexpr const char* kOffsetPrompt =
        "Each click lands at a random point at most this many pixels from its position (0 to 50, 0 is off):";
    static constexpr const char* kOffsetTitle = "Random offset";
    static constexpr const char* kTimingPrompt =
        "Each wait is made longer or shorter at random by at most this many per cent (0 to 50, 0 is off):";
    static constexpr const char* kTimingTitle = "Random timing";
    static constexpr const char* kTolerancePrompt =
        "The mouse saver ignores moves shorter than this many pixels (0 to 50, 0: every move counts):";
    static constexpr const char* kToleranceTitle = "Mouse saver tolerance";
    static constexpr const char* kNumberRefused = "Please enter a whole number from 0 to 50.";

    // The three items' captions show the number in use, as "MouseSaver: 60"
    // shows the delay: "Random offset: 5 px\u2026", "Random timing: \u00b120 %\u2026",
    // "Mouse saver tolerance: 3 px\u2026"; "off" for 0. UTF-8.
    static std::string OffsetCaption(int pixels);
    static std::string TimingCaption(int percent);
    static std::string ToleranceCaption(int pixels);

    // Offers to reset the click counter; true when it was reset.
    bool totclicks_Click();
    std::string TotalClicksCaption() const;

private:
    void Flip(bool OptionMarks::*mark);
    void AskNumber(int OptionMarks::*number, std::string_view key, const char* prompt, const char* title);

    EngineState& m_state;
    SettingsStore& m_settings;
    Dialogs& m_dialogs;
};

}  // namespace tapwell
