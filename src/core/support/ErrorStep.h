#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/FileIo.h"
#include "common/TapwellError.h"
#include "support/Dialogs.h"
#include "support/MakerAddresses.h"
#include "support/Shell.h"

namespace tapwell {

// What a trapping handler does with an error: with "Error Logging" off, a
// warning; with it on, a line in Error.log and the offer to mail the whole log
// to the maker's support address.
class ErrorStep {
public:
    // The handlers that trap errors, as the log names them.
    static constexpr std::string_view kStartButton = "StartButton";
    static constexpr std::string_view kStopButton = "StopButton";
    static constexpr std::string_view kFormUnload = "Form_Unload";
    static constexpr std::string_view kArrayChange = "Array_Change";

    static constexpr std::string_view kLogName = "Error.log";
    static constexpr std::string_view kSendQuestion =
        "Error has occured.  Would you like to send the Error.log file right now?";
    static constexpr std::string_view kAddressPrompt =
        "If you would like to have personal notification about fix of this bug, please type in your "
        "E-Mail address, otherwise, press Cancel";
    static constexpr std::string_view kThanks =
        "After you send this message, you can expect fixes to be made asap. Thank You.";
    // The mail link opens on behalf of the main window.
    static constexpr std::string_view kOwner = "frmMain";

    ErrorStep(Dialogs& dialogs, Shell& shell, std::filesystem::path dataFolder,
              std::string supportAddress = std::string(kDefaultSupportAddress));

    // The shared error step of a trapping handler.
    void Handle(const TapwellError& error, std::string_view procedureLabel, bool loggingOn);

    // Appends "source description number procedure" and CRLF to Error.log.
    WriteResult WriteErrorLog(std::string_view source, std::string_view description, std::string_view number,
                              std::string_view procedure);

    // Mails the whole log (after asking for the user's address) and removes it
    // once the mail program has it.
    void SendErrorLog();

    std::filesystem::path LogPath() const;
    const std::string& SupportAddress() const { return m_supportAddress; }
    void SetSupportAddress(std::string address) { m_supportAddress = std::move(address); }

    // The warning of the logging-off path; three lines joined by CRLF.
    static std::string WarningText(std::string_view description);
    // RFC 3986: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
    static std::string PercentEncode(std::string_view text);

private:
    Dialogs& m_dialogs;
    Shell& m_shell;
    std::filesystem::path m_dataFolder;
    std::string m_supportAddress;
};

}  // namespace tapwell
