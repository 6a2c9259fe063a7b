// GoogleTest entry for every test program that needs Qt (the windows, the
// Qt and desktop backends, the whole program, the installed copy): one
// QApplication for all of a program's tests, on the offscreen platform
// unless the caller chose another. Clicks and keys for a real desktop go to
// each test's own Xvfb or compositor, not through Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
