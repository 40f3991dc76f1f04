// ombrina-viewer [options] [PANORAMA]: shows a panorama picture in a player window.
//   --size WxH      size of the player (default 1280x720)
//   --turn UNITS    keep turning horizontally (30 is a held button), for demonstrations and timing
//   --quality Q     fast, standard or sharp
//   --report-fps    print the frames per second in which the view moved, once a second
#include "viewer_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("ombrina-viewer");

    QCommandLineParser parser;
    parser.setApplicationDescription("Shows a panorama picture (JPEG or BMP with its IVP text).");
    parser.addHelpOption();
    parser.addPositionalArgument("panorama", "The panorama picture to open.", "[PANORAMA]");
    const QCommandLineOption sizeOption("size", "Size of the player.", "WxH", "1280x720");
    const QCommandLineOption turnOption("turn", "Keep turning horizontally by this many units.", "units");
    const QCommandLineOption qualityOption("quality", "fast, standard or sharp.", "quality", "standard");
    const QCommandLineOption reportOption("report-fps", "Print the drawn frames per second.");
    parser.addOptions({sizeOption, turnOption, qualityOption, reportOption});
    parser.process(application);

    int width = 1280;
    int height = 720;
    const QStringList size = parser.value(sizeOption).split('x');
    if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0) {
        width = size[0].toInt();
        height = size[1].toInt();
    }

    ViewerWindow window;
    window.show();
    // The client area below the menu is the player's: size the window so that it gets width × height.
    const int menuHeight = window.height() - window.centralWidget()->height();
    window.resize(width, height + std::max(menuHeight, 0));
    if (window.GetPlayer() == nullptr) return 1;

    const QString quality = parser.value(qualityOption);
    if (quality == "fast") {
        window.GetPlayer()->SetInterpolation(false);
        window.GetPlayer()->SetSharp(false);
    } else if (quality == "sharp") {
        window.GetPlayer()->SetSharp(true);
    }
    if (parser.isSet(reportOption)) window.ReportFrameRate();
    if (!parser.positionalArguments().isEmpty()) window.OpenFile(parser.positionalArguments().front());
    if (parser.isSet(turnOption)) window.GetPlayer()->TurnHorizontal(parser.value(turnOption).toInt(), true);
    return application.exec();
}
