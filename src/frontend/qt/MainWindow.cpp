/*
 * Builds the borderless main window from the window model's rectangles, fonts and captions, and
 * shows the application's state in it. Pointer events on the window, its pictures, the hint line
 * and the POS panel go to m_gestures under a part name, and m_gestures answers through the host
 * methods such as ShowLayout, ShowHint and RedrawPart. These read m_app.State() afresh, so the
 * widgets are a view of that state. Runs and close requests pass through m_closing, so that a
 * close during a run can wait for it. The constructor has to build the widgets and menus before
 * the first refresh, which uses them without null checks.
 */
#include "frontend/qt/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <memory>

#include "app/Lifecycle.h"
#include "app/SingleClickEditor.h"
#include "app/StepCount.h"
#include "app/MenuModel.h"
#include "app/WindowModel.h"
#include "app/StepEditor.h"
#include "engine/WindowLayout.h"
#include "app/Tapwell.h"
#include "common/ColourWords.h"
#include "common/Version.h"
#include "engine/MouseSaver.h"
#include "options/KeepAlive.h"
#include "options/OptionsMenu.h"
#include "options/SettingsSets.h"
#include "options/StartWithWindows.h"
#include "frontend/qt/Art.h"
#include "frontend/qt/ColourSelector.h"
#include "frontend/qt/FitFont.h"
#include "frontend/qt/ForwardGestures.h"
#include "frontend/qt/HelpMenu.h"
#include "frontend/qt/LoadSetDialog.h"
#include "frontend/qt/ThemePainter.h"
#include "frontend/qt/PanelFrame.h"

namespace tapwell {
namespace {

// QLineEdit keeps this many pixels free on either side of its text.
constexpr int kLineEditTextInset = 2;
// The smallest face a hint shrinks to: still readable in the 13-pixel box.
constexpr int kSmallestHintPixels = 7;

namespace wm = window_model;

// Gives a widget its outside name and its place in its parent, from the window model.
template <typename Widget>
Widget* Placed(Widget* widget, const char* name) {
    // The constructor later finds the pictures by this object name, so it has to be the model's
    // name. The rectangle is relative to the parent, so the widget must already have its parent
    // when it comes here.
    widget->setObjectName(name);
    widget->setGeometry(art::DesignRect(wm::Named(name).rect));
    return widget;
}

// A picture that only shows a pressed glyph while its hotspot is held.
PictureWidget::Painter PressedGlyphPainter(const WindowGestures& gestures, const char* name, art::Glyph glyph) {
    // The painter keeps a reference to the gestures and the bare name pointer, so both must
    // outlive the picture: callers pass the window's own member and string literals. Pressed is
    // asked at paint time, so a press or release needs only a redraw to show.
    return [&gestures, name, glyph](QPainter& p, const QRectF& r) {
        if (gestures.Pressed(name)) art::PressedGlyph(p, r, glyph);
    };
}

}  // namespace

MainWindow::MainWindow(Tapwell& app, QWidget* parent)
    : QWidget(parent), m_app(app), m_gestures(app, *this), m_closing(app, *this) {
    setObjectName(wm::kWindowName);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Users hover over the window while they work in another program: the
    // notes and hints should show there too, not only when it is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowIcon(art::WindowIcon());
    setCursor(art::WindowCursor());
    // Without tracking, Qt sends moves only while a button is held, and the gestures would not
    // hear of a pointer that merely passes over.
    setMouseTracking(true);
    setFont(art::DesignFont(wm::kWindowFont));
    // Only the width is settled here. RefreshLayout fixes the height, which changes with the
    // table's layout.
    setFixedWidth(static_cast<int>(layout::kWindowWidth));
    // The design look: a dark window, so that the step numbers' white (their
    // colour when no theme is set) reads well. A colour theme replaces it.
    QPalette design = palette();
    design.setColor(QPalette::Window, ToQColor(wm::kBackground));
    design.setColor(QPalette::WindowText, ToQColor(wm::kText));
    design.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(wm::kDisabledText));
    design.setColor(QPalette::Mid, ToQColor(wm::kShadowLine));
    design.setColor(QPalette::Light, ToQColor(wm::kLightLine));
    setPalette(design);
    setAutoFillBackground(true);

    // m_scroll is still null at this point. That is harmless because the lambda looks at it only
    // when a wheel event arrives, after the constructor has made the bar.
    m_table = new StepTableView(this, app, m_gestures, [this](QWheelEvent* event) { ScrollByWheel(event); });
    BuildPosPanel();
    m_single = new SingleClickPanel(this, app, m_gestures);
    m_single->setGeometry(art::DesignRect(wm::Named("Frame3").rect));
    m_scroll = Placed(new QScrollBar(Qt::Vertical, this), "VScroll1");
    // The bar counts up from 0 while the editor's scroll value runs from 0 downwards, so the sign
    // turns here: the bar at 3 asks for Scroll(-3). RefreshLayout turns it back.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) { m_app.Editor().Scroll(-v); });
    BuildTitleBar();
    BuildControlBar();
    BuildMenus();
    // Topmost first: control bar, title bar, scroll bar, Single-Click, POS, the step table.
    m_table->lower();
    // Each raise puts its widget above its siblings, so the calls run from the bottom up, and the
    // control bar, raised last, covers whatever it overlaps.
    m_posPanel->raise();
    m_single->raise();
    m_scroll->raise();
    m_titleBar->raise();
    m_controlBar->raise();
    // findChild searches the whole tree below the window, so pictures inside the panels are found
    // too, provided they are built by now. A name without a picture is stored as null, which
    // RedrawPart checks for.
    for (const char* name :
         {"Image4", "Image3", "Image13", "Image16", "Image9", "Image11", "Image5", "Image7", "Image6"}) {
        m_parts.emplace(name, findChild<PictureWidget*>(name));
    }

    // RefreshMode writes to the "OneOrMulti" menu item and RefreshLayout moves the bars, so
    // neither may run before the Build calls above.
    RefreshLayout();
    RefreshMode();
    ShowOnTop();
    m_gestures.ShowMenuState();
}

// This body runs before the members and child widgets are destroyed, so the application has no
// host left to call while they go. The application itself must still exist here.
MainWindow::~MainWindow() { m_app.SetWindowHost(nullptr); }

void MainWindow::BuildTitleBar() {
    m_titleBar = Placed(new QWidget(this), wm::kTitleBarName);
    auto* strip = Placed(new PictureWidget(m_titleBar, {}, [](QPainter& p, const QRectF& r) { art::TitleStrip(p, r); }),
                         "Image18");
    strip->setCursor(art::WindowCursor());
    ForwardGestures(strip, m_gestures, "Image18");

    m_hint = Placed(new QLineEdit(m_titleBar), "Text43");
    m_hint->setReadOnly(true);
    m_hint->setFrame(false);
    // A click on the hint must not take the keyboard focus from the field the user is typing in.
    m_hint->setFocusPolicy(Qt::NoFocus);
    m_hint->setFont(art::DesignFont(wm::Named("Text43").font));
    m_hint->setCursor(art::WindowCursor());
    m_hint->setTextMargins(1, 0, 0, 0);
    // Only a line to read: no Copy / Select All menu of its own.
    m_hint->setContextMenuPolicy(Qt::NoContextMenu);
    QPalette pal = m_hint->palette();
    pal.setColor(QPalette::Base, ToQColor(wm::kHintBack));
    pal.setColor(QPalette::Text, ToQColor(wm::kHintText));
    m_hint->setPalette(pal);
    // QLineEdit handles the mouse itself, so the window watches it from outside; eventFilter
    // passes its moves and presses on as "Text43".
    m_hint->installEventFilter(this);

    m_minimise = Placed(
        new PictureWidget(m_titleBar, {}, PressedGlyphPainter(m_gestures, "Image4", art::Glyph::Minimise)), "Image4");
    ForwardGestures(m_minimise, m_gestures, "Image4");
    m_close = Placed(new PictureWidget(m_titleBar, {}, PressedGlyphPainter(m_gestures, "Image3", art::Glyph::Close)),
                     "Image3");
    ForwardGestures(m_close, m_gestures, "Image3");
}

void MainWindow::BuildPosPanel() {
    const wm::Control& panel = wm::Named("Frame1");
    auto* pos = Placed(new PanelFrame(art::Words(panel.caption), this), panel.name);
    m_posPanel = pos;
    for (const wm::Caption& caption : wm::kCaptions) {
        // The string_view makes this a comparison of the text rather than of two pointers.
        if (std::string_view(caption.parent) != panel.name) continue;
        auto* label = new QLabel(caption.text, pos);
        // No layout manages these labels, so nothing else would size them to their text.
        label->adjustSize();
        label->move(caption.x, caption.y);
    }
    auto makeLive = [pos](const char* name) {
        const wm::Control& live = wm::Named(name);
        auto* field = Placed(new EntryField(pos, name), name);
        field->setReadOnly(true);
        field->SetTypingLimit(live.maxLength);
        field->SetDesignFont(art::DesignFont(live.font));
        return field;
    };
    m_liveX = makeLive("Text1");
    m_liveY = makeLive("Text2");
    // The part name is fixed in each lambda, so the gestures can tell the two fields apart
    // although they get the same kind of call.
    m_liveX->onMove = [this](Qt::MouseButtons buttons) { m_gestures.Move(WindowPart{"Text1"}, LeftHeld(buttons)); };
    m_liveY->onMove = [this](Qt::MouseButtons buttons) { m_gestures.Move(WindowPart{"Text2"}, LeftHeld(buttons)); };
    m_onTop =
        Placed(new PictureWidget(
                   pos, {}, [this](QPainter& p, const QRectF& r) { art::OnTopSwitch(p, r, m_app.State().run->onTop); }),
               "Image13");
    ForwardGestures(m_onTop, m_gestures, "Image13");
    pos->installEventFilter(this);
}

void MainWindow::BuildControlBar() {
    m_controlBar = Placed(new QWidget(this), wm::kControlBarName);
    // Moves over the bare parts of the bar travel on to the window, but without a held button Qt
    // drops them at a widget that does not track the mouse.
    m_controlBar->setMouseTracking(true);
    // Start and Stop take their look from the gestures' pressed part, Loop from the tableLoop
    // state. A change to either shows at the next repaint.
    m_start = Placed(new PictureWidget(m_controlBar, {},
                                       [this](QPainter& p, const QRectF& r) {
                                           art::StartButton(p, r, m_gestures.Pressed("Image5"));
                                       }),
                     "Image5");
    m_start->setCursor(art::WindowCursor());
    ForwardGestures(m_start, m_gestures, "Image5");
    m_stop = Placed(new PictureWidget(
                        m_controlBar, {},
                        [this](QPainter& p, const QRectF& r) { art::StopButton(p, r, m_gestures.Pressed("Image7")); }),
                    "Image7");
    m_stop->setCursor(art::WindowCursor());
    ForwardGestures(m_stop, m_gestures, "Image7");
    m_loop = Placed(new PictureWidget(
                        m_controlBar, {},
                        [this](QPainter& p, const QRectF& r) { art::LoopButton(p, r, m_app.State().run->tableLoop); }),
                    "Image6");
    ForwardGestures(m_loop, m_gestures, "Image6");
}

void MainWindow::BuildMenus() {
    namespace mm = menu_model;
    m_menu = new QMenu(this);
    m_tcMenu = new QMenu(this);
    m_noteMenu = new QMenu(this);
    // Menus by name, starting with the three top ones. The loop adds each submenu as it meets it,
    // so a submenu's entry must stand before the entries that go into it: menus.at throws for a
    // name not yet known.
    std::map<std::string, QMenu*> menus{
        {mm::kMainMenu, m_menu}, {mm::kClickTypeMenu, m_tcMenu}, {mm::kNoteMenu, m_noteMenu}};
    for (auto& [name, menu] : menus) menu->setObjectName(QString::fromStdString(name));
    for (const mm::Entry& entry : mm::Entries()) {
        QMenu* menu = menus.at(entry.menu);
        if (entry.kind == mm::Kind::Separator) {
            // Separators and submenus are kept in m_items as well, so that SetMenuShown can reach
            // them by name like ordinary items.
            m_items[entry.name] = menu->addSeparator();
            continue;
        }
        if (entry.kind == mm::Kind::Submenu) {
            QMenu* submenu = menu->addMenu(art::Words(entry.caption));
            submenu->setObjectName(entry.name);
            menus[entry.name] = submenu;
            m_items[entry.name] = submenu->menuAction();
            continue;
        }
        QAction* item = menu->addAction(art::Words(entry.caption));
        item->setObjectName(entry.name);
        item->setCheckable(entry.kind == mm::Kind::CheckItem);
        // The lambda holds a reference into the list that Entries() returns, so that list must
        // live as long as the menus. Qt has already flipped the mark of a checkable item when
        // triggered arrives; ShowMenuState runs last, once the handler has changed the state.
        connect(item, &QAction::triggered, this, [this, &entry] {
            RunMenuEntry(entry);
            m_gestures.ShowMenuState();
        });
        m_items[entry.name] = item;
    }
    connect(m_menu, &QMenu::aboutToShow, this, [this] { m_gestures.ShowMenuState(); });
    connect(m_tcMenu, &QMenu::aboutToShow, this, [this] { m_gestures.ShowMenuState(); });
}

void MainWindow::RunMenuEntry(const menu_model::Entry& entry) {
    using menu_model::WindowAction;
    // The application's handler runs before the window's own action. An entry may have either or
    // both, and one with neither does nothing.
    if (entry.handler) entry.handler(m_app);
    switch (entry.window) {
        case WindowAction::LoadSettings: ShowLoadSetDialog(); break;
        case WindowAction::ChangeColours: ShowColourSelector(); break;
        case WindowAction::AboutBox: ShowAboutBox(*this, m_app); break;
        case WindowAction::Tutorial: OpenTutorialWindow(*this, m_app); break;
        case WindowAction::None: break;
    }
}

QAction* MainWindow::MenuItem(const QString& name) const {
    auto it = m_items.find(name);
    // An unknown name gives null here, whereas Item() throws for it.
    return it == m_items.end() ? nullptr : it->second;
}

void MainWindow::PopUp(QMenu* menu, QPoint at) { menu->exec(at); }

// The dialog is made on first use and shown again afterwards. m_loadSet turns null by itself if
// the dialog is deleted, and the next call then makes a new one.
void MainWindow::ShowLoadSetDialog() {
    // The dialog takes the theme itself, as the other windows do.
    if (!m_loadSet) m_loadSet = new LoadSetDialog(this, m_app, [this] { EndWithoutShutDown(); });
    m_loadSet->show();
    m_loadSet->raise();
}

void MainWindow::EndWithoutShutDown() {
    // A loaded set is in Settings.ini now: nothing may write over it.
    m_closing.EndWithoutShutDown();
    QApplication::exit(0);
}

void MainWindow::CloseOtherWindows() {
    CloseHelpWindows(*this);
    // Both windows are made on demand, so either pointer may still be null.
    if (m_loadSet) m_loadSet->close();
    if (m_colours) m_colours->close();
}

void MainWindow::OpenTutorial() { OpenTutorialWindow(*this, m_app); }

void MainWindow::ShowColourSelector() {
    if (!m_colours)
        m_colours = new ColourSelector(
            m_app, [this] { ApplyColours(); }, this);
    m_colours->show();
    m_colours->raise();
}

void MainWindow::ApplyColours() {
    const ThemeColours theme = ReadTheme(m_app.Settings());
    m_app.SetThemeFontColour(theme.fontColor);
    ApplyTheme(this, theme);
    // The table refreshes last, when the application already has the new font colour and the theme
    // has been applied to the window.
    m_table->Refresh();
}

void MainWindow::ScrollByWheel(QWheelEvent* event) {
    // The scroll bar turns the wheel into whole rows, as over the bar itself.
    if (!m_scroll->isVisible()) {
        // An ignored wheel event goes on to the parent widget instead of being swallowed while
        // there is nothing to scroll.
        event->ignore();
        return;
    }
    // The event's own position belongs to the widget it came from. The copy takes the bar's
    // centre, so that its position lies inside the widget that receives it.
    const QPointF at = m_scroll->rect().center();
    QWheelEvent forwarded(at, m_scroll->mapToGlobal(at), event->pixelDelta(), event->angleDelta(), event->buttons(),
                          event->modifiers(), event->phase(), event->inverted(), event->source());
    QApplication::sendEvent(m_scroll, &forwarded);
    // The bar's answer is copied back, so Qt treats the original event as the bar treated the
    // copy.
    event->setAccepted(forwarded.isAccepted());
}

void MainWindow::PopUpMenu(std::string_view menu) {
    if (menu == menu_model::kMainMenu) PopUp(m_menu, QCursor::pos());
    if (menu == menu_model::kClickTypeMenu) PopUp(m_tcMenu, QCursor::pos());
    if (menu == menu_model::kNoteMenu) PopUp(m_noteMenu, QCursor::pos());
}

QAction* MainWindow::Item(std::string_view name) const {
    // at() throws std::out_of_range for a name that BuildMenus did not add. The size is passed
    // along because a string_view need not end in a null character.
    return m_items.at(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

void MainWindow::SetMenuCaption(std::string_view item, const std::string& caption) {
    Item(item)->setText(QString::fromStdString(caption));
}

void MainWindow::SetMenuChecked(std::string_view item, bool checked) { Item(item)->setChecked(checked); }

void MainWindow::SetMenuShown(std::string_view item, bool shown) { Item(item)->setVisible(shown); }

void MainWindow::RedrawPart(std::string_view part) {
    const auto found = m_parts.find(part);
    // Unknown names and pictures stored as null are passed over quietly. update() only schedules a
    // paint, so several calls in one event end in a single repaint.
    if (found != m_parts.end() && found->second) found->second->update();
}

void MainWindow::CloseSoon() {
    // A zero timer fires once control is back in the event loop, so the handler that asked for the
    // close can finish first. With `this` as its context, the call is dropped if the window is
    // gone by then.
    QTimer::singleShot(0, this, [this] { close(); });
}

void MainWindow::RunSoon(bool single) {
    // After this event: the run is a loop of its own.
    QTimer::singleShot(0, this,
                       [this, single] { m_closing.Run(single ? &Tapwell::Command3_Click : &Tapwell::Command2_Click); });
}

void MainWindow::ShowLayout() {
    RefreshLayout();
    RefreshMode();
}

void MainWindow::ShowTable() { m_table->Refresh(); }

void MainWindow::ShowSingle() { m_single->Refresh(); }

void MainWindow::ShowReadOut() {
    m_liveX->ShowText(QString::fromStdString(m_app.State().capture->liveX));
    m_liveY->ShowText(QString::fromStdString(m_app.State().capture->liveY));
    // The dash of a desktop that does not say where the pointer is, explained.
    const QString why = m_app.State().capture->liveKnown ? QString() : art::Words(wm::kPointerUnknownTip);
    m_liveX->setToolTip(why);
    m_liveY->setToolTip(why);
}

void MainWindow::ShowHint() {
    const QString text = QString::fromStdString(m_app.State().hint->text);
    // The hint may be shown again unchanged; the measuring and the cursor reset below are then
    // skipped.
    if (m_hint->text() == text) return;
    // A long hint (a recording's count, a wait's mark) takes a narrower and
    // then a smaller face rather than losing its end.
    const QMargins margins = m_hint->textMargins();
    // The width left for the text itself. With 200 pixels of contents and the margins of 1 and 0
    // set in BuildTitleBar, it is 200 - 1 - 0 - 4 = 195.
    const int room = m_hint->contentsRect().width() - margins.left() - margins.right() - 2 * kLineEditTextInset;
    // The fitting starts from the design font, not from the current one, so a short hint gets its
    // full size back after a long one.
    const QFont font = FontThatFits(art::DesignFont(wm::Named("Text43").font), text, room, m_hint, kSmallestHintPixels);
    if (font != m_hint->font()) m_hint->setFont(font);
    m_hint->setText(text);
    // What still does not fit shows its beginning, as a label would, and
    // whole when the pointer rests on it.
    m_hint->setCursorPosition(0);
    m_hint->setToolTip(TextWidth(m_hint->font(), text, m_hint) > room ? text : QString());
}

void MainWindow::ShowOnTop() {
    const EngineState& state = m_app.State();
    const bool topmost = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (topmost != state.run->onTop) {
        // Changing a window flag makes Qt hide the window, so it is shown again if it was visible.
        // During construction it is not, and stays hidden. The comparison above keeps the window
        // from flickering when the flag is already right.
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, state.run->onTop);
        if (visible) show();
    }
    m_single->Refresh();
}

void MainWindow::RefreshLayout() {
    const TableLayout& shown = *m_app.State().layout;
    m_table->ApplyLayout();
    m_controlBar->setGeometry(art::DesignRect(wm::InWindow(wm::Named(wm::kControlBarName), shown.frame5Top)));
    m_scroll->setGeometry(art::DesignRect(wm::Named("VScroll1").rect));
    m_scroll->setVisible(shown.scrollVisible);
    // setRange and setValue can emit valueChanged, which would call the editor's Scroll in the
    // middle of showing the layout that the editor has just settled.
    m_scroll->blockSignals(true);
    // scrollMax and scrollValue are zero or negative: -12 and -3 give a range of 0 to 12 and a
    // value of 3. The range goes first because setValue clamps to it.
    m_scroll->setRange(0, -shown.scrollMax);
    m_scroll->setPageStep(layout::kScrollPage);
    m_scroll->setValue(-shown.scrollValue);
    m_scroll->blockSignals(false);
    // Collapsed, the window has one fixed height. Otherwise it ends a set distance below the
    // control bar, wherever frame5Top has put that bar.
    const int h = static_cast<int>(
        std::lround(shown.collapsed ? layout::kCollapsedHeight
                                    : shown.frame5Top + layout::kControlBarHeight + layout::kBelowControlBar));
    setFixedHeight(h);
}

void MainWindow::RefreshMode() {
    const bool single = m_app.State().layout->singleMode;
    // Either the Single-Click panel or the table with its three buttons is enabled, never both. Qt
    // sends no mouse events to a disabled widget, and a disabled picture paints itself faded.
    m_single->setEnabled(single);
    m_table->setEnabled(!single);
    m_start->setEnabled(!single);
    m_stop->setEnabled(!single);
    m_loop->setEnabled(!single);
    // operator[] would add a null action for a missing name and the call would then go through it,
    // so this needs the item from BuildMenus.
    m_items["OneOrMulti"]->setText(QString::fromStdString(m_app.Editor().ModeCaption()));
}

void MainWindow::StateChanged(StateChanges changes) {
    m_closing.StateChanged(changes);
    m_gestures.StateChanged(changes);
}

void MainWindow::Minimise() { showMinimized(); }
void MainWindow::RestoreNormal() { showNormal(); }
void MainWindow::FocusStepField(int row, StepField field) { m_table->FocusField(row, field); }
void MainWindow::FocusLiveX() { m_liveX->setFocus(); }

bool MainWindow::ContainsScreenPoint(ScreenPoint point) const {
    // Every window of ours counts: the main window, an open menu, a dialog.
    // Screen points are the desktop's pixels; Qt's geometry is scaled.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Qt still calls a minimised window visible, so that needs a test of its own.
        if (!window->isVisible() || window->isMinimized()) continue;
        // The scale is taken per window, as windows on different screens can differ. At 1.5, the
        // desktop point 300,150 becomes 200,100.
        const qreal scale = window->devicePixelRatioF();
        const QPoint at(static_cast<int>(point.x / scale), static_cast<int>(point.y / scale));
        if (window->frameGeometry().contains(at)) return true;
    }
    return false;
}
bool MainWindow::CanStayOnTop() const {
    // A Wayland compositor keeps its own stacking: the window's hint is not asked for.
    return QGuiApplication::platformName() != QStringLiteral("wayland");
}

void MainWindow::MoveTo(double x, double y) {
    // Rounds to the nearest pixel: 100.6 gives 101, where a bare cast would give 100.
    move(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

void MainWindow::CloseWindow() { close(); }

void MainWindow::CloseBoxesAndMenus() {
    // Each holds a handler open (the pause, a question, a menu): closed, it
    // returns as if cancelled, and the handler unwinds.
    for (int guard = 0; guard < 32; ++guard) {
        // Popups go first, since an open menu can lie above a dialog.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            continue;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == this) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        // A box that is still visible has refused to close. Asking again would only repeat that,
        // so the rest is left as it is.
        if (modal->isVisible()) return;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool hint = watched == m_hint, pos = watched == m_posPanel;
    if (!hint && !pos) return QWidget::eventFilter(watched, event);
    const WindowPart part{pos ? "Frame1" : "Text43"};
    switch (event->type()) {
        case QEvent::MouseMove:
            m_gestures.Move(part, LeftHeld(static_cast<QMouseEvent*>(event)->buttons()));
            // The move is only observed: returning false lets the widget handle it as well.
            return false;
        case QEvent::MouseButtonPress:
        // The second press of a quick pair arrives as a double-click instead of a press, so both
        // count as presses here.
        case QEvent::MouseButtonDblClick:
            // The hint line opens nothing and selects nothing. The press stops
            // here either way: the window behind would act on it again.
            m_gestures.Press(part, ButtonOf(static_cast<QMouseEvent*>(event)->button()));
            return true;
        default: return false;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // During a run: the run stops first, and the window closes once it has unwound.
    if (m_closing.RequestClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // The window paints its own title bar, so it carries a title only while minimised.
        setWindowTitle(isMinimized() ? QString::fromStdString(AppCaption()) : QString());
        // Back from the minimised state, the geometry and the fixed height are set again from the
        // current layout.
        if (!isMinimized()) RefreshLayout();
    }
    QWidget::changeEvent(event);
}

void MainWindow::BeginDrag() {
    // A second call during a drag must not take a new offset or grab the mouse again.
    if (m_dragging) return;
    // If the system takes over the move, m_dragging stays false and mouseMoveEvent does not move
    // the window as well.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    // No window manager to hand the move to: move the window ourselves.
    m_dragging = true;
    // The distance from the window's corner to the pointer. With the pointer at 500,300 and the
    // window at 400,250 it is 100,50; a pointer moved to 520,310 then puts the window at 420,260.
    m_dragOffset = QCursor::pos() - pos();
    // The drag may start on a child picture; the grab brings the moves and the release to this
    // window, where the handlers below follow them.
    grabMouse();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    m_gestures.Press(WindowPart{wm::kWindowName}, ButtonOf(event->button()));
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        // The global pointer position is used because the event's own position is relative to the
        // window, which is itself moving.
        move(QCursor::pos() - m_dragOffset);
        return;
    }
    m_gestures.Move(WindowPart{wm::kWindowName}, LeftHeld(event->buttons()));
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    // The release of any button ends the drag and gives the mouse back. The gestures still hear of
    // the release, so a press they have noted does not stay open.
    if (m_dragging) {
        m_dragging = false;
        releaseMouse();
    }
    m_gestures.Release(WindowPart{wm::kWindowName}, ButtonOf(event->button()));
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    m_gestures.DoubleClick(WindowPart{wm::kWindowName}, ButtonOf(event->button()));
}

}  // namespace tapwell
