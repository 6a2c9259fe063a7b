#include "frontend/qt/EntryField.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "common/ColourWords.h"
#include "frontend/qt/Art.h"
#include "frontend/qt/FitFont.h"

namespace tapwell {

QColor ToQColor(int c) {
    if (c < 0) {
        // System-palette colours: the ones this program stores.
        return (c & 0xFF) == 8 ? QPalette().color(QPalette::WindowText) : QPalette().color(QPalette::Window);
    }
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

EntryField::EntryField(QWidget* parent, const QString& name)
    : QLineEdit(parent), m_border(0x7a, 0x85, 0x94), m_disabledBorder(0x4f, 0x58, 0x66) {
    setObjectName(name);
    setMouseTracking(true);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setCursor(Qt::IBeamCursor);
    // The edit box keeps 2 pixels between its contents and the text on each
    // side; in a field 18 or 25 pixels wide half of that goes back to the text.
    // The border is drawn over the contents' edge (paintEvent), not beside it.
    setTextMargins(-1, 0, -1, 0);
    SetColours(kNavy, kYellow);
    SetDesignFont(art::SansFont(11));
    connect(this, &QLineEdit::textEdited, this, [this] { FitLimit(); });
    connect(this, &QLineEdit::textChanged, this, [this] { FitFont(); });
}

void EntryField::SetDesignFont(const QFont& font) {
    m_designFont = font;
    FitFont();
}

int EntryField::TextRoom() const {
    // The contents (the whole field) less the edit box's margins and the
    // text margins, less one pixel for the caret.
    constexpr int kEditMargins = 2 * 2;
    const QMargins margins = textMargins();
    return width() - margins.left() - margins.right() - kEditMargins - 1;
}

void EntryField::FitFont() {
    const QFont fitted = FontThatFits(m_designFont, text(), TextRoom(), this, kSmallestPixels);
    if (fitted != font()) setFont(fitted);
}

void EntryField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    FitFont();
}

void EntryField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setPen(isEnabled() ? m_border : m_disabledBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void EntryField::SetTypingLimit(int limit) {
    m_typingLimit = limit;
    FitLimit();
}

void EntryField::ShowText(const QString& shown) {
    if (shown == text()) return;
    // QLineEdit cuts a set text to its maximum length: widen it first.
    if (m_typingLimit > 0) setMaxLength(std::max(m_typingLimit, static_cast<int>(shown.size())));
    setText(shown);
    // Like any edit box, a field the user is not in shows its text from the start.
    if (!hasFocus()) setCursorPosition(0);
}

void EntryField::FitLimit() {
    if (m_typingLimit <= 0) return;
    const int limit = std::max(m_typingLimit, static_cast<int>(text().size()));
    if (limit == maxLength()) return;
    const int cursor = cursorPosition();  // a new maximum sets the text again
    setMaxLength(limit);
    setCursorPosition(cursor);
}

void EntryField::SetColours(int background, int text) {
    if (background == m_background && text == m_text) return;
    m_background = background;
    m_text = text;
    const QColor back = ToQColor(background), fore = ToQColor(text);
    // Disabled: the text half-way to the background, so a greyed panel reads as greyed.
    const QColor faded((fore.red() + back.red()) / 2, (fore.green() + back.green()) / 2,
                       (fore.blue() + back.blue()) / 2);
    setStyleSheet(QString("QLineEdit { background-color: %1; color: %2; border: none;"
                          " selection-background-color: %2; selection-color: %1; padding: 0px; }"
                          " QLineEdit:disabled { color: %3; }")
                      .arg(back.name(), fore.name(), faded.name()));
}

void EntryField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (onFocusIn) onFocusIn();
}

void EntryField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (onFocusOut) onFocusOut();
}

void EntryField::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (onPress) onPress(event->button());
}

void EntryField::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    if (onDoubleClick) onDoubleClick();
}

void EntryField::mouseMoveEvent(QMouseEvent* event) {
    QLineEdit::mouseMoveEvent(event);
    if (onMove) onMove(event->buttons());
}

}  // namespace tapwell
