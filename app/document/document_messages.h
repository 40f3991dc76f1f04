// Message numbers the document hands back to its caller, which shows them (stop icon).
#pragma once

inline constexpr int kMsgNone = 0;
// The stored or new picture cannot be decoded, the view text cannot be read, or the panorama
// cannot be built; also a document file that cannot be read.
inline constexpr int kMsgPanoramaInitFailed = 61451;
// The lens-file dialog's result holds no usable picture or an unknown lens kind.
inline constexpr int kMsgPanoramaConversionFailed = 61452;
// A picture could not be saved because its folder does not exist.
inline constexpr int kMsgSavePathNotFound = 61454;
// A picture could not be saved for any other reason.
inline constexpr int kMsgSaveFailed = 61455;
