#include "window/MainWindow.h"

#include <gtest/gtest.h>

#include <QTest>

namespace tapwell {
namespace {

TEST(MainWindow, OpensAndCloses) {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.objectName(), "frmMain");
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace tapwell
