// Opening a panorama picture: a JPEG or BMP whose comment carries the panorama's IVP text.
#pragma once

#include "record/panorama.h"

#include <QString>

struct OpenedPanorama {
    Ref<Panorama> panorama;
    QString error;  // why it could not be opened; empty on success
};

OpenedPanorama OpenPanoramaFile(const QString& path);
