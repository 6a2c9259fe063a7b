/*
 * Turns bytes of several encodings into UTF-8 or code points, and compares text without regard to
 * ASCII case. One decoder checks a single UTF-8 sequence, and the validity test and the full
 * decode both walk a text by the lengths it returns. One encoder writes the output of both the
 * Windows-1252 and the UTF-16 conversions. File text is tried in a fixed order: UTF-16 marks, then
 * strict UTF-8, then Windows-1252, which accepts whatever bytes are left.
 */
#include "common/TextEncoding.h"

#include <cstddef>
#include <cstdint>

namespace tapwell {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the bytes the code page leaves undefined.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The strict rules live here alone: the length of the sequence at bytes[i]
// with its code point, or 0 when it is not valid UTF-8.
std::size_t DecodeUtf8Sequence(std::string_view bytes, std::size_t i, char32_t& cp) {
    // Needs i < bytes.size(), which both callers' loops ensure. When 0 is returned, cp may hold a
    // partial value and must not be used.
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t length;
    // C0 and C1 could only begin overlong forms of ASCII, so the range starts at C2; a stray
    // continuation byte (80 to BF) matches no branch either.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (next & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, ED A0 80 to the surrogate
    // U+D800 and F4 90 80 80 to 0x110000.
    if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

// Does not check cp: a surrogate would come out as three bytes that IsValidUtf8 rejects, so
// callers replace it first.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsValidUtf8(std::string_view bytes) {
    char32_t cp;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = DecodeUtf8Sequence(bytes, i, cp);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool DecodeUtf8(std::string_view bytes, std::u32string& out) {
    out.clear();
    out.reserve(bytes.size());
    char32_t cp;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = DecodeUtf8Sequence(bytes, i, cp);
        if (length == 0) return false;
        out.push_back(cp);
        i += length;
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else if (c < 0xA0) {
            std::uint16_t cp = kCp1252High[c - 0x80];
            // Byte 0x80 finds U+20AC, while 0x81 finds 0 and stays U+0081.
            AppendUtf8(out, cp ? cp : c);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2 + bytes.size() / 8);
    // Takes a byte index, not a unit index, and reads two bytes from there.
    auto unit = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    const size_t units = bytes.size() / 2;
    for (size_t k = 0; k < units; ++k) {
        char32_t cp = unit(2 * k);
        if (cp >= 0xD800 && cp <= 0xDBFF && k + 1 < units) {
            const char32_t low = unit(2 * (k + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++k;
            }
        }
        // A unit after an unpaired high half is not consumed, so D83D 0041 gives U+FFFD and then
        // "A".
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // half a pair
        AppendUtf8(out, cp);
    }
    if (bytes.size() % 2 != 0) AppendUtf8(out, 0xFFFD);  // a last byte without its pair
    return out;
}

std::string DecodeFileText(std::string bytes) {
    // Windows editors save "Unicode" as UTF-16 with a byte-order mark; neither
    // mark is valid UTF-8, so this cannot take a UTF-8 file.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        return Utf16ToUtf8(std::string_view(bytes).substr(2), false);
    }
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF) {
        return Utf16ToUtf8(std::string_view(bytes).substr(2), true);
    }
    if (IsValidUtf8(bytes)) {
        // compare clamps to the text's length, so texts under three bytes are fine here.
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
        return bytes;
    }
    // A single invalid sequence sends the whole text here, including any valid UTF-8 in it.
    return Cp1252ToUtf8(bytes);
}

std::string FoldAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = FoldAsciiChar(c);
    return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Folding never changes the length, so texts of different sizes cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAsciiChar(a[i]) != FoldAsciiChar(b[i])) return false;
    }
    return true;
}

}  // namespace tapwell
