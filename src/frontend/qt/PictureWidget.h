#pragma once

#include <QWidget>
#include <functional>

namespace tapwell {

// A picture of the window: it draws itself with a function and reports the
// pointer's gestures. Image buttons, hotspots and the button squares of the
// step rows are all pictures.
class PictureWidget : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;

    explicit PictureWidget(QWidget* parent, const QString& name, Painter painter = {});

    void SetPainter(Painter painter);

    std::function<void(Qt::MouseButton)> onPress;
    // The button, and whether the pointer is still on the picture.
    std::function<void(Qt::MouseButton, bool)> onRelease;
    std::function<void()> onDoubleClick;  // the left button's; another's is a press
    std::function<void(Qt::MouseButtons)> onMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Painter m_painter;
};

}  // namespace tapwell
