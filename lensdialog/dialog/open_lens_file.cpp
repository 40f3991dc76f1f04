/*
 * Fills the caller's COpenLensFile from one modal run of COpenCorvato. References held by a reused
 * record are released, the arguments become a DialogSetup, and on acceptance the path is copied
 * and each result is retained once more for the caller, because the dialog's own references go
 * when it is destroyed at return.
 */
#include "open_lens_file.h"

#include "lens/lens_image.h"
#include "lens/lens_model.h"
#include "open_corvato.h"
#include "record/panorama.h"

#include <algorithm>
#include <cstring>

namespace Corvato {

int DoModalOpenLensFile(QWidget* parent, const char* fileName, unsigned long flags, COpenLensFile* result,
                        int maxFisheyeSize, int maxRoundWidth, const char* initialDir) {
    if (result == nullptr) return 2;
    // A record handed in again still holds the objects of its last use: they are the caller's
    // references, given back here whatever the user does next.
    std::memset(result->szPathName, 0, sizeof result->szPathName);
    ReleaseAndClear(result->pLensImage);
    ReleaseAndClear(result->pLens);
    ReleaseAndClear(result->pPanorama);

    corvato::DialogSetup setup;
    if (fileName != nullptr) setup.fileName = fileName;
    setup.flags = flags;
    // Example: maxFisheyeSize 0 and maxRoundWidth 1200 give limits {800, 1200}.
    setup.limits = {maxFisheyeSize > 0 ? maxFisheyeSize : 800, maxRoundWidth > 0 ? maxRoundWidth : 800};
    if (initialDir != nullptr) setup.initialDir = initialDir;
    corvato::COpenCorvato dialog(parent, std::move(setup));
    const int answer = dialog.Run();
    if (answer != 1) return 2;
    const std::string& path = dialog.PathName();
    // The path is cut to 259 bytes so the terminating NUL always fits.
    const std::size_t length = std::min(path.size(), sizeof result->szPathName - 1);
    std::memcpy(result->szPathName, path.data(), length);
    result->szPathName[length] = '\0';
    result->pLensImage = Retained(dialog.ResultLensImage());
    result->pLens = Retained(dialog.ResultLens());
    result->pPanorama = Retained(dialog.ResultPanorama());
    result->nViewType = dialog.ViewType();
    return 1;
}

}  // namespace Corvato
