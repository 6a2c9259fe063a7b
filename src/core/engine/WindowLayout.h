#pragma once

namespace tapwell::layout {

// The main window's figures, in pixels, for the core and every front-end.

inline constexpr double kWindowWidth = 259;
inline constexpr double kCollapsedHeight = 32;  // the title bar alone, while rows are rebuilt

// The Multi-Click panel: its top at scroll position 0, and the rows inside it.
inline constexpr double kPanelTop = 105;
inline constexpr double kRowTop = 40;              // the first row's top inside the panel
inline constexpr double kRowPitch = 385.0 / 15.0;  // 25.667: one row and its gap, as drawn
inline constexpr double kRowHeight = 19;           // a field
inline constexpr double kRowGap = 6.667;           // between two fields, as the panel grows
inline constexpr double kPanelExtra = 16.667;      // the headings below the rows
inline constexpr int kRowsWithoutScrolling = 10;   // more rows are seen through a fixed view
inline constexpr double kViewHeight = 298.2;       // that view's height; also the scroll bar's
// The panel moves this far per unit of the scroll bar. A smaller divisor
// (25.6) gives the same maximum up to a few hundred rows but scrolls past the
// end of a long table: at 32768 rows the last 90 rows' worth of scrolling
// would show nothing at all.
inline constexpr double kScrollUnit = 25.67;
// A page of the scroll bar: the rows a view shows.
inline constexpr int kScrollPage = kRowsWithoutScrolling;

// The control bar below the panel, and the margin below it.
inline constexpr double kControlBarHeight = 37;
inline constexpr double kBelowControlBar = 4;

}  // namespace tapwell::layout
