#pragma once

#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;

namespace tapwell {

class Tapwell;

// "Load Settings...": the data folder's settings sets; Load copies the chosen
// one over Settings.ini and, when that worked, the program ends at once.
class LoadSetDialog : public QDialog {
    Q_OBJECT
public:
    LoadSetDialog(QWidget* parent, Tapwell& app, std::function<void()> endProgram);

    QListWidget* List() { return m_list; }
    QPushButton* LoadButton() { return m_load; }

private:
    void Load();

    Tapwell& m_app;
    std::function<void()> m_endProgram;
    QListWidget* m_list = nullptr;
    QPushButton* m_load = nullptr;
};

}  // namespace tapwell
