// ombrina-viewer [options] [PANORAMA]: shows a panorama picture in a player window (see --help).
#include "viewer_options.h"
#include "viewer_window.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Qt ends the process with an abort when it finds no display; a person deserves a sentence.
bool DisplayAvailable() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    ViewerOptions options;
    QString message;
    switch (ParseViewerOptions(ArgumentsOf(argc, argv), options, message)) {
        case OptionsOutcome::kExitOk: std::fputs(message.toLocal8Bit().constData(), stdout); return 0;
        case OptionsOutcome::kExitError: std::fputs(message.toLocal8Bit().constData(), stderr); return 2;
        case OptionsOutcome::kRun: break;
    }
    if (!DisplayAvailable()) {
        std::fputs("ombrina-viewer: no display to show a window on (DISPLAY is not set); "
                   "'ombrina view' draws views without one\n",
                   stderr);
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName("ombrina-viewer");
    QApplication::setApplicationVersion(OMBRINA_VERSION);

    ViewerWindow window;
    if (window.GetPlayer() == nullptr) {
        std::fputs("ombrina-viewer: the player window could not be made\n", stderr);
        return 1;
    }
    window.show();
    // Without a window manager (a bare X server) nobody else makes the window active, and shortcuts
    // need an active window.
    window.activateWindow();
    window.ResizePlayer(options.width, options.height);

    if (options.quality == "fast") {
        window.GetPlayer()->SetInterpolation(false);
        window.GetPlayer()->SetSharp(false);
    } else if (options.quality == "sharp") {
        window.GetPlayer()->SetSharp(true);
    }
    if (options.reportFrameRate) window.ReportFrameRate();
    if (!options.panorama.isEmpty()) window.OpenFile(options.panorama);
    if (options.turn) window.GetPlayer()->TurnHorizontal(*options.turn, true);
    return application.exec();
}
