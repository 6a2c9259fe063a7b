#pragma once

// The one rule for a host name that Tapwell and tapcheck accept from a
// setting. Header-only and standard library only, so that tapcheck, which
// links nothing of Tapwell's, can use it too.

#include <cstddef>
#include <string_view>

namespace tapwell {

inline constexpr std::size_t kMaxHostNameLength = 253;
inline constexpr std::size_t kMaxHostLabelLength = 63;
inline constexpr unsigned kMaxPort = 65535;

// One dot-separated part: 1 to 63 letters, digits and hyphens, not starting
// or ending with a hyphen.
constexpr bool IsHostLabel(std::string_view label) {
    if (label.empty() || label.size() > kMaxHostLabelLength) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-') return false;
    }
    return true;
}

// A port number 1 to 65535 in plain decimal digits.
constexpr bool IsPort(std::string_view port) {
    if (port.empty() || port.size() > 5) return false;
    unsigned value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value >= 1 && value <= kMaxPort;
}

// A host name of labels joined by single dots, at most 253 characters, with
// an optional ":port". No scheme, user, path or blanks: the result goes into
// a web address handed to a browser.
constexpr bool IsHostName(std::string_view text) {
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        if (!IsPort(text.substr(colon + 1))) return false;
        text = text.substr(0, colon);
    }
    if (text.empty() || text.size() > kMaxHostNameLength) return false;
    while (true) {
        const std::size_t dot = text.find('.');
        if (!IsHostLabel(text.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return true;
        text.remove_prefix(dot + 1);
    }
}

}  // namespace tapwell
