#pragma once

#include <windows.h>

#include <string>

namespace tapwell::gdi {

// The main window's pictures, drawn with GDI into the rectangle given.
enum class Glyph { Minimise, Close };

// A font of the window's one face, `pixels` high.
// With `width`, the glyphs' average width in pixels: a narrower face than the design's.
HFONT SansFont(int pixels, bool bold = false, int width = 0);

void FillColour(HDC dc, const RECT& r, COLORREF colour);
// Text centred in the rectangle, in the colour given, transparent background.
void CentredText(HDC dc, const RECT& r, const std::wstring& text, COLORREF colour);

void TitleStrip(HDC dc, const RECT& r);
void PressedGlyph(HDC dc, const RECT& r, Glyph glyph);
void OnTopSwitch(HDC dc, const RECT& r, bool on);
// The control bar's pictures; faded into `back` while the step table is disabled.
void StartButton(HDC dc, const RECT& r, bool pressed, bool enabled, COLORREF back);
void StopButton(HDC dc, const RECT& r, bool pressed, bool enabled, COLORREF back);
void LoopButton(HDC dc, const RECT& r, bool on, bool enabled, COLORREF back);
// The Single-Click panel's pictures; while the panel is disabled they are drawn
// faded into `back`, the window's background.
void SmallStart(HDC dc, const RECT& r, bool pressed, bool enabled, COLORREF back);
void SmallLoop(HDC dc, const RECT& r, bool on, bool enabled, COLORREF back);
void ClickTypeMarker(HDC dc, const RECT& r, bool enabled, COLORREF back);
// A panel's sunken frame with its caption on the top edge; `enabled` greys the caption.
void PanelBorder(HDC dc, const RECT& r, const std::wstring& caption, COLORREF back, COLORREF text, bool enabled);

}  // namespace tapwell::gdi

namespace tapwell::gdi {

// The window's own pointer: an arrow with three motion lines behind it and a
// small cross-hair at its tip, where the click lands (the hotspot).
HCURSOR CreateWindowCursor();

}  // namespace tapwell::gdi
