// GoogleTest entry for the end-to-end tests: one QApplication for the Qt
// event loop, on the offscreen platform; clicks and keys go to each test's
// own Xvfb through X11 directly.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
