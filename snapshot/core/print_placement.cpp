/*
 * Converts a laid-out picture's position and size into printer device pixels, and looks up the
 * paper and orientation codes for the print setup. Positions go from micrometres on the paper to
 * inches to device pixels, less the sheet's unreachable offset. Sizes scale the 300 dpi picture's
 * pixel count by the printer's dpi. Every result is clamped to the int range rather than wrapping.
 */
#include "print_placement.h"

#include "paper_table.h"

#include <algorithm>
#include <cstdint>

namespace snapshot {

namespace {

constexpr double kInchesPerUm = 0.00003937007874015748;

int Saturated(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)); }

int StretchedLength(int pixels, int printerDpi) {
    // Adding half of 300 before dividing rounds to the nearest pixel: 1001 pixels at 600 dpi give
    // (600600 + 150) / 300 = 2002.
    return Saturated((static_cast<std::int64_t>(pixels) * printerDpi + kPrintResolution / 2) / kPrintResolution);
}

int DevicePosition(int um, int printerDpi, int physicalOffset) {
    const double position = static_cast<double>(um) * printerDpi * kInchesPerUm;
    return Saturated(static_cast<std::int64_t>(std::clamp(position, -1e15, 1e15)) - physicalOffset);
}

}  // namespace

DeviceRect PrintPlacement(const LayoutSettings& layout, int pictureWidth, int pictureHeight, int printerDpiX,
                          int printerDpiY, int physicalOffsetX, int physicalOffsetY) {
    return {DevicePosition(layout.pictureX, printerDpiX, physicalOffsetX),
            DevicePosition(layout.pictureY, printerDpiY, physicalOffsetY), StretchedLength(pictureWidth, printerDpiX),
            StretchedLength(pictureHeight, printerDpiY)};
}

int PrintPaperCode(const LayoutSettings& layout) {
    return kPaperTable[static_cast<std::size_t>(SanitisedPaperIndex(layout.paperIndex))].paperCode;
}

int PrintOrientationCode(const LayoutSettings& layout) { return layout.orientation == kOrientationPortrait ? 1 : 2; }

}  // namespace snapshot
