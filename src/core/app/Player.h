#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/LatenessSummary.h"
#include "app/Tapwell.h"
#include "common/CommandLine.h"
#include "engine/ActionReport.h"

namespace tapwell {

class KeysFromOutside;
class PlayDialogs;

// Plays a stored step table or single-click job without a window: the same
// application and engine as the window's START, over a private copy of the
// settings file (the run saves the table at its start and counts clicks, and
// the user's file must stay as it was). Prints one line per action and a
// summary; with `dryRun` the services given are the fakes in virtual time and
// the lines say when each action would happen.
class Player {
public:
    static constexpr int kFinished = 0;
    static constexpr int kFailed = 1;
    static constexpr int kBadInput = 2;
    static constexpr int kStopped = 130;  // ended by Escape, as a shell reports an interrupt
    // A dry run of a table that never ends (LOOP with --loops, a step whose
    // loop count is no number) ends after this many actions unless told otherwise.
    static constexpr std::uint64_t kDryRunMaxActions = 1000000;
    // The private copies' folders in the temporary folder: the prefix, then
    // the process id of the player that made it, "-" and a random number.
    static constexpr const char* kPrivateFolderPrefix = "tapwell-play-";

    // `defaultSettings`: the program's own settings file, played when the
    // request names none.
    Player(PlayRequest request, std::filesystem::path defaultSettings);
    // Removes the private copy, on every way out.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Checks the request and the file, opens the report and makes the private
    // copy; nothing runs. kFinished to go on; otherwise the exit status, with
    // one sentence on `err`.
    int Prepare(std::ostream& err);

    // What the program around the player does once the application exists
    // and after the run (hearing of input as it comes, for Escape).
    struct Hooks {
        std::function<void(Tapwell&)> started;
        std::function<void()> ended;
        // The boxes wait on a terminal, where Enter ends the pause; without
        // one the player holds the pause itself until F6 comes again.
        bool pauseOnTerminal = false;
    };
    // Plays, after Prepare. The exit status.
    int Play(const TapwellServices& services, std::ostream& out, std::ostream& err, const Hooks& hooks);
    int Play(const TapwellServices& services, std::ostream& out, std::ostream& err);

    // Ends the run as Escape does, for a reason from outside ("SIGTERM"):
    // the summary follows and Play returns `status`. Safe from any pump.
    void Interrupt(const std::string& reason, int status);
    // A command another process sent (tapwell --stop, --pause, --capture),
    // taken as its key is while the run plays: Escape's stop (exit status
    // 130), F6's pause, F12's capture. False when it is no command or
    // nothing plays. Safe from any pump.
    bool CommandFromOutside(std::string_view line);

    // The file that plays.
    const std::filesystem::path& SettingsFile() const { return m_settings; }
    // The folder of the private copy; empty before Prepare.
    const std::filesystem::path& PrivateFolder() const { return m_private; }

    // Removes the private copies in `folder` that players which no longer run
    // left behind (killed, so their own cleaning never came): only this
    // user's folders named as the player names them. A live player's stays.
    static void RemoveStalePrivateFolders(const std::filesystem::path& folder);

private:
    struct Interruption {
        std::string reason;
        int status = 0;
    };
    int Refuse(std::ostream& err, const std::string& sentence, int status = kBadInput);
    // Opens the report: a new file, or one this player wrote before, which is
    // then emptied; never the settings file or anything else already there.
    int OpenReport(std::ostream& err);
    void Note(const ActionReport& action, TimePoint start, std::ostream& out, std::ostream& err);
    void PrintSummary(std::ostream& out, double totalSeconds, double pausedSeconds) const;
    // Writes to the report; the first failure is said on `err` (file and
    // reason) and ends the report, and the exit status becomes kFailed.
    void WriteReport(const std::string& text, std::ostream& err);
    void FailReport(int error, std::ostream& err, const char* consequence);
    // Closes the report, checking that its last bytes went out.
    void CloseReport(std::ostream& err);

    PlayRequest m_request;
    std::filesystem::path m_settings;
    std::filesystem::path m_private;
    std::FILE* m_report = nullptr;
    bool m_reportFailed = false;
    PlayDialogs* m_dialogs = nullptr;   // while playing
    Tapwell* m_app = nullptr;           // while playing
    KeysFromOutside* m_keys = nullptr;  // while playing
    std::optional<Interruption> m_interruption;
    // What the summary needs of the actions, in memory that does not grow
    // however long the run goes on.
    LatenessSummary m_lateness;
    std::uint64_t m_actions = 0;
    std::uint64_t m_clicks = 0;
    std::optional<std::uint64_t> m_maxActions;  // the bound on the run's actions
    bool m_boundReached = false;
};

// Seconds (or any value) with a fixed number of decimals and "." whatever the
// locale, as the lines and the report show them.
std::string FixedDecimals(double value, int decimals);

}  // namespace tapwell
