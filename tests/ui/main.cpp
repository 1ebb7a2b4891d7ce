// One application for every window test. Without a platform chosen by the
// caller the tests draw off screen, so they run without a display and at
// build time alike.
#include <gtest/gtest.h>
#include <QByteArray>

#include "ui/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Listing the tests needs no window system.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    menutrave::ui::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
