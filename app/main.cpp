// oskerra: the panorama program. `oskerra [FILE]` starts it and offers FILE in the lens-file
// dialog; `oskerra --regserver` registers it with the desktop and ends.
#include "oskerra_app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("oskerra");
    oskerra::COskerraApp app(oskerra::ProcessEnvironment(OMBRINA_VERSION));
    if (const auto code = app.InitInstance(application.arguments().mid(1))) return *code;
    const int code = application.exec();
    app.ExitInstance();
    return code;
}
