/*
 * Plays a stored step table or single-click job from a throwaway copy of the settings file.
 * Prepare checks the user's file, opens the optional CSV report and makes the copy; Play must come
 * after it, because it builds the application over the copy's folder. During the run an observer
 * hands each reported action to Note, which prints it, adds it to the report and keeps it in
 * m_rows. PrintSummary then works out the totals and the lateness from those rows, and the
 * destructor deletes the folder.
 */
#include "app/Player.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ostream>
#include <random>
#include <system_error>
#include <utility>

#include "app/Lifecycle.h"
#include "common/DataPaths.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/StepRecords.h"
#include "settings/StepTable.h"

namespace tapwell {
namespace {

constexpr const char* kProgram = "tapwell: ";
constexpr const char* kReportHeader = "step,planned_s,actual_s,lateness_ms,x,y,button,clicks,typed";

double SecondsBetween(TimePoint from, TimePoint to) { return std::chrono::duration<double>(to - from).count(); }

std::string Plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Rows count from 0 but are shown from 1, so row 0 reads "step 1". A negative row stands for the
// job, which has no place in the table.
std::string StepLabel(const ActionReport& action) {
    return action.row < 0 ? "job" : "step " + std::to_string(action.row + 1);
}

const char* ButtonName(ClickButton button) { return button == ClickButton::Left ? "left" : "right"; }

// A CSV field: quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled: a"b is written as "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The value at the rank nearest to `fraction` of the sorted values.
double Percentile(const std::vector<double>& sorted, double fraction) {
    // Ranks count from 1: of 10 values, 0.5 gives rank 5 (index 4) and 0.99 gives ceil(9.9) = 10
    // (index 9). The clamp lifts a rank of 0 to 1. The list must not be empty, which PrintSummary
    // checks first.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// A folder of this run's own for the copy of the settings file.
std::filesystem::path MakePrivateFolder(std::error_code& error) {
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = base / ("tapwell-play-" + std::to_string(random() % 1000000000000ULL));
        // A folder that already exists gives false without an error, so the loop tries another
        // name. Only a folder created here is returned, which matters because the destructor
        // deletes it with all it holds.
        if (std::filesystem::create_directory(folder, error)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
            return folder;
        }
        if (error) return {};
    }
    // When all 100 names were taken, error is still clear; setting it gives Prepare a reason to
    // print.
    error = std::make_error_code(std::errc::file_exists);
    return {};
}

}  // namespace

std::string FixedDecimals(double value, int decimals) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A number too long for the buffer, such as 1e70, comes back as "?" instead of cut short.
    if (error != std::errc()) return "?";
    return std::string(buffer, end);
}

// The path is taken from m_request, not from request, which has been moved from by then. This
// relies on m_request being declared before m_settings.
Player::Player(PlayRequest request, std::filesystem::path defaultSettings)
    : m_request(std::move(request)),
      m_settings(m_request.settings.empty() ? std::move(defaultSettings) : std::filesystem::path(m_request.settings)) {}

// An empty path means Prepare made no folder. The error_code overload keeps a failed removal from
// throwing out of the destructor.
Player::~Player() {
    if (m_private.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_private, ignored);
}

int Player::Refuse(std::ostream& err, const std::string& sentence) {
    err << kProgram << sentence << "\n";
    return kBadInput;
}

int Player::Prepare(std::ostream& err) {
    const std::string name = m_settings.string();
    std::error_code error;
    if (!std::filesystem::exists(m_settings, error)) {
        return Refuse(err, "There is no settings file " + name + ": nothing was played.");
    }
    if (std::filesystem::is_directory(m_settings, error)) {
        return Refuse(err, "The settings file " + name + " is a folder: nothing was played.");
    }
    const SettingsStore store(m_settings);
    const SettingsRead read = store.Read();
    switch (read.status) {
        case SettingsRead::Status::Missing:
            return Refuse(err, "There is no settings file " + name + ": nothing was played.");
        case SettingsRead::Status::Unreadable:
            return Refuse(
                err, "The settings file " + name + " could not be read (" + read.reason + "): nothing was played.");
        case SettingsRead::Status::TooLarge:
            return Refuse(err,
                          "The settings file " + name + " was not read (" + read.reason + "): nothing was played.");
        case SettingsRead::Status::NoSettings:
            return Refuse(err, "The settings file " + name + " holds no settings: nothing was played.");
        case SettingsRead::Status::Read: break;
    }
    // The switch returns for each other status, so only a completed read gets as far as this
    // dereference.
    const ProfileFile& file = *read.file;
    if (m_request.single) {
        // The window's START refuses such a job with a message and runs nothing.
        SingleClickJob job;
        LoadSingleClickJob(file, job);
        if (job.x.empty() || job.y.empty() || job.minutes.empty() || job.seconds.empty()) {
            return Refuse(
                err, "The single-click job in " + name + " lacks its X, Y, minutes or seconds: nothing was played.");
        }
    } else {
        // A count of 0 or no number makes the window ask for a new count
        // instead of running: there is nothing to play.
        const std::string count = file.Read(keys::kStepCountSection, keys::kStepCountKey);
        // A missing count is parsed as "0" and so refused below, while the message still shows the
        // empty text that was read.
        const std::optional<int> steps = ParseStepCount(count.empty() ? "0" : count);
        if (!steps || *steps < 1) {
            return Refuse(err, "The settings file " + name + " has no steps to play (its step count is '" + count +
                                   "'): nothing was played.");
        }
    }
    // The report is opened only after the settings have passed, because opening truncates it: a
    // refused job leaves an earlier report as it was.
    if (!m_request.report.empty()) {
        // Cleared so that a value left by an earlier call is not reported as the reason.
        errno = 0;
        m_report.open(m_request.report, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!m_report) {
            // The stream keeps no reason; the system's last word is it.
            const int error = errno;
            const std::string reason = error ? std::generic_category().message(error) : "reason unknown";
            return Refuse(err, "The report file " + m_request.report + " cannot be written (" + reason +
                                   "): nothing was played.");
        }
        m_report << kReportHeader << "\n";
        m_report.flush();
    }
    m_private = MakePrivateFolder(error);
    if (!m_private.empty()) {
        // The copy gets the fixed settings name whatever the user's file is called, since Play
        // passes the application only the folder.
        std::filesystem::copy_file(m_settings, DataFile(m_private, keys::kSettingsFileName), error);
    }
    // After a failed copy m_private stays set, so the destructor still removes the folder.
    if (m_private.empty() || error) {
        err << kProgram << "No private copy of the settings file could be made (" << error.message() << ").\n";
        return kFailed;
    }
    return kFinished;
}

void Player::Note(const ActionReport& action, TimePoint start, std::ostream& out) {
    Row row{action, SecondsBetween(start, action.planned), SecondsBetween(start, action.actual), 0};
    // Planned at 2.000 s and done at 2.004 s gives 4 ms; an action ahead of its plan gives a
    // negative value.
    row.latenessMs = (row.actualSeconds - row.plannedSeconds) * 1000;
    std::string line = StepLabel(action);
    if (m_request.dryRun) {
        line += "  " + FixedDecimals(row.plannedSeconds, 3) + " s";
    } else {
        line += "  planned " + FixedDecimals(row.plannedSeconds, 3) + " s  actual " +
                FixedDecimals(row.actualSeconds, 3) + " s  late " + FixedDecimals(row.latenessMs, 1) + " ms";
    }
    line += "  (" + action.x + "," + action.y + ")  " + ButtonName(action.button) + "  " +
            Plural(static_cast<std::uint64_t>(std::max(action.clicks, 0)), "click", "clicks");
    if (action.typed > 0) line += "  typed " + Plural(action.typed, "character", "characters");
    // std::endl flushes, so each line shows while the run is still going.
    out << line << std::endl;
    if (m_report.is_open()) {
        // Times carry more decimals here than in the printed line, and clicks is written as it
        // came, where the line shows a negative count as 0.
        m_report << (action.row < 0 ? std::string("job") : std::to_string(action.row + 1)) << ","
                 << FixedDecimals(row.plannedSeconds, 6) << "," << FixedDecimals(row.actualSeconds, 6) << ","
                 << FixedDecimals(row.latenessMs, 3) << "," << CsvField(action.x) << "," << CsvField(action.y) << ","
                 << ButtonName(action.button) << "," << action.clicks << "," << action.typed << "\n";
        m_report.flush();
    }
    m_rows.push_back(std::move(row));
}

void Player::PrintSummary(std::ostream& out, double totalSeconds) const {
    std::uint64_t clicks = 0;
    std::vector<double> lateness;
    for (const Row& row : m_rows) {
        // A negative count adds nothing; cast directly it would wrap to a huge number.
        clicks += static_cast<std::uint64_t>(std::max(row.action.clicks, 0));
        lateness.push_back(row.latenessMs);
    }
    std::string line = Plural(m_rows.size(), "action", "actions") + ", " + Plural(clicks, "click", "clicks") +
                       ", total " + FixedDecimals(totalSeconds, 3) + " s";
    if (m_request.dryRun) {
        line += " (dry run: nothing was clicked)";
    } else if (!lateness.empty()) {
        // Sorting serves both percentiles and leaves the maximum last. With 4 values p50 is the
        // second, and p99, ceil(3.96) = 4, equals the maximum.
        std::sort(lateness.begin(), lateness.end());
        line += ", lateness p50 " + FixedDecimals(Percentile(lateness, 0.5), 1) + " ms, p99 " +
                FixedDecimals(Percentile(lateness, 0.99), 1) + " ms, max " + FixedDecimals(lateness.back(), 1) + " ms";
    }
    out << line << std::endl;
}

int Player::Play(const TapwellServices& services, std::ostream& out, std::ostream& err, const Hooks& hooks) {
    Tapwell app(services, m_private);
    const SettingsRead::Status status = app.Life().LoadForPlay();
    if (status != SettingsRead::Status::Read) {
        err << kProgram << "The private copy of the settings file could not be read.\n";
        return kFailed;
    }
    if (!app.Life().IgnoredKeys().empty()) {
        std::string keys;
        for (const std::string& key : app.Life().IgnoredKeys()) keys += (keys.empty() ? "" : ", ") + key;
        // The window says so too, and runs.
        err << kProgram << "These stored settings could not be used and play with their defaults: " << keys << ".\n";
    }
    std::optional<int> passes = m_request.loops;
    // A loop count in the request overrides the stored LOOP: with 3 asked for, the run is not
    // endless. An endless dry run is cut to one pass, as nothing would end it.
    const bool endless = !m_request.single && !passes && app.State().run->tableLoop;
    if (endless && m_request.dryRun) passes = 1;
    if (endless && !m_request.dryRun) err << kProgram << "LOOP is on: the table repeats until Escape.\n";

    const TimePoint start = services.loop.Now();
    // Set before the run so that no action is missed. The lambda holds this and a reference to
    // out, and it is cleared once the run is over.
    app.SetActionObserver([this, start, &out](const ActionReport& action) { Note(action, start, out); });
    if (hooks.started) hooks.started(app);
    const RunEnd end = m_request.single ? app.PlaySingleClickJob(passes) : app.PlayTable(passes);
    // Taken before the ended hook, so the hook's own time stays out of the total.
    const double total = SecondsBetween(start, services.loop.Now());
    if (hooks.ended) hooks.ended();
    app.SetActionObserver({});

    if (endless && m_request.dryRun) out << "LOOP is on: the table repeats until Escape; one pass is shown.\n";
    // Printed however the run ended, so a stopped or failed run still sums up the actions it
    // reached.
    PrintSummary(out, total);
    switch (end) {
        case RunEnd::Finished: return kFinished;
        case RunEnd::Stopped: err << kProgram << "Stopped by Escape.\n"; return kStopped;
        case RunEnd::Failed: err << kProgram << "The run ended with an error.\n"; return kFailed;
        case RunEnd::NotStarted: break;
    }
    err << kProgram << "The run did not start.\n";
    return kFailed;
}

}  // namespace tapwell
