// ombrina-open refuses what it cannot do before any dialog opens: each case answers with a message
// and its exit status, and no window waits for a user who is not there.
#include "shell_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>

namespace shell_test {
namespace {

struct HostRun {
    int status = -1;
    QString output;
};

HostRun RunHost(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(OMBRINA_BIN_DIR "/ombrina-open"), arguments);
    HostRun run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

class ShellHost : public ShellFixture {};

struct HostCase {
    const char* label;
    QStringList arguments;  // "@photo" stands for a real photograph, "@folder" for a folder
    int status;
    const char* says;
};

TEST_F(ShellHost, RefusesWhatItCannotDoWithAMessageAndStatus) {
#if defined(__SANITIZE_THREAD__)
    // Starting a program forks this many-threaded process, which ThreadSanitizer does not survive;
    // the tool runs no threads of its own worth checking here.
    GTEST_SKIP() << "not under ThreadSanitizer";
#endif
    const std::string photo = WritePhoto("host.jpg", 64, 48, 1);
    const HostCase cases[] = {
        {"help", {"--help"}, 0, "usage: ombrina-open"},
        {"unknown option", {"--frobnicate"}, 2, "unknown option --frobnicate"},
        {"output without a name", {"@photo", "-o"}, 2, "-o needs a file name"},
        {"output that carries no record", {"@photo", "-o", "out.png"}, 2, "give a name ending in .jpg"},
        {"output that is a folder", {"@photo", "-o", "@folder"}, 2, "is a folder"},
        {"two photographs", {"@photo", "@photo"}, 2, "only one photograph"},
        {"missing photograph", {"@folder/none.jpg"}, 2, "no such photograph"},
        {"folder as photograph", {"@folder"}, 2, "no such photograph"},
    };
    const QString folder = QString::fromStdString(PhotoFolder() + "/out.jpg");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList arguments;
        for (QString argument : c.arguments) {
            argument.replace("@photo", QString::fromStdString(photo));
            argument.replace("@folder", folder);
            arguments << argument;
        }
        const HostRun run = RunHost(arguments);
        EXPECT_EQ(run.status, c.status) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.says))) << run.output.toStdString();
    }
}

}  // namespace
}  // namespace shell_test
