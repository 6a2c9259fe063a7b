#include "window/PanelFrame.h"

#include <QPainter>

namespace tapwell {

PanelFrame::PanelFrame(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption) {
    setMouseTracking(true);
}

void PanelFrame::SetFrameOffset(double offset) {
    m_offset = offset;
    update();
}

void PanelFrame::SetFrameHeight(double height) {
    m_frameHeight = height;
    update();
}

void PanelFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double h = m_frameHeight >= 0 ? m_frameHeight : height();
    const QColor dark = palette().color(QPalette::Mid), light = palette().color(QPalette::Light);
    QRectF frame(0.5, 6.5 + m_offset, width() - 2.0, h - 8.0);
    p.setPen(dark);
    p.drawRect(frame);
    p.setPen(light);
    p.drawRect(frame.translated(1, 1));
    if (m_caption.isEmpty()) return;
    QFont f = font();
    p.setFont(f);
    const int textWidth = p.fontMetrics().horizontalAdvance(m_caption);
    QRectF caption(6, m_offset, textWidth + 4, 13);
    p.fillRect(caption, palette().color(QPalette::Window));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(caption, Qt::AlignCenter, m_caption);
}

}  // namespace tapwell
