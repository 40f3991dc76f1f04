/*
 * Reads the command line with QCommandLineParser into ViewerOptions and returns whether to run, to
 * print a message and end, or to fail. Help and version are answered before any other option is
 * checked, so they work even alongside bad options. Each later check stops at the first mistake
 * through `fail`. Options are written into `options` as they pass, so on an error some fields may
 * already be set.
 */
#include "viewer_options.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

constexpr int kSmallestSide = 16;
constexpr int kLargestSide = 16384;
constexpr int kLargestTurn = 1000;

// Takes exactly "WxH" with a lowercase x: "1280x720" gives 1280 and 720, while "1280X720", "1280x"
// or "8x8" fail. On failure `width` and `height` are left untouched.
bool ParseSize(const QString& text, int& width, int& height) {
    const QStringList sides = text.split('x');
    if (sides.size() != 2) return false;
    bool okWidth = false, okHeight = false;
    const int w = sides[0].toInt(&okWidth);
    const int h = sides[1].toInt(&okHeight);
    if (!okWidth || !okHeight || w < kSmallestSide || h < kSmallestSide || w > kLargestSide || h > kLargestSide)
        return false;
    width = w;
    height = h;
    return true;
}

}  // namespace

OptionsOutcome ParseViewerOptions(const QStringList& arguments, ViewerOptions& options, QString& message) {
    // Messages name the program by the file name of the first argument, for example
    // "bin/ombrina-viewer" gives "ombrina-viewer".
    const QString program = arguments.isEmpty() ? QString("ombrina-viewer") : QFileInfo(arguments.front()).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Shows a panorama picture: a JPEG or BMP carrying its panorama record, or a plain equirectangular "
        "picture (2:1, JPEG, PNG or BMP), shown as a full sphere.");
    const QCommandLineOption helpOption({"h", "help"}, "Show this help and end.");
    const QCommandLineOption versionOption({"v", "version"}, "Show the version and end.");
    // With the default "1280x720", parser.value always yields a size to check, even when --size is
    // absent.
    const QCommandLineOption sizeOption("size", "Size of the player (default 1280x720).", "WxH", "1280x720");
    const QCommandLineOption turnOption("turn", "Keep turning horizontally by this many units (30 is a held button).",
                                        "units");
    const QCommandLineOption qualityOption("quality", "fast, standard or sharp.", "quality", "standard");
    const QCommandLineOption reportOption("report-fps", "Print the frames per second in which the view moved.");
    parser.addOptions({helpOption, versionOption, sizeOption, turnOption, qualityOption, reportOption});
    parser.addPositionalArgument("panorama", "The panorama picture to open.", "[PANORAMA]");

    // Returns kExitError so each check can end with `return fail(...)`; the message names the
    // program and points to --help.
    const auto fail = [&](const QString& text) {
        message = QString("%1: %2\nTry '%1 --help'.\n").arg(program, text);
        return OptionsOutcome::kExitError;
    };
    // parse rather than process, so an unknown option comes back here as text instead of ending
    // the process.
    if (!parser.parse(arguments)) return fail(parser.errorText());
    if (parser.isSet(helpOption)) {
        // Without an application object the parser cannot know the program's name.
        message = parser.helpText().replace("<executable_name>", program);
        return OptionsOutcome::kExitOk;
    }
    if (parser.isSet(versionOption)) {
        message = QString("%1 %2\n").arg(program, OMBRINA_VERSION);
        return OptionsOutcome::kExitOk;
    }
    // Always checked, since the size has a default.
    if (!ParseSize(parser.value(sizeOption), options.width, options.height))
        return fail(QString("--size takes WxH, each side %1 to %2 pixels").arg(kSmallestSide).arg(kLargestSide));
    if (parser.isSet(turnOption)) {
        bool ok = false;
        const int turn = parser.value(turnOption).toInt(&ok);
        // "30" passes, while "2.5", "abc" or "1001" fail.
        if (!ok || turn < -kLargestTurn || turn > kLargestTurn)
            return fail(QString("--turn takes a whole number from %1 to %2").arg(-kLargestTurn).arg(kLargestTurn));
        options.turn = turn;
    }
    options.quality = parser.value(qualityOption);
    // The comparison is case-sensitive, so "Fast" is refused.
    if (options.quality != "fast" && options.quality != "standard" && options.quality != "sharp")
        return fail("--quality takes fast, standard or sharp");
    options.reportFrameRate = parser.isSet(reportOption);
    const QStringList positional = parser.positionalArguments();
    // More than one positional argument is an error; none leaves `panorama` empty, so the window
    // starts empty.
    if (positional.size() > 1) return fail("give at most one panorama picture");
    if (!positional.isEmpty()) options.panorama = positional.front();
    return OptionsOutcome::kRun;
}
