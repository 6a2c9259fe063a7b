#pragma once

#include <QFont>

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QString>

#include "app/WindowModel.h"

namespace tapwell {

// The program's artwork, drawn in code so that it stays crisp at any scale.
// Every picture is drawn into the rectangle it is given.
namespace art {

enum class Glyph { Minimise, Maximise, Close };

// The title strip: a colour gradient, the product name at the left and the
// three window-button glyphs at the right.
// The window's one typeface, sized in pixels.
QFont SansFont(int pixels, bool bold = false);
// A font, a rectangle and the words of the window model, in Qt's terms.
inline QFont DesignFont(window_model::Font font) { return SansFont(font.pixels, font.bold); }
inline QRect DesignRect(const window_model::Rect& r) { return QRect(r.x, r.y, r.width, r.height); }
inline QString Words(const char* text) { return text ? QString::fromUtf8(text) : QString(); }
// The hint line's text over the control of that name.
inline QString HintOver(const char* name) { return Words(window_model::Named(name).hint); }

void TitleStrip(QPainter& p, const QRectF& r);
// A window-button glyph as it looks while pressed.
void PressedGlyph(QPainter& p, const QRectF& r, Glyph glyph);
// The ON TOP switch: off, or on (brighter).
void OnTopSwitch(QPainter& p, const QRectF& r, bool on);
// The control bar's buttons: START (bright yellow) and its pressed look, STOP
// (red) and its pressed look, LOOP (teal) off, and on with a small green lamp.
void StartButton(QPainter& p, const QRectF& r, bool pressed);
void StopButton(QPainter& p, const QRectF& r, bool pressed);
void LoopButton(QPainter& p, const QRectF& r, bool on);
// The Single-Click panel's small START and LOOP.
void SmallStart(QPainter& p, const QRectF& r, bool pressed);
void SmallLoop(QPainter& p, const QRectF& r, bool on);
// The click-type marker: a small green bar.
void ClickTypeMarker(QPainter& p, const QRectF& r);

// The window icon and the window's own pointer: an arrow with three motion
// lines behind it and a small cross-hair at its tip.
QIcon WindowIcon();
QCursor WindowCursor();

}  // namespace art
}  // namespace tapwell
