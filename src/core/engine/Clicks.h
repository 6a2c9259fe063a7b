#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EventLoop.h"
#include "engine/InputOps.h"

namespace tapwell {

// Asked between the pieces of a burst or a text: true ends it there.
using StopCheck = std::function<bool()>;

// As many clicks as the count text says (a 16-bit count, rounded to nearest,
// ties to even; 0 or less clicks nothing), with no pause between them. The
// event loop is pumped between clicks every millisecond and every 64 clicks;
// the caller pumps after the last one, once it has noted when the action
// ended. The stop check is asked after every click, and a stop ends the burst
// there: a stop key must not let thousands of clicks through. Throws
// ConversionError for a count that is not a number or out of range, before
// any click. Returns the number of clicks made.
int ClickLeftTimes(InputOps& input, EventLoop& loop, std::string_view countText, const StopCheck& stopped = {});
int ClickRightTimes(InputOps& input, EventLoop& loop, std::string_view countText, const StopCheck& stopped = {});

// Moves the pointer to (x, y) in steps of 2 pixels on both axes at once,
// diagonally first and straight after, pumping the loop after each step. The
// pointer is read afresh each step, so a glide resumes from wherever the user
// put it. A target off the screen is aimed at the nearest point on it, so the
// glide always ends; it also ends when the desktop refuses a move, and at the
// step where the stop check says so (a glide crosses the screen in hundreds of
// pumps: Escape must end it, not the click after it). The caller places the
// pointer exactly afterwards, unless a stop came.
void GlideTo(InputOps& input, EventLoop& loop, std::int16_t x, std::int16_t y, const StopCheck& stopped = {});

// The longest AwaitFocusAfterClick waits for the focus.
inline constexpr Milliseconds kClickFocusWait{100};

// Called between a click and the first key stroke after it: waits, letting
// events through, until the desktop says the window clicked has the keyboard
// focus, for at most kClickFocusWait, or until the stop check says stop.
// Keys sent at once would overtake the focus on its way to the window and go
// to the one that had it. Returns whether the focus came.
bool AwaitFocusAfterClick(InputOps& input, EventLoop& loop, const StopCheck& stopped = {});

// Types a send-keys text in pieces, pumping the event loop between them, so
// the window stays live, a stop ends the typing within a piece, and memory
// does not grow with what the text expands to. A piece is kept short enough
// to go out in a few milliseconds however slowly the desktop takes the keys.
// Throws KeyDescriptionError for bad notation before typing anything.
// Returns false when the desktop refused any of the keys.
bool SendKeys(InputOps& input, EventLoop& loop, std::string_view keys, bool wait, const StopCheck& stopped = {});

// What the user is told of strokes the desktop had no key for
// (InputOps::TakeUntypedStrokes): the distinct keys, at most 16 of them in
// the key notation, and how many strokes were left out. Empty for none.
std::string DescribeUntypedStrokes(const std::vector<KeyStroke>& untyped);

}  // namespace tapwell
