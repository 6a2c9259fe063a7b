#include "frontend/qt/Art.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainterPath>
#include <QPixmap>

namespace tapwell::art {

QFont SansFont(int pixels, bool bold) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

namespace {

void Bevel(QPainter& p, const QRectF& r, bool pressed) {
    QColor light(255, 255, 255, pressed ? 60 : 160), dark(0, 0, 0, pressed ? 160 : 90);
    p.setPen(QPen(pressed ? dark : light, 1));
    p.drawLine(r.topLeft() + QPointF(0.5, 0.5), r.topRight() + QPointF(-0.5, 0.5));
    p.drawLine(r.topLeft() + QPointF(0.5, 0.5), r.bottomLeft() + QPointF(0.5, -0.5));
    p.setPen(QPen(pressed ? light : dark, 1));
    p.drawLine(r.bottomLeft() + QPointF(0.5, -0.5), r.bottomRight() + QPointF(-0.5, -0.5));
    p.drawLine(r.topRight() + QPointF(-0.5, 0.5), r.bottomRight() + QPointF(-0.5, -0.5));
}

void Plate(QPainter& p, const QRectF& r, QColor top, QColor bottom, bool pressed) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, pressed ? bottom : top);
    g.setColorAt(1, pressed ? top.darker(115) : bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    Bevel(p, r, pressed);
}

void Caption(QPainter& p, const QRectF& r, const QString& text, QColor colour, double pixelSize, bool pressed) {
    p.setFont(SansFont(static_cast<int>(pixelSize), true));
    QRectF at = pressed ? r.translated(1, 1) : r;
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(at.translated(1, 1), Qt::AlignCenter, text);
    p.setPen(colour);
    p.drawText(at, Qt::AlignCenter, text);
}

void DrawGlyph(QPainter& p, const QRectF& r, Glyph glyph, QColor colour) {
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QRectF g = r.adjusted(r.width() * 0.28, r.height() * 0.28, -r.width() * 0.28, -r.height() * 0.28);
    switch (glyph) {
        case Glyph::Minimise: p.drawLine(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.bottom())); break;
        case Glyph::Maximise:
            p.drawRect(g);
            p.drawLine(QPointF(g.left(), g.top() + 1), QPointF(g.right(), g.top() + 1));
            break;
        case Glyph::Close:
            p.drawLine(g.topLeft(), g.bottomRight());
            p.drawLine(g.topRight(), g.bottomLeft());
            break;
    }
}

void GlyphButton(QPainter& p, const QRectF& r, Glyph glyph, bool pressed) {
    Plate(p, r, QColor(90, 110, 150), QColor(40, 50, 80), pressed);
    DrawGlyph(p, pressed ? r.translated(0.5, 0.5) : r, glyph, QColor(235, 240, 255));
}

}  // namespace

void TitleStrip(QPainter& p, const QRectF& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(10, 36, 106));
    g.setColorAt(0.55, QColor(58, 110, 165));
    g.setColorAt(1, QColor(166, 202, 240));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(r);
    p.setFont(SansFont(static_cast<int>(r.height() * 0.5), true));
    p.setPen(Qt::white);
    p.drawText(r.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, "Tapwell");
    // The glyphs sit where the hotspots are: minimise at 191, close at 225 of the strip.
    const double top = r.top() + 6, size = 14;
    GlyphButton(p, QRectF(r.left() + 191, top, 16, size), Glyph::Minimise, false);
    GlyphButton(p, QRectF(r.left() + 208, top, 16, size), Glyph::Maximise, false);
    GlyphButton(p, QRectF(r.left() + 225, top, 16, size), Glyph::Close, false);
    p.restore();
}

void PressedGlyph(QPainter& p, const QRectF& r, Glyph glyph) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    GlyphButton(p, r, glyph, true);
    p.restore();
}

namespace {

struct PlateLook {
    QColor top, bottom, text;
};
constexpr double kLampRoom = 7;

// A labelled plate: the image buttons of the window differ only in colours,
// caption, the caption's size and whether a lamp is lit.
void LabelledPlate(QPainter& p, const QRectF& r, const PlateLook& look, const QString& caption, double textScale,
                   bool pressed, bool lamp = false) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    Plate(p, r, look.top, look.bottom, pressed);
    Caption(p, r.adjusted(0, 0, lamp ? -kLampRoom : 0, 0), caption, look.text, r.height() * textScale, pressed);
    if (lamp) {
        const double d = std::min(6.0, r.height() * 0.45);
        QRectF bulb(r.right() - kLampRoom - 2 + (kLampRoom - d) / 2, r.center().y() - d / 2, d, d);
        QRadialGradient glow(bulb.center(), d);
        glow.setColorAt(0, QColor(190, 255, 170));
        glow.setColorAt(1, QColor(0, 170, 0));
        p.setPen(QPen(QColor(0, 80, 0), 0.8));
        p.setBrush(glow);
        p.drawEllipse(bulb);
    }
    p.restore();
}

const PlateLook kStartLook{QColor(255, 250, 90), QColor(230, 190, 0), QColor(80, 50, 0)};
const PlateLook kStopLook{QColor(240, 80, 70), QColor(170, 20, 20), Qt::white};
const PlateLook kLoopLook{QColor(60, 190, 180), QColor(10, 110, 110), Qt::white};
const PlateLook kOnTopOffLook{QColor(70, 90, 110), QColor(35, 45, 60), QColor(170, 180, 190)};
const PlateLook kOnTopOnLook{QColor(120, 230, 255), QColor(20, 150, 210), QColor(255, 255, 200)};

}  // namespace

void OnTopSwitch(QPainter& p, const QRectF& r, bool on) {
    LabelledPlate(p, r, on ? kOnTopOnLook : kOnTopOffLook, "ON TOP", 0.75, on);
}

void StartButton(QPainter& p, const QRectF& r, bool pressed) { LabelledPlate(p, r, kStartLook, "START", 0.6, pressed); }
void StopButton(QPainter& p, const QRectF& r, bool pressed) { LabelledPlate(p, r, kStopLook, "STOP", 0.55, pressed); }
void LoopButton(QPainter& p, const QRectF& r, bool on) { LabelledPlate(p, r, kLoopLook, "LOOP", 0.45, on, on); }
void SmallStart(QPainter& p, const QRectF& r, bool pressed) { LabelledPlate(p, r, kStartLook, "START", 0.8, pressed); }
void SmallLoop(QPainter& p, const QRectF& r, bool on) { LabelledPlate(p, r, kLoopLook, "LOOP", 0.8, on, on); }

void ClickTypeMarker(QPainter& p, const QRectF& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(140, 255, 140));
    g.setColorAt(1, QColor(0, 150, 0));
    p.setPen(QPen(QColor(0, 90, 0), 0.8));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.restore();
}

namespace {

QPixmap PointerPicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 32.0;
    p.scale(s, s);
    // Motion lines behind the arrow.
    p.setPen(QPen(QColor(40, 90, 200), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 17), QPointF(9, 17));
    p.drawLine(QPointF(5, 21), QPointF(11, 21));
    p.drawLine(QPointF(7, 25), QPointF(13, 25));
    // The arrow, its tip at (12, 2).
    QPainterPath arrow;
    arrow.moveTo(12, 2);
    arrow.lineTo(12, 24);
    arrow.lineTo(17, 19);
    arrow.lineTo(21, 28);
    arrow.lineTo(24, 27);
    arrow.lineTo(20, 18);
    arrow.lineTo(27, 18);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    // The cross-hair at the tip.
    p.setPen(QPen(QColor(220, 0, 0), 1.2));
    p.drawLine(QPointF(12, -1 + 1), QPointF(12, 5));
    p.drawLine(QPointF(9, 2), QPointF(15, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 2), 2.2, 2.2);
    return pixmap;
}

}  // namespace

QIcon WindowIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(PointerPicture(size));
    return icon;
}

QCursor WindowCursor() { return QCursor(PointerPicture(32), 12, 2); }

}  // namespace tapwell::art
