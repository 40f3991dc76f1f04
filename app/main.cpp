// oskerra: the panorama program. `oskerra [FILE]` starts it, opening FILE when it is a document
// (.pan) and otherwise offering it in the lens-file dialog; `oskerra --regserver` registers it with
// the desktop and ends; `oskerra --thumbnail IN.pan OUT.png [SIZE]` draws a thumbnail and ends.
#include "oskerra_app.h"
#include "thumbnail.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstring>

namespace {

bool AsksForThumbnail(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--thumbnail") == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The thumbnailer makes no window and takes no instance mark: it may run beside the program.
    if (AsksForThumbnail(argc, argv)) {
        oskerra::ChooseHeadlessPlatformWithoutDisplay();
        QGuiApplication application(argc, argv);
        return oskerra::RunThumbnailCommand(oskerra::ParseCommandLine(application.arguments().mid(1)).thumbnail);
    }
    QApplication application(argc, argv);
    application.setApplicationName("oskerra");
    oskerra::COskerraApp app(oskerra::ProcessEnvironment(OMBRINA_VERSION));
    if (const auto code = app.InitInstance(application.arguments().mid(1))) return *code;
    const int code = application.exec();
    app.ExitInstance();
    return code;
}
