#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "engine/WindowHost.h"
#include "engine/WindowLayout.h"
#include "frontend/qt/EntryField.h"
#include "frontend/qt/PictureWidget.h"

namespace tapwell {

class Tapwell;
class WindowGestures;

// The Multi-Click panel: the step table as a view of the application's rows.
// Only the rows in sight exist as widgets; they are bound to other rows as the
// table scrolls, so a table of 32768 steps costs the widgets of a dozen.
class StepTableView : public QWidget {
    Q_OBJECT
public:
    // The pointer's gestures go to the window's `gestures`; a turn of the
    // mouse wheel over the rows to `wheel`, for the scroll bar to take.
    StepTableView(QWidget* parent, Tapwell& app, WindowGestures& gestures, std::function<void(QWheelEvent*)> wheel);

    // Draws the rows, colours and marks as the state has them.
    void Refresh();
    // Fits the visible area to the layout (panel height, control bar).
    void ApplyLayout();
    // Focus into a row's field, scrolling it into view first.
    void FocusField(int row, StepField field);
    // The widgets of a row when it is in sight (for tests and focus).
    EntryField* Field(int row, StepField field);

    static constexpr double kRowPitch = layout::kRowPitch;
    static constexpr double kScrollUnit = layout::kScrollUnit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The rows' fields, numbers and squares leave the wheel to the table.
    void wheelEvent(QWheelEvent* event) override;

private:
    struct RowWidgets {
        int row = -1;  // the table row bound, -1 for none
        QLabel* number = nullptr;
        std::array<EntryField*, 6> fields{};  // by StepField
        PictureWidget* left = nullptr;
        PictureWidget* right = nullptr;
        PictureWidget* typing = nullptr;
    };

    void BuildPool(int size);
    void Bind(RowWidgets& w, int row);
    double Offset() const;
    int FirstVisibleRow() const;

    Tapwell& m_app;
    WindowGestures& m_gestures;
    std::function<void(QWheelEvent*)> m_wheel;
    std::vector<RowWidgets> m_pool;
    std::vector<QLabel*> m_headings;
};

}  // namespace tapwell
