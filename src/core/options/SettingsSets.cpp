/*
 * Saves the running state as a named ".cfg" copy of the settings file, and loads such a copy back
 * over that file. Saving first puts the session values into the settings file, then asks for a
 * name, checks it and copies the bytes. Loading copies the other way and takes effect at the next
 * start. Both directions share the name rules, the size limit and the atomic write, and tell the
 * user every outcome except a cancelled or declined one. ListSettingsSets gives file names with
 * their extension, the form LoadSettingsSet expects.
 */
#include "options/SettingsSets.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <utility>

#include "common/DataPaths.h"
#include "common/FileIo.h"
#include "common/Version.h"
#include "settings/SettingsKeys.h"
#include "settings/SingleLineText.h"
#include "settings/StepRecords.h"

namespace tapwell {
namespace {

constexpr std::string_view kExtension = ".cfg";
// Measured without the extension, so the longest file name made here has 204 bytes.
constexpr size_t kMaxNameBytes = 200;
constexpr std::string_view kNamePrompt = "Please enter name of the file to save it to";
constexpr std::string_view kNameTitle = "Saving Settings...";
constexpr std::string_view kDefaultName = "Settings001";
constexpr std::string_view kSavedMessage = "Settings have been saved.";
constexpr std::string_view kLoadQuestion =
    "Program will exit in order to load new settings.  Are you sure you want to continue?";
constexpr std::string_view kLoadTitle = "Loading Settings...";
constexpr std::string_view kTerminating = " will terminate now.  Please restart for new settings to take effect.";

// Folds ASCII letters only and ignores the locale; other bytes, such as those of UTF-8 text, pass
// unchanged.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Folded(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldCase);
    return folded;
}

bool EndsWithCfg(std::string_view name) {
    // The length test must come first: for a name of 3 bytes, 3 - 4 would wrap round to a huge
    // position and substr would throw.
    return name.size() >= kExtension.size() && Folded(name.substr(name.size() - kExtension.size())) == ".CFG";
}

// Windows gives these to devices, whatever extension follows them.
bool IsReservedDeviceName(std::string_view name) {
    // "con .txt" is cut at the dot to "con ", loses its trailing space and folds to "CON", which
    // matches. Without a dot the whole name is the base.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    const std::string folded = Folded(base);
    static constexpr std::array<std::string_view, 4> kPlain{"CON", "PRN", "AUX", "NUL"};
    if (std::find(kPlain.begin(), kPlain.end(), folded) != kPlain.end()) return true;
    // Matches "COM1" to "COM9" and "LPT1" to "LPT9". "COM0" fails the digit test and "COM10" the
    // length test.
    return folded.size() == 4 && (folded.starts_with("COM") || folded.starts_with("LPT")) && folded[3] >= '1' &&
           folded[3] <= '9';
}

std::string ReadFailure(const std::filesystem::path& file, const std::string& reason) {
    return "Could not read " + file.string() + ": " + reason;
}

// A set is read as Settings.ini is, and under the same limit: Settings.ini is
// a copy of it next, and must be read back at the next start. The size is
// looked at before anything is read; a file that still does not fit in memory
// is told the same way rather than ending the program.
ReadResult ReadSettingsCopy(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    ReadResult read;
    try {
        read = ReadWholeFile(file, maxBytes);
    } catch (const std::bad_alloc&) {
        read = ReadResult{ReadResult::Status::TooLarge, {}, {}};
    } catch (const std::length_error&) {
        read = ReadResult{ReadResult::Status::TooLarge, {}, {}};
    }
    if (read.status == ReadResult::Status::TooLarge) {
        std::error_code ec;
        // The size is looked up again only for the message; when that fails, the reason is built
        // without it.
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        read.reason = TooLargeReason(ec ? std::nullopt : std::optional<std::uintmax_t>(size), maxBytes);
    }
    return read;
}

}  // namespace

void WriteSessionValues(ProfileFile& file, const SettingsSetValues& values) {
    SaveOnTopState(file, values.onTop);
    SaveStepTable(file, values.table);
    SaveSingleClickJob(file, values.job);
    SaveStepTexts(file, values.table);
    file.SetOrSkip(keys::kClicksSection, keys::kTotalClicksKey, values.totalClicks, "click counter");
    file.SetOrSkip(keys::kStepCountSection, keys::kStepCountKey, values.stepCount, "number of steps");
}

SettingsSetValues SettingsSetValues::From(const EngineState& state) {
    // Initialised by position, so this order must follow the order of the members in
    // SettingsSetValues.
    return SettingsSetValues{*state.table,
                             state.single->job,
                             state.run->onTop,
                             state.run->totalClicks,
                             state.table->StepCountText(),
                             state.options->errorLogging};
}

std::optional<std::string> SettingsSetNameProblem(std::string_view name) {
    // The first rule broken decides the answer. Each text is a clause that callers place after a
    // colon and close with a full stop, so a new one should read the same way.
    if (name.find_first_not_of(' ') == std::string_view::npos) return "it is empty";
    if (name.find_first_of("/\\") != std::string_view::npos) return "it contains a path separator (/ or \\)";
    // Refused anywhere in the name, so "a..b" is turned down as well.
    if (name.find("..") != std::string_view::npos) return "it contains \"..\"";
    for (char c : name) {
        // The cast matters where char is signed: the bytes of UTF-8 letters would be negative
        // there and pass for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "it contains a control character";
    }
    if (name.find_first_of("<>:\"|?*") != std::string_view::npos) {
        return "it contains a character that file names cannot hold (< > : \" | ? *)";
    }
    if (IsReservedDeviceName(name)) return "the system reserves it for a device";
    if (name.size() > kMaxNameBytes) return "it is longer than 200 bytes";
    return std::nullopt;
}

std::vector<std::string> ListSettingsSets(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // A folder that is missing or cannot be opened gives an empty list, not an exception.
    if (ec) return names;
    for (const auto& entry : it) {
        std::error_code typeError;
        // An entry whose type cannot be determined counts as not regular and is left out, as is a
        // folder named like a set.
        if (!entry.is_regular_file(typeError)) continue;
        std::string name = entry.path().filename().string();
        if (EndsWithCfg(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Folding puts "a.cfg" before "B.cfg"; a plain byte comparison would put the capital
        // first.
        std::string fa = Folded(a), fb = Folded(b);
        return fa != fb ? fa < fb : a < b;  // names that differ only in case keep a fixed order
    });
    return names;
}

SettingsSets::SettingsSets(SettingsStore& settings, Dialogs& dialogs, std::filesystem::path dataFolder)
    : m_settings(settings), m_dialogs(dialogs), m_dataFolder(std::move(dataFolder)) {}

std::filesystem::path SettingsSets::SetPath(std::string_view fileName) const {
    return DataFile(m_dataFolder, fileName);
}

void SettingsSets::Tell(const std::string& text, MessageIcon icon) {
    m_dialogs.MessageBox(text, AppCaption(), MessageButtons::Ok, icon);
}

SaveSetOutcome SettingsSets::SaveSettingsSet(const SettingsSetValues& values) {
    // One read and one write: the set is copied from a file that holds all of
    // the current state or, when the write fails, from nothing at all.
    WriteResult written = m_settings.Update([&values](ProfileFile& file) {
        WriteSessionValues(file, values);
        // WriteSessionValues does not cover error logging, so it joins the same update here.
        file.Set(keys::kFormSection, keys::kErrorLogKey, values.errorLogging ? "1" : "0");
    });
    if (!written) {
        Tell(written.Message(), MessageIcon::Exclamation);
        return SaveSetOutcome::Failed;
    }
    // The set is still made: it holds everything else, as Settings.ini does.
    if (!written.skipped.empty()) Tell(written.Message(), MessageIcon::Exclamation);

    // The session values are already in the settings file by now. Cancelling or giving a refused
    // name leaves them there and only keeps the set from being made.
    std::optional<std::string> answer =
        m_dialogs.InputBox(std::string(kNamePrompt), std::string(kNameTitle), std::string(kDefaultName));
    if (answer && HasLineBreak(*answer)) {
        // A name pasted with its line end: the line break is no part of the name.
        std::string name = LineBreaksAsSpaces(*answer);
        // "Work" pasted with its line end is trimmed back to "Work". An answer of nothing but line
        // breaks becomes empty and then counts as cancelled. Answers without a line break skip
        // this trimming.
        const size_t first = name.find_first_not_of(' ');
        name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
        answer = std::move(name);
    }
    // An answer of spaces only is not empty; it goes on to SettingsSetNameProblem and is refused
    // with a message.
    if (!answer || answer->empty()) return SaveSetOutcome::Cancelled;
    if (std::optional<std::string> problem = SettingsSetNameProblem(*answer)) {
        Tell("The settings cannot be saved under the name \"" + *answer + "\": " + *problem + ".",
             MessageIcon::Exclamation);
        return SaveSetOutcome::Refused;
    }

    // The file is copied byte for byte, not rebuilt from `values`, so the set also carries the
    // keys this class does not write.
    ReadResult source = ReadSettingsCopy(m_settings.Path(), m_settings.MaxFileBytes());
    if (source.status != ReadResult::Status::Ok) {
        Tell(ReadFailure(m_settings.Path(), source.reason), MessageIcon::Exclamation);
        return SaveSetOutcome::Failed;
    }
    // Written whole or not at all, so a set of the same name survives a failed save.
    WriteResult copied = WriteFileAtomically(SetPath(*answer + std::string(kExtension)), source.bytes);
    if (!copied) {
        Tell(copied.Message(), MessageIcon::Exclamation);
        return SaveSetOutcome::Failed;
    }
    m_dialogs.MessageBox(std::string(kSavedMessage), kAppTitle, MessageButtons::Ok, MessageIcon::None);
    return SaveSetOutcome::Saved;
}

LoadSetOutcome SettingsSets::LoadSettingsSet(std::string_view fileName, const std::function<void()>& closeDialog) {
    // The name comes with its extension, and the part before it must pass the same rules as at
    // saving: "NUL.cfg" is refused for "NUL", and ".cfg" alone because nothing is left.
    std::optional<std::string> problem =
        EndsWithCfg(fileName) ? SettingsSetNameProblem(fileName.substr(0, fileName.size() - kExtension.size()))
                              : std::optional<std::string>("it is not a settings set (\"*.cfg\")");
    if (problem) {
        Tell("The settings set \"" + std::string(fileName) + "\" cannot be loaded: " + *problem + ".",
             MessageIcon::Exclamation);
        return LoadSetOutcome::Refused;
    }
    // Asked after the name check and before any file is opened, so declining leaves everything as
    // it was.
    if (m_dialogs.MessageBox(std::string(kLoadQuestion), std::string(kLoadTitle), MessageButtons::YesNo,
                             MessageIcon::Question) != DialogAnswer::Yes) {
        return LoadSetOutcome::Declined;
    }

    const std::filesystem::path set = SetPath(fileName);
    // The set is read completely before the settings file is replaced, so an unreadable or
    // oversized set costs the user nothing.
    ReadResult source = ReadSettingsCopy(set, m_settings.MaxFileBytes());
    if (source.status != ReadResult::Status::Ok) {
        Tell(ReadFailure(set, source.reason) + ". The settings were not changed.", MessageIcon::Exclamation);
        return LoadSetOutcome::Failed;
    }
    // Replaced whole or not at all: a failed load must not leave a half file
    // that the next start would take for the user's settings.
    WriteResult copied = WriteFileAtomically(m_settings.Path(), source.bytes);
    if (!copied) {
        Tell(copied.Message() + ". The settings were not changed.", MessageIcon::Exclamation);
        return LoadSetOutcome::Failed;
    }
    // Runs only once the new settings are in place; after any other outcome the dialog stays open.
    // An empty function is allowed.
    if (closeDialog) closeDialog();
    m_dialogs.MessageBox(AppCaption() + std::string(kTerminating), kAppTitle, MessageButtons::Ok, MessageIcon::None);
    // Nothing here ends the program: the message only announces it, and Loaded tells the caller
    // that the settings file was replaced.
    return LoadSetOutcome::Loaded;
}

}  // namespace tapwell
