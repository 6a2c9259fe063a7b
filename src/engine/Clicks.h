#pragma once

#include <cstdint>
#include <string_view>

#include "engine/EventLoop.h"
#include "engine/InputOps.h"

namespace tapwell {

// As many clicks as the count text says (a 16-bit count, rounded to nearest,
// ties to even; 0 or less clicks nothing), each followed by a pump of the
// event loop and no other pause. Throws ConversionError for a count that is not
// a number or out of range, before any click.
void ClickLeftTimes(InputOps& input, EventLoop& loop, std::string_view countText);
void ClickRightTimes(InputOps& input, EventLoop& loop, std::string_view countText);

// Moves the pointer to (x, y) in steps of 2 pixels on both axes at once,
// diagonally first and straight after, pumping the loop after each step. The
// pointer is read afresh each step, so a glide resumes from wherever the user
// put it. A target off the screen is aimed at the nearest point on it, so the
// glide always ends; it also ends when the desktop refuses a move. The caller
// places the pointer exactly afterwards.
void GlideTo(InputOps& input, EventLoop& loop, std::int16_t x, std::int16_t y);

// Types a send-keys text. Throws KeyDescriptionError for bad notation.
// Returns false when the desktop refused the keys.
bool SendKeys(InputOps& input, std::string_view keys, bool wait);

}  // namespace tapwell
