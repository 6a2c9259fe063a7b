// Any bytes either parse or raise KeyDescriptionError, within the stroke
// limit, and the streaming walk agrees with the count. Every stroke is a key
// or a character, never both or neither, and writing the strokes back in the
// notation must parse to the same strokes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/KeyDescription.h"

namespace {

using tapwell::KeyStroke;
using tapwell::NamedKey;

// The round trip writes every character and key, so keep it to inputs that
// stay fast; the limits themselves are checked on every input.
constexpr std::size_t kRoundTripMax = 20000;

void CheckStroke(const KeyStroke& s) {
    if (s.key > NamedKey::NumpadDivide) std::abort();
    if (s.key == NamedKey::None) {
        if (s.character == 0 || s.character > 0x10FFFF) std::abort();
        if (s.character >= 0xD800 && s.character <= 0xDFFF) std::abort();
        if (s.character == U'\r' || s.character == U'\n') std::abort();  // line ends are Enter
    } else if (s.character != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::uint64_t count = 0;
    try {
        count = tapwell::CountKeyStrokes(bytes);
    } catch (const tapwell::KeyDescriptionError& e) {
        if (e.Number() != tapwell::KeyDescriptionError::kInvalidArgument) std::abort();
        if (e.Description().find(" in the keys to send at position ") == std::string::npos) std::abort();
        // The walk refuses the same text before handing anything over.
        bool handed = false;
        try {
            tapwell::ForEachKeyStroke(bytes, [&](const KeyStroke&, std::size_t) { return handed = true; });
            std::abort();
        } catch (const tapwell::KeyDescriptionError& again) {
            if (handed || again.Description() != e.Description()) std::abort();
        }
        return 0;
    }
    if (count > tapwell::kMaxKeyStrokes) std::abort();

    // The walk hands over exactly the counted strokes, in runs, without holding them.
    std::uint64_t walked = 0;
    if (!tapwell::ForEachKeyStroke(bytes, [&](const KeyStroke& s, std::size_t n) {
            if (n == 0) std::abort();
            CheckStroke(s);
            walked += n;
            return true;
        })) {
        std::abort();
    }
    if (walked != count) std::abort();

    if (count <= kRoundTripMax) {
        const std::vector<KeyStroke> strokes = tapwell::ParseKeyDescription(bytes);
        if (strokes.size() != count) std::abort();
        std::vector<KeyStroke> again;
        try {
            again = tapwell::ParseKeyDescription(tapwell::WriteKeyDescription(strokes));
        } catch (const tapwell::KeyDescriptionError&) {
            std::abort();
        }
        if (again != strokes) std::abort();
    }
    return 0;
}
