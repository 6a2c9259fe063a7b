#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <map>

#include "app/MenuModel.h"
#include "engine/WindowHost.h"
#include "window/EntryField.h"
#include "window/PictureWidget.h"
#include "window/SingleClickPanel.h"
#include "window/StepTableView.h"

class QLineEdit;
class QAction;

namespace tapwell {

class Tapwell;

// The main window: borderless, with its own painted title bar, the POS panel,
// the Single-Click panel, the step table and the control bar. It draws the
// application's state and turns gestures into calls of its handlers.
class MainWindow : public QWidget, public WindowHost {
    Q_OBJECT
public:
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

    QMenu* MainMenu() { return m_menu; }
    // Gives null for an unknown name. Separators and the entry of the About submenu can be found
    // as well.
    QAction* MenuItem(const QString& name) const;
    StepTableView* Table() { return m_table; }
    SingleClickPanel* SinglePanel() { return m_single; }

    // Presses of the image buttons, as the pointer makes them.
    void StartPressed();
    void StartReleased();
    void StopPressed();
    void StopReleased();

    // Shows a popup menu at the pointer, waiting until it has closed.
    void PopUp(QMenu* menu, QPoint at);

    // Start-up, once the window is on the screen; a close asked for during
    // it (an auto-started run) follows when it is done.
    void StartUp();
    // Closing asked for from outside (a signal): as the close image, whatever
    // is going on. A run stops, open boxes and menus give way, and the window
    // closes and saves once the handler that held them has returned.
    void CloseFromOutside();
    // The session asks for our data before it ends: the run stops and what
    // closing saves is saved now. Nothing is cancelled; the window stays
    // until the session ends it.
    void SaveForSession();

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
    void SetHint(const QString& text);
    void RefreshHint();
    void RefreshOptions();
    void RefreshSwitches();
    void RefreshLayout();
    void RefreshMode();
    void RefreshCounterItem();
    void ShowMainMenu();
    void ScrollByWheel(QWheelEvent* event);
    void BeginDrag();
    void RunThen(void (Tapwell::*run)());
    void CloseIfPending();
    void CloseBoxesAndMenus();
    void ShowLoadSetDialog();
    void ShowColourSelector();
    void EndWithoutShutDown();

    Tapwell& m_app;
    QWidget* m_titleBar = nullptr;
    QLineEdit* m_hint = nullptr;
    PictureWidget* m_minimise = nullptr;
    PictureWidget* m_close = nullptr;
    bool m_minimisePressed = false;
    bool m_closePressed = false;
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
    bool m_startPressed = false;
    bool m_stopPressed = false;
    QMenu* m_menu = nullptr;
    QMenu* m_tcMenu = nullptr;
    QMenu* m_noteMenu = nullptr;
    std::map<QString, QAction*> m_items;
    bool m_closePending = false;
    bool m_startedUp = false;
    int m_handlersRunning = 0;  // start-up and runs, which a close waits for
    // Once set it stays set, so any later close skips the shutdown steps too.
    bool m_skipShutDown = false;
    // Turns null by itself when the dialog is deleted, which is how a closed dialog is told from
    // one that can be shown again.
    QPointer<QWidget> m_loadSet;
    QPointer<QWidget> m_colours;
    // True only while the window moves itself; it stays false when the system has taken over the
    // move.
    bool m_dragging = false;
    // Pointer position less window position at the start of the drag; it has meaning only while
    // m_dragging is true.
    QPoint m_dragOffset;
};

}  // namespace tapwell
