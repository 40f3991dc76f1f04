// The dialog's first page, 撮影画像: the lens photograph preview with its lens circle, the lens
// information list, the rotation slider, the picture-quality knob, the comparison button, the
// button that finds the lens circle on the photograph and the link to the lens maker's page.
#pragma once

#include "corvato_filters.h"
#include "lens_info_file.h"
#include "photo_conversion.h"

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace corvato {

class FilterKnob;
class ImagePreview;
class LensLink;

class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    // `dialog` receives kUmLensChanged (long parameter: the list index) when the lens changes.
    SettingsPanel(QObject* dialog, QWidget* parent = nullptr);
    ~SettingsPanel() override;

    // Lists the lens information files of `folder` in list order, selects the lens stored as chosen
    // last (else the first) and posts kUmLensChanged for it. An empty folder gives an empty list.
    bool ReadLensInformation(const std::string& folder);
    const std::vector<LensInfo>& Lenses() const { return lenses_; }
    // The selected list index; -1 while the list is empty.
    int CurrentLensIndex() const;

    // Shows the photograph of `state` with its lens circle (null: nothing). The panel keeps the
    // pointer until the next call; the state belongs to the dialog.
    void ShowPhoto(LensPhotoState* state);
    // After a lens change: the rotation slider is usable only for a lens that converts and is not
    // round, and goes back to 0; the link shows the lens's page; the filter preview is recomputed.
    void LensChosen(const LensInfo& lens);

    // What the conversion applies: the selected filter profile (0: none) and the rotation slider.
    int FilterProfile() const { return profile_; }
    int RotationPosition() const;
    // The rotation slider's angle in radians.
    double RotationAngle() const;

    // For the image comparison: the unfiltered view picture turned by the current rotation (null
    // without a photograph) and the filter measurement made on the view picture.
    Ref<Bitmap24> ComparisonPicture() const;
    FilterParams ViewFilterParams() const;

    // The number of filter profiles, and so of knob positions.
    int ProfileCount() const { return profileCount_; }

    ImagePreview* Preview() const { return preview_; }
    FilterKnob* Knob() const { return knob_; }
    QSlider* RotationSlider() const { return rotation_; }
    QComboBox* LensList() const { return lensList_; }
    LensLink* Link() const { return link_; }
    QPushButton* CompareButton() const { return compare_; }
    QPushButton* DetectButton() const { return detect_; }

signals:
    // The comparison button was pressed while a photograph is shown.
    void compareRequested();
    // Another filter profile was selected (by the knob or by kPmSelectProfile).
    void profileChanged(int profile);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RefreshControls();
    void LayOutControls();
    void SelectProfile(int profile);
    void KnobTurned(int position);
    void RotationActionTriggered(int action);
    void RotationChanged(int position);
    // Looks for the lens circle on the photograph and places it there, or says why it cannot.
    void DetectCircle();

    QObject* dialog_;
    std::vector<LensInfo> lenses_;
    LensPhotoState* state_ = nullptr;
    int profile_ = 0;
    int profileCount_ = 1;
    QLabel* zoomLabel_ = nullptr;
    QComboBox* zoomList_ = nullptr;
    QLabel* qualityLabel_ = nullptr;
    FilterKnob* knob_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* detect_ = nullptr;
    QLabel* lensLabel_ = nullptr;
    QComboBox* lensList_ = nullptr;
    QLabel* rotationLabel_ = nullptr;
    QSlider* rotation_ = nullptr;
    LensLink* link_ = nullptr;
    ImagePreview* preview_ = nullptr;
};

}  // namespace corvato
