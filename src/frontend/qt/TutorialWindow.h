#pragma once

#include <QWidget>

#include "support/Tutorial.h"

class QLabel;
class QPushButton;

namespace tapwell {

class Tapwell;

// "Simulator": the tutorial beside the main window. It walks through the
// fields of the first step row, marking each in red in the main window.
// Not modal; it is deleted when it closes.
class TutorialWindow : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` is the window it sits beside and hands the focus back to.
    TutorialWindow(QWidget* mainWindow, Tapwell& app);

    const Tutorial& Steps() const { return m_tutorial; }
    QLabel* Text() { return m_text; }
    QPushButton* NextButton() { return m_next; }
    QPushButton* CloseButton() { return m_close; }
    QPushButton* HelpButton() { return m_help; }

    // Against the main window's right edge, at its top.
    void PlaceBesideMainWindow();

    void NextPressed();   // "Next->"
    void ClosePressed();  // "Close"
    void HelpPressed();   // "Help"

private:
    void Refresh();

    QWidget* m_mainWindow;
    Tapwell& m_app;
    Tutorial m_tutorial;
    QLabel* m_text = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_next = nullptr;
};

}  // namespace tapwell
