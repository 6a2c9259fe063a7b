#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tapwell {

// An INI file in memory with the semantics of the Windows profile functions:
// section and key names compare without regard to case (ASCII) and keep the
// spelling they were first written with; the first of duplicate sections or
// keys is the one read and written; a value is replaced where it stands; every
// other line (comments, blank lines, anything unparsable) survives in its
// place; a new key goes at the end of its section and a new section at the end
// of the file; nothing is ever deleted.
//
// Reading trims blanks around names and values; values come back whole,
// however long. Text is UTF-8 in memory; ToBytes writes UTF-8 with CRLF.
class ProfileFile {
public:
    ProfileFile() = default;

    // Any byte sequence parses: CRLF, LF and lone CR all end lines.
    static ProfileFile FromText(std::string_view utf8Text);
    // Decodes first: UTF-8 (BOM skipped) or else Windows-1252.
    static ProfileFile FromBytes(std::string_view fileBytes);
    std::string ToBytes() const;

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // A missing section or key reads as "".
    std::string Read(std::string_view section, std::string_view key) const;

    // Creates the section and key as needed. Throws std::invalid_argument when
    // a name or the value could not be stored as one line of the file (a line
    // break, a key with "=", a section name with "]", an empty name).
    void Set(std::string_view section, std::string_view key, std::string_view value);

    bool HasSection(std::string_view section) const;
    size_t LineCount() const;

private:
    struct Line {
        std::string text;      // the line as it stands, without its line end
        bool isKey = false;
        size_t valueBegin = 0;  // trimmed value within text (key lines only)
        size_t valueEnd = 0;
    };
    struct Section {
        Line header;
        std::vector<Line> lines;
        std::unordered_map<std::string, size_t> keys;  // folded key -> first line
    };

    static Line ParseKeyLine(std::string line, std::string* foldedKey);
    void AddLine(std::string line);
    Section* FindSection(std::string_view section);
    const Section* FindSection(std::string_view section) const;

    std::vector<Line> m_prelude;  // lines before the first section
    std::vector<Section> m_sections;
    std::unordered_map<std::string, size_t> m_sectionIndex;  // folded name -> first section
};

}  // namespace tapwell
