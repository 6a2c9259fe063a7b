#pragma once

#include <string>
#include <string_view>

namespace tapwell {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// Decodes strict UTF-8 into code points. Stops at the first invalid sequence
// and returns false; out then holds the code points before it, so out.size()
// is the error's position in characters.
bool DecodeUtf8(std::string_view bytes, std::u32string& out);

// Appends one code point as UTF-8 (1 to 4 bytes).
void AppendUtf8(std::string& out, char32_t codePoint);

// Windows-1252 bytes as UTF-8. The five bytes that code page leaves undefined
// map to the code points of the same value, as the Windows conversion does.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-16 code units (no byte-order mark) as UTF-8; a surrogate without its
// other half and an odd last byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// Text of a file: UTF-16 with a byte-order mark (either order) as UTF-16;
// valid UTF-8 as UTF-8 (a byte-order mark is skipped); anything else as
// Windows-1252, the code page of files from the Windows program.
// Takes the bytes by value: valid UTF-8 is moved through without a copy.
std::string DecodeFileText(std::string bytes);

// ASCII case folding, the way section and key names compare. The one-character
// form is inline: name hashing calls it for every byte.
constexpr char FoldAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string FoldAscii(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace tapwell
