#include "window/EntryField.h"

#include <QMouseEvent>
#include <QPalette>
#include <algorithm>

#include "common/ColourWords.h"
#include "window/Art.h"

namespace tapwell {

QColor ToQColor(int c) {
    if (c < 0) {
        // System-palette colours: the ones this program stores.
        return (c & 0xFF) == 8 ? QPalette().color(QPalette::WindowText) : QPalette().color(QPalette::Window);
    }
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

EntryField::EntryField(QWidget* parent, const QString& name) : QLineEdit(parent) {
    setObjectName(name);
    setMouseTracking(true);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setCursor(Qt::IBeamCursor);
    setFont(art::SansFont(11));
    setTextMargins(0, 0, 0, 0);
    SetColours(kNavy, kYellow);
    connect(this, &QLineEdit::textEdited, this, [this] { FitLimit(); });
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
    setStyleSheet(QString("QLineEdit { background-color: %1; color: %2; border: 1px solid #7a8594;"
                          " selection-background-color: %2; selection-color: %1; padding: 0px; }"
                          " QLineEdit:disabled { color: %3; border-color: #4f5866; }")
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
