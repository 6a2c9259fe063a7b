#include "window/MainWindow.h"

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
#include "window/Art.h"
#include "window/ColourSelector.h"
#include "window/FitFont.h"
#include "window/HelpMenu.h"
#include "window/LoadSetDialog.h"
#include "window/ThemePainter.h"
#include "window/PanelFrame.h"

namespace tapwell {
namespace {

// QLineEdit keeps this many pixels free on either side of its text.
constexpr int kLineEditTextInset = 2;
// The smallest face a hint shrinks to: still readable in the 13-pixel box.
constexpr int kSmallestHintPixels = 7;

// An on/off image button: a left press turns it on at once; a click while it
// is on (not the click that turned it on) turns it off.
void WireSwitch(PictureWidget* picture, std::function<bool()> isOn, std::function<void(bool)> set) {
    // Shared because both handlers are stored in the picture and outlive this function. From off,
    // the press turns the switch on and sets the mark, and the click of that same press only
    // clears the mark. From on, the press does nothing, and the click finds no mark and turns it
    // off.
    auto justOn = std::make_shared<bool>(false);
    picture->onPress = [=](Qt::MouseButton b) {
        if (b != Qt::LeftButton || isOn()) return;
        *justOn = true;
        set(true);
    };
    picture->onClick = [=] {
        if (*justOn) {
            *justOn = false;
        } else if (isOn()) {
            set(false);
        }
    };
}

namespace wm = window_model;

// Gives a widget its outside name and its place in its parent, from the window model.
template <typename Widget>
Widget* Placed(Widget* widget, const char* name) {
    widget->setObjectName(name);
    widget->setGeometry(art::DesignRect(wm::Named(name).rect));
    return widget;
}

// A picture that only shows a pressed glyph while its hotspot is held.
PictureWidget::Painter PressedGlyphPainter(const bool& pressed, art::Glyph glyph) {
    // Captures the flag by reference, so a repaint shows its current value. The flag must
    // therefore live as long as the picture can be painted; the callers pass members of the window
    // that owns the picture.
    return [&pressed, glyph](QPainter& p, const QRectF& r) {
        if (pressed) art::PressedGlyph(p, r, glyph);
    };
}

}  // namespace

MainWindow::MainWindow(Tapwell& app, QWidget* parent) : QWidget(parent), m_app(app) {
    setObjectName(wm::kWindowName);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Users hover over the window while they work in another program: the
    // notes and hints should show there too, not only when it is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowIcon(art::WindowIcon());
    setCursor(art::WindowCursor());
    setMouseTracking(true);
    setFont(art::DesignFont(wm::kWindowFont));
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

    m_table = new StepTableView(
        this, app,
        TableCallbacks{[this](const QString& t) { SetHint(t); }, [this] { BeginDrag(); }, [this] { ShowMainMenu(); },
                       [this] { PopUp(m_noteMenu, QCursor::pos()); }, [this] { RefreshCounterItem(); },
                       [this](QWheelEvent* event) { ScrollByWheel(event); }});
    BuildPosPanel();
    m_single =
        new SingleClickPanel(this, app,
                             SingleClickCallbacks{[this](const QString& t) { SetHint(t); }, [this] { ShowMainMenu(); },
                                                  [this] { BeginDrag(); }, [this](QPoint at) { PopUp(m_tcMenu, at); },
                                                  [this] { RunThen(&Tapwell::Command3_Click); }});
    m_single->setGeometry(art::DesignRect(wm::Named("Frame3").rect));
    m_scroll = Placed(new QScrollBar(Qt::Vertical, this), "VScroll1");
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) { m_app.Editor().Scroll(-v); });
    BuildTitleBar();
    BuildControlBar();
    BuildMenus();
    // Topmost first: control bar, title bar, scroll bar, Single-Click, POS, the step table.
    m_table->lower();
    m_posPanel->raise();
    m_single->raise();
    m_scroll->raise();
    m_titleBar->raise();
    m_controlBar->raise();

    RefreshLayout();
    RefreshMode();
    RefreshSwitches();
    RefreshOptions();
}

// The application must not call back into this window once it is gone.
MainWindow::~MainWindow() { m_app.SetWindowHost(nullptr); }

void MainWindow::BuildTitleBar() {
    m_titleBar = Placed(new QWidget(this), wm::kTitleBarName);
    auto* strip = Placed(new PictureWidget(m_titleBar, {}, [](QPainter& p, const QRectF& r) { art::TitleStrip(p, r); }),
                         "Image18");
    strip->setCursor(art::WindowCursor());
    strip->onPress = [this](Qt::MouseButton b) {
        RefreshCounterItem();
        if (b == Qt::RightButton) ShowMainMenu();
    };
    strip->onMove = [this](Qt::MouseButtons buttons) {
        if (buttons & Qt::LeftButton) BeginDrag();
        SetHint(art::HintOver("Image18"));
    };
    strip->onDoubleClick = [this] { Minimise(); };

    m_hint = Placed(new QLineEdit(m_titleBar), "Text43");
    m_hint->setReadOnly(true);
    m_hint->setFrame(false);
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
    m_hint->installEventFilter(this);

    m_minimise = Placed(new PictureWidget(m_titleBar, {}, PressedGlyphPainter(m_minimisePressed, art::Glyph::Minimise)),
                        "Image4");
    m_minimise->onPress = [this](Qt::MouseButton) {
        m_minimisePressed = true;
        m_minimise->update();
    };
    m_minimise->onRelease = [this](Qt::MouseButton) {
        m_minimisePressed = false;
        m_minimise->update();
    };
    m_minimise->onClick = [this] { Minimise(); };
    m_minimise->onMove = [this](Qt::MouseButtons) { SetHint(art::HintOver("Image4")); };

    m_close =
        Placed(new PictureWidget(m_titleBar, {}, PressedGlyphPainter(m_closePressed, art::Glyph::Close)), "Image3");
    m_close->onPress = [this](Qt::MouseButton) {
        m_closePressed = true;
        m_close->update();
    };
    m_close->onRelease = [this](Qt::MouseButton) {
        m_closePressed = false;
        m_close->update();
    };
    m_close->onClick = [this] { QTimer::singleShot(0, this, [this] { close(); }); };
    m_close->onMove = [this](Qt::MouseButtons) { SetHint(art::HintOver("Image3")); };
}

void MainWindow::BuildPosPanel() {
    const wm::Control& panel = wm::Named("Frame1");
    auto* pos = Placed(new PanelFrame(art::Words(panel.caption), this), panel.name);
    m_posPanel = pos;
    for (const wm::Caption& caption : wm::kCaptions) {
        if (std::string_view(caption.parent) != panel.name) continue;
        auto* label = new QLabel(caption.text, pos);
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
    m_liveX->onMove = [this](Qt::MouseButtons) { SetHint(art::HintOver("Text1")); };
    m_onTop =
        Placed(new PictureWidget(
                   pos, {}, [this](QPainter& p, const QRectF& r) { art::OnTopSwitch(p, r, m_app.State().run->onTop); }),
               "Image13");
    WireSwitch(
        m_onTop, [this] { return m_app.State().run->onTop; }, [this](bool on) { m_app.SetOnTop(on); });
    m_onTop->onMove = [this](Qt::MouseButtons) { SetHint(art::HintOver("Image13")); };
    pos->installEventFilter(this);
}

void MainWindow::BuildControlBar() {
    m_controlBar = Placed(new QWidget(this), wm::kControlBarName);
    m_controlBar->setMouseTracking(true);
    m_start =
        Placed(new PictureWidget(m_controlBar, {},
                                 [this](QPainter& p, const QRectF& r) { art::StartButton(p, r, m_startPressed); }),
               "Image5");
    m_start->setCursor(art::WindowCursor());
    m_start->onPress = [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) StartPressed();
    };
    m_start->onRelease = [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) StartReleased();
    };
    m_start->onMove = [this](Qt::MouseButtons) { SetHint(art::HintOver("Image5")); };
    m_stop = Placed(new PictureWidget(m_controlBar, {},
                                      [this](QPainter& p, const QRectF& r) { art::StopButton(p, r, m_stopPressed); }),
                    "Image7");
    m_stop->setCursor(art::WindowCursor());
    m_stop->onPress = [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) StopPressed();
    };
    m_stop->onRelease = [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) StopReleased();
    };
    m_stop->onMove = [this](Qt::MouseButtons) { SetHint(art::HintOver("Image7")); };
    m_loop = Placed(new PictureWidget(
                        m_controlBar, {},
                        [this](QPainter& p, const QRectF& r) { art::LoopButton(p, r, m_app.State().run->tableLoop); }),
                    "Image6");
    WireSwitch(
        m_loop, [this] { return m_app.State().run->tableLoop; }, [this](bool on) { m_app.SetTableLoop(on); });
    m_loop->onMove = [this](Qt::MouseButtons) { SetHint(art::HintOver("Image6")); };
}

void MainWindow::BuildMenus() {
    namespace mm = menu_model;
    m_menu = new QMenu(this);
    m_tcMenu = new QMenu(this);
    m_noteMenu = new QMenu(this);
    std::map<std::string, QMenu*> menus{
        {mm::kMainMenu, m_menu}, {mm::kClickTypeMenu, m_tcMenu}, {mm::kNoteMenu, m_noteMenu}};
    for (auto& [name, menu] : menus) menu->setObjectName(QString::fromStdString(name));
    for (const mm::Entry& entry : mm::Entries()) {
        QMenu* menu = menus.at(entry.menu);
        if (entry.kind == mm::Kind::Separator) {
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
        connect(item, &QAction::triggered, this, [this, &entry] {
            RunMenuEntry(entry);
            RefreshOptions();
        });
        m_items[entry.name] = item;
    }
    connect(m_menu, &QMenu::aboutToShow, this, [this] { RefreshOptions(); });
    connect(m_tcMenu, &QMenu::aboutToShow, this, [this] { RefreshOptions(); });
}

void MainWindow::RunMenuEntry(const menu_model::Entry& entry) {
    using menu_model::WindowAction;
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
    // Uses find because the subscript operator would add a null entry for an unknown name; such a
    // name gives null instead.
    auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : it->second;
}

// exec() runs an event loop of its own, so state changes and repaints still arrive while the menu
// is open, and the caller goes on only after it has closed.
void MainWindow::PopUp(QMenu* menu, QPoint at) { menu->exec(at); }

void MainWindow::ShowLoadSetDialog() {
    // The dialog takes the theme itself, as the other windows do.
    if (!m_loadSet) m_loadSet = new LoadSetDialog(this, m_app, [this] { EndWithoutShutDown(); });
    m_loadSet->show();
    m_loadSet->raise();
}

void MainWindow::EndWithoutShutDown() {
    // A loaded set is in Settings.ini now: nothing may write over it.
    m_skipShutDown = true;
    // close() calls closeEvent directly, so the flag has to be set before it. exit(0) then ends
    // the event loop even if another window is still open.
    close();
    QApplication::exit(0);
}

void MainWindow::CloseOtherWindows() {
    CloseHelpWindows(*this);
    // These pointers are null when the window was not opened or has been deleted, hence the tests.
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
    // Colours come from the settings, not from the caller, so a new theme must be stored there
    // before this is called. The font colour is handed over before the table is refreshed, so that
    // the redraw can use it.
    const ThemeColours theme = ReadTheme(m_app.Settings());
    m_app.SetThemeFontColour(theme.fontColor);
    ApplyTheme(this, theme);
    m_table->Refresh();
}

void MainWindow::ScrollByWheel(QWheelEvent* event) {
    // The scroll bar turns the wheel into whole rows, as over the bar itself.
    if (!m_scroll->isVisible()) {
        // With the bar hidden there is nothing to scroll; the event is left unaccepted so that it
        // can go on to a parent.
        event->ignore();
        return;
    }
    // The pointer is over the table, so the copy is given a position inside the bar. Deltas, phase
    // and source stay as they were, which lets the bar add up the small steps of a touchpad.
    // Whether the bar accepted the copy is then passed back to the original event.
    const QPointF at = m_scroll->rect().center();
    QWheelEvent forwarded(at, m_scroll->mapToGlobal(at), event->pixelDelta(), event->angleDelta(), event->buttons(),
                          event->modifiers(), event->phase(), event->inverted(), event->source());
    QApplication::sendEvent(m_scroll, &forwarded);
    event->setAccepted(forwarded.isAccepted());
}

void MainWindow::ShowMainMenu() { PopUp(m_menu, QCursor::pos()); }

void MainWindow::RefreshCounterItem() {
    m_items["totclicks"]->setText(QString::fromStdString(m_app.Options().TotalClicksCaption()));
}

void MainWindow::RefreshOptions() {
    const EngineState& state = m_app.State();
    for (const MenuMark& mark : MenuMarks(state)) m_items[mark.item]->setChecked(mark.checked);
    for (const menu_model::Entry& entry : menu_model::Entries()) {
        if (entry.shown != menu_model::ShownWhen::Always) m_items[entry.name]->setVisible(IsShown(entry, m_app));
    }
    for (const MenuCaption& item : MenuCaptions(state))
        m_items[item.item]->setText(QString::fromStdString(item.caption));
    m_items["OneOrMulti"]->setText(QString::fromStdString(m_app.Editor().ModeCaption()));
}

// The text goes through the application's state and is read back from there, so the line shows
// what the state holds, also when a hint is set from elsewhere.
void MainWindow::SetHint(const QString& text) {
    m_app.ShowHint(text.toStdString());
    RefreshHint();
}

void MainWindow::RefreshHint() {
    const QString text = QString::fromStdString(m_app.State().hint->text);
    if (m_hint->text() == text) return;
    // A long hint (a recording's count, a wait's mark) takes a narrower and
    // then a smaller face rather than losing its end.
    const QMargins margins = m_hint->textMargins();
    const int room = m_hint->contentsRect().width() - margins.left() - margins.right() - 2 * kLineEditTextInset;
    const QFont font = FontThatFits(art::DesignFont(wm::Named("Text43").font), text, room, m_hint, kSmallestHintPixels);
    if (font != m_hint->font()) m_hint->setFont(font);
    m_hint->setText(text);
    // What still does not fit shows its beginning, as a label would, and
    // whole when the pointer rests on it.
    m_hint->setCursorPosition(0);
    m_hint->setToolTip(TextWidth(m_hint->font(), text, m_hint) > room ? text : QString());
}

void MainWindow::RefreshSwitches() {
    const EngineState& state = m_app.State();
    // The current window flag is compared first because changing it makes Qt hide the window. For
    // the same reason visibility is noted before the change, and a window that was showing is
    // shown again.
    const bool topmost = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (topmost != state.run->onTop) {
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, state.run->onTop);
        if (visible) show();
    }
    m_onTop->update();
    m_loop->update();
    m_single->Refresh();
}

void MainWindow::RefreshLayout() {
    const TableLayout& shown = *m_app.State().layout;
    m_table->ApplyLayout();
    m_controlBar->setGeometry(art::DesignRect(wm::InWindow(wm::Named(wm::kControlBarName), shown.frame5Top)));
    m_scroll->setGeometry(art::DesignRect(wm::Named("VScroll1").rect));
    m_scroll->setVisible(shown.scrollVisible);
    m_scroll->blockSignals(true);
    m_scroll->setRange(0, -shown.scrollMax);
    m_scroll->setPageStep(layout::kScrollPage);
    m_scroll->setValue(-shown.scrollValue);
    m_scroll->blockSignals(false);
    const int h = static_cast<int>(
        std::lround(shown.collapsed ? layout::kCollapsedHeight
                                    : shown.frame5Top + layout::kControlBarHeight + layout::kBelowControlBar));
    setFixedHeight(h);
}

void MainWindow::RefreshMode() {
    // The two modes exclude each other: either the Single-Click panel is enabled, or the table
    // with Start, Stop and Loop.
    const bool single = m_app.State().layout->singleMode;
    m_single->setEnabled(single);
    m_table->setEnabled(!single);
    m_start->setEnabled(!single);
    m_stop->setEnabled(!single);
    m_loop->setEnabled(!single);
    m_items["OneOrMulti"]->setText(QString::fromStdString(m_app.Editor().ModeCaption()));
}

void MainWindow::StateChanged(StateChanges changes) {
    // Rows and panels first: the other parts draw into them.
    if (changes.Has(StateChange::Layout)) RefreshLayout();
    if (changes.Has(StateChange::Layout)) RefreshMode();
    if (changes.Has(StateChange::Hint)) RefreshHint();
    if (changes.Has(StateChange::Table) || changes.Has(StateChange::StepColours) || changes.Has(StateChange::Marks)) {
        m_table->Refresh();
    }
    if (changes.Has(StateChange::Run)) {
        // A run that began after a close was asked for (an auto-started one,
        // once a box gave way) ends too.
        if (m_closePending && m_app.State().run->runActive && !m_app.State().run->stopRequested) m_app.StopRun();
        RefreshSwitches();
        RefreshCounterItem();
    }
    if (changes.Has(StateChange::Single)) m_single->Refresh();
    if (changes.Has(StateChange::Options) || changes.Has(StateChange::Single) || changes.Has(StateChange::Saver)) {
        RefreshOptions();
    }
    if (changes.Has(StateChange::Capture)) {
        m_liveX->ShowText(QString::fromStdString(m_app.State().capture->liveX));
        m_liveY->ShowText(QString::fromStdString(m_app.State().capture->liveY));
        // The dash of a desktop that does not say where the pointer is, explained.
        const QString why = m_app.State().capture->liveKnown ? QString() : art::Words(wm::kPointerUnknownTip);
        m_liveX->setToolTip(why);
        m_liveY->setToolTip(why);
    }
}

void MainWindow::Minimise() { showMinimized(); }
void MainWindow::RestoreNormal() { showNormal(); }
void MainWindow::FocusStepField(int row, StepField field) { m_table->FocusField(row, field); }
void MainWindow::FocusLiveX() { m_liveX->setFocus(); }

bool MainWindow::ContainsScreenPoint(ScreenPoint point) const {
    // Every window of ours counts: the main window, an open menu, a dialog.
    // Screen points are the desktop's pixels; Qt's geometry is scaled.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized()) continue;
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
    move(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

void MainWindow::RunThen(void (Tapwell::*run)()) {
    ++m_handlersRunning;
    (m_app.*run)();
    --m_handlersRunning;
    CloseIfPending();
}

void MainWindow::StartUp() {
    if (m_closePending) {
        // Ended before anything was loaded: there is nothing to save, and
        // the defaults must not be saved over the user's file.
        m_skipShutDown = true;
        close();
        return;
    }
    m_startedUp = true;
    ++m_handlersRunning;
    m_app.Life().FormLoad();
    --m_handlersRunning;
    CloseIfPending();
}

void MainWindow::CloseIfPending() {
    // A close asked for during a run or start-up waited for it to unwind.
    if (!m_closePending || m_handlersRunning > 0) return;
    m_closePending = false;
    close();
}

void MainWindow::CloseFromOutside() {
    m_closePending = true;
    if (!m_startedUp) return;  // start-up ends the program instead
    if (m_app.State().run->runActive) m_app.StopRun();
    CloseBoxesAndMenus();
    QTimer::singleShot(0, this, [this] { CloseIfPending(); });
}

void MainWindow::CloseBoxesAndMenus() {
    // Each holds a handler open (the pause, a question, a menu): closed, it
    // returns as if cancelled, and the handler unwinds.
    for (int guard = 0; guard < 32; ++guard) {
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
        if (modal->isVisible()) return;
    }
}

void MainWindow::SaveForSession() {
    // The keep-alive pages stay: the session may yet go on.
    if (!m_startedUp || m_skipShutDown) return;
    m_app.Life().FormUnload();
}

void MainWindow::StartPressed() {
    m_startPressed = true;
    m_start->update();
}

void MainWindow::StartReleased() {
    m_startPressed = false;
    m_start->update();
    // The run starts from the event loop, not from inside the picture's release handling, since
    // the call does not come back until the run has ended.
    QTimer::singleShot(0, this, [this] { RunThen(&Tapwell::Command2_Click); });
}

void MainWindow::StopPressed() {
    m_stopPressed = true;
    m_stop->update();
    // Acts on the press, unlike Start, so the run does not go on while the button is held down.
    m_app.StopRun();
}

void MainWindow::StopReleased() {
    m_stopPressed = false;
    m_stop->update();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool hint = watched == m_hint, pos = watched == m_posPanel;
    if (!hint && !pos) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (pos) SetHint(art::HintOver("Frame1"));
            if (mouse->buttons() & Qt::LeftButton) BeginDrag();
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // The POS panel opens the main menu itself, without refreshing the
            // counter item; the hint line opens nothing and selects nothing. The
            // press stops here either way: the window behind would act on it again.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (pos && mouse->button() == Qt::RightButton) ShowMainMenu();
            return true;
        }
        default: return false;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The run was started further down the call stack and still needs the window, so the close is
    // refused for now and remembered.
    if (m_app.State().run->runActive) {
        // Stop first; the run's loop unwinds, and then the window closes.
        m_app.StopRun();
        m_closePending = true;
        event->ignore();
        return;
    }
    // Both shutdown steps run before the event is accepted, while the window and its parts still
    // exist. After loading a settings set they are skipped.
    if (!m_skipShutDown) {
        m_app.Life().FormQueryUnload();
        m_app.Life().FormUnload();
    }
    event->accept();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // The title is set only while minimised, where the desktop shows it for the window's
        // entry, and is emptied again on return.
        setWindowTitle(isMinimized() ? QString::fromStdString(AppCaption()) : QString());
        if (!isMinimized()) RefreshLayout();
    }
    QWidget::changeEvent(event);
}

void MainWindow::BeginDrag() {
    // Moves with the left button held call this again and again; a second start would replace the
    // offset in the middle of a drag.
    if (m_dragging) return;
    // windowHandle() is null until the native window exists, and startSystemMove() returns false
    // where the platform does not support it. Either case falls through to the move by hand.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    // No window manager to hand the move to: move the window ourselves.
    m_dragging = true;
    // The distance from the window's corner to the pointer stays fixed during the drag. Pointer
    // (500, 300) and window (450, 280) give (50, 20); with the pointer at (510, 300) the window
    // goes to (460, 280).
    m_dragOffset = QCursor::pos() - pos();
    // The drag may have begun on a child such as the title strip. The grab sends the following
    // moves and the release to this window, where the handlers below expect them.
    grabMouse();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // RefreshOptions does not touch the click counter, so its caption is brought up to date here,
    // before the menu opens and holds up this call.
    RefreshCounterItem();
    if (event->button() == Qt::RightButton) ShowMainMenu();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        move(QCursor::pos() - m_dragOffset);
        return;
    }
    if (event->buttons() & Qt::LeftButton) BeginDrag();
}

void MainWindow::mouseReleaseEvent(QMouseEvent*) {
    // The grab is given back only if BeginDrag took it; ordinary releases and moves run by the
    // system leave nothing to undo.
    if (m_dragging) {
        m_dragging = false;
        releaseMouse();
    }
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Minimise();
}

}  // namespace tapwell
