#pragma once

#include <string>
#include <string_view>

#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"
#include "support/MakerAddresses.h"

namespace tapwell {

// Where the maker can be reached: the support mailbox, the web host that serves
// the updates page, the home page and the host the runtime is downloaded from.
// Each can be changed in Settings.ini, section "Maker"; a value that is missing
// or not of its kind (these end up in a mail program or a browser) keeps the
// default.
struct MakerSettings {
    static constexpr std::string_view kSection = "Maker";
    static constexpr std::string_view kSupportMailKey = "SupportMail";
    static constexpr std::string_view kWebHostKey = "WebHost";
    static constexpr std::string_view kWebSiteKey = "WebSite";
    static constexpr std::string_view kDownloadHostKey = "DownloadHost";

    static constexpr std::string_view kDefaultWebHost = "www.tapwell.example";
    static constexpr std::string_view kDefaultWebSite = "http://www.tapwell.example/";
    static constexpr std::string_view kDefaultDownloadHost = "download.tapwell.example";

    std::string supportMail = std::string(kDefaultSupportAddress);
    std::string webHost = std::string(kDefaultWebHost);
    std::string webSite = std::string(kDefaultWebSite);
    std::string downloadHost = std::string(kDefaultDownloadHost);

    static MakerSettings Read(const ProfileFile& file);
    static MakerSettings Read(const SettingsStore& store);

    // The checks a stored value must pass to replace its default.
    // A host name with an optional ":port", by the rule tapcheck shares (common/HostName.h).
    static bool IsHostName(std::string_view text);
    // A plain address "name@host": no blanks, and nothing ("?", "&", "%") that
    // would add headers or a body to the mail link.
    static bool IsMailAddress(std::string_view text);
    // "http://" or "https://", a host name, and an optional path of printable
    // characters without blanks, quotes or angle brackets.
    static bool IsWebAddress(std::string_view text);

    bool operator==(const MakerSettings&) const = default;
};

}  // namespace tapwell
