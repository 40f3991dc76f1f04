// Where a panorama sits on the whole sphere, in the terms other 360° viewers read from a picture's
// photo-sphere (GPano) metadata: the full 360° × 180° picture it would be a part of at its own pixel
// scale, the place of the picture in it, and the direction a viewer should look first.
#pragma once

struct PanoramaView;

struct PhotoSphereLayout {
    int fullWidth = 0;   // 360° at the panorama's horizontal scale
    int fullHeight = 0;  // 180° at its vertical scale
    int croppedWidth = 0;
    int croppedHeight = 0;
    int croppedLeft = 0;  // column of the picture's first column in the full picture
    int croppedTop = 0;   // row of the picture's top line in the full picture
    // The first view, in degrees: heading clockwise (to the right) from the full picture's centre
    // column, in [0, 360); pitch upwards, only when the record carries a view of its own.
    int headingDegrees = 0;
    bool hasPitch = false;
    int pitchDegrees = 0;
};

// The layout of a `width` × `height` panorama whose record is `view`. The full picture's centre
// column stands for azimuth 0 whenever the panorama fits between its edges; a panorama that would
// run across them (every full circle) is centred instead, and the heading says where to look. False
// for a record no equirectangular sphere can hold: a non-finite angle, an empty range, an elevation
// beyond a pole, or sizes out of range.
[[nodiscard]] bool DescribePhotoSphere(const PanoramaView& view, int width, int height, PhotoSphereLayout& layout);
