#include <QApplication>
#include <QLabel>

#include "common/Version.h"

// The program's entry until the desktop services are in place.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QString::fromStdString(tapwell::AppCaption()));
    window.setObjectName("frmMain");
    window.resize(259, 120);
    window.show();
    return app.exec();
}
