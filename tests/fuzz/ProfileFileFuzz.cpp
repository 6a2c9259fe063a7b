// Any bytes must parse; writing the result and parsing it again must give a
// file that reads the same, and a value set must read back, also after a
// write and a fresh parse (a new key must land in its own section, not in a
// later duplicate of it).
//
// Inputs that begin with kRepeat make a large file: the rest is repeated up to
// kLargest bytes, so a small seed reaches what only large files do (hundreds
// of thousands of lines, sections or duplicates) without a large file in the corpus.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/TextEncoding.h"
#include "settings/ProfileFile.h"

namespace {

constexpr std::string_view kRepeat = "\xA5REPEAT";
constexpr std::size_t kLargest = 1u << 20;

std::string Expand(std::string_view bytes) {
    if (!bytes.starts_with(kRepeat)) return std::string(bytes);
    std::string_view unit = bytes.substr(kRepeat.size());
    if (unit.empty()) return {};
    std::string out;
    out.reserve(kLargest);
    while (out.size() + unit.size() <= kLargest) out += unit;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = Expand(std::string_view(reinterpret_cast<const char*>(data), size));
    tapwell::ProfileFile file = tapwell::ProfileFile::FromBytes(bytes);
    std::string written = file.ToBytes();
    tapwell::ProfileFile again = tapwell::ProfileFile::FromBytes(written);
    if (again.ToBytes() != written) std::abort();
    // Every line is written with CRLF: the count of lines is the count of line ends.
    std::size_t lineEnds = 0;
    for (std::size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at + 2)) ++lineEnds;
    if (file.LineCount() != lineEnds) std::abort();
    (void)file.HasUsableSection();

    // Use the first line's words as names, so the fuzzer reaches real keys.
    // The program's names are text (UTF-8), as the file's decoded text is; a
    // name cut in the middle of a character would be no text at all.
    const std::string text = tapwell::DecodeFileText(bytes);
    std::string_view head = std::string_view(text).substr(0, std::min(text.find_first_of("\r\n"), text.size()));
    std::size_t half = head.size() / 2;
    while (half > 0 && (static_cast<unsigned char>(head[half]) & 0xC0) == 0x80) --half;
    std::string section(head.substr(0, half));
    std::string key(head.substr(half));
    try {
        file.Set(section, key, "value");
        if (file.Read(section, key) != "value") std::abort();
        if (tapwell::ProfileFile::FromBytes(file.ToBytes()).Read(section, key) != "value") std::abort();
    } catch (const std::invalid_argument&) {
        // names that cannot be stored as one line are refused, not stored
    }
    file.SetOrSkip(section, "line", "two\nlines", "a value with a line break");
    if (file.Skipped().empty()) std::abort();
    return 0;
}
