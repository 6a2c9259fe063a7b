#include "window/MainWindow.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/Version.h"

namespace tapwell {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("frmMain");
    setWindowTitle(QString::fromStdString(AppCaption()));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString(AppCaption()), this));
    resize(259, 120);
}

}  // namespace tapwell
