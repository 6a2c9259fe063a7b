#include "engine/KeyDescription.h"

#include <optional>
#include <string>
#include <utility>
#include "common/TextEncoding.h"

namespace tapwell {
namespace {

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;

    Modifiers operator|(const Modifiers& other) const {
        return {shift || other.shift, control || other.control, alt || other.alt};
    }
};

struct KeyName {
    std::string_view name;
    NamedKey key;
};

constexpr KeyName kKeyNames[] = {
    {"BACKSPACE", NamedKey::Backspace},
    {"BS", NamedKey::Backspace},
    {"BKSP", NamedKey::Backspace},
    {"BREAK", NamedKey::Break},
    {"CAPSLOCK", NamedKey::CapsLock},
    {"DELETE", NamedKey::Delete},
    {"DEL", NamedKey::Delete},
    {"DOWN", NamedKey::Down},
    {"END", NamedKey::End},
    {"ENTER", NamedKey::Enter},
    {"ESC", NamedKey::Escape},
    {"HELP", NamedKey::Help},
    {"HOME", NamedKey::Home},
    {"INSERT", NamedKey::Insert},
    {"INS", NamedKey::Insert},
    {"LEFT", NamedKey::Left},
    {"NUMLOCK", NamedKey::NumLock},
    {"PGDN", NamedKey::PageDown},
    {"PGUP", NamedKey::PageUp},
    {"PRTSC", NamedKey::PrintScreen},
    {"RIGHT", NamedKey::Right},
    {"SCROLLLOCK", NamedKey::ScrollLock},
    {"TAB", NamedKey::Tab},
    {"UP", NamedKey::Up},
    {"F1", NamedKey::F1},
    {"F2", NamedKey::F2},
    {"F3", NamedKey::F3},
    {"F4", NamedKey::F4},
    {"F5", NamedKey::F5},
    {"F6", NamedKey::F6},
    {"F7", NamedKey::F7},
    {"F8", NamedKey::F8},
    {"F9", NamedKey::F9},
    {"F10", NamedKey::F10},
    {"F11", NamedKey::F11},
    {"F12", NamedKey::F12},
    {"F13", NamedKey::F13},
    {"F14", NamedKey::F14},
    {"F15", NamedKey::F15},
    {"F16", NamedKey::F16},
    {"ADD", NamedKey::NumpadAdd},
    {"SUBTRACT", NamedKey::NumpadSubtract},
    {"MULTIPLY", NamedKey::NumpadMultiply},
    {"DIVIDE", NamedKey::NumpadDivide},
};

constexpr std::size_t kLongestKeyName = 10;    // "SCROLLLOCK"
constexpr std::size_t kNameShownInError = 24;  // a pasted paragraph in braces stays readable in the log

[[noreturn]] void Fail(const std::string& problem, std::size_t index) {
    throw KeyDescriptionError(problem + " in the keys to send at position " + std::to_string(index + 1));
}

// A null character is refused as well as invalid UTF-8: no key types it, and
// a stroke with neither a key nor a character would be meaningless to every
// backend. Whichever comes first is reported.
std::u32string DecodeKeyText(std::string_view bytes) {
    std::u32string text;
    const bool valid = DecodeUtf8(bytes, text);
    const std::size_t null = text.find(U'\0');
    if (null != std::u32string::npos) Fail("Null character", null);
    if (!valid) Fail("Invalid UTF-8", text.size());
    return text;
}

std::optional<NamedKey> LookUpKeyName(std::u32string_view name) {
    if (name.size() > kLongestKeyName) return std::nullopt;
    std::string upper;
    for (char32_t c : name) {
        if (c >= 0x80) return std::nullopt;
        if (c >= U'a' && c <= U'z') c -= U'a' - U'A';
        upper.push_back(static_cast<char>(c));
    }
    for (const KeyName& entry : kKeyNames) {
        if (entry.name == upper) return entry.key;
    }
    return std::nullopt;
}

// A name as the error message shows it: one line, and not too long.
std::string ShownName(std::u32string_view name) {
    std::string shown;
    for (std::size_t i = 0; i < name.size() && i < kNameShownInError; ++i) {
        const char32_t c = name[i];
        AppendUtf8(shown, (c < 0x20 || (c >= 0x7F && c < 0xA0)) ? U'?' : c);
    }
    if (name.size() > kNameShownInError) shown += "...";
    return shown;
}

// Walks the text once. Without a sink it only checks the text and counts its
// strokes; with one it hands each run of equal strokes over as it finds it.
class Parser {
public:
    Parser(std::u32string_view text, const KeyStrokeSink* sink) : m_text(text), m_sink(sink) {}

    // False when the sink asked to stop.
    bool Run() {
        const std::size_t n = m_text.size();
        std::size_t i = 0;
        while (i < n && !m_stopped) {
            switch (m_text[i]) {
                case U'+':
                    Hold(i).shift = true;
                    ++i;
                    break;
                case U'^':
                    Hold(i).control = true;
                    ++i;
                    break;
                case U'%':
                    Hold(i).alt = true;
                    ++i;
                    break;
                case U'(':
                    m_groups.push_back({Held(), i});
                    ClearPending();
                    ++i;
                    break;
                case U')':
                    if (m_pendingAt) Fail("Modifier with no key after it", *m_pendingAt);
                    if (m_groups.empty()) Fail("Unbalanced parentheses", i);
                    m_groups.pop_back();
                    ++i;
                    break;
                case U'{': i = Braces(i); break;
                case U'}': Fail("Unbalanced braces", i);
                case U'~':
                case U'\n':
                    Press(NamedKey::Enter, 0, 1, i);
                    ++i;
                    break;
                case U'\r':
                    // A line end typed in a text box arrives as "\r\n": one Enter, not two.
                    Press(NamedKey::Enter, 0, 1, i);
                    i += (i + 1 < n && m_text[i + 1] == U'\n') ? 2 : 1;
                    break;
                default:
                    Press(NamedKey::None, m_text[i], 1, i);
                    ++i;
                    break;
            }
        }
        if (m_stopped) return false;
        if (m_pendingAt) Fail("Modifier with no key after it", *m_pendingAt);
        if (!m_groups.empty()) Fail("Unbalanced parentheses", m_groups.front().openAt);
        return true;
    }

    std::uint64_t Strokes() const { return m_total; }

private:
    struct Group {
        Modifiers held;  // everything held inside this group, outer groups included
        std::size_t openAt;
    };

    Modifiers& Hold(std::size_t at) {
        if (!m_pendingAt) m_pendingAt = at;
        return m_pending;
    }

    Modifiers Held() const { return m_groups.empty() ? m_pending : m_groups.back().held | m_pending; }

    void ClearPending() {
        m_pending = {};
        m_pendingAt.reset();
    }

    // "{...}" starting at open; returns the index after the closing brace.
    std::size_t Braces(std::size_t open) {
        const std::size_t n = m_text.size();
        const std::size_t first = open + 1;
        if (first >= n) Fail("Unbalanced braces", open);
        // The first character always belongs to the name, so "{}}" and "{{}"
        // name a brace; "{}" followed by anything else names nothing.
        if (m_text[first] == U'}' && (first + 1 >= n || (m_text[first + 1] != U'}' && m_text[first + 1] != U' '))) {
            Fail("Empty braces", open);
        }
        std::size_t close = first + 1;
        while (close < n && m_text[close] != U'}') {
            if (m_text[close] == U'{') Fail("Unbalanced braces", open);
            ++close;
        }
        if (close >= n) Fail("Unbalanced braces", open);

        const std::u32string_view content(m_text.data() + first, close - first);
        const std::size_t space = content.find(U' ', 1);
        const std::u32string_view name = content.substr(0, space);
        std::int32_t count = 1;
        if (space != std::u32string_view::npos) count = Count(content.substr(space + 1), open);

        if (name.size() == 1) {
            const char32_t c = name[0];
            if (c == U'\r' || c == U'\n') {
                Press(NamedKey::Enter, 0, count, open);
            } else {
                Press(NamedKey::None, c, count, open);
            }
        } else if (const auto key = LookUpKeyName(name)) {
            Press(*key, 0, count, open);
        } else {
            Fail("Unknown key name \"" + ShownName(name) + "\"", open);
        }
        return close + 1;
    }

    static std::int32_t Count(std::u32string_view digits, std::size_t open) {
        if (digits.empty()) Fail("Missing repeat count", open);
        for (char32_t c : digits) {
            if (c < U'0' || c > U'9') Fail("Bad repeat count \"" + ShownName(digits) + "\"", open);
        }
        std::int32_t count = 0;
        for (char32_t c : digits) {
            count = count * 10 + static_cast<std::int32_t>(c - U'0');
            if (count > kMaxKeyRepeat) {
                Fail("Repeat count above " + std::to_string(kMaxKeyRepeat), open);
            }
        }
        return count;
    }

    // Taps the key count times with every modifier held at this point; the
    // pending modifiers are used up even when count is 0.
    void Press(NamedKey key, char32_t character, std::int32_t count, std::size_t at) {
        const Modifiers held = Held();
        ClearPending();
        if (static_cast<std::uint64_t>(count) > kMaxKeyStrokes - m_total) {
            Fail("More than " + std::to_string(kMaxKeyStrokes) + " keystrokes", at);
        }
        m_total += static_cast<std::uint64_t>(count);
        if (m_sink && count > 0) {
            const KeyStroke stroke{key, character, held.shift, held.control, held.alt};
            if (!(*m_sink)(stroke, static_cast<std::size_t>(count))) m_stopped = true;
        }
    }

    std::u32string_view m_text;
    const KeyStrokeSink* m_sink;
    std::uint64_t m_total = 0;
    bool m_stopped = false;
    std::vector<Group> m_groups;  // a stack, not recursion: "((((..." must not overflow the stack
    Modifiers m_pending;
    std::optional<std::size_t> m_pendingAt;
};

// The name a key is written with: its first name in the table.
std::string_view NameOfKey(NamedKey key) {
    for (const KeyName& entry : kKeyNames) {
        if (entry.key == key) return entry.name;
    }
    return {};
}

bool IsWritableCharacter(char32_t c) { return c != 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

}  // namespace

std::string WriteKeyStroke(const KeyStroke& stroke) {
    NamedKey key = stroke.key;
    if (key == NamedKey::None && (stroke.character == U'\r' || stroke.character == U'\n')) key = NamedKey::Enter;
    const std::string_view name = key == NamedKey::None ? std::string_view() : NameOfKey(key);
    if (key != NamedKey::None ? name.empty() : !IsWritableCharacter(stroke.character)) return {};

    std::string text;
    if (stroke.shift) text += '+';
    if (stroke.control) text += '^';
    if (stroke.alt) text += '%';
    if (key != NamedKey::None) {
        text += '{';
        text += name;
        text += '}';
    } else if (std::u32string_view(U"+^%~(){}").find(stroke.character) != std::u32string_view::npos) {
        // On their own these hold modifiers, press Enter, group or open a name.
        text += '{';
        AppendUtf8(text, stroke.character);
        text += '}';
    } else {
        AppendUtf8(text, stroke.character);
    }
    return text;
}

std::string WriteKeyDescription(const std::vector<KeyStroke>& strokes) {
    std::string text;
    for (const KeyStroke& stroke : strokes) text += WriteKeyStroke(stroke);
    return text;
}

std::uint64_t CountKeyStrokes(std::string_view text) {
    const std::u32string decoded = DecodeKeyText(text);
    Parser parser(decoded, nullptr);
    parser.Run();
    return parser.Strokes();
}

bool ForEachKeyStroke(std::string_view text, const KeyStrokeSink& sink) {
    const std::u32string decoded = DecodeKeyText(text);
    // The whole text is checked before the first stroke goes out, so a fault
    // near its end types nothing rather than half of it.
    Parser(decoded, nullptr).Run();
    return Parser(decoded, &sink).Run();
}

std::vector<KeyStroke> ParseKeyDescription(std::string_view text) {
    std::vector<KeyStroke> strokes;
    ForEachKeyStroke(text, [&](const KeyStroke& stroke, std::size_t count) {
        strokes.insert(strokes.end(), count, stroke);
        return true;
    });
    return strokes;
}

}  // namespace tapwell
