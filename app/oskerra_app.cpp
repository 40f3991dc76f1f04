#include "oskerra_app.h"

#include "about_dialog.h"
#include "desktop_registration.h"
#include "document_file_dialog.h"
#include "oskerra_strings.h"
#include "snapshot_binding.h"
#include "thumbnail.h"
#include "update_check.h"

#include <QApplication>
#include <QFileInfo>

#include <unistd.h>

namespace oskerra {

AppEnvironment ProcessEnvironment(const QString& version) {
    AppEnvironment env;
    env.programPath = QCoreApplication::applicationFilePath();
    env.runtimeFolder = RuntimeFolder();
    env.dataFolder = UserDataFolder();
    env.isAdministrator = geteuid() == 0;
    env.version = version;
    env.today = QDate::currentDate();
    env.snapshotFolders = SnapShotSearchFolders(QCoreApplication::applicationDirPath().toStdString());
    return env;
}

COskerraApp::COskerraApp(AppEnvironment environment) : env_(std::move(environment)) {}

COskerraApp::~COskerraApp() { ExitInstance(); }

std::optional<int> COskerraApp::InitInstance(const QStringList& arguments) {
    const CommandLine line = ParseCommandLine(arguments);
    // A thumbnail is drawn beside a running copy, so it takes no instance mark.
    if (line.action == CommandLine::Action::kThumbnail) return RunThumbnailCommand(line.thumbnail);

    // The mark comes first so that anything started later sees this copy running.
    lock_.Acquire(env_.runtimeFolder);

    // Only the administrator keeps the registration current on every start.
    if (env_.isAdministrator && line.action == CommandLine::Action::kRun)
        WriteDesktopRegistration(env_.dataFolder, env_.programPath);

    // Registration ends the program whether or not every file could be written.
    if (line.action == CommandLine::Action::kRegister) {
        WriteDesktopRegistration(env_.dataFolder, env_.programPath);
        return 0;
    }
    if (line.action == CommandLine::Action::kUnregister) {
        if (env_.isAdministrator) RemoveDesktopRegistration(env_.dataFolder);
        return 0;
    }

    // A document file on the command line is opened as the document; any other file is offered in
    // the lens-file dialog while the program starts empty.
    const QString named = line.file.isEmpty() ? QString() : QFileInfo(line.file).absoluteFilePath();
    const bool namedDocument = !named.isEmpty() && IsDocumentFileName(named);
    const QString offered = namedDocument ? QString() : named;
    auto opener = std::make_unique<LensFileOpener>(QFileInfo(env_.programPath).absolutePath(), env_.openDialog);
    ViewOptions viewOptions;
    viewOptions.snapshotFolders = env_.snapshotFolders;
    mainFrame_ = std::make_unique<CMainFrame>(std::move(opener), nullptr, std::move(viewOptions));
    QObject::connect(mainFrame_.get(), &CMainFrame::menuCommand, mainFrame_.get(),
                     [this](int id) { OnCommand(id); });

    startedInteractively_ = true;
    mainFrame_->show();
    mainFrame_->setAcceptDrops(true);

    RunWeeklyUpdateCheck(env_.today);

    if (namedDocument) mainFrame_->OpenDocument(named);
    if (!offered.isEmpty()) mainFrame_->ControlBar()->OpenLensPhotograph(offered);
    return std::nullopt;
}

void COskerraApp::ExitInstance() {
    mainFrame_.reset();
    lock_.Release();
}

void COskerraApp::OnCommand(int commandId) {
    switch (commandId) {
        case oskerra_command::kAppExit:
            if (mainFrame_) mainFrame_->close();
            QCoreApplication::quit();
            break;
        case oskerra_command::kAppAbout: {
            CAboutDlg about(env_.version, mainFrame_.get());
            about.exec();
            break;
        }
        case oskerra_command::kUpdateCheck:
            ShowUpdateNotice(mainFrame_.get(), env_.version);
            break;
        default:
            break;
    }
}

}  // namespace oskerra
