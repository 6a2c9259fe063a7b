#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/Tapwell.h"
#include "common/CommandLine.h"
#include "engine/ActionReport.h"

namespace tapwell {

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

    // `defaultSettings`: the program's own settings file, played when the
    // request names none.
    Player(PlayRequest request, std::filesystem::path defaultSettings);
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
    };
    // Plays, after Prepare. The exit status.
    int Play(const TapwellServices& services, std::ostream& out, std::ostream& err, const Hooks& hooks = {});

    // The file that plays.
    const std::filesystem::path& SettingsFile() const { return m_settings; }
    // The folder of the private copy; empty before Prepare.
    const std::filesystem::path& PrivateFolder() const { return m_private; }

private:
    struct Row {
        ActionReport action;
        double plannedSeconds = 0;
        double actualSeconds = 0;
        double latenessMs = 0;
    };
    int Refuse(std::ostream& err, const std::string& sentence);
    void Note(const ActionReport& action, TimePoint start, std::ostream& out);
    void PrintSummary(std::ostream& out, double totalSeconds) const;

    PlayRequest m_request;
    std::filesystem::path m_settings;
    std::filesystem::path m_private;
    std::ofstream m_report;
    std::vector<Row> m_rows;
};

// Seconds (or any value) with a fixed number of decimals and "." whatever the
// locale, as the lines and the report show them.
std::string FixedDecimals(double value, int decimals);

}  // namespace tapwell
