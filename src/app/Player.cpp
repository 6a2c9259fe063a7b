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
#include "app/PlayDialogs.h"
#include "common/DataPaths.h"
#include "common/NativeFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/StepRecords.h"
#include "settings/StepTable.h"

namespace tapwell {
namespace {

constexpr const char* kProgram = "tapwell: ";
// x and y: the position the step holds; clicked_x and clicked_y: where the
// pointer went, which a random offset moves; paused_ms: the pausing taken out
// of lateness_ms.
constexpr const char* kReportHeader =
    "step,planned_s,actual_s,lateness_ms,x,y,button,clicks,typed,clicked_x,clicked_y,paused_ms";

double SecondsBetween(TimePoint from, TimePoint to) { return std::chrono::duration<double>(to - from).count(); }

std::string Plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string StepLabel(const ActionReport& action) {
    return action.row < 0 ? "job" : "step " + std::to_string(action.row + 1);
}

const char* ButtonName(ClickButton button) { return button == ClickButton::Left ? "left" : "right"; }

// A CSV field: quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The value at the rank nearest to `fraction` of the sorted values.
double Percentile(const std::vector<double>& sorted, double fraction) {
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// What the last failed stdio call said; a failure never reads as "Success".
int LastError() { return errno != 0 ? errno : EIO; }

// A folder of this run's own for the copy of the settings file, which may hold
// texts to type: nobody else may look in, from its first moment.
std::filesystem::path MakePrivateFolder(std::error_code& error) {
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = base / ("tapwell-play-" + std::to_string(random() % 1000000000000ULL));
        if (CreatePrivateFolder(folder)) return folder;
        if (errno != EEXIST) {
            error = std::error_code(errno, std::generic_category());
            return {};
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return {};
}

}  // namespace

std::string FixedDecimals(double value, int decimals) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return "?";
    return std::string(buffer, end);
}

Player::Player(PlayRequest request, std::filesystem::path defaultSettings)
    : m_request(std::move(request)),
      m_settings(m_request.settings.empty() ? std::move(defaultSettings) : std::filesystem::path(m_request.settings)) {}

Player::~Player() {
    if (m_report) std::fclose(m_report);
    if (m_private.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_private, ignored);
}

int Player::Refuse(std::ostream& err, const std::string& sentence, int status) {
    err << kProgram << sentence << "\n";
    return status;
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
        const std::optional<int> steps = ParseStepCount(count.empty() ? "0" : count);
        if (!steps || *steps < 1) {
            return Refuse(err, "The settings file " + name + " has no steps to play (its step count is '" + count +
                                   "'): nothing was played.");
        }
    }
    if (!m_request.report.empty()) {
        // The header goes out at once: a file that cannot take it (a full
        // disk, /dev/full) is found before anything is clicked.
        errno = 0;
        m_report = std::fopen(m_request.report.c_str(), "wb");
        int failure = m_report ? 0 : LastError();
        if (m_report && (std::fputs(kReportHeader, m_report) < 0 || std::fputc('\n', m_report) == EOF ||
                         std::fflush(m_report) != 0)) {
            failure = LastError();
        }
        if (failure != 0) {
            if (m_report) std::fclose(m_report);
            m_report = nullptr;
            return Refuse(err,
                          "The report file " + m_request.report + " cannot be written (" + ErrnoText(failure) +
                              "): nothing was played.",
                          kFailed);
        }
    }
    m_private = MakePrivateFolder(error);
    if (!m_private.empty()) {
        std::filesystem::copy_file(m_settings, DataFile(m_private, keys::kSettingsFileName), error);
    }
    if (m_private.empty() || error) {
        err << kProgram << "No private copy of the settings file could be made (" << error.message() << ").\n";
        return kFailed;
    }
    return kFinished;
}

void Player::Note(const ActionReport& action, TimePoint start, std::ostream& out, std::ostream& err) {
    const double plannedSeconds = SecondsBetween(start, action.planned);
    const double actualSeconds = SecondsBetween(start, action.actual);
    // A pause the user made is not the run's lateness.
    double pausedMs = 0;
    if (m_dialogs) {
        pausedMs =
            std::chrono::duration<double, std::milli>(m_dialogs->PausedBetween(action.planned, action.actual)).count();
        m_dialogs->ForgetBefore(action.actual);
    }
    const double latenessMs = (actualSeconds - plannedSeconds) * 1000 - pausedMs;
    std::string line = StepLabel(action);
    if (m_request.dryRun) {
        line += "  " + FixedDecimals(plannedSeconds, 3) + " s";
    } else {
        line += "  planned " + FixedDecimals(plannedSeconds, 3) + " s  actual " + FixedDecimals(actualSeconds, 3) +
                " s  late " + FixedDecimals(latenessMs, 1) + " ms";
        if (pausedMs > 0) line += "  paused " + FixedDecimals(pausedMs / 1000, 3) + " s";
    }
    // Where the click went; where the step aimed beside it when that differs.
    std::string clickedX, clickedY;
    if (action.clicked) {
        clickedX = std::to_string(action.clicked->x);
        clickedY = std::to_string(action.clicked->y);
    }
    if (action.clicked && (clickedX != action.x || clickedY != action.y)) {
        line += "  (" + clickedX + "," + clickedY + ") planned (" + action.x + "," + action.y + ")";
    } else {
        line += "  (" + action.x + "," + action.y + ")";
    }
    line += std::string("  ") + ButtonName(action.button) + "  " +
            Plural(static_cast<std::uint64_t>(std::max(action.clicks, 0)), "click", "clicks");
    if (action.typed > 0) line += "  typed " + Plural(action.typed, "character", "characters");
    out << line << std::endl;
    if (m_report) {
        WriteReport((action.row < 0 ? std::string("job") : std::to_string(action.row + 1)) + "," +
                        FixedDecimals(plannedSeconds, 6) + "," + FixedDecimals(actualSeconds, 6) + "," +
                        FixedDecimals(latenessMs, 3) + "," + CsvField(action.x) + "," + CsvField(action.y) + "," +
                        ButtonName(action.button) + "," + std::to_string(action.clicks) + "," +
                        std::to_string(action.typed) + "," + clickedX + "," + clickedY + "," +
                        FixedDecimals(pausedMs, 3) + "\n",
                    err);
    }
    m_clicks += static_cast<std::uint64_t>(std::max(action.clicks, 0));
    m_lateness.push_back(latenessMs);
}

void Player::WriteReport(const std::string& text, std::ostream& err) {
    // Each line goes out as it comes: a run that is stopped or killed leaves
    // the lines of what it did.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_report) != text.size() || std::fflush(m_report) != 0) {
        FailReport(LastError(), err, "the run goes on, and the report lacks the rest");
    }
}

void Player::FailReport(int error, std::ostream& err, const char* consequence) {
    err << kProgram << "The report file " << m_request.report << " could not be written (" << ErrnoText(error)
        << "): " << consequence << ".\n";
    if (m_report) std::fclose(m_report);
    m_report = nullptr;
    m_reportFailed = true;
}

void Player::CloseReport(std::ostream& err) {
    if (!m_report) return;
    std::FILE* report = std::exchange(m_report, nullptr);
    errno = 0;
    if (std::fclose(report) != 0) FailReport(LastError(), err, "its last lines may be missing");
}

void Player::PrintSummary(std::ostream& out, double totalSeconds, double pausedSeconds) const {
    std::string line = Plural(m_lateness.size(), "action", "actions") + ", " + Plural(m_clicks, "click", "clicks") +
                       ", total " + FixedDecimals(totalSeconds, 3) + " s";
    if (m_request.dryRun) {
        line += " (dry run: nothing was clicked)";
    } else {
        if (pausedSeconds > 0) line += ", paused " + FixedDecimals(pausedSeconds, 3) + " s";
        if (!m_lateness.empty()) {
            std::vector<double> lateness = m_lateness;
            std::sort(lateness.begin(), lateness.end());
            line += ", lateness p50 " + FixedDecimals(Percentile(lateness, 0.5), 1) + " ms, p99 " +
                    FixedDecimals(Percentile(lateness, 0.99), 1) + " ms, max " + FixedDecimals(lateness.back(), 1) +
                    " ms";
        }
    }
    out << line << std::endl;
}

void Player::Interrupt(const std::string& reason, int status) {
    if (!m_interruption) m_interruption = Interruption{reason, status};
    if (m_app) m_app->StopRun();
}

int Player::Play(const TapwellServices& services, std::ostream& out, std::ostream& err) {
    return Play(services, out, err, Hooks{});
}

int Player::Play(const TapwellServices& services, std::ostream& out, std::ostream& err, const Hooks& hooks) {
    PlayDialogs dialogs(services.dialogs, services.loop, services.input, err, !hooks.pauseOnTerminal,
                        [this] { return m_interruption || (m_app && m_app->State().run->stopRequested); });
    Tapwell app(
        TapwellServices{services.input, services.loop, dialogs, services.shell, services.system, services.autostart},
        m_private);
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
    const bool endless = !m_request.single && !passes && app.State().run->tableLoop;
    if (endless && m_request.dryRun) passes = 1;
    if (endless && !m_request.dryRun) err << kProgram << "LOOP is on: the table repeats until Escape.\n";

    const TimePoint start = services.loop.Now();
    app.SetActionObserver([this, start, &out, &err](const ActionReport& action) { Note(action, start, out, err); });
    m_app = &app;
    m_dialogs = &dialogs;
    if (hooks.started) hooks.started(app);
    // What came before the run asked to end it: nothing is played.
    RunEnd end = RunEnd::Stopped;
    if (!m_interruption) end = m_request.single ? app.PlaySingleClickJob(passes) : app.PlayTable(passes);
    const double total = SecondsBetween(start, services.loop.Now());
    if (hooks.ended) hooks.ended();
    app.SetActionObserver({});
    m_app = nullptr;
    m_dialogs = nullptr;
    CloseReport(err);

    if (endless && m_request.dryRun) out << "LOOP is on: the table repeats until Escape; one pass is shown.\n";
    PrintSummary(out, total, std::chrono::duration<double>(dialogs.TotalPaused()).count());
    if (m_interruption && end != RunEnd::Finished) {
        err << kProgram << "Stopped by " << m_interruption->reason << ".\n";
        return m_interruption->status;
    }
    switch (end) {
        case RunEnd::Finished: return m_reportFailed ? kFailed : kFinished;
        case RunEnd::Stopped: err << kProgram << "Stopped by Escape.\n"; return kStopped;
        case RunEnd::Failed: err << kProgram << "The run ended with an error.\n"; return kFailed;
        case RunEnd::NotStarted: break;
    }
    err << kProgram << "The run did not start.\n";
    return kFailed;
}

}  // namespace tapwell
