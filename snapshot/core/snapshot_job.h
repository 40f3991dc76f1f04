// What the snapshot dialog, its panels and its paper preview share: the sources, the live view of
// the preview, and the layout of the picture on the paper. Lengths are micrometres.
#pragma once

#include "picture/bitmap.h"
#include "picture/ref_object.h"
#include "timed_mutex.h"

#include <array>
#include <string>

class LensImage;
class LensModel;
class Panorama;
class ViewRenderer;
class WideView;

namespace snapshot {

struct PaperRecord {
    int stringId;
    int widthUm;
    int heightUm;
    int paperCode;  // the printer's paper code (DMPAPER_*), kept for the print layout
};
// A3, B4, A4, B5, A5, B6, A6, postcard, Letter, Legal, in the order the paper list shows them.
extern const std::array<PaperRecord, 10> kPaperTable;

enum DisplayUnit : int { kUnitCentimetre = 0, kUnitInch = 1, kUnitPixel = 2 };

struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct LayoutSettings {
    int paperIndex = 0;          // into kPaperTable, always 0..9
    int orientation = 0;         // 1 portrait, 0 landscape
    int previewScale = 0;        // tenths of a percent; 0 = automatic
    int automaticScale = 100;    // tenths of a percent
    int pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;  // on the paper
    int resolution = 96;         // dpi of copied and saved pictures: 72, 96, 150 or 300
    int displayUnit = kUnitCentimetre;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    bool sharpen = false;
    bool wideView = false;
    bool frameZoomed = true;     // the dialog was maximised
    bool hasFrameRect = false;   // frameRect holds the dialog's last window rectangle
    WindowRect frameRect;
};

// The dialog owns one job for its lifetime. `mutex` guards the live view and the layout between the
// user-interface thread and the preview's motion thread.
struct SnapshotJob {
    Ref<LensImage> lensImage;
    Ref<LensModel> lensModel;
    Ref<Panorama> panorama;
    Ref<Bitmap24> plainPicture;
    bool plainPictureJob = false;  // the source is an ordinary picture

    // The live view inside the preview's frame: a view renderer for panoramas; for an ordinary
    // picture the shown window of the picture and its magnification.
    Ref<ViewRenderer> liveView;
    int plainLeft = 0, plainTop = 0, plainWidth = 0, plainHeight = 0;
    double plainMagnification = 1.0;

    LayoutSettings layout;
    TimedMutex mutex;

    std::string libraryFolder;  // the folder of libSnapShot.so, ending with "/"
    std::string sourceName;     // the source file's name without its folder
};

}  // namespace snapshot
