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

#include "common/FileIo.h"
#include "app/Lifecycle.h"
#include "app/OutsideCommands.h"
#include "app/PlayDialogs.h"
#include "common/DataPaths.h"
#include "common/NativeFile.h"
#include "common/NumberText.h"
#include "common/TerminalText.h"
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
        // The process id in the name tells a later player whether the
        // folder's owner still runs (a killed one never removes it).
        const std::filesystem::path folder = base / (Player::kPrivateFolderPrefix + std::to_string(CurrentProcessId()) +
                                                     "-" + std::to_string(random() % 1000000000000ULL));
        if (CreatePrivateFolder(folder)) return folder;
        if (errno != EEXIST) {
            error = std::error_code(errno, std::generic_category());
            return {};
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return {};
}

// The process id in a private folder's name; none when the name is not one
// the player gives.
std::optional<long> PrivateFolderOwner(const std::string& name) {
    const std::string prefix = Player::kPrivateFolderPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size() || dash + 1 == name.size()) return std::nullopt;
    const auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view pid = std::string_view(name).substr(prefix.size(), dash - prefix.size());
    if (!digits(pid) || !digits(std::string_view(name).substr(dash + 1)) || pid.size() > 9) return std::nullopt;
    return std::stol(std::string(pid));
}

// Whether `file` begins as a report the player writes: its header line.
// An empty file holds nothing to lose and counts as one.
bool HoldsAReport(std::FILE* file) {
    const std::string header = std::string(kReportHeader) + "\n";
    std::string start(header.size(), '\0');
    const std::size_t got = std::fread(start.data(), 1, start.size(), file);
    if (std::ferror(file)) return false;
    return got == 0 || start.substr(0, got) == header;
}

}  // namespace

void Player::RemoveStalePrivateFolders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path path = entries->path();
        const std::optional<long> owner = PrivateFolderOwner(path.filename().string());
        if (!owner || *owner == CurrentProcessId() || !OwnFolder(path) || ProcessRuns(*owner)) continue;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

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
    const std::string name = ShownOnTerminal(m_settings.string());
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
        if (const int status = OpenReport(err); status != kFinished) return status;
    }
    // Copies that killed players left behind are removed before this one is made.
    if (const std::filesystem::path temp = std::filesystem::temp_directory_path(error); !error) {
        RemoveStalePrivateFolders(temp);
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

int Player::OpenReport(std::ostream& err) {
    const std::string name = ShownOnTerminal(m_request.report);
    const std::filesystem::path report(m_request.report);
    const auto refuse = [&](const std::string& why) {
        if (m_report) std::fclose(m_report);
        m_report = nullptr;
        // As a report that cannot be written: the run never started.
        return Refuse(err, "The report file " + name + " " + why + ": nothing was played.", kFailed);
    };
    const auto failed = [&](int failure) { return refuse("cannot be written (" + ErrnoText(failure) + ")"); };
    std::error_code error;
    const bool existed = std::filesystem::exists(report, error);
    errno = 0;
    if (!existed) {
        // A name that is taken meanwhile is not taken over.
        m_report = CreateNew(report);
        if (!m_report) return failed(LastError());
    } else {
        // Through links and other names (the same device and inode): the
        // file played is never the report, nor is it emptied.
        std::error_code ignored;
        if (std::filesystem::equivalent(report, m_settings, ignored)) {
            return refuse("is the settings file being played; it was left as it was");
        }
        // A device, a FIFO or a folder is not a report (and a FIFO would
        // hold the open for ever).
        const bool regular = std::filesystem::is_regular_file(report, ignored);
        errno = 0;
        if (regular) m_report = OpenExistingForUpdate(report);
        if (!regular || (!m_report && errno == EINVAL)) {
            return refuse("is no regular file; it was left as it was");
        }
        if (!m_report) return failed(LastError());
        // Only a report of an earlier run may be written over, and only once
        // this one has its header to write.
        if (!HoldsAReport(m_report)) {
            return refuse("holds something other than a report of this player; it was left as it was");
        }
        errno = 0;
        if (!TruncateToEmpty(m_report)) return failed(LastError());
    }
    // The header goes out at once: a file that cannot take it (a full disk)
    // is found before anything is clicked.
    errno = 0;
    if (std::fputs(kReportHeader, m_report) < 0 || std::fputc('\n', m_report) == EOF || std::fflush(m_report) != 0) {
        return failed(LastError());
    }
    return kFinished;
}

void Player::Note(const ActionReport& action, TimePoint start, std::ostream& out, std::ostream& err) {
    // Past the bound (the engine may act once more before it sees the stop)
    // nothing more is told.
    if (m_boundReached) return;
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
        line += "  (" + clickedX + "," + clickedY + ") planned (" + ShownOnTerminal(action.x) + "," +
                ShownOnTerminal(action.y) + ")";
    } else {
        line += "  (" + ShownOnTerminal(action.x) + "," + ShownOnTerminal(action.y) + ")";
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
    m_lateness.Add(latenessMs);
    ++m_actions;
    if (m_maxActions && m_actions >= *m_maxActions) {
        m_boundReached = true;
        if (m_app) m_app->StopRun();
    }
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
    err << kProgram << "The report file " << ShownOnTerminal(m_request.report) << " could not be written ("
        << ErrnoText(error) << "): " << consequence << ".\n";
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
    std::string line = Plural(m_actions, "action", "actions") + ", " + Plural(m_clicks, "click", "clicks") +
                       ", total " + FixedDecimals(totalSeconds, 3) + " s";
    if (m_request.dryRun) {
        line += " (dry run: nothing was clicked)";
    } else {
        if (pausedSeconds > 0) line += ", paused " + FixedDecimals(pausedSeconds, 3) + " s";
        if (m_lateness.Count() > 0) {
            // Past some thousands of actions the percentiles come from a
            // histogram, within half a percent.
            const char* about = m_lateness.Exact() ? "" : "~";
            line += ", lateness p50 " + std::string(about) + FixedDecimals(m_lateness.Percentile(0.5), 1) +
                    " ms, p99 " + about + FixedDecimals(m_lateness.Percentile(0.99), 1) + " ms, max " +
                    FixedDecimals(m_lateness.Max(), 1) + " ms";
        }
    }
    out << line << std::endl;
}

void Player::Interrupt(const std::string& reason, int status) {
    if (!m_interruption) m_interruption = Interruption{reason, status};
    if (m_app) m_app->StopRun();
}

bool Player::CommandFromOutside(std::string_view line) {
    if (!m_app || !m_keys) return false;
    return TakeOutsideCommand(line, *m_keys, *m_app);
}

int Player::Play(const TapwellServices& services, std::ostream& out, std::ostream& err) {
    return Play(services, out, err, Hooks{});
}

int Player::Play(const TapwellServices& services, std::ostream& out, std::ostream& err, const Hooks& hooks) {
    // The pause's own look at F6 and the run hear the same keys, those that
    // come from outside too.
    KeysFromOutside keys(services.input);
    PlayDialogs dialogs(services.dialogs, services.loop, keys, err, !hooks.pauseOnTerminal,
                        [this] { return m_interruption || (m_app && m_app->State().run->stopRequested); });
    // The pictures of steps that wait for the screen lie beside the file played, not its copy.
    std::error_code error;
    std::filesystem::path pictures = std::filesystem::absolute(m_settings, error).parent_path();
    Tapwell app(TapwellServices{keys, services.loop, dialogs, services.shell, services.system, services.autostart,
                                services.screen, std::move(pictures)},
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
    m_maxActions = m_request.maxActions ? std::optional<std::uint64_t>(*m_request.maxActions) : std::nullopt;
    if (m_request.dryRun && !m_maxActions) m_maxActions = kDryRunMaxActions;
    if (!m_request.single && m_request.dryRun) {
        // Such a step repeats until Escape, which never comes in a dry run;
        // with no wait, virtual time does not even move.
        const StepTable& table = *app.State().table;
        for (int row = 0; row < table.LoopRows(); ++row) {
            const std::string& loops = table.Row(row).loops;
            if (TryToDouble(loops)) continue;
            err << kProgram << "Step " << row + 1 << " repeats until Escape (its loop count '" << ShownOnTerminal(loops)
                << "' is no number): the dry run ends after " << *m_maxActions << " actions.\n";
            break;
        }
    }

    const TimePoint start = services.loop.Now();
    app.SetActionObserver([this, start, &out, &err](const ActionReport& action) { Note(action, start, out, err); });
    m_app = &app;
    m_keys = &keys;
    m_dialogs = &dialogs;
    if (hooks.started) hooks.started(app);
    // What came before the run asked to end it: nothing is played.
    RunEnd end = RunEnd::Stopped;
    if (!m_interruption) end = m_request.single ? app.PlaySingleClickJob(passes) : app.PlayTable(passes);
    const double total = SecondsBetween(start, services.loop.Now());
    if (hooks.ended) hooks.ended();
    app.SetActionObserver({});
    m_app = nullptr;
    m_keys = nullptr;
    m_dialogs = nullptr;
    CloseReport(err);

    if (endless && m_request.dryRun) out << "LOOP is on: the table repeats until Escape; one pass is shown.\n";
    PrintSummary(out, total, std::chrono::duration<double>(dialogs.TotalPaused()).count());
    if (m_boundReached && !m_interruption && end != RunEnd::Finished) {
        err << kProgram << "Ended after " << m_actions << " actions, the most --max-actions allows.\n";
        return m_reportFailed ? kFailed : kFinished;
    }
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
