#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
    static ProfileFile FromOwnedText(std::string&& utf8Text);
    // Decodes first: UTF-8 (BOM skipped) or else Windows-1252.
    static ProfileFile FromBytes(std::string_view fileBytes);
    static ProfileFile FromOwnedBytes(std::string&& fileBytes);  // no copy of a large file
    std::string ToBytes() const;

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // A missing section or key reads as "".
    std::string Read(std::string_view section, std::string_view key) const;

    // Creates the section and key as needed. Throws std::invalid_argument when
    // a name or the value could not be stored as one line of the file (a line
    // break, a key with "=", a section name with "]", an empty name).
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // For a batch that must not fail as a whole: a value that Set would refuse
    // is left out, `what` ("step 3, text to type") is noted in Skipped(), and
    // the batch goes on with the next value.
    void SetOrSkip(std::string_view section, std::string_view key, std::string_view value, std::string what);
    const std::vector<std::string>& Skipped() const { return m_skipped; }
    std::vector<std::string> TakeSkipped() { return std::exchange(m_skipped, {}); }

    bool HasSection(std::string_view section) const;
    // True when some section holds a key that the program could name: section
    // and key without control characters (a UTF-16 file read as bytes has keys
    // full of NULs, which nothing reads).
    bool HasUsableKey() const;
    size_t LineCount() const;

private:
    // Every line's text lives in one arena; a line is a slice of it. A changed
    // line gets its new text appended, so nothing moves and nothing is freed
    // while the file is open: saving a whole table touches no allocator per key.
    struct Line {
        std::uint32_t begin = 0;   // slice of m_text
        std::uint32_t length = 0;
        std::uint32_t keyBegin = 0, keyEnd = 0;      // trimmed key, relative to begin (key lines)
        std::uint32_t valueBegin = 0, valueEnd = 0;  // trimmed value, relative to begin
        bool isKey = false;
    };

    // Open addressing from a key (compared without regard to case) to the
    // index of its first line in the section.
    class KeyIndex {
    public:
        std::uint32_t Find(const ProfileFile& file, const std::vector<Line>& lines, std::string_view key,
                           std::uint64_t hash) const;  // kNone when absent
        void Insert(std::uint64_t hash, std::uint32_t lineIndex);
        // One probe: inserts the key unless it is there already; false if it was.
        bool InsertIfAbsent(const ProfileFile& file, const std::vector<Line>& lines, std::string_view key,
                            std::uint64_t hash, std::uint32_t lineIndex);
        void Reserve(size_t keys);
        static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    private:
        struct Slot {
            std::uint32_t hash = 0;  // low half of the key's hash
            std::uint32_t line = kNone;
        };
        void Grow();
        void Reinsert(const Slot& slot);
        std::vector<Slot> m_slots;
        size_t m_used = 0;
    };

    struct Section {
        Line header;
        std::vector<Line> lines;
        KeyIndex keys;
        // Tables are read and written row after row, so the key wanted next is
        // usually on the line after the last one found. Only safe to take
        // without the index when no key of the section appears twice.
        bool uniqueKeys = true;
        mutable std::uint32_t nextHint = 0;
    };
    std::uint32_t FindKey(const Section& section, std::string_view key, std::uint64_t hash) const;

    static std::uint64_t HashFolded(std::string_view text);
    std::string_view Text(const Line& line) const { return std::string_view(m_text).substr(line.begin, line.length); }
    std::string_view KeyOf(const Line& line) const {
        return std::string_view(m_text).substr(line.begin + line.keyBegin, line.keyEnd - line.keyBegin);
    }
    Line MakeLine(std::uint32_t begin, std::uint32_t length) const;
    Line AppendLine(std::string_view text);
    // sectionLines: how many lines each section of the text holds, to reserve.
    void AddLine(std::uint32_t begin, std::uint32_t length, const std::vector<std::uint32_t>& sectionLines);
    bool FirstLineBeginsWithBom() const;
    Section* FindSection(std::string_view section);
    const Section* FindSection(std::string_view section) const;

    std::string m_text;
    std::vector<Line> m_prelude;  // lines before the first section
    std::vector<Section> m_sections;
    std::unordered_map<std::string, size_t> m_sectionIndex;  // folded name -> first section
    std::vector<std::string> m_skipped;
};

}  // namespace tapwell
