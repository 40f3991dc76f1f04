// A stand-in for the snapshot library with its three entry points; each answers with its own number
// so that a test can tell which one a binding found.
#include "snapshot.h"

extern "C" {
int SnapShotFromLensImage(QWidget*, LensImage*) { return 101; }
int SnapShotFromPanoramaView(QWidget*, Panorama*) { return 102; }
int SnapShotFromRegularImage(QWidget*, Bitmap24*) { return 103; }
}
