// What a change of paper or orientation does to the layout: the margins follow the sheet and the
// picture is kept on the printable part of it, never smaller than 3 cm.
#pragma once

#include "snapshot_job.h"

namespace snapshot {

inline constexpr int kMinimumPictureUm = 30000;

// 3 % of the sheet's shorter side, in whole micrometres (A3: 8910).
int MarginForPaper(int paperIndex);

// Sets the four margins from the current paper and limits the picture's width and height to the
// sheet (in the current orientation) less both margins, then raises each to at least 3 cm.
// A paper index outside the table is first brought back to A3.
void ApplyPaperChange(LayoutSettings& layout);

// The layout of a fresh dialog: A3 landscape, automatic preview scale, 96 dpi, centimetres, the
// margins of A3 and the picture covering the printable part of the sheet.
LayoutSettings DefaultLayout();

}  // namespace snapshot
