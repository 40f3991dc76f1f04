// The snapshot dialog's pictures, drawn with vectors at any size: the window icon (a sheet with a
// panorama on it) and the sheets on the orientation buttons.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace snapshot {

// The dialog's icon at the usual sizes (16 … 64 pixels).
QIcon DialogIcon();
// A sheet of paper, landscape (wider than tall) or portrait, with a folded corner and a small
// landscape printed on it, `size` pixels square; transparent around the sheet.
QPixmap OrientationPicture(bool portrait, int size);
// The information sign of the completion dialog, `size` pixels square.
QPixmap InformationSign(int size);

}  // namespace snapshot
