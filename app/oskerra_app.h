// The program object: the start-up sequence, the menu commands and the exit.
#pragma once

#include "command_line.h"
#include "instance_lock.h"
#include "lens_file_opener.h"
#include "main_frame.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oskerra {

// Everything the start-up takes from outside, so that tests can run it in a sandbox.
struct AppEnvironment {
    QString programPath;     // the program file; its folder holds the sample pictures
    QString runtimeFolder;   // where the instance mark lies
    QString dataFolder;      // the user's XDG data folder, for the desktop registration
    bool isAdministrator = false;
    QString version;
    QDate today;
    OpenLensFileFunction openDialog = &Corvato::DoModalOpenLensFile;
    // Where the view looks for the snapshot library; not looked for when unset.
    std::optional<std::vector<std::string>> snapshotFolders;
};

// The environment of the real program: paths from the process, today's date, the real dialog.
AppEnvironment ProcessEnvironment(const QString& version);

class COskerraApp {
public:
    explicit COskerraApp(AppEnvironment environment);
    ~COskerraApp();

    // Runs the start-up. Nothing when the program goes on into its event loop; otherwise the code
    // it ends with at once.
    std::optional<int> InitInstance(const QStringList& arguments);
    // Drops the instance mark; the main window is closed by then.
    void ExitInstance();

    CMainFrame* MainFrame() const { return mainFrame_.get(); }
    const InstanceLock& Lock() const { return lock_; }
    bool StartedInteractively() const { return startedInteractively_; }

    void OnCommand(int commandId);

private:
    AppEnvironment env_;
    InstanceLock lock_;
    std::unique_ptr<CMainFrame> mainFrame_;
    bool startedInteractively_ = false;
};

}  // namespace oskerra
