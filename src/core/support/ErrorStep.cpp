/*
 * Reports a trapped error and looks after the log file. Handle shows a warning when logging is
 * off; otherwise it appends a line through WriteErrorLog and, once that has succeeded, offers to
 * mail the log. SendErrorLog flattens the whole log into the body of one mailto link and deletes
 * the file only after the shell has accepted the link. Until then the file collects the lines of
 * successive errors, so one report can carry several.
 */
#include "support/ErrorStep.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "common/DataPaths.h"
#include "common/TextEncoding.h"
#include "common/Version.h"

namespace tapwell {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTenSpaces = "          ";

// A field with a line break would split one error over two log lines.
void AppendField(std::string& line, std::string_view field) {
    // Replaces character by character, so the length is kept and "\r\n" becomes two spaces.
    for (char c : field) line += (c == '\r' || c == '\n') ? ' ' : c;
}

// Lines end with CRLF as written, but a log edited elsewhere may use LF or CR.
std::vector<std::string> SplitLines(const std::string& text) {
    // Two breaks in a row give an empty line, a last line without a break is kept, and a break at
    // the very end adds nothing: "a\r\n\r\nb" gives "a", "" and "b".
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            // A moved-from string has no guaranteed content, so it is cleared before the next line
            // is collected.
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

// The dialogs and the shell are held by reference and must outlive this object.
ErrorStep::ErrorStep(Dialogs& dialogs, Shell& shell, std::filesystem::path dataFolder, std::string supportAddress)
    : m_dialogs(dialogs),
      m_shell(shell),
      m_dataFolder(std::move(dataFolder)),
      m_supportAddress(std::move(supportAddress)) {}

std::filesystem::path ErrorStep::LogPath() const { return DataFile(m_dataFolder, kLogName); }

std::string ErrorStep::WarningText(std::string_view description) {
    std::string text = "Error: ";
    text += description;
    text += kLineEnd;
    text += "Make sure you have proper characters in the field boxes,";
    text += kLineEnd;
    text += "if nothing helps, delete your Settings.ini";
    return text;
}

std::string ErrorStep::PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Three characters per byte is the worst case, when every byte is escaped.
    encoded.reserve(text.size() * 3);
    for (char c : text) {
        // Plain char may be signed; without the cast a byte from 0x80 up could turn negative and
        // index outside kHex.
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            // High half first, then low: a space, 0x20, becomes %20 and a carriage return, 0x0D,
            // becomes %0D.
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

void ErrorStep::Handle(const TapwellError& error, std::string_view procedureLabel, bool loggingOn) {
    if (!loggingOn) {
        m_dialogs.MessageBox(WarningText(error.Description()), kAppTitle, MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    WriteResult written =
        WriteErrorLog(error.Source(), error.Description(), std::to_string(error.Number()), procedureLabel);
    if (!written) {
        // Nothing was logged, so there is nothing new to send; say so rather than offer it.
        m_dialogs.MessageBox(WarningText(error.Description()) + std::string(kLineEnd) + written.Message(), kAppTitle,
                             MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    if (m_dialogs.MessageBox(std::string(kSendQuestion), AppCaption(), MessageButtons::YesNo, MessageIcon::None) ==
        DialogAnswer::Yes) {
        SendErrorLog();
    }
}

WriteResult ErrorStep::WriteErrorLog(std::string_view source, std::string_view description, std::string_view number,
                                     std::string_view procedure) {
    std::string line;
    AppendField(line, source);
    line += ' ';
    AppendField(line, description);
    line += ' ';
    AppendField(line, number);
    line += ' ';
    AppendField(line, procedure);
    line += kLineEnd;

    const std::filesystem::path path = LogPath();
    // Append mode creates the log if it is missing and keeps earlier lines. Binary mode stops
    // Windows from turning the "\n" of the CRLF into a second CRLF.
    std::FILE* f = std::fopen(path.string().c_str(), "ab");
    if (!f) return WriteResult::Failure(path, ErrnoText(errno));
    bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    // Saved at once, because fclose may change errno.
    int error = errno;
    // The data is buffered, so a full disk may show up only when the file is closed; a failed
    // close therefore counts as a failed write. If fwrite had already failed, its own error is the
    // one kept.
    if (std::fclose(f) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) return WriteResult::Failure(path, ErrnoText(error));
    return WriteResult::Success(path);
}

void ErrorStep::SendErrorLog() {
    const std::filesystem::path path = LogPath();
    ReadResult read = ReadWholeFile(path);
    // Ends before anything is sent or removed, so a log that cannot be read stays where it is.
    if (read.status != ReadResult::Status::Ok) {
        m_dialogs.MessageBox("Could not read " + path.string() + ": " + read.reason, AppCaption(), MessageButtons::Ok,
                             MessageIcon::Exclamation);
        return;
    }
    std::string report;
    for (const std::string& line : SplitLines(DecodeFileText(std::move(read.bytes)))) {
        report += line;
        // The spaces stand in for the line break, which keeps the report on a single line.
        report += kTenSpaces;
    }

    std::optional<std::string> address = m_dialogs.InputBox(std::string(kAddressPrompt), AppCaption(), "");
    std::string body;
    // Cancel and an empty answer both just leave out the "Email:" part; neither stops the report
    // from being sent.
    if (address && !address->empty()) {
        body = "Email: " + *address + std::string(kTenSpaces);
    }
    body += report;

    ShellRequest request;
    request.owner = kOwner;
    request.operation = "open";
    // Desktop openers need a valid URI, so the body goes percent-encoded.
    request.target = "mailto:" + m_supportAddress + "?body=" + PercentEncode(body);
    request.show = kShowHidden;
    // Follows the ShellExecute convention, where a result above 32 means success.
    if (m_shell.Open(request) <= 32) {
        // The report never left: keep the log so the user can send it another way.
        m_dialogs.MessageBox("The mail program could not be started, so the error report was not sent." +
                                 std::string(kLineEnd) + "The error log is kept in " + path.string(),
                             AppCaption(), MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    // The mail program has the report; a log that cannot be removed only means
    // its lines go out again with the next report.
    std::error_code ignored;
    // The error_code overload reports a failed removal through its argument instead of throwing,
    // so the thanks below are shown either way.
    std::filesystem::remove(path, ignored);
    m_dialogs.MessageBox(std::string(kThanks), AppCaption(), MessageButtons::Ok, MessageIcon::Information);
}

}  // namespace tapwell
