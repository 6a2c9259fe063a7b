#include "frontend/qt/FitFont.h"

#include <QFontMetricsF>
#include <cmath>

namespace tapwell {

int TextWidth(const QFont& font, const QString& text, const QPaintDevice* device) {
    // A widget is a paint device; the metrics follow its screen's scale.
    const QFontMetricsF metrics(font, const_cast<QPaintDevice*>(device));
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
}

QFont FontThatFits(const QFont& design, const QString& text, qreal room, const QPaintDevice* device,
                   int smallestPixels) {
    if (TextWidth(design, text, device) <= room) return design;
    // A narrower face before a smaller one: the digits keep their height.
    QFont font = design;
    font.setStretch(QFont::Condensed);
    for (int pixels = design.pixelSize(); pixels > smallestPixels; --pixels) {
        font.setPixelSize(pixels);
        if (TextWidth(font, text, device) <= room) return font;
    }
    font.setPixelSize(smallestPixels);
    return font;
}

}  // namespace tapwell
