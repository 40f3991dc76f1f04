// libSnapShot.so: frames a still picture of a panorama, a lens photograph or an ordinary picture on
// paper and prints it, copies it to the clipboard or saves it as BMP or JPEG.
//
// Each entry point opens one modal dialog over `owner` and returns when the user closes it. The
// library takes a reference to the object it is given and releases it when the dialog ends; the
// caller keeps its own. The main program loads the library at run time and looks the entry points
// up by these plain C names (the regular-image entry has no stdcall decoration on this platform).
#pragma once

class QWidget;
class LensImage;
class Panorama;
class Bitmap24;

extern "C" {
// The dialog's end code (1001 printed, 1002 copied, 1003 saved and closed; 2 closed; 1000 all
// cancelled), or 2 when the dialog could not be prepared.
__attribute__((visibility("default"))) int SnapShotFromLensImage(QWidget* owner, LensImage* image);
// Always 2.
__attribute__((visibility("default"))) int SnapShotFromPanoramaView(QWidget* owner, Panorama* panorama);
// Always 2.
__attribute__((visibility("default"))) int SnapShotFromRegularImage(QWidget* owner, Bitmap24* picture);
}

// The function types the main program looks up.
using SnapShotFromLensImageFn = int (*)(QWidget*, LensImage*);
using SnapShotFromPanoramaViewFn = int (*)(QWidget*, Panorama*);
using SnapShotFromRegularImageFn = int (*)(QWidget*, Bitmap24*);
