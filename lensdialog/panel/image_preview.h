// The photograph preview of the settings panel: the view picture (filtered and turned as chosen)
// at a fitting zoom, the lens circle in yellow over it, and editing of the circle with the mouse
// and the arrow keys. The edits go straight into the dialog's lens record.
#pragma once

#include "corvato_filters.h"
#include "lens_settings.h"
#include "picture/bitmap.h"
#include "preview_geometry.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QTimer>

namespace corvato {

struct LensPhotoState;

class ImagePreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ImagePreview(QWidget* parent = nullptr);
    ~ImagePreview() override;

    // Shows the photograph of `state` (null: nothing); the state belongs to the dialog and must
    // outlive its use here. Makes the view picture, scrolls to the top left and redraws.
    void SetPhoto(LensPhotoState* state);
    // The filter profile previewed (0: none) and the turn of the rotation slider, radians. Both
    // take effect at the next RefreshFilterPreview.
    void SetFilterProfile(int profile) { profile_ = profile; }
    void SetRotation(double angle) { angle_ = angle; }
    // 0 for automatic fit, else percent; false (nothing changes) outside 0 … 1000.
    bool SetZoom(int percent);

    // Measures the filter on the view picture, filters and turns what is shown, lays the picture
    // out and redraws.
    void RefreshFilterPreview();

    // For the image comparison: the unfiltered view picture turned by the current rotation (a new
    // picture; null without a photograph), and the filter measurement made on the view picture.
    Ref<Bitmap24> ComparisonPicture() const;
    FilterParams ViewFilterParams() const { return params_; }

    // Puts the lens circle where `placement` says (photograph pixels, unturned, as the lens record
    // keeps them) as an edit would, and redraws. False when the photograph has no circle to place.
    bool PlaceCircle(const LensPlacement& placement);

    // What the window shows and holds, for the panel and for tests.
    const PreviewPlacement& Placement() const { return placement_; }
    int SelectedPart() const { return part_; }
    bool CircleModified() const { return modified_; }
    const QImage& BackBuffer() const { return backBuffer_; }

signals:
    // An edit of the lens circle has ended (button released or keys paused) with the circle moved.
    void circleEdited();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool HasCircle() const;
    // The lens record as the window shows it (turned with the picture).
    PreviewCircle ShownCircle() const;
    // Writes an edited shown circle back into the lens record, turning the centre back.
    void StoreCircle(const PreviewCircle& before, const PreviewCircle& after);
    // Whether a fisheye circle now runs off the photograph (which allows only quarter turns).
    void NoteCircleExceeds();
    void LayOut();
    void Redraw();
    void DrawCircle(class QPainter& painter) const;
    void UpdateCursor();

    LensPhotoState* state_ = nullptr;
    Ref<Bitmap24> view_;          // the unfiltered view picture
    QImage shown_;                // the view picture filtered and turned, top-down
    int shownWidth_ = 0;          // the photograph's size as shown (turned)
    int shownHeight_ = 0;
    FilterParams params_{};
    int profile_ = 0;
    double angle_ = 0;
    int zoom_ = 0;
    PreviewPlacement placement_;
    QImage backBuffer_;
    int part_ = kPartNone;
    bool dragging_ = false;
    bool scrolling_ = false;
    bool modified_ = false;
    bool layingOut_ = false;
    QPoint scrollAnchor_;
    QPoint scrollAnchorValue_;
    QTimer keyPause_;
};

}  // namespace corvato
