/*
 * Shows a picture through a painter function and passes mouse events to optional callbacks, so one
 * class can serve as any button. An unset painter or callback is skipped.
 */
#include "frontend/qt/PictureWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace tapwell {

PictureWidget::PictureWidget(QWidget* parent, const QString& name, Painter painter)
    : QWidget(parent), m_painter(std::move(painter)) {
    setObjectName(name);
    setMouseTracking(true);
}

void PictureWidget::SetPainter(Painter painter) {
    m_painter = std::move(painter);
    update();
}

void PictureWidget::paintEvent(QPaintEvent*) {
    if (!m_painter) return;
    QPainter p(this);
    // A picture in a disabled panel takes no input; it should not look as if it did.
    if (!isEnabled()) p.setOpacity(0.4);
    m_painter(p, QRectF(rect()));
}

void PictureWidget::mousePressEvent(QMouseEvent* event) {
    if (onPress) onPress(event->button());
}

void PictureWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so the
    // second argument tells whether it is still inside.
    if (onRelease) onRelease(event->button(), rect().contains(event->position().toPoint()));
}

void PictureWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (onDoubleClick && event->button() == Qt::LeftButton) {
        onDoubleClick();
    } else if (onPress) {
        // Without a double-click handler, or with another button, the second click counts as a
        // press and is not lost.
        onPress(event->button());
    }
}

void PictureWidget::mouseMoveEvent(QMouseEvent* event) {
    if (onMove) onMove(event->buttons());
}

}  // namespace tapwell
