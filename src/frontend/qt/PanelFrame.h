#pragma once

#include <QWidget>

class QPainter;

namespace tapwell {

// Paints a panel's etched border, `height` pixels tall from `top`, with the
// caption set into its top edge, greyed when `widget` is disabled.
void PaintPanelBorder(QPainter& p, const QWidget& widget, const QString& caption, double top, double height);

// A panel of the main window: an etched border with its caption set into the
// top edge, children placed in pixels from the panel's top left.
class PanelFrame : public QWidget {
    Q_OBJECT
public:
    PanelFrame(const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

}  // namespace tapwell
