#pragma once

#include "window/PanelFrame.h"
#include <array>
#include <functional>

#include "window/EntryField.h"
#include "window/PictureWidget.h"

namespace tapwell {

class Tapwell;

struct SingleClickCallbacks {
    std::function<void(const QString&)> setHint;
    std::function<void()> showMainMenu;
    std::function<void()> beginDrag;
    std::function<void(QPoint)> showClickTypeMenu;  // returns when the menu has closed
    std::function<void()> startRun;                 // the hidden Command3
};

// The Single-Click panel: the job's five fields, START, LOOP and the marker
// that opens the click-type menu.
class SingleClickPanel : public PanelFrame {
    Q_OBJECT
public:
    SingleClickPanel(QWidget* parent, Tapwell& app, SingleClickCallbacks callbacks);

    // Draws the fields, marks and switches as the state has them.
    void Refresh();
    EntryField* Field(int index) { return m_fields[static_cast<size_t>(index)]; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Tapwell& m_app;
    SingleClickCallbacks m_callbacks;
    std::array<EntryField*, 5> m_fields{};
    PictureWidget* m_start = nullptr;
    PictureWidget* m_loop = nullptr;
    PictureWidget* m_marker = nullptr;
    bool m_startPressed = false;
    bool m_markerHidden = false;
};

}  // namespace tapwell
