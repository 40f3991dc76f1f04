// The start-up sequence in a sandbox: the file on the command line is offered, never opened as a
// document; registration writes the desktop files and ends; the instance mark; the weekly check.
#include "about_dialog.h"
#include "about_logo.h"
#include "app_test_support.h"
#include "desktop_registration.h"
#include "oskerra_app.h"
#include "oskerra_settings.h"
#include "update_check.h"

#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

using oskerra::AppEnvironment;
using oskerra::COskerraApp;

// Each test gets a sandbox holding "run" and "data" folders, created in SetUp, that the
// environment points at.
class StartupTest : public CleanSettingsTest {
protected:
    void SetUp() override {
        CleanSettingsTest::SetUp();
        ASSERT_TRUE(sandbox.isValid());
        QDir(sandbox.path()).mkpath("run");
        QDir(sandbox.path()).mkpath("data");
    }
    // The program path contains a space ("bin dir"), which the registration test uses to check the
    // quoting in Exec lines. The version and today's date are fixed, and the open dialog is the
    // fake one.
    AppEnvironment Environment(bool administrator = false) {
        AppEnvironment env;
        env.programPath = sandbox.path() + "/bin dir/oskerra";
        env.runtimeFolder = sandbox.path() + "/run";
        env.dataFolder = sandbox.path() + "/data";
        env.isAdministrator = administrator;
        env.version = "1.2.3";
        env.today = QDate(2026, 12, 13);
        env.openDialog = dialog.Function();
        return env;
    }
    // A missing or unreadable file gives an empty string, so the startsWith and contains checks
    // fail instead of throwing.
    QString Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QTemporaryDir sandbox;
    FakeLensDialog dialog;
};

TEST_F(StartupTest, AFileOnTheCommandLineIsOfferedInTheDialogOverAMaximisedEmptyWindow) {
    COskerraApp app(Environment());
    const QDir here = QDir::current();
    // "-style" is skipped as an option. The remaining name is made absolute against the current
    // folder and handed to the dialog, and no result value means the application keeps running.
    const std::optional<int> code = app.InitInstance({"-style", "photo.JPG"});
    EXPECT_FALSE(code.has_value());
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_TRUE(app.MainFrame()->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(app.MainFrame()->acceptDrops());
    EXPECT_TRUE(app.StartedInteractively());
    ASSERT_EQ(dialog.calls.size(), 1u);
    EXPECT_EQ(dialog.calls[0].fileName, here.absoluteFilePath("photo.JPG"));
    EXPECT_EQ(dialog.calls[0].parent, app.MainFrame());
    // The dialog starts in a fixed sub-folder of the folder that holds the program.
    EXPECT_EQ(dialog.calls[0].initialDir, sandbox.path() + "/bin dir/サンプル素材/サンプル画像");
}

TEST_F(StartupTest, WithoutAFileNoDialogRuns) {
    COskerraApp app(Environment());
    EXPECT_FALSE(app.InitInstance({}).has_value());
    EXPECT_TRUE(dialog.calls.empty());
}

TEST_F(StartupTest, RegistrationWritesTheDesktopFilesWithTheIconAndEndsWithZero) {
    // Each spelling triggers registration, even with extra characters around the word and a file
    // name before it. No window is made, no dialog runs and the result is 0.
    for (const char* spelling : {"--regserver", "/regserver", "x/regserverx"}) {
        SCOPED_TRACE(spelling);
        const QString data = sandbox.path() + "/data";
        // The data folder is removed before each spelling, so every file checked below was written
        // by that run.
        QDir(data).removeRecursively();
        COskerraApp app(Environment());
        EXPECT_EQ(app.InitInstance({"photo.jpg", spelling}), std::optional<int>(0));
        EXPECT_EQ(app.MainFrame(), nullptr);
        EXPECT_TRUE(dialog.calls.empty());
        const QString program = sandbox.path() + "/bin dir/oskerra";
        const QString desktop = Read(data + "/applications/oskerra.desktop");
        EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
        EXPECT_TRUE(desktop.contains("\nExec=\"" + program + "\" %f\n"));
        EXPECT_TRUE(desktop.contains("\nMimeType=application/x-ombrina-panorama;"));
        const QString mime = Read(data + "/mime/packages/x-ombrina-panorama.xml");
        EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-ombrina-panorama\">"));
        EXPECT_TRUE(mime.contains("<glob pattern=\"*.pan\"/>"));
        const QString thumbnailer = Read(data + "/thumbnailers/oskerra.thumbnailer");
        EXPECT_TRUE(thumbnailer.startsWith("[Thumbnailer Entry]\n"));
        EXPECT_TRUE(thumbnailer.contains("\nExec=\"" + program + "\" --thumbnail %i %o %s\n"));
        EXPECT_TRUE(thumbnailer.contains("\nMimeType=application/x-ombrina-panorama;\n"));
        // The entry names its icon, and the icon theme holds it under that name.
        EXPECT_TRUE(desktop.contains("\nIcon=oskerra\n"));
        const QImage icon(data + "/icons/hicolor/256x256/apps/oskerra.png");
        EXPECT_EQ(icon.size(), QSize(256, 256));
        EXPECT_TRUE(Read(data + "/icons/hicolor/scalable/apps/oskerra.svg").contains("<svg "));
    }
}

// A plain file stands where the data folder should be. The writer reports failure, but the
// start-up still ends with 0.
TEST_F(StartupTest, RegistrationThatCannotWriteStillEndsWithZero) {
    const QString data = sandbox.path() + "/data";
    QDir(data).removeRecursively();
    QFile blocker(data);  // a file where the data folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    COskerraApp app(Environment());
    EXPECT_EQ(app.InitInstance({"--regserver"}), std::optional<int>(0));
    EXPECT_FALSE(oskerra::WriteDesktopRegistration(data, "/usr/bin/oskerra"));
}

// Registration is written again before each pass. Without administrator rights every file is still
// there afterwards; with them every file is gone.
TEST_F(StartupTest, UnregisteringRemovesTheFilesOnlyForTheAdministrator) {
    const QString data = sandbox.path() + "/data";
    for (bool administrator : {false, true}) {
        SCOPED_TRACE(administrator);
        ASSERT_TRUE(oskerra::WriteDesktopRegistration(data, "/usr/bin/oskerra"));
        COskerraApp app(Environment(administrator));
        EXPECT_EQ(app.InitInstance({"--unregserver"}), std::optional<int>(0));
        EXPECT_EQ(app.MainFrame(), nullptr);
        for (const QString& file : oskerra::RegistrationFiles(data))
            EXPECT_EQ(QFileInfo::exists(file), !administrator) << file.toStdString();
    }
}

// The second copy sees the first one's mark and still starts with a window of its own. Once the
// first exits and releases the mark, a third copy sees no other instance.
TEST_F(StartupTest, TheInstanceMarkIsHeldWhileRunningAndASecondCopyStillStarts) {
    COskerraApp first(Environment());
    ASSERT_FALSE(first.InitInstance({}).has_value());
    EXPECT_TRUE(QFileInfo::exists(sandbox.path() + "/run/Ombrina2.lock"));
    EXPECT_TRUE(first.Lock().IsHeld());
    {
        COskerraApp second(Environment());
        EXPECT_FALSE(second.InitInstance({}).has_value());
        EXPECT_TRUE(second.Lock().OtherInstanceRuns());
        EXPECT_NE(second.MainFrame(), nullptr);
    }
    first.ExitInstance();
    EXPECT_FALSE(first.Lock().IsHeld());
    COskerraApp third(Environment());
    ASSERT_FALSE(third.InitInstance({}).has_value());
    EXPECT_FALSE(third.Lock().OtherInstanceRuns());
}

// Measured against the fixed day passed in, a stored date six days back is kept. One seven days
// back, one years back, a later one, unreadable text and an impossible month-day pair are each
// replaced with today's date.
TEST_F(StartupTest, TheWeeklyCheckRecordsTheDateAtMostOnceAWeek) {
    struct Case {
        const char* stored;  // null: nothing stored
        bool records;
    };
    const Case cases[] = {
        {nullptr, true},       {"12/13/2026", false}, {"12/07/2026", false}, {"12/06/2026", true},
        {"01/01/2020", true},  {"12/20/2026", true},  {"garbage", true},     {"13/45/2026", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        QDir(SettingsFolder()).removeRecursively();
        if (c.stored) {
            ASSERT_TRUE(oskerra::WriteLastUpdateCheck(c.stored));
        }
        EXPECT_EQ(oskerra::RunWeeklyUpdateCheck(QDate(2026, 12, 13)), c.records);
        // When nothing is recorded, the stored text must come back unchanged.
        EXPECT_EQ(oskerra::ReadLastUpdateCheck(), c.records ? "12/13/2026" : c.stored);
    }
}

TEST_F(StartupTest, TheUpdateMenuTellsTheVersionAndThePackageManager) {
    COskerraApp app(Environment());
    ASSERT_FALSE(app.InitInstance({}).has_value());
    // The recorder starts after InitInstance, so only messages from the command are counted.
    MessageRecorder messages;
    app.OnCommand(32787);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(messages.texts[0].contains("1.2.3"));
    EXPECT_TRUE(messages.texts[0].contains("パッケージ"));
}

// With an empty version the label leaves out the word. The logo shows a pointing-hand cursor.
TEST(AboutBox, ShowsTheVersionAfterItsWord) {
    oskerra::CAboutDlg about("1.1.9", nullptr);
    EXPECT_EQ(about.VersionText(), "バージョン 1.1.9");
    EXPECT_EQ(about.windowTitle(), "バージョン情報");
    oskerra::CAboutDlg unknown("", nullptr);
    EXPECT_FALSE(unknown.VersionText().contains("バージョン"));
    EXPECT_EQ(about.Logo()->cursor().shape(), Qt::PointingHandCursor);
}

// Each output channel is the premultiplied value plus the face channel times (255 − alpha)/255.
// For example, at alpha 128 over white: 255·127/255 = 127, giving 100+127 = 227, 0+127 = 127 and
// 50+127 = 177.
TEST(AboutLogo, IsLaidOverTheFaceColourByItsAlpha) {
    struct Case {
        QRgb premultiplied;
        QColor face;
        QColor expected;
    };
    const Case cases[] = {
        {qRgba(0, 0, 0, 0), QColor(240, 200, 10), QColor(240, 200, 10)},
        {qRgba(10, 20, 30, 255), QColor(240, 200, 10), QColor(10, 20, 30)},
        {qRgba(100, 0, 50, 128), QColor(255, 255, 255), QColor(227, 127, 177)},
        // 200 + 127 would pass 255: the channel stops there.
        {qRgba(200, 0, 0, 128), QColor(255, 0, 0), QColor(255, 0, 0)},
    };
    for (const Case& c : cases) {
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        one.setPixel(0, 0, c.premultiplied);
        const QImage out = oskerra::CompositeOverFace(one, c.face);
        ASSERT_FALSE(out.isNull());
        EXPECT_EQ(out.pixelColor(0, 0), c.expected) << std::hex << c.premultiplied;
    }
}

// A logical size of 120×36 at ratio 2 gives 240×72 device pixels. The top-right pixel stays
// transparent and a pixel inside is fully opaque.
TEST(AboutLogo, IsDrawnAtTheDevicesResolution) {
    const QImage logo = oskerra::DrawAboutLogo(QSize(120, 36), 2.0);
    EXPECT_EQ(logo.size(), QSize(240, 72));
    EXPECT_EQ(logo.devicePixelRatio(), 2.0);
    // Something is drawn, and the corners stay clear for the face colour.
    EXPECT_EQ(qAlpha(logo.pixel(239, 0)), 0);
    EXPECT_EQ(qAlpha(logo.pixel(36, 36)), 255);
}

}  // namespace
