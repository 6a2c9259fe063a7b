#include "settings/ProfileFile.h"

#include <stdexcept>

#include "common/TextEncoding.h"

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

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

ProfileFile::Line ProfileFile::ParseKeyLine(std::string text, std::string* foldedKey) {
    Line line;
    line.text = std::move(text);
    std::string_view view = line.text;
    std::string_view trimmed = Trim(view);
    if (trimmed.empty() || trimmed.front() == ';') return line;  // blank or comment
    size_t eq = view.find('=');
    if (eq == std::string_view::npos) return line;
    std::string_view key = Trim(view.substr(0, eq));
    if (key.empty()) return line;
    size_t begin = eq + 1, end = view.size();
    while (begin < end && IsBlank(view[begin])) ++begin;
    while (end > begin && IsBlank(view[end - 1])) --end;
    line.isKey = true;
    line.valueBegin = begin;
    line.valueEnd = end;
    *foldedKey = FoldAscii(key);
    return line;
}

void ProfileFile::AddLine(std::string text) {
    if (auto name = SectionName(text)) {
        std::string folded = FoldAscii(*name);
        m_sectionIndex.try_emplace(folded, m_sections.size());
        Section section;
        section.header.text = std::move(text);
        m_sections.push_back(std::move(section));
        return;
    }
    if (m_sections.empty()) {
        // Keys before any section belong to no section the program can name.
        Line line;
        line.text = std::move(text);
        m_prelude.push_back(std::move(line));
        return;
    }
    Section& section = m_sections.back();
    std::string folded;
    Line line = ParseKeyLine(std::move(text), &folded);
    if (line.isKey) section.keys.try_emplace(std::move(folded), section.lines.size());
    section.lines.push_back(std::move(line));
}

ProfileFile ProfileFile::FromText(std::string_view text) {
    ProfileFile file;
    size_t start = 0, n = text.size();
    while (start < n) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            file.AddLine(std::string(text.substr(start)));
            break;
        }
        file.AddLine(std::string(text.substr(start, end - start)));
        start = end + 1;
        if (text[end] == '\r' && start < n && text[start] == '\n') ++start;
    }
    return file;
}

ProfileFile ProfileFile::FromBytes(std::string_view bytes) { return FromText(DecodeFileText(bytes)); }

std::string ProfileFile::ToBytes() const {
    size_t size = 0;
    for (const Line& l : m_prelude) size += l.text.size() + 2;
    for (const Section& s : m_sections) {
        size += s.header.text.size() + 2;
        for (const Line& l : s.lines) size += l.text.size() + 2;
    }
    std::string out;
    out.reserve(size);
    auto put = [&out](const std::string& line) {
        out += line;
        out += "\r\n";
    };
    for (const Line& l : m_prelude) put(l.text);
    for (const Section& s : m_sections) {
        put(s.header.text);
        for (const Line& l : s.lines) put(l.text);
    }
    return out;
}

ProfileFile::Section* ProfileFile::FindSection(std::string_view section) {
    auto it = m_sectionIndex.find(FoldAscii(Trim(section)));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

const ProfileFile::Section* ProfileFile::FindSection(std::string_view section) const {
    auto it = m_sectionIndex.find(FoldAscii(Trim(section)));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

std::optional<std::string> ProfileFile::Get(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return std::nullopt;
    auto it = s->keys.find(FoldAscii(Trim(key)));
    if (it == s->keys.end()) return std::nullopt;
    const Line& line = s->lines[it->second];
    return line.text.substr(line.valueBegin, line.valueEnd - line.valueBegin);
}

std::string ProfileFile::Read(std::string_view section, std::string_view key) const {
    return Get(section, key).value_or(std::string());
}

void ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';') {
        throw std::invalid_argument("a name or value that cannot be stored as one line");
    }
    Section* s = FindSection(section);
    if (!s) {
        m_sectionIndex.emplace(FoldAscii(section), m_sections.size());
        Section added;
        added.header.text = "[" + std::string(section) + "]";
        m_sections.push_back(std::move(added));
        s = &m_sections.back();
    }
    std::string folded = FoldAscii(key);
    auto it = s->keys.find(folded);
    if (it != s->keys.end()) {
        // Keep the key as first spelled; the line becomes key=value.
        Line& line = s->lines[it->second];
        std::string_view old = line.text;
        std::string spelled(Trim(old.substr(0, old.find('='))));
        line.text = spelled + "=" + std::string(value);
        line.valueBegin = spelled.size() + 1;
        line.valueEnd = line.text.size();
        while (line.valueBegin < line.valueEnd && IsBlank(line.text[line.valueBegin])) ++line.valueBegin;
        while (line.valueEnd > line.valueBegin && IsBlank(line.text[line.valueEnd - 1])) --line.valueEnd;
        return;
    }
    // A new key goes after the section's last line that is not blank, so the
    // blank lines that separate sections stay where they are. Only blank lines
    // move, so no key's index changes.
    size_t at = s->lines.size();
    while (at > 0 && Trim(s->lines[at - 1].text).empty()) --at;
    std::string dummy;
    Line line = ParseKeyLine(std::string(key) + "=" + std::string(value), &dummy);
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    s->keys.emplace(std::move(folded), at);
}

bool ProfileFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

size_t ProfileFile::LineCount() const {
    size_t n = m_prelude.size();
    for (const Section& s : m_sections) n += 1 + s.lines.size();
    return n;
}

}  // namespace tapwell
