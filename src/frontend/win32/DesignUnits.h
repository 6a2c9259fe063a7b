#pragma once

#include <windows.h>

#include "app/WindowModel.h"

namespace tapwell {

// A rectangle of the window model in design pixels, as Win32 takes one.
inline RECT ToRect(const window_model::Rect& r) { return RECT{r.x, r.y, r.Right(), r.Bottom()}; }

// Tahoma, which the Win32 window draws its entry fields in, reads smaller
// than the design face at the same size: the fields take it a pixel larger.
inline constexpr int kFieldFontPixels = window_model::kFieldFont.pixels + 1;

}  // namespace tapwell
