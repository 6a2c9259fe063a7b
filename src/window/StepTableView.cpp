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

namespace wm = window_model;

// The step number's place: from the panel's edge to just before the minutes
// field. A short number stands where the design has it, 4 pixels in; a long
// one moves left and, if it must, takes a narrower and then a smaller font,
// so that "32768." still reads whole. Where it reaches over the column rule
// it hides the rule behind it rather than being crossed by it.
constexpr wm::Rect kNumber = wm::kRowNumber.rect;
constexpr int kNumberColumnRight = wm::kColumnRules[0] - 1;
constexpr int kSmallestNumberPixels = 7;

void PlaceNumber(QLabel* number, const QString& text, int rowTop) {
    const QFont design = art::DesignFont(wm::kNumberFont);
    // A pixel to spare at the right, for the last digit's edge.
    const int room = kNumber.width - 1;
    const QFont font = FontThatFits(design, text, room, number, kSmallestNumberPixels);
    const int width = TextWidth(font, text, number);
    const int indent = std::clamp(room - width, 0, wm::kNumberIndent);
    if (number->font() != font) number->setFont(font);
    number->setIndent(indent);
    number->setText(text);
    number->setGeometry(art::DesignRect(kNumber.Moved(0, rowTop)));
    number->setAutoFillBackground(kNumber.x + indent + width > kNumberColumnRight);
}

QString Indexed(const char* name, int row) { return QString("%1(%2)").arg(name).arg(row); }

}  // namespace

StepTableView::StepTableView(QWidget* parent, Tapwell& app, TableCallbacks callbacks)
    : QWidget(parent), m_app(app), m_callbacks(std::move(callbacks)) {
    setObjectName(wm::kTableName);
    setMouseTracking(true);
    for (const wm::Heading& h : wm::kHeadings) {
        auto* label = new QLabel(h.text, this);
        label->setObjectName(h.name);
        label->setFont(art::DesignFont(wm::kHeadingFont));
        label->adjustSize();
        label->move(h.x, wm::kHeadingTop);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_headings.push_back(label);
    }
    BuildPool(14);
}

void StepTableView::BuildPool(int size) {
    while (static_cast<int>(m_pool.size()) < size) {
        RowWidgets w;
        w.number = new QLabel(this);
        w.number->setFont(art::DesignFont(wm::kNumberFont));
        w.number->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        w.number->setMouseTracking(true);
        const size_t slot = m_pool.size();
        w.number->setProperty("slot", static_cast<int>(slot));
        for (const wm::RowField& place : wm::kRowFields) {
            auto* field = new EntryField(this, place.name);
            field->SetTypingLimit(place.maxLength);
            const StepField f = place.field;
            field->onFocusIn = [field] { QTimer::singleShot(0, field, [field] { field->setCursorPosition(0); }); };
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
                if (field->toolTip() != field->text()) field->setToolTip(field->text());
            };
            connect(field, &QLineEdit::textEdited, this, [this, slot, f](const QString& text) {
                if (m_pool[slot].row >= 0) m_app.Editor().FieldEdited(m_pool[slot].row, f, text.toStdString());
            });
            w.fields[static_cast<size_t>(f)] = field;
        }
        auto square = [this, slot](ClickButton which) {
            return [this, slot, which](QPainter& p, const QRectF& r) {
                int row = m_pool[slot].row;
                if (row < 0 || row >= m_app.State().table->RowCount()) return;
                bool chosen = m_app.State().table->Row(row).button == which;
                p.fillRect(r, ToQColor(chosen ? kGreen : kRed));
            };
        };
        w.left = new PictureWidget(this, wm::kLeftSquare.name, square(ClickButton::Left));
        w.right = new PictureWidget(this, wm::kRightSquare.name, square(ClickButton::Right));
        w.left->setToolTip(art::Words(wm::kLeftSquare.tooltip));
        w.right->setToolTip(art::Words(wm::kRightSquare.tooltip));
        for (auto [picture, which, hint] : {std::tuple{w.left, ClickButton::Left, wm::kLeftSquare.hint},
                                            std::tuple{w.right, ClickButton::Right, wm::kRightSquare.hint}}) {
            picture->onClick = [this, slot, which = which] {
                if (m_pool[slot].row >= 0) m_app.Editor().ButtonClick(m_pool[slot].row, which);
                Refresh();
            };
            picture->onDoubleClick = [this, which = which] {
                m_app.Editor().ButtonDoubleClick(which);
                Refresh();
            };
            picture->onMove = [this, hint = hint](Qt::MouseButtons) { m_callbacks.setHint(art::Words(hint)); };
        }
        w.typing = new PictureWidget(this, wm::kTypingBox.name, [this, slot](QPainter& p, const QRectF& r) {
            int row = m_pool[slot].row;
            if (row < 0 || row >= m_app.State().table->RowCount()) return;
            p.fillRect(r, ToQColor(m_app.State().table->Row(row).typing ? kYellow : kOlive));
        });
        w.typing->setToolTip(art::Words(wm::kTypingBox.tooltip));
        w.typing->onClick = [this, slot] {
            if (m_pool[slot].row >= 0) m_app.Editor().TextToTypeClick(m_pool[slot].row);
            Refresh();
        };
        w.typing->onMove = [this](Qt::MouseButtons) { m_callbacks.setHint(art::Words(wm::kTypingBox.hint)); };
        m_pool.push_back(w);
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
    const wm::Rect place = wm::kTableRect;
    const double visible = std::max(1.0, std::min(layout.panelHeight, layout.frame5Top - place.y) + 1);
    setGeometry(place.x, place.y, place.width, static_cast<int>(std::ceil(visible)));
    BuildPool(static_cast<int>(visible / kRowPitch) + 3);
    Refresh();
}

void StepTableView::Refresh() {
    const EngineState& state = m_app.State();
    const int first = FirstVisibleRow();
    for (size_t k = 0; k < m_pool.size(); ++k) {
        int row = first + static_cast<int>(k);
        Bind(m_pool[k], row < state.table->RowCount() ? row : -1);
    }
    const double offset = Offset();
    for (size_t i = 0; i < m_headings.size(); ++i) {
        m_headings[i]->move(m_headings[i]->x(), static_cast<int>(std::lround(wm::kHeadingTop + offset)));
    }
    update();
}

void StepTableView::Bind(RowWidgets& w, int row) {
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
    const int y = static_cast<int>(std::lround(wm::RowTop(row, Offset())));
    w.number->setObjectName(Indexed(wm::kRowNumber.name, row));
    PlaceNumber(w.number, QString::fromStdString(wm::StepNumberText(row)), y);
    QPalette pal = w.number->palette();
    ColourWord colour = row < static_cast<int>(state.numberColours->size())
                            ? (*state.numberColours)[static_cast<size_t>(row)]
                            : state.ThemeFontColour();
    pal.setColor(QPalette::WindowText, ToQColor(colour));
    w.number->setPalette(pal);
    w.number->setToolTip(QString::fromStdString(m_app.Editor().NoteFor(row)));
    for (const wm::RowField& place : wm::kRowFields) {
        EntryField* field = w.fields[static_cast<size_t>(place.field)];
        field->setObjectName(Indexed(place.name, row));
        field->setGeometry(place.x, y, place.width, wm::kRowFieldHeight);
        field->ShowText(QString::fromStdString(FieldText(step, place.field)));
        const bool marked = row == 0 && state.marks->tutorialMarks[static_cast<size_t>(place.field)];
        field->SetColours(marked ? wm::kMarkedFieldBack : wm::kFieldBack, wm::kFieldText);
    }
    for (auto [picture, spot] : {std::pair{w.left, &wm::kLeftSquare}, std::pair{w.right, &wm::kRightSquare},
                                 std::pair{w.typing, &wm::kTypingBox}}) {
        picture->setObjectName(Indexed(spot->name, row));
        picture->setGeometry(art::DesignRect(spot->rect.Moved(0, y)));
    }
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
        const double rowTop = wm::RowTop(row) + Offset();
        if (rowTop < 0 || rowTop + kRowPitch > height()) {
            int value = -std::max(0, row - 4);
            value = std::max(value, state.layout->scrollMax);
            m_app.Editor().Scroll(value);
        }
    }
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
    const double panelHeight = m_app.State().layout->panelHeight;
    // The border scrolls with the rows.
    PaintPanelBorder(p, *this, art::Words(wm::Named(wm::kTableName).caption), offset, panelHeight);
    p.setPen(palette().color(QPalette::Mid));
    const double ruleTop = wm::kHeadingRuleTop + offset;
    p.drawLine(QPointF(2, ruleTop), QPointF(width() - 3, ruleTop));
    for (int x : wm::kColumnRules) p.drawLine(QPointF(x, ruleTop), QPointF(x, offset + panelHeight - 2));
}

void StepTableView::mousePressEvent(QMouseEvent* event) {
    // Done before the main menu opens, so that the menu shows the item as refreshed.
    if (m_callbacks.refreshCounterItem) m_callbacks.refreshCounterItem();
    if (event->button() == Qt::RightButton && m_callbacks.showMainMenu) m_callbacks.showMainMenu();
}

void StepTableView::mouseMoveEvent(QMouseEvent* event) {
    m_callbacks.setHint(art::HintOver(wm::kTableName));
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
