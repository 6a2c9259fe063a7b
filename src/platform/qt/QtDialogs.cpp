/*
 * Builds a fresh Qt dialog on the stack for each request, runs it with exec() and translates the
 * outcome into the program's own answer types. Text crosses from std::string to QString and back
 * as UTF-8. Both kinds of box take their parent from the same guarded pointer, which turns null
 * when that window is destroyed, so a later box simply opens without a parent.
 */
#include "platform/qt/QtDialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tapwell {

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None: return QMessageBox::NoIcon;
        case MessageIcon::Critical: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::Exclamation: return QMessageBox::Warning;
        case MessageIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QtDialogs::QtDialogs(QWidget* parent) : m_parent(parent) {}

void QtDialogs::SetParent(QWidget* parent) { m_parent = parent; }

DialogAnswer QtDialogs::MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                                   MessageIcon icon) {
    QMessageBox box(m_parent.data());
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    // Qt would otherwise guess the format and could render text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(ToQtIcon(icon));
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Closing the box answers its last button.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (buttons == MessageButtons::YesNo) {
        // Only the Yes button itself counts as Yes; Escape and closing arrive as the escape
        // button, No.
        return clicked == box.button(QMessageBox::Yes) ? DialogAnswer::Yes : DialogAnswer::No;
    }
    return DialogAnswer::Ok;
}

std::optional<std::string> QtDialogs::InputBox(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText, std::optional<DialogPosition> position) {
    QInputDialog dialog(m_parent.data());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setTextValue(QString::fromStdString(defaultText));
    // Without a position the placement is left to Qt.
    if (position) dialog.move(position->x, position->y);
    // Cancelling gives nothing, while accepting an empty field gives an empty string, so callers
    // can tell the two apart.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

}  // namespace tapwell
