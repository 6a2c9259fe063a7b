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

// Calls visit(begin, length) for every line of a file: CRLF, LF and a lone CR
// all end one, and a line end at the very end starts no further line.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
    size_t start = 0, n = text.size();
    while (start < n) {
        size_t end = start;
        while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
        visit(start, end - start);
        if (end == n) break;
        start = end + 1;
        if (text[end] == '\r' && start < n && text[start] == '\n') ++start;
    }
}

// The lines of a run: as ForEachLine, except that a run always ends with a
// line, empty when the run ends in a line end.
template <typename Visit>
void ForEachLineOfRun(std::string_view run, Visit&& visit) {
    size_t start = 0, n = run.size();
    for (;;) {
        size_t end = start;
        while (end < n && run[end] != '\n' && run[end] != '\r') ++end;
        visit(run.substr(start, end - start));
        if (end == n) return;
        start = end + 1;
        if (run[end] == '\r' && start < n && run[start] == '\n') ++start;
    }
}

bool IsBlankText(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

bool IsNameable(std::string_view name) {
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

}  // namespace

ProfileFile::Section::Section(const Section& other)
    : header(other.header),
      nextHint(other.nextHint),
      body(other.body ? std::make_unique<Body>(*other.body) : nullptr) {}

ProfileFile::Section& ProfileFile::Section::operator=(const Section& other) {
    if (this != &other) *this = Section(other);
    return *this;
}

ProfileFile::Body& ProfileFile::Section::Lines() {
    if (!body) body = std::make_unique<Body>();
    return *body;
}

bool ProfileFile::Section::Emptied() const {
    if (!body || body->lines.empty() || body->hasTrailer) return false;
    for (const Line& line : body->lines) {
        if (!line.IsRemoved()) return false;
    }
    return true;
}

std::uint64_t ProfileFile::HashFolded(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the folded bytes
    for (char c : text) {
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

std::string_view ProfileFile::KeyOf(const Line& line) const {
    return Trim(std::string_view(m_text).substr(line.begin, line.equals));
}

std::string_view ProfileFile::ValueOf(const Line& line) const {
    return Trim(std::string_view(m_text).substr(line.begin + line.equals + 1, line.length - line.equals - 1));
}

std::string_view ProfileFile::SectionNameOf(const Section& section) const {
    return SectionName(Text(section.header)).value_or(std::string_view());
}

ProfileFile::Line ProfileFile::MakeLine(std::uint32_t begin, std::uint32_t length) const {
    Line line{begin, length, kRun};
    std::string_view view = Text(line);
    std::string_view trimmed = Trim(view);
    if (trimmed.empty() || trimmed.front() == ';') return line;  // blank or comment
    const size_t eq = view.find('=');
    if (eq == std::string_view::npos || Trim(view.substr(0, eq)).empty()) return line;
    line.equals = static_cast<std::uint32_t>(eq);
    return line;
}

ProfileFile::Line ProfileFile::AppendLine(std::string_view text) {
    if (m_text.size() + text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("settings file too large");
    }
    auto begin = static_cast<std::uint32_t>(m_text.size());
    m_text.append(text);
    return MakeLine(begin, static_cast<std::uint32_t>(text.size()));
}

void ProfileFile::Parse() {
    const std::string_view text = m_text;
    bool inDuplicate = false;  // lines go to the trailer of the last section
    auto extend = [](Line& run, size_t begin, size_t length) {
        run.length = static_cast<std::uint32_t>(begin + length - run.begin);
    };
    ForEachLine(text, [&](size_t begin, size_t length) {
        const std::string_view view = text.substr(begin, length);
        const Line whole{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(length), kRun};
        if (auto name = SectionName(view)) {
            const auto index = static_cast<std::uint32_t>(m_sections.size());
            const bool first = m_sectionIndex.InsertIfAbsent(HashFolded(*name), index, [&](std::uint32_t i) {
                return EqualsIgnoringAsciiCase(SectionNameOf(m_sections[i]), *name);
            });
            inDuplicate = !first;
            if (first) {
                m_sections.emplace_back();
                m_sections.back().header = whole;
                return;
            }
            Body& last = m_sections.back().Lines();
            if (last.hasTrailer) {
                extend(last.trailer, begin, length);
            } else {
                last.trailer = whole;
                last.hasTrailer = true;
            }
            return;
        }
        if (m_sections.empty()) {
            // Keys before any section belong to no section the program can name.
            if (m_hasPrelude) {
                extend(m_prelude, begin, length);
            } else {
                m_prelude = whole;
                m_hasPrelude = true;
            }
            return;
        }
        Body& body = m_sections.back().Lines();
        if (inDuplicate) {
            extend(body.trailer, begin, length);
            return;
        }
        const Line line = MakeLine(whole.begin, whole.length);
        if (line.IsKey()) {
            const std::string_view key = KeyOf(line);
            const auto index = static_cast<std::uint32_t>(body.lines.size());
            if (body.keys.InsertIfAbsent(HashFolded(key), index, [&](std::uint32_t i) {
                    return EqualsIgnoringAsciiCase(KeyOf(body.lines[i]), key);
                })) {
                body.lines.push_back(line);
                return;
            }
            // A later duplicate of a key: nothing reads it, so it is text.
        }
        if (!body.lines.empty() && !body.lines.back().IsKey()) {
            extend(body.lines.back(), begin, length);
        } else {
            body.lines.push_back(whole);
        }
    });
    // Vectors grow by doubling while parsing; give back what is left over.
    for (Section& section : m_sections) {
        if (section.body && section.body->lines.capacity() > section.body->lines.size() + 8) {
            section.body->lines.shrink_to_fit();
        }
    }
}

ProfileFile ProfileFile::FromText(std::string_view text) { return FromOwnedText(std::string(text)); }

ProfileFile ProfileFile::FromOwnedText(std::string&& owned) {
    if (owned.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
        throw std::length_error("settings file too large");
    }
    ProfileFile file;
    file.m_text = std::move(owned);
    // Room for the lines a save changes, without copying a large file's text.
    file.m_text.reserve(file.m_text.size() + file.m_text.size() / 16 + 4096);
    file.Parse();
    return file;
}

ProfileFile ProfileFile::FromBytes(std::string_view bytes) { return FromOwnedText(DecodeFileText(std::string(bytes))); }

ProfileFile ProfileFile::FromOwnedBytes(std::string&& bytes) { return FromOwnedText(DecodeFileText(std::move(bytes))); }

std::string ProfileFile::ToBytes() const {
    size_t size = m_hasPrelude ? m_prelude.length + 2 : 0;
    for (const Section& s : m_sections) {
        size += s.header.length + 2;
        if (s.body) {
            for (const Line& l : s.body->lines) size += l.IsRemoved() ? 0 : l.length + 2;
            if (s.body->hasTrailer) size += s.body->trailer.length + 2;
        }
    }
    std::string out;
    out.reserve(size + size / 8 + 3);  // runs with LF line ends grow by a CR a line
    // Text that itself begins with U+FEFF gets a byte-order mark in front, or
    // the next read would take that character for the mark and drop it.
    if (FirstLineBeginsWithBom()) out += "\xEF\xBB\xBF";
    auto put = [&](std::string_view line) {
        out += line;
        out += "\r\n";
    };
    auto putRun = [&](const Line& run) { ForEachLineOfRun(Text(run), put); };
    if (m_hasPrelude) putRun(m_prelude);
    for (const Section& s : m_sections) {
        if (s.Emptied()) continue;
        put(Text(s.header));
        if (s.body) {
            for (const Line& l : s.body->lines) {
                if (l.IsKey()) {
                    put(Text(l));
                } else if (!l.IsRemoved()) {
                    putRun(l);
                }
            }
            if (s.body->hasTrailer) putRun(s.body->trailer);
        }
    }
    return out;
}

bool ProfileFile::FirstLineBeginsWithBom() const {
    const Line* first = nullptr;
    if (m_hasPrelude) {
        first = &m_prelude;
    } else if (!m_sections.empty()) {
        first = &m_sections.front().header;
    }
    return first && Text(*first).substr(0, 3) == "\xEF\xBB\xBF";
}

ProfileFile::Section* ProfileFile::FindSection(std::string_view section) {
    return const_cast<Section*>(std::as_const(*this).FindSection(section));
}

const ProfileFile::Section* ProfileFile::FindSection(std::string_view section) const {
    section = Trim(section);
    const std::uint32_t index = m_sectionIndex.Find(HashFolded(section), [&](std::uint32_t i) {
        return EqualsIgnoringAsciiCase(SectionNameOf(m_sections[i]), section);
    });
    return index == kNone ? nullptr : &m_sections[index];
}

std::uint32_t ProfileFile::FindKey(const Section& section, std::string_view key, std::uint64_t hash) const {
    if (!section.body) return kNone;
    const std::vector<Line>& lines = section.body->lines;
    // Each key appears once in `lines` (later duplicates are runs), so the
    // line after the last one found can be taken without the index.
    const std::uint32_t hint = section.nextHint;
    if (hint < lines.size() && lines[hint].IsKey() && EqualsIgnoringAsciiCase(KeyOf(lines[hint]), key)) {
        section.nextHint = hint + 1;
        return hint;
    }
    // A removed key's entry stays in the index: only a line that is a key matches.
    const std::uint32_t index = section.body->keys.Find(
        hash, [&](std::uint32_t i) { return lines[i].IsKey() && EqualsIgnoringAsciiCase(KeyOf(lines[i]), key); });
    if (index != kNone) section.nextHint = index + 1;
    return index;
}

std::optional<std::string> ProfileFile::Get(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return std::nullopt;
    key = Trim(key);
    const std::uint32_t index = FindKey(*s, key, HashFolded(key));
    if (index == kNone) return std::nullopt;
    return std::string(ValueOf(s->body->lines[index]));
}

std::string ProfileFile::Read(std::string_view section, std::string_view key) const {
    return Get(section, key).value_or(std::string());
}

size_t ProfileFile::InsertionPoint(Section& section) {
    std::vector<Line>& lines = section.Lines().lines;
    size_t at = lines.size();
    while (at > 0 && !lines[at - 1].IsKey()) {
        Line& run = lines[at - 1];
        const std::string_view text = Text(run);
        if (IsBlankText(text)) {
            --at;
            continue;
        }
        // Split off the blank lines at the run's end, if any.
        const size_t lastText = text.find_last_not_of(" \t\r\n");
        const size_t lineEnd = text.find_first_of("\r\n", lastText);
        if (lineEnd == std::string_view::npos) break;  // its last line is not blank
        size_t next = lineEnd + 1;
        if (text[lineEnd] == '\r' && next < text.size() && text[next] == '\n') ++next;
        const Line blanks{static_cast<std::uint32_t>(run.begin + next), static_cast<std::uint32_t>(text.size() - next),
                          kRun};
        run.length = static_cast<std::uint32_t>(lineEnd);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), blanks);
        break;
    }
    return at;
}

void ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos || key.front() == '[' ||
        key.front() == ';') {
        throw std::invalid_argument("a name or value that cannot be stored as one line");
    }
    Section* s = FindSection(section);
    if (!s) {
        const std::string header = "[" + std::string(section) + "]";
        Section added;
        added.header = AppendLine(header);
        added.header.equals = kRun;
        m_sections.push_back(std::move(added));
        m_sectionIndex.Insert(HashFolded(section), static_cast<std::uint32_t>(m_sections.size() - 1));
        s = &m_sections.back();
    }
    const std::uint64_t hash = HashFolded(key);
    const std::uint32_t index = FindKey(*s, key, hash);
    std::string text;
    if (index != kNone) {
        // Keep the key as first spelled; the line becomes key=value.
        Line& line = s->body->lines[index];
        text.append(KeyOf(line));
        text += '=';
        text.append(value);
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
    // blank lines that separate sections stay where they are. Only runs of
    // blank lines move, so no key's index changes.
    const size_t at = InsertionPoint(*s);
    text.append(key);
    text += '=';
    text.append(value);
    const Line line = AppendLine(text);
    std::vector<Line>& lines = s->body->lines;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    s->body->keys.Insert(hash, static_cast<std::uint32_t>(at));
}

void ProfileFile::SetOrSkip(std::string_view section, std::string_view key, std::string_view value, std::string what) {
    try {
        Set(section, key, value);
    } catch (const std::invalid_argument&) {
        m_skipped.push_back(std::move(what));
    }
}

bool ProfileFile::Remove(std::string_view section, std::string_view key) {
    Section* s = FindSection(section);
    if (!s) return false;
    key = Trim(key);
    const std::uint32_t index = FindKey(*s, key, HashFolded(key));
    if (index == kNone) return false;
    Line& line = s->body->lines[index];
    line = Line{line.begin, 0, kRemoved};
    return true;
}

bool ProfileFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

bool ProfileFile::HasUsableSection() const {
    for (const Section& s : m_sections) {
        const std::string_view name = SectionNameOf(s);
        if (!name.empty() && IsNameable(name)) return true;
    }
    return false;
}

size_t ProfileFile::LineCount() const {
    size_t n = 0;
    auto runLines = [&n, this](const Line& run) { ForEachLineOfRun(Text(run), [&n](std::string_view) { ++n; }); };
    if (m_hasPrelude) runLines(m_prelude);
    for (const Section& s : m_sections) {
        if (s.Emptied()) continue;
        ++n;
        if (s.body) {
            for (const Line& l : s.body->lines) {
                if (l.IsKey()) {
                    ++n;
                } else if (!l.IsRemoved()) {
                    runLines(l);
                }
            }
            if (s.body->hasTrailer) runLines(s.body->trailer);
        }
    }
    return n;
}

}  // namespace tapwell
