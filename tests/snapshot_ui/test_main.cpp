// Every test runs with a settings store of its own (a fresh configuration folder for the process)
// and one application object.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qt_tsan_suppressions.h"

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
