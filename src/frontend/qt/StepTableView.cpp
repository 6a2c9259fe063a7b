#include "frontend/qt/StepTableView.h"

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
#include "frontend/qt/Art.h"
#include "frontend/qt/FitFont.h"
#include "frontend/qt/ForwardGestures.h"
#include "frontend/qt/PanelFrame.h"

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

StepTableView::StepTableView(QWidget* parent, Tapwell& app, WindowGestures& gestures,
                             std::function<void(QWheelEvent*)> wheel)
    : QWidget(parent), m_app(app), m_gestures(gestures), m_wheel(std::move(wheel)) {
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
            const char* name = place.name;
            field->onPress = [this, slot, name](Qt::MouseButton button) {
                if (m_pool[slot].row >= 0) m_gestures.Press(WindowPart{name, m_pool[slot].row}, ButtonOf(button));
            };
            field->onDoubleClick = [this, slot, name] {
                if (m_pool[slot].row >= 0)
                    m_gestures.DoubleClick(WindowPart{name, m_pool[slot].row}, PointerButton::Left);
            };
            field->onMove = [this, slot, name, field](Qt::MouseButtons buttons) {
                if (m_pool[slot].row < 0) return;
                m_gestures.Move(WindowPart{name, m_pool[slot].row}, LeftHeld(buttons));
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
        const auto row = [this, slot] { return m_pool[slot].row; };
        ForwardGestures(w.left, m_gestures, wm::kLeftSquare.name, row);
        ForwardGestures(w.right, m_gestures, wm::kRightSquare.name, row);
        w.typing = new PictureWidget(this, wm::kTypingBox.name, [this, slot](QPainter& p, const QRectF& r) {
            int row = m_pool[slot].row;
            if (row < 0 || row >= m_app.State().table->RowCount()) return;
            p.fillRect(r, ToQColor(m_app.State().table->Row(row).typing ? kYellow : kOlive));
        });
        w.typing->setToolTip(art::Words(wm::kTypingBox.tooltip));
        ForwardGestures(w.typing, m_gestures, wm::kTypingBox.name, row);
        m_pool.push_back(w);
        w.number->installEventFilter(this);
    }
}

double StepTableView::Offset() const { return m_app.State().layout->scrollValue * kScrollUnit; }

int StepTableView::FirstVisibleRow() const { return wm::FirstRowInSight(Offset()); }

void StepTableView::ApplyLayout() {
    const TableLayout& layout = *m_app.State().layout;
    const wm::Rect place = wm::kTableRect;
    const double visible = wm::TableViewHeight(layout.panelHeight, layout.frame5Top);
    setGeometry(place.x, place.y, place.width, static_cast<int>(std::ceil(visible)));
    BuildPool(wm::RowsToCover(visible));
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

EntryField* StepTableView::Field(int row, StepField field) {
    for (RowWidgets& w : m_pool) {
        if (w.row == row) return w.fields[static_cast<size_t>(field)];
    }
    return nullptr;
}

void StepTableView::FocusField(int row, StepField field) {
    m_app.Editor().ScrollToShow(row, height());
    Refresh();
    if (EntryField* f = Field(row, field)) f->setFocus();
}

bool StepTableView::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label || !label->property("slot").isValid()) return QWidget::eventFilter(watched, event);
    const auto slot = static_cast<size_t>(label->property("slot").toInt());
    if (slot >= m_pool.size()) return false;
    const int row = m_pool[slot].row;
    if (row < 0) return false;
    const WindowPart part{wm::kRowNumber.name, row};
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        m_gestures.Press(part, ButtonOf(static_cast<QMouseEvent*>(event)->button()));
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        m_gestures.Move(part, LeftHeld(static_cast<QMouseEvent*>(event)->buttons()));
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
    m_gestures.Press(WindowPart{wm::kTableName}, ButtonOf(event->button()));
}

void StepTableView::mouseMoveEvent(QMouseEvent* event) {
    m_gestures.Move(WindowPart{wm::kTableName}, LeftHeld(event->buttons()));
}

}  // namespace tapwell

namespace tapwell {

void StepTableView::wheelEvent(QWheelEvent* event) {
    if (m_wheel) {
        m_wheel(event);
    } else {
        event->ignore();
    }
}

}  // namespace tapwell
