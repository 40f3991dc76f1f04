// The private message numbers of the lens-file dialog, its loader thread, its settings panel and its
// preview, in one table.
#pragma once

#include "window_message.h"

namespace corvato {

// To the dialog.
inline constexpr unsigned kUmPhotoLoaded = kWmApp + 1001;      // word: Bitmap24* (one reference); long: lens index
inline constexpr unsigned kUmMakePreview = kWmApp + 1002;      // long: lens index
inline constexpr unsigned kUmLensChanged = kWmApp + 1003;      // long: the newly chosen lens index
inline constexpr unsigned kUmRestorePlacement = kWmApp + 1010;
// To the loader thread, which takes only numbers from kTmFirst to kTmLast.
inline constexpr unsigned kTmLoadPhoto = kWmApp + 1501;        // the path is in the shared buffer
inline constexpr unsigned kTmQuit = kWmApp + 1503;
inline constexpr unsigned kTmFirst = kWmApp + 1500;
inline constexpr unsigned kTmLast = kWmApp + 1599;
// To the settings panel.
inline constexpr unsigned kPmSelectProfile = kWmApp + 10;      // word: (profile + 13) mod N
inline constexpr unsigned kPmRefreshPreview = kWmApp + 1004;
// To the preview.
inline constexpr unsigned kVmKeyPauseEnded = kWmApp + 2001;
inline constexpr unsigned kVmRedraw = kWmApp + 2002;
// To the file browser's thumbnail cache, from its worker: thumbnails are waiting to be handed out.
inline constexpr unsigned kBmThumbnailsMade = kWmApp + 3001;

// The offset that puts filter profile 0 at the knob's start position.
inline constexpr int kProfilePositionOffset = 13;

}  // namespace corvato
