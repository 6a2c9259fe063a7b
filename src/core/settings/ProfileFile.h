#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/HashIndex.h"

namespace tapwell {

// An INI file in memory with the semantics of the Windows profile functions:
// section and key names compare without regard to case (ASCII) and keep the
// spelling they were first written with; the first of duplicate sections or
// keys is the one read and written; a value is replaced where it stands; every
// other line (comments, blank lines, anything unparsable) survives in its
// place; a new key goes at the end of its section and a new section at the end
// of the file; only Remove deletes, one key at a time.
//
// Reading trims blanks around names and values; values come back whole,
// however long. Text is UTF-8 in memory; ToBytes writes UTF-8 with CRLF.
//
// Memory stays near the file's size whatever the file holds: lines that no
// read or write can reach (comments, junk, later duplicates of a key or of a
// whole section) are kept as runs of text, not one by one.
class ProfileFile {
public:
    ProfileFile() = default;

    // Any byte sequence parses: CRLF, LF and lone CR all end lines.
    static ProfileFile FromText(std::string_view utf8Text);
    static ProfileFile FromOwnedText(std::string&& utf8Text);
    // Decodes first: UTF-16 with a byte-order mark, UTF-8 (BOM skipped) or else Windows-1252.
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
    // Deletes the key's line; false when there was no such key. A section
    // that had keys and has lost every line this way is left out of the
    // file's text, its header too (it still counts for HasSection).
    bool Remove(std::string_view section, std::string_view key);
    const std::vector<std::string>& Skipped() const { return m_skipped; }
    std::vector<std::string> TakeSkipped() { return std::exchange(m_skipped, {}); }

    bool HasSection(std::string_view section) const;
    // True when the file has a section the program could name: not empty and
    // without control characters (a UTF-16 file read as bytes has names full
    // of NULs, which nothing reads).
    bool HasUsableSection() const;
    size_t LineCount() const;

private:
    // A slice of m_text: one key line (`equals` is where its "=" is), or a
    // run of whole lines that are not keys (`equals` is kRun), written back
    // line by line. A run's slice holds the line ends between its lines. A
    // removed key's line stays in its place (no index moves) as kRemoved,
    // and is not written.
    struct Line {
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
        std::uint32_t equals = kRun;
        bool IsKey() const { return equals < kRemoved; }
        bool IsRemoved() const { return equals == kRemoved; }
    };
    static constexpr std::uint32_t kRun = 0xFFFFFFFFu;
    static constexpr std::uint32_t kRemoved = 0xFFFFFFFEu;
    static constexpr std::uint32_t kNone = HashIndex::kNone;  // no such index

    struct Body {
        std::vector<Line> lines;  // key lines and runs, in file order
        HashIndex keys;           // folded key -> index in lines
        // Sections of the same name further down (never read or written),
        // with everything up to the next section: one run, written after lines.
        Line trailer;
        bool hasTrailer = false;
    };
    struct Section {
        Section() = default;
        Section(const Section& other);
        Section& operator=(const Section& other);
        Section(Section&&) noexcept = default;
        Section& operator=(Section&&) noexcept = default;

        Line header;
        // Tables are read and written row after row, so the key wanted next is
        // usually on the line after the last one found.
        mutable std::uint32_t nextHint = 0;
        // Made with the section's first line: a file of bare headers stays small.
        std::unique_ptr<Body> body;
        Body& Lines();
        // Every line it had was removed: neither it nor its header is written.
        bool Emptied() const;
    };

    std::uint32_t FindKey(const Section& section, std::string_view key, std::uint64_t hash) const;
    Section* FindSection(std::string_view section);
    const Section* FindSection(std::string_view section) const;

    static std::uint64_t HashFolded(std::string_view text);
    std::string_view Text(const Line& line) const { return std::string_view(m_text).substr(line.begin, line.length); }
    std::string_view KeyOf(const Line& line) const;
    std::string_view ValueOf(const Line& line) const;
    std::string_view SectionNameOf(const Section& section) const;
    Line MakeLine(std::uint32_t begin, std::uint32_t length) const;
    Line AppendLine(std::string_view text);
    void Parse();
    // Puts blank lines at a run's end into a run of their own, so that a new
    // key can go before them; returns where the key goes.
    size_t InsertionPoint(Section& section);
    bool FirstLineBeginsWithBom() const;

    std::string m_text;
    Line m_prelude;  // lines before the first section: one run
    bool m_hasPrelude = false;
    std::deque<Section> m_sections;  // a deque: no copy of them all as a large file grows it
    HashIndex m_sectionIndex;        // folded name -> first section of that name
    std::vector<std::string> m_skipped;
};

}  // namespace tapwell
