/*
 * Builds the lens settings panel and keeps its controls, the ImagePreview and the dialog in step.
 * A lens choice reaches the dialog as a posted kUmLensChanged message, and LensChosen and
 * ShowPhoto push the profile and rotation into the preview before it redraws. Rotation changes
 * post kPmRefreshPreview to the panel itself, and kPmSelectProfile sets the knob from outside.
 * While a photograph state is shown, the rotation slider is held to AllowedRotationPosition, both
 * on slider actions and after a circle edit. A detected circle is handed to the preview, which
 * places it as an edit would.
 */
#include "settings_panel.h"

#include "corvato_strings.h"
#include "dialog_messages.h"
#include "filter_knob.h"
#include "image_preview.h"
#include "kestrin_profiles.h"
#include "lens/round_lens.h"
#include "lens_circle_detect.h"
#include "lens_link.h"
#include "lens_settings_store.h"
#include "message_box.h"
#include "photo_rotation.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>

#include <algorithm>

namespace corvato {

namespace {

// Percent, in list order; 0 is the automatic fit.
constexpr int kZoomChoices[] = {0, 10, 25, 50, 75, 100, 200, 400};

// The slider runs −100 … 100 with page steps and ticks every 25. Positions become angles through
// RotationAngleForPosition.
constexpr int kRotationLimit = 100;
constexpr int kRotationPage = 25;
// While a fisheye circle runs off the photograph the slider moves by whole quarter turns.
constexpr int kQuarterTurnStep = 100;

constexpr int kQualityLabelWidth = 80;
constexpr int kLensListWidth = 320;
constexpr int kRotationLabelWidth = 26;
constexpr int kRotationSliderWidth = 24;

// Only these view types are held to quarter turns in RotationActionTriggered.
bool IsFisheye(int viewType) { return viewType == 1 || viewType == 2; }

}  // namespace

SettingsPanel::SettingsPanel(QObject* dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
    InitKestrinProfiles();
    // Read before the knob is built, since FilterKnob is given the count.
    profileCount_ = kKestrinProfileCount;

    zoomLabel_ = new QLabel(QString::fromUtf8("ズーム倍率:"), this);
    zoomList_ = new QComboBox(this);
    // Each entry holds its percent as item data, which the zoom handler passes to SetZoom.
    for (int zoom : kZoomChoices)
        zoomList_->addItem(zoom == 0 ? CorvatoStrings().Text(corvato_string::kZoomAutomatic)
                                     : QString::asprintf("%3d%%", zoom),
                           zoom);
    qualityLabel_ = new QLabel(QString::fromUtf8("画質調整:"), this);
    knob_ = new FilterKnob(profileCount_, this);
    // Knob positions are encoded profile numbers; the knob starts at the position for profile 0.
    knob_->setValue(EncodeProfileNumber(0));
    compare_ = new QPushButton(QString::fromUtf8("比較..."), this);
    detect_ = new QPushButton(QString::fromUtf8("円を検出"), this);
    detect_->setToolTip(QString::fromUtf8("写真の中からレンズの円を探して合わせます"));
    lensLabel_ = new QLabel(QString::fromUtf8("レンズ種別:"), this);
    lensList_ = new QComboBox(this);
    rotationLabel_ = new QLabel(QString::fromUtf8("回転"), this);
    rotation_ = new QSlider(Qt::Vertical, this);
    rotation_->setRange(-kRotationLimit, kRotationLimit);
    rotation_->setSingleStep(1);
    rotation_->setPageStep(kRotationPage);
    rotation_->setTickPosition(QSlider::TicksBothSides);
    rotation_->setTickInterval(kRotationPage);
    // −100 at the top, and the up keys move towards it.
    rotation_->setInvertedAppearance(true);
    rotation_->setInvertedControls(true);
    link_ = new LensLink(this);
    preview_ = new ImagePreview(this);

    qualityLabel_->adjustSize();
    // Labels and buttons are sized once here, and LayOutControls only moves them.
    qualityLabel_->resize(kQualityLabelWidth, qualityLabel_->height());
    lensLabel_->adjustSize();
    rotationLabel_->adjustSize();
    rotationLabel_->resize(std::max(rotationLabel_->width(), kRotationLabelWidth), rotationLabel_->height());
    compare_->resize(kQualityLabelWidth, compare_->sizeHint().height());
    detect_->resize(kQualityLabelWidth, detect_->sizeHint().height());

    connect(compare_, &QPushButton::clicked, this, [this] {
        // Compare is emitted only while a photograph is shown.
        if (state_ != nullptr && state_->photo) emit compareRequested();
    });
    connect(detect_, &QPushButton::clicked, this, &SettingsPanel::DetectCircle);
    connect(lensList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A cleared list reports −1, which is not sent to the dialog.
        if (index >= 0) PostWindowMessage(dialog_, kUmLensChanged, 0, index);
    });
    connect(zoomList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) preview_->SetZoom(zoomList_->itemData(index).toInt());
    });
    connect(knob_, &QAbstractSlider::valueChanged, this, &SettingsPanel::KnobTurned);
    connect(rotation_, &QAbstractSlider::actionTriggered, this, &SettingsPanel::RotationActionTriggered);
    connect(rotation_, &QAbstractSlider::valueChanged, this, &SettingsPanel::RotationChanged);
    // A fisheye circle moved off the photograph allows only quarter turns from then on.
    connect(preview_, &ImagePreview::circleEdited, this, [this] {
        // Setting the value emits valueChanged only when it differs, which leads through
        // RotationChanged to a redraw.
        if (state_ != nullptr) rotation_->setValue(AllowedRotationPosition(*state_, rotation_->value()));
    });
    RefreshControls();
    LayOutControls();
}

SettingsPanel::~SettingsPanel() = default;

bool SettingsPanel::ReadLensInformation(const std::string& folder) {
    lenses_ = ListLensInfoFiles(folder);
    // Signals are blocked while the list is rebuilt, so the dialog hears of the choice only once,
    // through the explicit post below.
    const QSignalBlocker quiet(lensList_);
    lensList_->clear();
    for (const LensInfo& lens : lenses_) lensList_->addItem(QString::fromStdString(lens.name));
    // An empty folder leaves the list empty and posts nothing, yet still returns true.
    if (lenses_.empty()) return true;
    // The stored lens type is matched as a name prefix; without a match the first lens is chosen.
    const int stored = FindLensByNamePrefix(lenses_, StoredLensType());
    lensList_->setCurrentIndex(stored >= 0 ? stored : 0);
    PostWindowMessage(dialog_, kUmLensChanged, 0, lensList_->currentIndex());
    return true;
}

int SettingsPanel::CurrentLensIndex() const { return lensList_->currentIndex(); }

void SettingsPanel::ShowPhoto(LensPhotoState* state) {
    state_ = state;
    // Profile and rotation are pushed before SetPhoto, so the preview holds the panel's choices
    // from the start.
    preview_->SetFilterProfile(profile_);
    preview_->SetRotation(RotationAngle());
    preview_->SetPhoto(state);
    RefreshControls();
}

void SettingsPanel::LensChosen(const LensInfo& lens) {
    // Rotation is offered only for lenses that convert and whose view type is not 3.
    const bool turns = !lens.dontConvert && lens.viewType != 3;
    rotation_->setEnabled(turns);
    rotationLabel_->setEnabled(turns);
    {
        // Resetting with signals blocked keeps RotationChanged from posting a second refresh; the
        // refresh below covers it.
        const QSignalBlocker quiet(rotation_);
        rotation_->setValue(0);
    }
    link_->SetLens(QString::fromStdString(lens.name), QString::fromStdString(lens.url));
    preview_->SetFilterProfile(profile_);
    preview_->SetRotation(RotationAngle());
    preview_->RefreshFilterPreview();
}

int SettingsPanel::RotationPosition() const { return rotation_->value(); }

double SettingsPanel::RotationAngle() const {
    const int position = rotation_->value();
    // Position 0 gives exactly 0, so TurnCircle and TurnPointBack take their no-turn shortcuts.
    return position == 0 ? 0.0 : RotationAngleForPosition(position);
}

Ref<Bitmap24> SettingsPanel::ComparisonPicture() const { return preview_->ComparisonPicture(); }

FilterParams SettingsPanel::ViewFilterParams() const { return preview_->ViewFilterParams(); }

void SettingsPanel::RefreshControls() {
    compare_->setEnabled(state_ != nullptr && state_->photo);
    // Detection needs the unfiltered picture, a lens model, conversion, and a view type from 1 to
    // 3.
    detect_->setEnabled(state_ != nullptr && state_->unfiltered && state_->lens && !state_->dontConvert &&
                        state_->viewType >= 1 && state_->viewType <= 3);
}

void SettingsPanel::DetectCircle() {
    // The enabled state is the guard for the dereferences below.
    if (!detect_->isEnabled()) return;
    // The circle is looked for on the photograph as decoded: the lens record keeps it unturned.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CircleDetection found = DetectLensCircle(*state_->unfiltered, static_cast<LensKind>(state_->viewType));
    QApplication::restoreOverrideCursor();
    // A failed detection shows its reason and leaves the circle as it was.
    if (!found.found) {
        static const char* const kWhy[] = {
            "",
            "このレンズにはレンズの円がありません。",
            "写真が小さすぎます。",
            "写真に周りの暗い部分がありません。画像が写真いっぱいに写っているようです。",
            "写真が暗すぎて、画像と周りの暗い部分を見分けられません。",
            "写真に写っているレンズの円の縁が少なすぎます。",
            "レンズの円の縁がはっきりしません。",
            "画像の縁が円になっていません。",
        };
        ShowMessage(this,
                    QString::fromUtf8("レンズの円が見つかりませんでした。\n") +
                        QString::fromUtf8(kWhy[static_cast<int>(found.why)]) +
                        QString::fromUtf8("\n円はそのままです。マウスで合わせてください。"),
                    MessageIcon::kInformation);
        return;
    }
    const LensModel& lens = *state_->lens;
    // The current circle comes from the lens record, with an inner radius only for a RoundLens,
    // and is passed to PlacementOfDetection together with the detection.
    LensPlacement current;
    current.centerX = lens.ptCenter.x;
    current.centerY = lens.ptCenter.y;
    current.radiusOuter = lens.nRadiusOuter;
    if (const auto* round = dynamic_cast<const RoundLens*>(&lens)) current.radiusInner = round->nRadiusInner;
    preview_->PlaceCircle(PlacementOfDetection(found, current));
}

bool SettingsPanel::event(QEvent* event) {
    if (const WindowMessage* message = MessageOf(event)) {
        // The refresh posted by RotationChanged. Profile and rotation are pushed again, so the
        // newest values are used.
        if (message->id == kPmRefreshPreview) {
            preview_->SetFilterProfile(profile_);
            preview_->SetRotation(RotationAngle());
            preview_->RefreshFilterPreview();
            event->accept();
            return true;
        }
        if (message->id == kPmSelectProfile) {
            // The word is a knob position; anything else is not ours to act on.
            if (message->wParam < static_cast<std::uintptr_t>(profileCount_)) {
                const int position = static_cast<int>(message->wParam);
                {
                    const QSignalBlocker quiet(knob_);
                    // With signals blocked KnobTurned does not run, so the zoom is not reset; the
                    // profile is set directly below.
                    knob_->setValue(position);
                }
                profile_ = DecodeProfileNumber(position);
                preview_->SetFilterProfile(profile_);
                preview_->RefreshFilterPreview();
                emit profileChanged(profile_);
            }
            // The message is accepted even when the position is out of range, so it is not passed
            // on.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void SettingsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutControls();
}

void SettingsPanel::LayOutControls() {
    // Places controls in absolute pixels and hides the zoom controls. For an 800 × 600 panel with
    // the 80-wide quality label, the preview is 679 × 555 at x 90, the lens list is 320 wide at y
    // 560, and the slider is 24 × 499 at x 775.
    const int width = this->width(), height = this->height();
    zoomLabel_->hide();
    zoomList_->hide();
    const int q = qualityLabel_->height();
    qualityLabel_->move(4, q + 106);
    knob_->move(0, q + 122);
    compare_->move(0, q + 212);
    detect_->move(0, q + 218 + compare_->height());
    const int previewWidth = std::max(0, width - qualityLabel_->width() - 41);
    const int previewHeight = std::max(0, height - 45);
    preview_->setGeometry(90, 0, previewWidth, previewHeight);
    lensLabel_->move(90, height - 37);
    const int listWidth = std::clamp(width - 170, 60, kLensListWidth);
    lensList_->setGeometry(160, height - 40, listWidth, lensList_->sizeHint().height());
    // The link is at least as wide as the list and may take the whole width past its left edge.
    link_->setGeometry(160, height - 17, std::max(listWidth, width - 170), link_->sizeHint().height());
    rotationLabel_->move(width - 27, 28);
    rotation_->setGeometry(width - 25, 48, kRotationSliderWidth, std::max(60, previewHeight - 56));
}

void SettingsPanel::SelectProfile(int profile) {
    // An unchanged profile does nothing: no refresh and no signal.
    if (profile == profile_) return;
    profile_ = profile;
    preview_->SetFilterProfile(profile_);
    // Without a photograph the profile is only recorded for the next one.
    if (state_ != nullptr) preview_->RefreshFilterPreview();
    emit profileChanged(profile_);
}

void SettingsPanel::KnobTurned(int position) {
    // Turning the knob puts the zoom back to the automatic fit, entry 0.
    if (zoomList_->currentIndex() != 0) zoomList_->setCurrentIndex(0);
    SelectProfile(DecodeProfileNumber(position));
}

void SettingsPanel::RotationActionTriggered(int action) {
    // Quarter turns apply only while a fisheye circle runs off the photograph; otherwise the
    // slider moves normally.
    if (state_ == nullptr || !state_->circleExceedsPhoto || !state_->lens || !IsFisheye(state_->viewType)) return;
    int position = rotation_->sliderPosition();
    // Single and page steps both become a quarter-turn step from the current value, and other
    // actions keep the slider position. Qt applies the position set here instead of its own, after
    // AllowedRotationPosition has snapped it.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd: position = rotation_->value() + kQuarterTurnStep; break;
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub: position = rotation_->value() - kQuarterTurnStep; break;
    default: break;
    }
    rotation_->setSliderPosition(AllowedRotationPosition(*state_, position));
}

void SettingsPanel::RotationChanged(int position) {
    if (state_ != nullptr) {
        // A position not allowed for this state is replaced. The nested valueChanged then does the
        // redraw, so this call returns.
        const int allowed = AllowedRotationPosition(*state_, position);
        if (allowed != position) {
            rotation_->setValue(allowed);  // comes back here with the allowed position
            return;
        }
    }
    preview_->SetRotation(RotationAngle());
    // Posted, so the filtering runs from the event loop rather than inside the slider's signal.
    PostWindowMessage(this, kPmRefreshPreview);
}

}  // namespace corvato
