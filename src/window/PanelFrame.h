#pragma once

#include <QWidget>

namespace tapwell {

// A panel of the main window: an etched border with its caption set into the
// top edge, children placed in pixels from the panel's top left.
class PanelFrame : public QWidget {
    Q_OBJECT
public:
    PanelFrame(const QString& caption, QWidget* parent);

    // Where the border starts when the panel is moved up (the step table scrolls).
    void SetFrameOffset(double offset);
    // Height the border is drawn to, when it differs from the widget's.
    void SetFrameHeight(double height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    double m_offset = 0;
    double m_frameHeight = -1;
};

}  // namespace tapwell
