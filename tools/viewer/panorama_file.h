// Opening a panorama picture: a JPEG or BMP whose comment carries the panorama record, or a plain
// equirectangular picture (2:1, JPEG, PNG or BMP) shown as the whole sphere.
#pragma once

#include "record/panorama.h"

#include <QString>

struct OpenedPanorama {
    Ref<Panorama> panorama;
    QString error;  // why it could not be opened; empty on success
    QString note;   // what was assumed about the picture; empty when its record said everything
};

OpenedPanorama OpenPanoramaFile(const QString& path);
