// libSnapShot.so's entry points: each hands its object to the shared export flow with the real
// print and save dialogs.
#include "snapshot.h"

#include "export_flow.h"

extern "C" {

int SnapShotFromLensImage(QWidget* owner, LensImage* image) {
    snapshot::SnapshotSource source;
    source.lensImage = image;
    return snapshot::RunSnapshotExport(owner, source, snapshot::RealOutputDialogs());
}

int SnapShotFromPanoramaView(QWidget* owner, Panorama* panorama) {
    snapshot::SnapshotSource source;
    source.panorama = panorama;
    return snapshot::RunSnapshotExport(owner, source, snapshot::RealOutputDialogs());
}

int SnapShotFromRegularImage(QWidget* owner, Bitmap24* picture) {
    snapshot::SnapshotSource source;
    source.picture = picture;
    return snapshot::RunSnapshotExport(owner, source, snapshot::RealOutputDialogs());
}

}
