#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;

namespace tapwell {

// The font in which `text` fits `room` pixels on `device`: the design font
// when it fits, otherwise its condensed face, smaller pixel by pixel, down
// to `smallestPixels` (which is returned even if the text still does not fit).
// The design font must be sized in pixels.
QFont FontThatFits(const QFont& design, const QString& text, qreal room, const QPaintDevice* device,
                   int smallestPixels);

// The width `text` takes in `font` on `device`, rounded up to whole pixels.
int TextWidth(const QFont& font, const QString& text, const QPaintDevice* device);

}  // namespace tapwell
