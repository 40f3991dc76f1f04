// The built program as the desktop's thumbnailer: it draws a saved document into a PNG of the
// asked size without any display, and a file it cannot read leaves no picture behind.
#include "document_pictures.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Runs the program with no display and no platform chosen, as a session's thumbnail service may.
int RunProgram(const QStringList& arguments) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(OSKERRA_PROGRAM), arguments);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return -1000;
    }
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2000;
}

int DistinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST(Thumbnailer, DrawsASavedDocumentAtTheAskedSizeForTheLongerSide) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        int kind;
        QSize object;
        QStringList size;  // empty: the default
        QSize expected;
    };
    const Case cases[] = {
        {3, {320, 200}, {"100"}, {100, 62}},
        {1, {120, 240}, {}, {128, 256}},
        {0, {300, 150}, {"64"}, {64, 32}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString document = folder.filePath(QString("doc%1.pan").arg(n));
        const QString picture = folder.filePath(QString("doc%1.png").arg(n++));
        ASSERT_TRUE(SaveTestDocument(document, c.kind, c.object));
        EXPECT_EQ(RunProgram(QStringList{"--thumbnail", document, picture} + c.size), 0);
        QImage thumbnail;
        ASSERT_TRUE(thumbnail.load(picture, "PNG"));
        EXPECT_EQ(thumbnail.size(), c.expected);
        // Not an empty or one-coloured picture: the ramp photograph shows through.
        EXPECT_GT(DistinctColours(thumbnail), 50);
        EXPECT_LT(WhitePixels(thumbnail), thumbnail.width() * thumbnail.height() / 10);
    }
}

TEST(Thumbnailer, AFileItCannotDrawFailsAndLeavesNoPicture) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString good = folder.filePath("good.pan");
    ASSERT_TRUE(SaveTestDocument(good, 2, {80, 60}));
    struct Case {
        const char* name;
        QByteArray bytes;  // null: no such file
        QString size;
    };
    const Case cases[] = {
        {"missing.pan", QByteArray(), "256"},
        {"words.pan", QByteArray("this is not a document"), "256"},
        {"truncated.pan", QByteArray("\\x01\\x00\\x00\\x00\\x02"), "256"},
        {"good.pan", QByteArray(), "0"},
        {"good.pan", QByteArray(), "many"},
        {"good.pan", QByteArray(), "100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.name, c.size).toStdString());
        const QString document = folder.filePath(c.name);
        if (!c.bytes.isNull()) {
            QFile file(document);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        const QString picture = folder.filePath("out.png");
        EXPECT_NE(RunProgram({"--thumbnail", document, picture, c.size}), 0);
        EXPECT_FALSE(QFile::exists(picture));
    }
    // Without its two paths it does nothing either.
    EXPECT_NE(RunProgram({"--thumbnail", good}), 0);
}

}  // namespace
