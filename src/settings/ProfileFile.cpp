/*
 * Parses INI text into lines, finds and replaces values in it, and writes it back with untouched
 * lines intact. Loading scans the text twice: once to count the lines of each section, then to
 * record every line as 32-bit offsets into m_text and put the first occurrence of each key into
 * its section's hash index. Lookups go from the folded section name to a Section, then through
 * FindKey to a line. Set rewrites or appends text in m_text and updates that line's offsets, so
 * the order of the file lives in the line vectors and not in m_text.
 */
#include "settings/ProfileFile.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "common/TextEncoding.h"
#include "settings/SingleLineText.h"

namespace tapwell {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// "[name]" with blanks allowed around it; the name ends at the first "]".
std::optional<std::string_view> SectionName(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// Calls visit(begin, length) for every line: CRLF, LF and a lone CR all end one.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
    size_t start = 0, n = text.size();
    while (start < n) {
        size_t end = start;
        while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
        visit(start, end - start);
        if (end == n) break;
        start = end + 1;
        // Step over the LF of a CRLF pair, or it would count as an extra blank line.
        if (text[end] == '\r' && start < n && text[start] == '\n') ++start;
    }
}

// The lines of each section, counted first so a large file fills vectors and
// key indexes sized once instead of growing them line by line.
std::vector<std::uint32_t> CountSectionLines(std::string_view text) {
    std::vector<std::uint32_t> counts;
    ForEachLine(text, [&](size_t begin, size_t length) {
        // This has to be the same test that AddLine uses, since AddLine takes these counts by
        // section number. Lines before the first header are not counted.
        if (SectionName(text.substr(begin, length))) {
            counts.push_back(0);
        } else if (!counts.empty()) {
            ++counts.back();
        }
    });
    return counts;
}

}  // namespace

// Keys that differ only in ASCII case must get the same hash, or the index would miss them; hence
// the folding before each byte is mixed in.
std::uint64_t ProfileFile::HashFolded(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the folded bytes
    for (char c : text) {
        // The cast keeps a byte of 0x80 or more from being sign-extended into the upper bits of
        // the hash.
        h ^= static_cast<unsigned char>(FoldAsciiChar(c));
        h *= 1099511628211ull;
    }
    // Finalise (murmur3's mix) so short keys such as row numbers spread over
    // the low bits that pick a slot.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// Linear probing from the slot picked by the low bits of the hash. An empty slot proves the key
// absent, because slots are never emptied one by one; the loop ends because the inserting methods
// keep at least half of the slots free.
std::uint32_t ProfileFile::KeyIndex::Find(const ProfileFile& file, const std::vector<Line>& lines,
                                          std::string_view key, std::uint64_t hash) const {
    if (m_slots.empty()) return kNone;
    size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.line == kNone) return kNone;
        // The stored half of the hash rules out most other keys cheaply; the text comparison then
        // decides, since different keys can share a hash.
        if (slot.hash == static_cast<std::uint32_t>(hash) && EqualsIgnoringAsciiCase(file.KeyOf(lines[slot.line]), key)) return slot.line;
    }
}

bool ProfileFile::KeyIndex::InsertIfAbsent(const ProfileFile& file, const std::vector<Line>& lines,
                                           std::string_view key, std::uint64_t hash, std::uint32_t lineIndex) {
    // Grow before the table would be more than half full: 16 slots take 8 keys, and the ninth (18
    // > 16) doubles them.
    if ((m_used + 1) * 2 > m_slots.size()) Grow();
    const size_t mask = m_slots.size() - 1;
    const auto low = static_cast<std::uint32_t>(hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.line == kNone) {
            slot = Slot{low, lineIndex};
            ++m_used;
            return true;
        }
        // The slot keeps pointing at the earlier line, which is what makes the first of duplicate
        // keys win.
        if (slot.hash == low && EqualsIgnoringAsciiCase(file.KeyOf(lines[slot.line]), key)) return false;
    }
}

// Compares no keys, so the caller must already know that the key is absent, as Set does from
// FindKey.
void ProfileFile::KeyIndex::Insert(std::uint64_t hash, std::uint32_t lineIndex) {
    if ((m_used + 1) * 2 > m_slots.size()) Grow();
    Reinsert(Slot{static_cast<std::uint32_t>(hash), lineIndex});
}

// Sizes the table for twice the keys, rounded up to a power of two because the probes use size - 1
// as a mask. Reserve(8) gives 16 slots and Reserve(9) gives 32.
void ProfileFile::KeyIndex::Reserve(size_t keys) {
    if (keys * 2 <= m_slots.size()) return;
    size_t size = 16;
    while (size < keys * 2) size *= 2;
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(size, Slot{});
    m_used = 0;
    // A slot's position depends on the mask, so the old entries are placed anew; their stored
    // hashes suffice, without reading any key text.
    for (const Slot& slot : old) {
        if (slot.line != kNone) Reinsert(slot);
    }
}

// Needs a free slot to exist already, and counts the entry in m_used, which is why Reserve sets
// that to zero first.
void ProfileFile::KeyIndex::Reinsert(const Slot& slot) {
    size_t mask = m_slots.size() - 1;
    size_t i = slot.hash & mask;
    while (m_slots[i].line != kNone) i = (i + 1) & mask;
    m_slots[i] = slot;
    ++m_used;
}

// Asking for as many keys as there are slots doubles the table, as Reserve allots two slots a key;
// an empty table starts at 16.
void ProfileFile::KeyIndex::Grow() { Reserve(m_slots.empty() ? 8 : m_slots.size()); }

// Splits at the first "=", so a value may contain more of them. For " Name = 5 " the "=" is at 6,
// the key is [1,5) and the value [8,9). A line without "=" or with nothing before it keeps isKey
// false and is only carried along.
ProfileFile::Line ProfileFile::MakeLine(std::uint32_t begin, std::uint32_t length) const {
    Line line;
    line.begin = begin;
    line.length = length;
    std::string_view view = Text(line);
    std::string_view trimmed = Trim(view);
    if (trimmed.empty() || trimmed.front() == ';') return line;  // blank or comment
    size_t eq = view.find('=');
    if (eq == std::string_view::npos) return line;
    size_t keyBegin = 0, keyEnd = eq;
    while (keyBegin < keyEnd && IsBlank(view[keyBegin])) ++keyBegin;
    while (keyEnd > keyBegin && IsBlank(view[keyEnd - 1])) --keyEnd;
    if (keyBegin == keyEnd) return line;
    size_t valueBegin = eq + 1, valueEnd = view.size();
    while (valueBegin < valueEnd && IsBlank(view[valueBegin])) ++valueBegin;
    while (valueEnd > valueBegin && IsBlank(view[valueEnd - 1])) --valueEnd;
    line.isKey = true;
    line.keyBegin = static_cast<std::uint32_t>(keyBegin);
    line.keyEnd = static_cast<std::uint32_t>(keyEnd);
    line.valueBegin = static_cast<std::uint32_t>(valueBegin);
    line.valueEnd = static_cast<std::uint32_t>(valueEnd);
    return line;
}

ProfileFile::Line ProfileFile::AppendLine(std::string_view text) {
    // Line offsets are 32 bits wide, so the arena must not grow past what they can address.
    if (m_text.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("settings file too large");
    }
    auto begin = static_cast<std::uint32_t>(m_text.size());
    m_text.append(text);
    return MakeLine(begin, static_cast<std::uint32_t>(text.size()));
}

// Files one line of the loaded text under the section last begun. It reads m_text but never
// changes it, which FromOwnedText relies on while it walks a view of that text.
void ProfileFile::AddLine(std::uint32_t begin, std::uint32_t length, const std::vector<std::uint32_t>& sectionLines) {
    std::string_view text = std::string_view(m_text).substr(begin, length);
    if (auto name = SectionName(text)) {
        // try_emplace leaves an earlier entry alone, so a name leads to its first section. A
        // repeated section is still stored below and written back, but lookups by name do not
        // reach it.
        m_sectionIndex.try_emplace(FoldAscii(*name), m_sections.size());
        Section section;
        section.header.begin = begin;
        section.header.length = length;
        if (m_sections.size() < sectionLines.size()) {
            section.lines.reserve(sectionLines[m_sections.size()]);
            section.keys.Reserve(sectionLines[m_sections.size()]);
        }
        m_sections.push_back(std::move(section));
        return;
    }
    // Keys before any section belong to no section the program can name.
    Line line = MakeLine(begin, length);
    if (m_sections.empty()) {
        line.isKey = false;
        m_prelude.push_back(line);
        return;
    }
    Section& section = m_sections.back();
    if (line.isKey) {
        std::string_view key = KeyOf(line);
        std::uint64_t hash = HashFolded(key);
        // The index is probed before the line is pushed, so lines.size() is the position the line
        // is about to take. A duplicate key is still pushed, to be written back in its place.
        if (!section.keys.InsertIfAbsent(*this, section.lines, key, hash,
                                         static_cast<std::uint32_t>(section.lines.size()))) {
            section.uniqueKeys = false;
        }
    }
    section.lines.push_back(line);
}

ProfileFile ProfileFile::FromText(std::string_view text) { return FromOwnedText(std::string(text)); }

ProfileFile ProfileFile::FromOwnedText(std::string&& owned) {
    // Half of the 32-bit range is left free for text that Set appends later.
    if (owned.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
        throw std::length_error("settings file too large");
    }
    ProfileFile file;
    file.m_text = std::move(owned);
    // Spare room lets a number of changed lines be appended before the arena has to be
    // reallocated.
    file.m_text.reserve(file.m_text.size() + file.m_text.size() / 4 + 64);
    std::string_view text = file.m_text;
    const std::vector<std::uint32_t> sectionLines = CountSectionLines(text);
    file.m_sections.reserve(sectionLines.size());
    ForEachLine(text, [&](size_t begin, size_t length) {
        file.AddLine(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(length), sectionLines);
    });
    return file;
}

ProfileFile ProfileFile::FromBytes(std::string_view bytes) {
    return FromOwnedText(DecodeFileText(std::string(bytes)));
}

ProfileFile ProfileFile::FromOwnedBytes(std::string&& bytes) {
    return FromOwnedText(DecodeFileText(std::move(bytes)));
}

// Goes through the line lists rather than copying m_text, which may hold replaced text and has new
// lines at its end whatever their section. Each line gets CRLF, including a last line that had no
// line break when read.
std::string ProfileFile::ToBytes() const {
    size_t size = 0;
    for (const Line& l : m_prelude) size += l.length + 2;
    for (const Section& s : m_sections) {
        size += s.header.length + 2;
        for (const Line& l : s.lines) size += l.length + 2;
    }
    std::string out;
    out.reserve(size + 3);
    // Text that itself begins with U+FEFF gets a byte-order mark in front, or
    // the next read would take that character for the mark and drop it.
    if (!m_text.empty() && FirstLineBeginsWithBom()) out += "\xEF\xBB\xBF";
    auto put = [&](const Line& line) {
        out += Text(line);
        out += "\r\n";
    };
    for (const Line& l : m_prelude) put(l);
    for (const Section& s : m_sections) {
        put(s.header);
        for (const Line& l : s.lines) put(l);
    }
    return out;
}

bool ProfileFile::FirstLineBeginsWithBom() const {
    const Line* first = nullptr;
    if (!m_prelude.empty()) {
        first = &m_prelude.front();
    } else if (!m_sections.empty()) {
        first = &m_sections.front().header;
    }
    return first && Text(*first).substr(0, 3) == "\xEF\xBB\xBF";
}

ProfileFile::Section* ProfileFile::FindSection(std::string_view section) {
    // Trimmed and folded as the stored names are, so " General " and "general" reach the same
    // section.
    auto it = m_sectionIndex.find(FoldAscii(Trim(section)));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

const ProfileFile::Section* ProfileFile::FindSection(std::string_view section) const {
    auto it = m_sectionIndex.find(FoldAscii(Trim(section)));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

std::uint32_t ProfileFile::FindKey(const Section& section, std::string_view key, std::uint64_t hash) const {
    std::uint32_t hint = section.nextHint;
    if (section.uniqueKeys && hint < section.lines.size()) {
        const Line& line = section.lines[hint];
        if (line.isKey && EqualsIgnoringAsciiCase(KeyOf(line), key)) {
            section.nextHint = hint + 1;
            return hint;
        }
    }
    std::uint32_t index = section.keys.Find(*this, section.lines, key, hash);
    if (index != KeyIndex::kNone) section.nextHint = index + 1;
    return index;
}

std::optional<std::string> ProfileFile::Get(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return std::nullopt;
    key = Trim(key);
    std::uint32_t index = FindKey(*s, key, HashFolded(key));
    if (index == KeyIndex::kNone) return std::nullopt;
    const Line& line = s->lines[index];
    // A copy, because a later Set may overwrite or reallocate the text that a view would point
    // into.
    return std::string(Text(line).substr(line.valueBegin, line.valueEnd - line.valueBegin));
}

std::string ProfileFile::Read(std::string_view section, std::string_view key) const {
    return Get(section, key).value_or(std::string());
}

void ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    // Each of these would read back as something else: a key "[x]" would turn its line into a
    // section header, ";x" into a comment, and "a=b" would be split at its own "=".
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';') {
        throw std::invalid_argument("a name or value that cannot be stored as one line");
    }
    Section* s = FindSection(section);
    if (!s) {
        m_sectionIndex.emplace(FoldAscii(section), m_sections.size());
        Section added;
        std::string header = "[" + std::string(section) + "]";
        added.header = AppendLine(header);
        // A section name may contain "=", and MakeLine would have taken "[a=b]" for a key line.
        added.header.isKey = false;
        m_sections.push_back(std::move(added));
        // Taken after the push, which may have moved the sections.
        s = &m_sections.back();
    }
    std::uint64_t hash = HashFolded(key);
    std::uint32_t index = FindKey(*s, key, hash);
    std::string text;
    if (index != KeyIndex::kNone) {
        // Keep the key as first spelled; the line becomes key=value.
        Line& line = s->lines[index];
        text.append(KeyOf(line));
        text += '=';
        text.append(value);
        // With "Name = 5" (8 bytes) replaced by "Name=12" (7), the text is overwritten in place
        // and the line shrinks to 7; its eighth byte stays in the arena, belonging to no line. A
        // later text of 8 bytes is then appended instead.
        if (text.size() <= line.length) {
            // Fits where the old line stood (rewriting a table mostly writes the
            // same values): no new arena text.
            m_text.replace(line.begin, text.size(), text);
            line = MakeLine(line.begin, static_cast<std::uint32_t>(text.size()));
        } else {
            line = AppendLine(text);
        }
        return;
    }
    // A new key goes after the section's last line that is not blank, so the
    // blank lines that separate sections stay where they are. Only blank lines
    // move, so no key's index changes.
    size_t at = s->lines.size();
    while (at > 0 && Trim(Text(s->lines[at - 1])).empty()) --at;
    text.append(key);
    text += '=';
    text.append(value);
    Line line = AppendLine(text);
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    // FindKey has just reported the key absent, as Insert requires.
    s->keys.Insert(hash, static_cast<std::uint32_t>(at));
}

// Only the refusal of a name or value is caught; the std::length_error of a full arena still
// reaches the caller.
void ProfileFile::SetOrSkip(std::string_view section, std::string_view key, std::string_view value,
                            std::string what) {
    try {
        Set(section, key, value);
    } catch (const std::invalid_argument&) {
        m_skipped.push_back(std::move(what));
    }
}

bool ProfileFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

bool ProfileFile::HasUsableKey() const {
    auto nameable = [](std::string_view name) {
        for (char c : name) {
            // Without the cast, UTF-8 bytes of 0x80 and up would be negative where char is signed,
            // and names with accented letters would count as unusable.
            if (static_cast<unsigned char>(c) < 0x20) return false;
        }
        return true;
    };
    for (const Section& s : m_sections) {
        if (!nameable(SectionName(Text(s.header)).value_or(std::string_view()))) continue;
        for (const Line& l : s.lines) {
            if (l.isKey && nameable(KeyOf(l))) return true;
        }
    }
    return false;
}

size_t ProfileFile::LineCount() const {
    size_t n = m_prelude.size();
    // The 1 stands for the section's header, which is kept apart from its lines.
    for (const Section& s : m_sections) n += 1 + s.lines.size();
    return n;
}

}  // namespace tapwell
