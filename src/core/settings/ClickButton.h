#pragma once

namespace tapwell {

// The mouse button a step clicks. A row always has exactly one.
enum class ClickButton { Left, Right };

}  // namespace tapwell
