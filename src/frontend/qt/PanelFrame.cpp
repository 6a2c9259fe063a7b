/*
 * Paints the etched border in two offset rectangles, dark then light, and sets the caption over
 * the top line.
 */
#include "frontend/qt/PanelFrame.h"

#include <QPainter>

namespace tapwell {

void PaintPanelBorder(QPainter& p, const QWidget& widget, const QString& caption, double top, double height) {
    const QPalette& palette = widget.palette();
    // Half pixels centre the lines on whole ones. A panel of 100 by 60 at top 0 gets corners
    // 0.5,6.5 and 98.5,58.5; the light copy, one further, ends at 99.5,59.5, still inside.
    QRectF frame(0.5, 6.5 + top, widget.width() - 2.0, height - 8.0);
    p.setPen(palette.color(QPalette::Mid));
    p.drawRect(frame);
    p.setPen(palette.color(QPalette::Light));
    p.drawRect(frame.translated(1, 1));
    if (caption.isEmpty()) return;
    p.setFont(widget.font());
    QRectF captionPlace(6, top, p.fontMetrics().horizontalAdvance(caption) + 4, 13);
    p.fillRect(captionPlace, palette.color(QPalette::Window));
    p.setPen(palette.color(widget.isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(captionPlace, Qt::AlignCenter, caption);
}

PanelFrame::PanelFrame(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption) {
    setMouseTracking(true);
}

void PanelFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintPanelBorder(p, *this, m_caption, 0, height());
}

}  // namespace tapwell
