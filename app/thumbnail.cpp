/*
 * Renders a document's presentation picture as a PNG thumbnail for the command line, and picks an
 * offscreen platform when no display is set. RunThumbnailCommand checks the arguments and parses
 * the size, then WriteDocumentThumbnail loads, scales and writes. It returns 2 for bad arguments
 * and 1 for any later failure.
 */
#include "thumbnail.h"

#include "document/oskerra_doc.h"
#include "document_image.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <cstdlib>

namespace oskerra {

int WriteDocumentThumbnail(const QString& documentPath, const QString& picturePath, int size) {
    if (size < 1 || size > kMaxThumbnailSize) return 2;
    COskerraDoc document;
    if (document.Load(QFile::encodeName(documentPath).toStdString()) != 0) return 1;
    const QImage presentation = PresentationImage(document);
    if (presentation.isNull()) return 1;
    const QImage thumbnail =
        presentation.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    if (thumbnail.isNull()) return 1;
    // The picture appears whole or not at all: a reader never sees half a PNG.
    QSaveFile out(picturePath);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    if (!thumbnail.save(&out, "PNG")) {
        out.cancelWriting();
        return 1;
    }
    return out.commit() ? 0 : 1;
}

int RunThumbnailCommand(const QStringList& arguments) {
    if (arguments.size() < 2 || arguments.size() > 3 || arguments[0].isEmpty() || arguments[1].isEmpty()) return 2;
    int size = kDefaultThumbnailSize;
    if (arguments.size() == 3) {
        bool ok = false;
        size = arguments[2].toInt(&ok);
        if (!ok || size < 1 || size > kMaxThumbnailSize) return 2;
    }
    return WriteDocumentThumbnail(arguments[0], arguments[1], size);
}

void ChooseHeadlessPlatformWithoutDisplay() {
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    // An empty variable counts as unset, and a platform the user already chose is left alone.
    if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace oskerra
