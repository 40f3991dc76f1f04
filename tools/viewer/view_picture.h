// The picture of a view, drawn again at any size for saving or copying, and written to a file that
// an existing one is replaced by only when the new one is complete.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class Panorama;

struct ViewDirection {
    double azimuth = 0;    // radians, the system's azimuth
    double elevation = 0;  // radians
    double zoom = 0;
};

// The view of `panorama` in `direction` at `size`, drawn as the player draws it (bilinear, held
// inside the panorama unless it is the whole sphere), without the player's panel and buttons. A
// null image, with `error` set, when it cannot be drawn.
QImage DrawViewPicture(Panorama* panorama, const ViewDirection& direction, QSize size, QString& error);

// The file types a view can be saved as, for a file dialog.
QString ViewPictureFilters();
// Writes `picture` as JPEG, PNG or BMP by the extension of `path`. Through a temporary file that
// replaces `path` only when it is complete: a failure leaves an existing file as it was.
bool WriteViewPicture(const QImage& picture, const QString& path, QString& error);
