#pragma once

#include <QLineEdit>
#include <functional>

namespace tapwell {

// An entry field of the main window (navy with yellow text unless marked),
// reporting the gestures the editors care about.
class EntryField : public QLineEdit {
    Q_OBJECT
public:
    explicit EntryField(QWidget* parent, const QString& name);

    // Background and text colours, as colour words.
    void SetColours(int background, int text);
    // Typing stops at this many characters (0: no limit). A longer text that
    // the program shows (a captured or loaded value) stays whole; typing
    // cannot lengthen it, and once shortened the limit holds again.
    void SetTypingLimit(int limit);
    // Shows a text the program holds, whole, whatever the typing limit.
    void ShowText(const QString& text);
    // The field's own font. The text is shown in it when it fits; a text too
    // long for the field (four digits in a 25-pixel field) gets the condensed
    // face and, if need be, a smaller size, so that it shows whole.
    void SetDesignFont(const QFont& font);
    // The pixels a text may take inside the border and next to the caret.
    int TextRoom() const;

    // The smallest size a long text is shrunk to.
    static constexpr int kSmallestPixels = 6;

    std::function<void()> onFocusIn;
    std::function<void()> onFocusOut;
    std::function<void(Qt::MouseButton)> onPress;
    std::function<void()> onDoubleClick;
    std::function<void(Qt::MouseButtons)> onMove;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitLimit();
    void FitFont();

    int m_typingLimit = 0;
    int m_background = -1;
    int m_text = -1;
    QFont m_designFont;
    QColor m_border;
    QColor m_disabledBorder;
};

// A colour word (red in the lowest byte) as a Qt colour.
QColor ToQColor(int colourWord);

}  // namespace tapwell
