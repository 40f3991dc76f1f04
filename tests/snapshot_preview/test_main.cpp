// The paper preview tests need an application object for widgets, fonts and event delivery. Listing
// the tests (as ctest's discovery does) needs none, so it works without a display.
#include <QApplication>

#include <gtest/gtest.h>

#include "qt_tsan_suppressions.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
