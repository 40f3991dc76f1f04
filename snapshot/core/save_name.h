// The name a snapshot is saved under and how it is written.
#pragma once

#include "picture/bitmap.h"

#include <QString>

#include <string>

namespace snapshot {

// The save dialog's filters (string 601): 1 BMP, 2 JPEG.
inline constexpr int kSaveFilterBmp = 1;
inline constexpr int kSaveFilterJpeg = 2;
inline constexpr int kSavedJpegQuality = 80;

// The chosen name with the filter's extension appended unless it already has it (any case):
// "jpg" or "jpeg" for JPEG, "bmp" for BMP ("x.JPEG" stays, "x.png" becomes "x.png.jpg").
std::string SaveNameWithExtension(const std::string& name, int filterIndex);

// The name offered in the save dialog (string 602): the source name without folder and extension
// followed by "のスナップ".
QString DefaultSaveName(const std::string& sourceName);

// The loading note while the dialog is prepared (string 501): the quoted file name without folder.
QString LoadingNoteText(const std::string& sourceName);
// The print job's name (string 503): the file name without folder, with its extension.
QString PrintDocumentName(const std::string& sourceName);

// The source name without its folder (either separator) and without its last extension.
std::string SourceBaseName(const std::string& sourceName);

// Writes `picture` to `path` (the format by its extension, JPEG at quality 80). The bytes go to a
// file beside the old one, which is replaced only when everything is written: a failure keeps the
// old file. Windows error code (0 success).
int SaveSnapshotPicture(Bitmap24& picture, const std::string& path);

}  // namespace snapshot
