// A panorama for any picture a person opens: the record its comment carries, or, for a plain
// equirectangular picture as cameras, phones, ffmpeg and stitchers make them (2:1, no record), the
// whole sphere with its centre column looking forward, as those tools lay it out. Every program
// that opens pictures asks here, so that they all show such a picture alike.
#pragma once

#include "record/panorama.h"

enum class PictureRecord {
    kCarried,        // the comment holds a readable panorama record
    kAssumedSphere,  // no record and a 2:1 shape: taken as 360° × 180°, the centre column at azimuth 0
    kMissing,        // no record, and not 2:1
    kUnreadable,     // the comment starts as a panorama record does, but the record cannot be read
};

// Width twice the height, within 1 % of the width (stitchers round their sizes).
bool IsTwoToOne(int width, int height);

// The record of a plain equirectangular picture: the reset record (elevations ±90°, the curve kept)
// with both side angles at π, a full circle whose first column looks backwards, so that the centre
// column is azimuth 0.
void SetPlainSphere(PanoramaView& view);

// A panorama sharing `picture`, and in `how` where its record came from; null (with `how` saying
// why) when the picture can be shown neither way, or without a picture.
Panorama* CreatePanoramaForPicture(Bitmap24* picture, PictureRecord& how);
