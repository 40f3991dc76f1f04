// Every test process runs with settings, data and runtime folders of its own, and one application.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qt_tsan_suppressions.h"

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray folder = (home.path() + "/" + name).toLocal8Bit();
        if (!QDir().mkpath(QString::fromLocal8Bit(folder))) return 1;
        setenv(name, folder.constData(), 1);
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
