#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TapwellError.h"
#include "engine/KeyStroke.h"

namespace tapwell {

// The most times "{NAME count}" may press one key, and the most strokes one
// text may produce: far above anything typed by hand, but a slip of the
// finger ("{a 10000000000}") is refused instead of typing for hours. Typing
// goes out in pieces, so neither limit is a matter of memory.
inline constexpr std::int32_t kMaxKeyRepeat = 1000000;
inline constexpr std::uint64_t kMaxKeyStrokes = 10000000;

// A key-description text that cannot be typed. The description names the
// problem and the 1-based character position where it was found.
class KeyDescriptionError : public TapwellError {
public:
    static constexpr std::int32_t kInvalidArgument = 5;

    explicit KeyDescriptionError(std::string description) : TapwellError(kInvalidArgument, std::move(description)) {}
};

// Receives the strokes of a text in order, as runs of one stroke typed
// `count` times (count > 0); returns false to stop the walk.
using KeyStrokeSink = std::function<bool(const KeyStroke& stroke, std::size_t count)>;

// Turns a UTF-8 key-description text into the strokes it types, in order.
//
//   - Every character types itself; "~", a line feed, a carriage return and a
//     "\r\n" pair each press Enter once.
//   - "+", "^" and "%" hold Shift, Ctrl and Alt for the next key, or for every
//     key of a following group "( ... )". They combine ("+^a") and add up
//     through nested groups. A modifier before a group or count that yields
//     no key ("+()", "+{a 0}") does nothing.
//   - "{NAME}" presses a named key (names ignore case), "{NAME count}" presses
//     it count times (0 to kMaxKeyRepeat). A single character in braces types
//     that character, so "{+}", "{~}", "{{}" and "{}}" type themselves.
//
// Throws KeyDescriptionError for invalid UTF-8, a null character, unbalanced
// or empty braces, unbalanced parentheses, a modifier with no key after it, an
// unknown key name, a bad or too large count, or more than kMaxKeyStrokes
// strokes in all. Nothing is returned in part.
std::vector<KeyStroke> ParseKeyDescription(std::string_view text);

// Checks a text as ParseKeyDescription does and returns how many strokes it
// types, without holding them.
std::uint64_t CountKeyStrokes(std::string_view text);

// Checks the whole text first (throwing as ParseKeyDescription does, before
// any stroke is handed over), then hands its strokes to `sink` in order
// without ever holding them all. False when the sink stopped the walk.
bool ForEachKeyStroke(std::string_view text, const KeyStrokeSink& sink);

// Writes strokes back in the notation, so that ParseKeyDescription gives the
// same strokes again: modifiers as "+", "^" and "%", named keys as "{NAME}",
// and the characters the notation gives a meaning ("+^%~(){}") in braces. A
// stroke no text can hold (no key and no character, a surrogate, a value
// beyond Unicode) writes nothing; a line end character writes "{ENTER}".
std::string WriteKeyStroke(const KeyStroke& stroke);
std::string WriteKeyDescription(const std::vector<KeyStroke>& strokes);

}  // namespace tapwell
