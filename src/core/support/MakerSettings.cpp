/*
 * Builds the maker's contact values from built-in defaults, letting a stored text replace one only
 * when it passes the check for its kind. Read starts from a default MakerSettings and calls Take
 * once per key, handing over the matching check as a function pointer. The mail and web checks cut
 * out their host part and pass it to the same host name check that the two host keys use.
 */
#include "support/MakerSettings.h"

#include <algorithm>

#include "common/HostName.h"

namespace tapwell {
namespace {

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

void Take(const ProfileFile& file, std::string_view key, bool (*valid)(std::string_view), std::string& value) {
    const std::string stored = file.Read(MakerSettings::kSection, key);
    // A rejected text leaves value untouched, which is how the default survives.
    if (valid(stored)) value = stored;
}

}  // namespace

bool MakerSettings::IsHostName(std::string_view text) { return tapwell::IsHostName(text); }

bool MakerSettings::IsMailAddress(std::string_view text) {
    const size_t at = text.find('@');
    // There must be exactly one "@", and not as the first character.
    if (at == std::string_view::npos || at == 0 || text.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view local = text.substr(0, at);
    const bool localOk = std::all_of(local.begin(), local.end(), [](char c) {
        return IsAsciiAlnum(c) || c == '.' || c == '_' || c == '+' || c == '-';
    });
    const std::string_view host = text.substr(at + 1);
    // The host name rule allows a ":port", which a mail address must not have, so "name@host:25"
    // is refused here.
    return localOk && host.find(':') == std::string_view::npos && IsHostName(host);
}

bool MakerSettings::IsWebAddress(std::string_view text) {
    std::string_view rest;
    if (text.starts_with("http://")) {
        rest = text.substr(7);
    } else if (text.starts_with("https://")) {
        rest = text.substr(8);
    } else {
        return false;
    }
    const size_t slash = rest.find('/');
    if (!IsHostName(rest.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    const std::string_view path = rest.substr(slash);
    return std::all_of(path.begin(), path.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Only bytes 0x21 to 0x7E can pass, so a non-ASCII letter in a path has to be stored
        // percent-encoded.
        return u > 0x20 && u < 0x7F && c != '"' && c != '<' && c != '>' && c != '\\' && c != '`';
    });
}

MakerSettings MakerSettings::Read(const ProfileFile& file) {
    MakerSettings maker;
    Take(file, kSupportMailKey, &IsMailAddress, maker.supportMail);
    Take(file, kWebHostKey, &IsHostName, maker.webHost);
    Take(file, kWebSiteKey, &IsWebAddress, maker.webSite);
    Take(file, kDownloadHostKey, &IsHostName, maker.downloadHost);
    return maker;
}

// The result owns its strings, so it stays valid when the store's current settings change later.
MakerSettings MakerSettings::Read(const SettingsStore& store) { return Read(*store.Current()); }

}  // namespace tapwell
