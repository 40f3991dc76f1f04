// The snapshot dialog's settings in the settings store (registry_key.h) under
// "Software\Quenta\SnapShot": read when the dialog starts, written when it closes. Every value is
// optional; a missing or unusable one leaves the default.
#pragma once

#include "snapshot_job.h"

#include <optional>

namespace snapshot {

inline constexpr const char* kSnapshotKey = "Software\\Quenta\\SnapShot";

// Reads the stored values into `layout` and then applies the paper rules (layout_rules.h), so the
// margins and picture size follow the stored paper. The paper index is kept within the table; an
// unknown unit or a resolution other than 72, 96, 150 or 300 is ignored; "WideView" is not taken
// for an ordinary picture.
void LoadLayoutSettings(LayoutSettings& layout, bool plainPicture);
// Writes the values; the frame rectangle only when the dialog is not maximised (frameZoomed false
// and hasFrameRect). False when the store cannot be written.
bool SaveLayoutSettings(const LayoutSettings& layout);

// Where the dialog goes when it opens: the stored rectangle fitted into `workArea` (its size at
// most the area's, moved inside it, never to negative coordinates), or nothing, meaning
// "maximised", when the dialog was maximised, a value is missing or the size is not positive.
std::optional<WindowRect> RestoredFrameRect(const LayoutSettings& layout, const WindowRect& workArea);

}  // namespace snapshot
