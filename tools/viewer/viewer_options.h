// The viewer's command line, read before any window-system object exists: --help, --version and
// mistakes are answered on a machine without a display too.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct ViewerOptions {
    int width = 1280;  // the player's size
    int height = 720;
    std::optional<int> turn;  // keep turning horizontally by this many units
    QString quality = "standard";
    bool reportFrameRate = false;
    QString panorama;  // empty: start with an empty window
};

enum class OptionsOutcome {
    kRun,        // show the window
    kExitOk,     // `message` (help or version) goes to standard output
    kExitError,  // `message` goes to standard error
};

// `arguments` starts with the program's name.
OptionsOutcome ParseViewerOptions(const QStringList& arguments, ViewerOptions& options, QString& message);
