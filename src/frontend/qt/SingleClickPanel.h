#pragma once

#include "frontend/qt/PanelFrame.h"
#include <array>
#include <functional>

#include "frontend/qt/EntryField.h"
#include "frontend/qt/PictureWidget.h"

namespace tapwell {

class Tapwell;
class WindowGestures;

// The Single-Click panel: the job's five fields, START, LOOP and the marker
// that opens the click-type menu.
class SingleClickPanel : public PanelFrame {
    Q_OBJECT
public:
    // The pointer's gestures go to the window's `gestures`.
    SingleClickPanel(QWidget* parent, Tapwell& app, WindowGestures& gestures);

    // Draws the fields, marks and switches as the state has them.
    void Refresh();
    EntryField* Field(int index) { return m_fields[static_cast<size_t>(index)]; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Tapwell& m_app;
    WindowGestures& m_gestures;
    std::array<EntryField*, 5> m_fields{};
    PictureWidget* m_start = nullptr;
    PictureWidget* m_loop = nullptr;
    PictureWidget* m_marker = nullptr;
};

}  // namespace tapwell
