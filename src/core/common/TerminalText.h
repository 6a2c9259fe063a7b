#pragma once

// Text that comes from outside (a file name, an argument) as it may go to a
// terminal. Header-only and standard library only, so that every program
// shows such text by one rule.

#include <cstddef>
#include <string>
#include <string_view>

namespace tapwell {

namespace terminal_text_detail {

// The length of the well-formed UTF-8 character at the start of `text`
// (no overlong form, no surrogate, nothing beyond U+10FFFF); 0 when there is none.
inline std::size_t Utf8CharLength(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    }
    return length;
}

}  // namespace terminal_text_detail

// Control characters (C0, DEL, C1) and bytes that are no well-formed UTF-8
// become "\xNN", so that a name cannot move the cursor, retitle the window or
// otherwise drive the terminal; everything else shows as it is.
inline std::string ShownOnTerminal(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&shown](unsigned char byte) {
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xf];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7f) {
                escape(byte);
            } else {
                shown += text[i];
            }
            ++i;
            continue;
        }
        const std::size_t length = terminal_text_detail::Utf8CharLength(text.substr(i));
        // U+0080 to U+009F, the 8-bit CSI among them.
        const bool c1 = length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (length == 0) {
            escape(byte);
            ++i;
        } else if (c1) {
            escape(byte);
            escape(static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            shown.append(text.substr(i, length));
            i += length;
        }
    }
    return shown;
}

}  // namespace tapwell
