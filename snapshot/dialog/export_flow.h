// What each entry point does: keep a reference to the given object, prepare the job with the owner
// disabled and the loading note up, run the dialog and give the reference back.
#pragma once

#include "output_dialogs.h"

#include <string>

class Bitmap24;
class LensImage;
class Panorama;
class QWidget;

namespace snapshot {

// Exactly one member is set by an entry point; none set is refused like a failed preparation.
struct SnapshotSource {
    LensImage* lensImage = nullptr;
    Panorama* panorama = nullptr;
    Bitmap24* picture = nullptr;
};

// The entry points' result: the dialog's end code for a lens photograph, always 2 for the others,
// and 2 when the dialog could not be prepared (after telling the user, string 10001). The lens
// files a photograph without a lens needs are read from the library's own folder.
int RunSnapshotExport(QWidget* owner, const SnapshotSource& source, const OutputDialogs& dialogs);
// The same with the folder of "lens.ivl" and "LensLock.ini" given (ending with "/").
int RunSnapshotExport(QWidget* owner, const SnapshotSource& source, const OutputDialogs& dialogs,
                      const std::string& libraryFolder);

// The name the loading note and the output commands show: the source's file name without its
// folder, or empty when it has none.
std::string SourceFileName(const SnapshotSource& source);

}  // namespace snapshot
