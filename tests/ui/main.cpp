// One application for every window test. Without a platform chosen by the
// caller the tests draw off screen, so they run without a display and at
// build time alike.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "ui/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Listing the tests needs no window system.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // Qt's file dialog keeps its history in the user's settings: each test
    // process has settings of its own, so that a run neither changes the
    // user's nor meets another run's.
    const QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    menutrave::ui::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
