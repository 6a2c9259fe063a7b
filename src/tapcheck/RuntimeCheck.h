#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "tapcheck/CheckerSystem.h"

namespace tapwell {

// The runtime library the Windows program needs, and its one correct size.
inline constexpr std::string_view kRuntimeFileName = "MSVBVM60.DLL";
inline constexpr std::uint32_t kRuntimeSize = 0x153000;  // 1388544 bytes
// The system directory and the file name share this buffer; a directory that
// leaves no room for "/MSVBVM60.DLL" and the final zero means no runtime.
inline constexpr std::size_t kPathBufferSize = 128;

inline constexpr int kCheckFailedStatus = 1;

inline constexpr std::string_view kDefaultDownloadHost = "download.tapwell.example";
inline constexpr std::string_view kDownloadPath = "/download/vb60pro/Redist/sp5/WIN98Me/EN-US/vbrun60sp5.exe";
inline constexpr const char* kDownloadHostVariable = "TAPCHECK_DOWNLOAD_HOST";

inline constexpr const char* kQuestionTitle = "tapcheck";
inline constexpr const char* kQuestionText = "Would you like to download the Visual Basic SP5 Runtime Files?";

// The host name set in the environment when it is a host name by the rule
// Tapwell's own settings use (common/HostName.h); otherwise the default.
std::string DownloadHost(const char* fromEnvironment);
// "http://" + host + the package's path.
std::string DownloadAddress(std::string_view host);

// Text as it may go to a terminal: control characters (C0, DEL, C1) and bytes
// that are no well-formed UTF-8 become "\xNN", so a path cannot send the
// terminal commands; everything else is left as it is.
std::string EscapeForTerminal(std::string_view text);

// The whole check: writes its texts to `out`, counts the runtime file's bytes,
// starts Tapwell when the size is right and offers the download otherwise.
// Returns the exit status: Tapwell's start result, or 1 on every failure.
int RunCheck(CheckerSystem& system, std::FILE* out, const std::string& downloadAddress);

// Asks whether to download the runtime, opens the address on Yes and says
// what to do on No; the program ends with the status returned (always 1).
int OfferDownload(CheckerSystem& system, std::FILE* out, const std::string& downloadAddress);

}  // namespace tapwell
