// Where the picture goes on the printed page, in the printer's device pixels.
#pragma once

#include "snapshot_job.h"

namespace snapshot {

inline constexpr int kPrintResolution = 300;  // printed pictures are always made at 300 dpi

struct DeviceRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DeviceRect&) const = default;
};

// The picture of pictureWidth × pictureHeight pixels (made at 300 dpi) stretched to
// (width × printer dpi + 150) / 300 on each axis, at the picture's position on the paper converted
// to printer pixels less the printer's physical offset (the part of the sheet it cannot reach).
DeviceRect PrintPlacement(const LayoutSettings& layout, int pictureWidth, int pictureHeight, int printerDpiX,
                          int printerDpiY, int physicalOffsetX, int physicalOffsetY);

// The platform's paper code and orientation code (portrait 1, landscape 2) for the print setup.
int PrintPaperCode(const LayoutSettings& layout);
int PrintOrientationCode(const LayoutSettings& layout);

}  // namespace snapshot
