#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "options/ColourSelectorModel.h"

class QRadioButton;

namespace tapwell {

class Tapwell;
class PictureWidget;

// "Color Selector": pick the text and background colours of all windows from
// a drawn colour field, preview them, store them, or fall back to the default
// or the preset pair.
class ColourSelector : public QWidget {
    Q_OBJECT
public:
    // `applyToMain` colours the main window again from the stored pair.
    ColourSelector(Tapwell& app, std::function<void()> applyToMain, QWidget* parent = nullptr);
    ~ColourSelector() override;

    ColourSelectorModel& Model() { return *m_model; }
    // The colour drawn at a point of the square (0) or the strip (1).
    QColor DrawnAt(int picture, int x, int y) const;

private:
    void Pick(int picture, QPoint at);
    void Preview();
    void Reapply();
    void RefreshSwatches();

    Tapwell& m_app;
    std::function<void()> m_applyToMain;
    std::unique_ptr<ColourSelectorModel> m_model;
    QImage m_square;
    QImage m_strip;
    QRadioButton* m_font = nullptr;
    QRadioButton* m_back = nullptr;
    PictureWidget* m_squareView = nullptr;
    PictureWidget* m_preview = nullptr;
    PictureWidget* m_swatches[4] = {};
};

}  // namespace tapwell
