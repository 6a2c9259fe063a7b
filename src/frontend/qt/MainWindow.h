/*
 * Declares the main window as one widget with two further roles: GestureHost, through which
 * WindowGestures has things shown, and CloseHost, through which WindowClosing has things closed.
 * Both helpers are members built with a reference to this window, so they work on the window that
 * contains them. The child widgets are plain pointers, owned by their Qt parents.
 */
#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <map>

#include "app/MenuModel.h"
#include "app/WindowClosing.h"
#include "app/WindowGestures.h"
#include "frontend/qt/EntryField.h"
#include "frontend/qt/PictureWidget.h"
#include "frontend/qt/SingleClickPanel.h"
#include "frontend/qt/StepTableView.h"

class QLineEdit;
class QAction;

namespace tapwell {

class Tapwell;

// The main window: borderless, with its own painted title bar, the POS panel,
// the Single-Click panel, the step table and the control bar. It draws the
// application's state and hands the pointer's gestures to WindowGestures.
class MainWindow : public QWidget, public GestureHost, public CloseHost {
    Q_OBJECT
public:
    // The application is kept by reference and called once more in the destructor, so it must
    // outlive the window.
    explicit MainWindow(Tapwell& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    // WindowHost
    void StateChanged(StateChanges changes) override;
    void Minimise() override;
    void RestoreNormal() override;
    void FocusStepField(int row, StepField field) override;
    void FocusLiveX() override;
    void MoveTo(double x, double y) override;
    bool CanStayOnTop() const override;
    double Width() const override { return width(); }
    double Height() const override { return height(); }
    void CloseOtherWindows() override;
    bool ContainsScreenPoint(ScreenPoint point) const override;
    void ApplyColours() override;
    void OpenTutorial() override;

    // GestureHost
    void PopUpMenu(std::string_view menu) override;
    void BeginDrag() override;
    void RedrawPart(std::string_view part) override;
    void CloseSoon() override;
    void RunSoon(bool single) override;
    void SetMenuCaption(std::string_view item, const std::string& caption) override;
    void SetMenuChecked(std::string_view item, bool checked) override;
    void SetMenuShown(std::string_view item, bool shown) override;
    void ShowLayout() override;
    void ShowHint() override;
    void ShowTable() override;
    void ShowOnTop() override;
    void ShowSingle() override;
    void ShowReadOut() override;

    // CloseHost
    void CloseWindow() override;
    void CloseBoxesAndMenus() override;

    // The pointers handed out here stay owned by the window and must not be deleted by the caller.
    QMenu* MainMenu() { return m_menu; }
    QAction* MenuItem(const QString& name) const;
    StepTableView* Table() { return m_table; }
    SingleClickPanel* SinglePanel() { return m_single; }

    // Shows a popup menu at the pointer, waiting until it has closed.
    void PopUp(QMenu* menu, QPoint at);

    // Start-up and closing: from outside (a signal), the session's save
    // request (AppSession starts it up once the window is shown).
    WindowClosing& Closing() { return m_closing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void BuildTitleBar();
    void BuildPosPanel();
    void BuildControlBar();
    void BuildMenus();
    void RunMenuEntry(const menu_model::Entry& entry);
    void RefreshLayout();
    void RefreshMode();
    void ScrollByWheel(QWheelEvent* event);
    void ShowLoadSetDialog();
    void ShowColourSelector();
    void EndWithoutShutDown();

    Tapwell& m_app;
    // Members go before the QWidget base deletes the child widgets, so a child must not call the
    // gestures or the closing from its own destructor.
    WindowGestures m_gestures;
    WindowClosing m_closing;
    QWidget* m_titleBar = nullptr;
    QLineEdit* m_hint = nullptr;
    PictureWidget* m_minimise = nullptr;
    PictureWidget* m_close = nullptr;
    QWidget* m_posPanel = nullptr;
    EntryField* m_liveX = nullptr;
    EntryField* m_liveY = nullptr;
    PictureWidget* m_onTop = nullptr;
    SingleClickPanel* m_single = nullptr;
    StepTableView* m_table = nullptr;
    QScrollBar* m_scroll = nullptr;
    QWidget* m_controlBar = nullptr;
    PictureWidget* m_start = nullptr;
    PictureWidget* m_stop = nullptr;
    PictureWidget* m_loop = nullptr;
    // std::less<> lets a string_view be looked up without building a string. A value is null when
    // no picture of that name was found.
    std::map<std::string, QWidget*, std::less<>> m_parts;  // the pictures by name, to draw again
    QMenu* m_menu = nullptr;
    QMenu* m_tcMenu = nullptr;
    QMenu* m_noteMenu = nullptr;
    // Holds items, separators and submenu actions alike, by entry name. The menus own the actions.
    std::map<QString, QAction*> m_items;
    // For names that must exist: throws for an unknown one, where MenuItem returns null.
    QAction* Item(std::string_view name) const;
    // Null until the window is first opened, and null again if it is deleted, so test before use.
    QPointer<QWidget> m_loadSet;
    QPointer<QWidget> m_colours;
    // True only while the window moves itself, from BeginDrag to the next mouse release; the mouse
    // is grabbed for the same time.
    bool m_dragging = false;
    // Pointer position minus the window's top left corner. It has a meaning only while m_dragging
    // is true.
    QPoint m_dragOffset;
};

}  // namespace tapwell
