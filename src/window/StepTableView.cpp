/*
 * Shows the step table through a pool of row widgets that are placed, named and filled again as
 * the table scrolls. ApplyLayout sizes the view and grows the pool, then Refresh binds each pool
 * slot to a row or marks it spare. Events go the other way: a handler looks up the row its slot
 * holds at that moment and passes it to the step editor. The scroll value in the application's
 * layout state is shared by the rows, the headings and the painted border, so they move together.
 */
#include "window/StepTableView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/StepEditor.h"
#include "app/Tapwell.h"
#include "common/ColourWords.h"
#include "window/Art.h"
#include "window/FitFont.h"
#include "window/PanelFrame.h"

namespace tapwell {
namespace {

// BuildPool makes one field from each entry and Bind places it again for its row, so a changed x
// or width takes effect at the next Bind. The maximum length is applied only when the field is
// made.
struct FieldPlace {
    StepField field;
    const char* name;
    int x, width, maxLength;
};
// Row 0's fields (pixels of the panel); each later row one pitch lower.
constexpr FieldPlace kFields[] = {
    {StepField::Minutes, "Text10", 32, 25, kMaxMinutesChars},
    {StepField::Seconds, "Text11", 56, 25, 0},
    {StepField::X, "Text8", 96, 25, kMaxPositionChars},
    {StepField::Y, "Text9", 120, 25, kMaxPositionChars},
    {StepField::Clicks, "Text12", 160, 18, 0},
    {StepField::Loops, "Text16", 208, 18, 0},
};
constexpr double kRowTop = layout::kRowTop;

// The step number's place: from the panel's edge to just before the minutes
// field. A short number stands where the design has it, 4 pixels in; a long
// one moves left and, if it must, takes a narrower and then a smaller font,
// so that "32768." still reads whole. Where it reaches over the column rule
// it hides the rule behind it rather than being crossed by it.
constexpr int kNumberLeft = 1, kNumberWidth = 30, kNumberIndent = 4, kNumberColumnRight = 23;
constexpr int kSmallestNumberPixels = 7;

// With 29 pixels of room, a text 15 wide gets the full indent of 4 and ends at 20, short of the
// column's right edge at 23, so its background stays clear. A text 27 wide gets an indent of 2 and
// ends at 30, so the background is filled to hide the rule.
void PlaceNumber(QLabel* number, const QString& text, int top) {
    const QFont design = art::SansFont(11, true);
    // A pixel to spare at the right, for the last digit's edge.
    const int room = kNumberWidth - 1;
    const QFont font = FontThatFits(design, text, room, number, kSmallestNumberPixels);
    const int width = TextWidth(font, text, number);
    const int indent = std::clamp(room - width, 0, kNumberIndent);
    if (number->font() != font) number->setFont(font);
    number->setIndent(indent);
    number->setText(text);
    number->setGeometry(kNumberLeft, top, kNumberWidth, 19);
    number->setAutoFillBackground(kNumberLeft + indent + width > kNumberColumnRight);
}

QString Indexed(const char* name, int row) { return QString("%1(%2)").arg(name).arg(row); }

}  // namespace

// The owner must supply setHint, which is called without a test; the other callbacks may be left
// empty.
StepTableView::StepTableView(QWidget* parent, Tapwell& app, TableCallbacks callbacks)
    : QWidget(parent), m_app(app), m_callbacks(std::move(callbacks)) {
    setObjectName("Frame2");
    setMouseTracking(true);
    struct Heading {
        const char* text;
        int x;
    };
    // The headings take the names Label1(6) to Label1(11).
    int index = 6;
    for (Heading h : {Heading{"#", 8}, Heading{"Interval", 36}, Heading{"X", 104}, Heading{"Y", 128},
                      Heading{"Clicks", 160}, Heading{"L", 212}}) {
        auto* label = new QLabel(h.text, this);
        label->setObjectName(Indexed("Label1", index++));
        label->setFont(art::SansFont(11, true));
        label->adjustSize();
        label->move(h.x, 16);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_headings.push_back(label);
    }
    BuildPool(14);
}

// The pool only grows. Handlers keep the slot number rather than a pointer to the RowWidgets,
// because push_back may move the vector's elements, and because the slot's row changes with each
// Bind.
void StepTableView::BuildPool(int size) {
    while (static_cast<int>(m_pool.size()) < size) {
        RowWidgets w;
        w.number = new QLabel(this);
        w.number->setFont(art::SansFont(11, true));
        w.number->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        w.number->setMouseTracking(true);
        const size_t slot = m_pool.size();
        // eventFilter uses this property to find the label's slot, and so its row.
        w.number->setProperty("slot", static_cast<int>(slot));
        for (const FieldPlace& place : kFields) {
            auto* field = new EntryField(this, place.name);
            field->SetTypingLimit(place.maxLength);
            const StepField f = place.field;
            // Put off until the current event is done, so that a mouse press that gave the focus
            // cannot set the cursor afterwards.
            field->onFocusIn = [field] { QTimer::singleShot(0, field, [field] { field->setCursorPosition(0); }); };
            // When the editor returns true, the field takes the focus back. That waits for a zero
            // timer, because the focus change is still under way here.
            field->onFocusOut = [this, slot, f, field] {
                int row = m_pool[slot].row;
                if (row < 0) return;
                if (m_app.Editor().FieldLostFocus(row, f)) {
                    QTimer::singleShot(0, field, [field] { field->setFocus(); });
                }
                Refresh();
            };
            field->onPress = [this, slot, f](Qt::MouseButton) {
                int row = m_pool[slot].row;
                if (row < 0) return;
                m_app.Editor().FieldButtonDown(row, f);
                m_app.Editor().FieldClick(row, f);
            };
            field->onDoubleClick = [this, slot, f] {
                if (m_pool[slot].row >= 0) m_app.Editor().FieldDoubleClick(m_pool[slot].row, f);
            };
            field->onMove = [this, slot, f, field](Qt::MouseButtons) {
                if (m_pool[slot].row < 0) return;
                m_callbacks.setHint(QString::fromStdString(StepEditor::FieldHint(f, field->text().toStdString())));
                // The tool tip gives the whole text where the narrow field may cut it off.
                if (field->toolTip() != field->text()) field->setToolTip(field->text());
            };
            connect(field, &QLineEdit::textEdited, this, [this, slot, f](const QString& text) {
                if (m_pool[slot].row >= 0) m_app.Editor().FieldEdited(m_pool[slot].row, f, text.toStdString());
            });
            w.fields[static_cast<size_t>(f)] = field;
        }
        // Makes a painter that reads the row and its button at paint time, so a rebound slot needs
        // only an update(). The row is checked against the table because a paint may come after
        // rows were removed and before the next Refresh.
        auto square = [this, slot](ClickButton which) {
            return [this, slot, which](QPainter& p, const QRectF& r) {
                int row = m_pool[slot].row;
                if (row < 0 || row >= m_app.State().table->RowCount()) return;
                bool chosen = m_app.State().table->Row(row).button == which;
                p.fillRect(r, ToQColor(chosen ? kGreen : kRed));
            };
        };
        w.left = new PictureWidget(this, "Picture1", square(ClickButton::Left));
        w.right = new PictureWidget(this, "Picture2", square(ClickButton::Right));
        w.left->setToolTip("Left Click");
        w.right->setToolTip("Right Click");
        for (auto [picture, which, hint] :
             {std::tuple{w.left, ClickButton::Left, "L Click"}, std::tuple{w.right, ClickButton::Right, "R Click"}}) {
            picture->onClick = [this, slot, which = which] {
                if (m_pool[slot].row >= 0) m_app.Editor().ButtonClick(m_pool[slot].row, which);
                Refresh();
            };
            // PictureWidget also calls onClick for both releases of a double-click, so ButtonClick
            // runs before and after this. The editor gets only the button here, not the row.
            picture->onDoubleClick = [this, which = which] {
                m_app.Editor().ButtonDoubleClick(which);
                Refresh();
            };
            picture->onMove = [this, hint = hint](Qt::MouseButtons) { m_callbacks.setHint(hint); };
        }
        w.typing = new PictureWidget(this, "Text14", [this, slot](QPainter& p, const QRectF& r) {
            int row = m_pool[slot].row;
            if (row < 0 || row >= m_app.State().table->RowCount()) return;
            p.fillRect(r, ToQColor(m_app.State().table->Row(row).typing ? kYellow : kOlive));
        });
        w.typing->setToolTip("Text To Type");
        w.typing->onClick = [this, slot] {
            if (m_pool[slot].row >= 0) m_app.Editor().TextToTypeClick(m_pool[slot].row);
            Refresh();
        };
        w.typing->onMove = [this](Qt::MouseButtons) { m_callbacks.setHint("TEXT"); };
        m_pool.push_back(w);
        // Installed once the slot is in the pool, since the filter looks the row up there.
        w.number->installEventFilter(this);
    }
}

double StepTableView::Offset() const { return m_app.State().layout->scrollValue * kScrollUnit; }

// Starts one row early, so that a row partly above the top edge is still drawn. Scrolled up by 5
// pitches, the first bound row is 4; at the top it is held at 0.
int StepTableView::FirstVisibleRow() const {
    int first = static_cast<int>(std::floor((-Offset()) / kRowPitch)) - 1;
    return std::max(first, 0);
}

void StepTableView::ApplyLayout() {
    const TableLayout& layout = *m_app.State().layout;
    const double top = 104;
    // The view ends at the panel's bottom or at frame5Top, whichever comes first. A panel 500 high
    // with frame5Top at 404 gives min(500, 300) + 1 = 301. The lower bound of 1 keeps the height
    // positive when there is no room.
    const double visible = std::max(1.0, std::min(layout.panelHeight, layout.frame5Top - top) + 1);
    setGeometry(8, static_cast<int>(top), 237, static_cast<int>(std::ceil(visible)));
    // The three extra rows cover the early row above and the partly visible ones at the edges:
    // 10.5 pitches give 13 slots. Refresh must follow, because widgets added to a window already
    // on screen stay hidden until Bind shows them.
    BuildPool(static_cast<int>(visible / kRowPitch) + 3);
    Refresh();
}

void StepTableView::Refresh() {
    const EngineState& state = m_app.State();
    const int first = FirstVisibleRow();
    for (size_t k = 0; k < m_pool.size(); ++k) {
        int row = first + static_cast<int>(k);
        // Slots past the end of the table become spare, so a short or empty table leaves no old
        // rows on screen.
        Bind(m_pool[k], row < state.table->RowCount() ? row : -1);
    }
    const double offset = Offset();
    for (size_t i = 0; i < m_headings.size(); ++i) {
        // Computed from the fixed place 16 each time, not from the last position, so rounding
        // errors do not add up.
        m_headings[i]->move(m_headings[i]->x(), static_cast<int>(std::lround(16 + offset)));
    }
    update();
}

void StepTableView::Bind(RowWidgets& w, int row) {
    // Set before anything is hidden: if hiding a field takes its focus away, the focus-out handler
    // sees -1 and returns without telling the editor or starting another Refresh.
    w.row = row;
    const bool shown = row >= 0;
    w.number->setVisible(shown);
    for (EntryField* f : w.fields) f->setVisible(shown);
    w.left->setVisible(shown);
    w.right->setVisible(shown);
    w.typing->setVisible(shown);
    if (!shown) {
        // A spare widget answers to no row's name.
        w.number->setObjectName({});
        for (EntryField* f : w.fields) f->setObjectName({});
        w.left->setObjectName({});
        w.right->setObjectName({});
        w.typing->setObjectName({});
        return;
    }
    const EngineState& state = m_app.State();
    const Step& step = state.table->Row(row);
    // Rounded once from the row's exact place, so a fractional pitch does not drift down the
    // table.
    const int y = static_cast<int>(std::lround(Offset() + kRowTop + row * kRowPitch));
    w.number->setObjectName(Indexed("Label8", row));
    PlaceNumber(w.number, row == 0 ? "1. " : QString("%1.").arg(row + 1), y + 3);
    QPalette pal = w.number->palette();
    // The colour list may be shorter than the table; rows beyond it take the theme's font colour.
    ColourWord colour = row < static_cast<int>(state.numberColours->size())
                            ? (*state.numberColours)[static_cast<size_t>(row)]
                            : state.ThemeFontColour();
    pal.setColor(QPalette::WindowText, ToQColor(colour));
    w.number->setPalette(pal);
    w.number->setToolTip(QString::fromStdString(m_app.Editor().NoteFor(row)));
    for (const FieldPlace& place : kFields) {
        EntryField* field = w.fields[static_cast<size_t>(place.field)];
        field->setObjectName(Indexed(place.name, row));
        field->setGeometry(place.x, y, place.width, 19);
        field->ShowText(QString::fromStdString(FieldText(step, place.field)));
        // Tutorial marks belong to the first row only, whichever slot holds it.
        const bool marked = row == 0 && state.marks->tutorialMarks[static_cast<size_t>(place.field)];
        field->SetColours(marked ? kRed : kNavy, kYellow);
    }
    w.left->setObjectName(Indexed("Picture1", row));
    w.right->setObjectName(Indexed("Picture2", row));
    w.typing->setObjectName(Indexed("Text14", row));
    // The two 9-pixel squares start 8 apart and so share one pixel column; the typing picture sits
    // below them.
    w.left->setGeometry(180, y - 1, 9, 9);
    w.right->setGeometry(188, y - 1, 9, 9);
    w.typing->setGeometry(181, y + 9, 16, 10);
    w.left->update();
    w.right->update();
    w.typing->update();
}

// Finds only rows bound at the last Refresh and gives nullptr for others. Pass a real row, since
// -1 would match a spare slot.
EntryField* StepTableView::Field(int row, StepField field) {
    for (RowWidgets& w : m_pool) {
        if (w.row == row) return w.fields[static_cast<size_t>(field)];
    }
    return nullptr;
}

void StepTableView::FocusField(int row, StepField field) {
    const EngineState& state = m_app.State();
    if (state.layout->scrollVisible) {
        // Scroll so the row is in sight: about ten rows fit.
        const double rowTop = kRowTop + row * kRowPitch + Offset();
        if (rowTop < 0 || rowTop + kRowPitch > height()) {
            // Scroll values run from 0 downwards. Row 20 asks for -16, which leaves some rows in
            // sight above it, and rows 0 to 4 ask for 0. The next line stops at scrollMax, the
            // lowest value: with a scrollMax of -12, row 20 gets -12.
            int value = -std::max(0, row - 4);
            value = std::max(value, state.layout->scrollMax);
            m_app.Editor().Scroll(value);
        }
    }
    // Must come before the lookup, because the row may get its widgets only now. If it still has
    // none, the focus stays where it is.
    Refresh();
    if (EntryField* f = Field(row, field)) f->setFocus();
}

// Handles the mouse for the number labels, which are plain QLabels without callbacks. Presses are
// consumed, so they do not also reach the table's own press handler; other events go on to the
// label.
bool StepTableView::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label || !label->property("slot").isValid()) return QWidget::eventFilter(watched, event);
    const auto slot = static_cast<size_t>(label->property("slot").toInt());
    if (slot >= m_pool.size()) return false;
    const int row = m_pool[slot].row;
    if (row < 0) return false;
    // The second press of a quick pair arrives as a double-click and is treated as a press.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_app.Editor().NumberButtonDown(row, mouse->button() == Qt::RightButton) == NumberMenu::Main) {
            if (m_callbacks.showMainMenu) m_callbacks.showMainMenu();
        } else if (m_callbacks.showNoteMenu) {
            m_callbacks.showNoteMenu();
        }
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if ((mouse->buttons() & Qt::LeftButton) && m_callbacks.beginDrag) m_callbacks.beginDrag();
        // Read again on each move, so a note changed since the last Bind is shown.
        label->setToolTip(QString::fromStdString(m_app.Editor().NoteFor(row)));
        return false;
    }
    return false;
}

void StepTableView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double offset = Offset();
    // The full panel height, not the widget's: when the view is shorter, the border's bottom edge
    // is clipped until it is scrolled into sight.
    const double panelHeight = m_app.State().layout->panelHeight;
    // The border scrolls with the rows.
    PaintPanelBorder(p, *this, "Multi-Click", offset, panelHeight);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(QPointF(2, 33 + offset), QPointF(width() - 3, 33 + offset));
    // The first rule, at 24, lies just right of the number column's edge at 23, which PlaceNumber
    // tests against. The rules start at the heading line and stop 2 pixels above the panel's end.
    for (double x : {24.0, 89.0, 152.0, 204.0})
        p.drawLine(QPointF(x, 33 + offset), QPointF(x, offset + panelHeight - 2));
}

void StepTableView::mousePressEvent(QMouseEvent* event) {
    // Done before the main menu opens, so that the menu shows the item as refreshed.
    if (m_callbacks.refreshCounterItem) m_callbacks.refreshCounterItem();
    if (event->button() == Qt::RightButton && m_callbacks.showMainMenu) m_callbacks.showMainMenu();
}

void StepTableView::mouseMoveEvent(QMouseEvent* event) {
    // Clears the hint that a field or picture left behind.
    m_callbacks.setHint("");
    if ((event->buttons() & Qt::LeftButton) && m_callbacks.beginDrag) m_callbacks.beginDrag();
}

}  // namespace tapwell

namespace tapwell {

void StepTableView::wheelEvent(QWheelEvent* event) {
    if (m_callbacks.wheel) {
        m_callbacks.wheel(event);
    } else {
        // An ignored wheel event is passed on by Qt to the parent widget.
        event->ignore();
    }
}

}  // namespace tapwell
