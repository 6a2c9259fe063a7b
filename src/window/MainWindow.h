#pragma once

#include <QWidget>

namespace tapwell {

// Tapwell's main window.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace tapwell
