#pragma once

#include <QWidget>

#include "options/ColourTheme.h"

namespace tapwell {

// Applies a colour theme to one window: the window, its frames, labels and
// standard check and option boxes take the background and text colours, lines
// take the text colour; entry fields, pictures, buttons and lists keep theirs,
// and so does every widget whose "tag" property is "ignore". Without a theme
// nothing changes: the window keeps its design colours.
void ApplyTheme(QWidget* window, const ThemeColours& theme);

}  // namespace tapwell
