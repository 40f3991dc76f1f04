// `oskerra --thumbnail IN.pan OUT.png [SIZE]`: the desktop's thumbnailer. It draws the document's
// presentation picture with its longer side SIZE pixels (256 when not given) and writes it as PNG.
// No window is ever made.
#pragma once

#include <QString>
#include <QStringList>

namespace oskerra {

inline constexpr int kDefaultThumbnailSize = 256;
inline constexpr int kMaxThumbnailSize = 4096;

// 0 when OUT was written; otherwise non-zero, and OUT is left as it was (not made, or untouched).
int WriteDocumentThumbnail(const QString& documentPath, const QString& picturePath, int size);

// The arguments after --thumbnail; a missing path or a size that is not a number from 1 to
// kMaxThumbnailSize fails (2) without touching anything.
int RunThumbnailCommand(const QStringList& arguments);

// Before the application object exists: a thumbnailer runs where there is no display (a session
// service, a build machine), so without one it draws on the offscreen platform.
void ChooseHeadlessPlatformWithoutDisplay();

}  // namespace oskerra
