// The paper sheets the snapshot dialog offers, the preview scales of its paper bar, and the sizes a
// sheet has in the chosen orientation. Lengths are micrometres.
#pragma once

#include "snapshot_job.h"

#include <QString>

#include <array>

namespace snapshot {

inline constexpr int kPaperCount = static_cast<int>(kPaperTable.size());
inline constexpr int kOrientationLandscape = 0;
inline constexpr int kOrientationPortrait = 1;

// A paper index from outside (the settings store, a combo box): anything outside the table gives
// the first sheet (A3), so that a damaged setting never indexes past the table.
int SanitisedPaperIndex(long long index);

// Width and height of the sheet as it lies: portrait keeps the table's values, landscape swaps them.
struct PaperSize {
    int widthUm = 0;
    int heightUm = 0;
};
PaperSize PaperSizeInOrientation(int paperIndex, int orientation);

// The paper list's text for an entry of the table (strings 101 to 110).
QString PaperName(int paperIndex);

// The preview scales of the paper bar's list, in tenths of a percent; 0 stands for "automatic".
inline constexpr std::array<int, 8> kPreviewScales{0, 100, 250, 500, 750, 1000, 2000, 4000};
// The list entry for a scale: string 201 with (automaticScale + 5) / 10 for the automatic entry,
// otherwise "%3d%%" of scale / 10.
QString PreviewScaleText(int scale, int automaticScale);

}  // namespace snapshot
