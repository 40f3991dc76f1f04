// The lens-file dialog's entry point: the caller hands a result record, the user chooses a lens
// photograph, places its lens circle and accepts, and the record comes back holding the photograph,
// the lens record and the converted panorama.
//
// Record layout: the fields keep their order and natural alignment. On 64-bit Linux the three
// pointers are 8 bytes each, so the path is followed by 4 bytes of padding: szPathName at 0,
// pLensImage at 264, pLens at 272, pPanorama at 280, nViewType at 288, 296 bytes in all. The
// static_asserts below pin it; a caller compiled against another layout does not build.
#pragma once

#include <cstddef>

class LensImage;
class LensModel;
class Panorama;
class QWidget;

#define CORVATO_API __attribute__((visibility("default")))

namespace Corvato {

struct COpenLensFile {
    char szPathName[260];   // the chosen photograph's full path, NUL-terminated
    LensImage* pLensImage;  // the photograph with its lens record; one reference for the caller
    LensModel* pLens;       // FisheyeLens or RoundLens; null for an ordinary or unconverted photograph
    Panorama* pPanorama;    // the panorama, its record and picture; one reference for the caller
    int nViewType;          // 0 ordinary photograph, 1 or 2 fisheye, 3 round lens; kept on cancel
};

static_assert(offsetof(COpenLensFile, szPathName) == 0);
static_assert(offsetof(COpenLensFile, pLensImage) == 264);
static_assert(offsetof(COpenLensFile, pLens) == 272);
static_assert(offsetof(COpenLensFile, pPanorama) == 280);
static_assert(offsetof(COpenLensFile, nViewType) == 288);
static_assert(sizeof(COpenLensFile) == 296);

// Runs the dialog modally over `parent`. Objects a reused record still holds are released first (a
// new record must be zero-filled). `fileName` is preselected when not empty; `flags` are the usual
// open-file flags (4 hides the read-only box); a size limit ≤ 0 means 800; `initialDir` is used when
// not empty. Returns 1 when a photograph was accepted and the record filled, 2 otherwise (and at once,
// without a dialog, for a null record).
CORVATO_API int DoModalOpenLensFile(QWidget* parent, const char* fileName, unsigned long flags,
                                    COpenLensFile* result, int maxFisheyeSize, int maxRoundWidth,
                                    const char* initialDir);

}  // namespace Corvato
