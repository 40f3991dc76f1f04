// The dialog's photograph: selection, background and synchronous loading, taking in under the
// chosen lens, the preview conversion, the lens change and acceptance.
#include "open_corvato.h"

#include "corvato_strings.h"
#include "dialog_messages.h"
#include "file_browser.h"
#include "lens/round_lens.h"
#include "lens_settings_store.h"
#include "player.h"
#include "settings_panel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTabBar>
#include <QThread>

namespace corvato {

namespace {

// The longest OnAccept lets the loader's WaitIdle run before the posted messages are delivered by
// hand.
constexpr std::chrono::milliseconds kIdleWait{10000};
// Given to the player only while it reports a zoom ratio of 0, so later previews keep whatever
// zoom the player has by then.
constexpr double kFirstPreviewZoom = 0.74;

// Shows the wait cursor for the lifetime of the scope. Qt's override cursors stack, so each set is
// matched by exactly one restore; copying is barred so no copy can restore a second time.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// An empty path is refused before QFileInfo is asked. A directory counts as missing, so selecting
// a folder leaves selectedPath_ empty.
bool IsExistingFile(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

// View types 0 to 3 map straight onto LensKind; any other value, such as -1 or 7, is treated as a
// fisheye.
LensKind KindOf(int viewType) {
    return viewType >= 0 && viewType <= 3 ? static_cast<LensKind>(viewType) : LensKind::Fisheye;
}

// Copies the circle out of the lens record. For view type 3 the lens is read as RoundLens through
// a static_cast, which checks nothing, so that view type must come with a RoundLens.
LensPlacement PlacementOf(const LensModel& lens, int viewType) {
    LensPlacement placement;
    placement.centerX = lens.ptCenter.x;
    placement.centerY = lens.ptCenter.y;
    placement.radiusOuter = lens.nRadiusOuter;
    if (viewType == 3) {
        const auto& round = static_cast<const RoundLens&>(lens);
        placement.radiusInner = round.nRadiusInner;
        placement.northDirection = round.dAngleNorthDirection;
    }
    return placement;
}

}  // namespace

// Reselecting the same non-empty path keeps the photograph. Otherwise the old one is cleared
// first, and a path that is not an existing file is handed on as empty, which LoadNow answers with
// false at once.
void COpenCorvato::OnSelectionChanged(const QString& path) {
    const std::string chosen = path.toStdString();
    if (chosen == selectedPath_ && !chosen.empty()) return;
    ClearPhoto();
    selectedPath_ = IsExistingFile(path) ? chosen : std::string();
    // With the loader running, decoding happens in the background and comes back through
    // OnPhotoLoaded. Without it, the photograph is decoded here and the dialog blocks.
    if (loader_->Running())
        loader_->Request(selectedPath_);  // a path lock that does not come in time drops the request
    else
        LoadNow(selectedPath_);
}

// The panel and player are emptied before state_ is reset, because they were given pointers into
// it (&state_ and the panorama's raw pointer).
void COpenCorvato::ClearPhoto() {
    panel_->ShowPhoto(nullptr);
    player_->SetPanorama(nullptr, 0);
    tabs_->setCurrentIndex(0);
    state_ = LensPhotoState{};
}

// Uses the setup's decoder when one is given, else DecodePhoto. Returns false for an empty path, a
// failed decode or a failed take-in.
bool COpenCorvato::LoadNow(const std::string& path) {
    if (path.empty()) return false;
    const WaitCursor busy;
    Ref<Bitmap24> picture = setup_.decoder ? setup_.decoder(path) : DecodePhoto(path);
    return picture && TakeIn(picture.get());
}

// Places the circle from the settings stored for the current lens, fitted to this picture's size.
// On failure state_ is reset and the panel emptied, so no half-built state stays shown.
bool COpenCorvato::TakeIn(Bitmap24* picture) {
    const LensInfo* lens = CurrentLens();
    if (lens == nullptr || picture == nullptr) return false;
    const LensPlacement placement =
        DialogPlacement(LoadLensSettingsFor(*lens), picture->Width(), picture->Height(), KindOf(lens->viewType));
    std::string error;
    if (!TakePhotoIn(picture, *lens, placement, setup_.limits, state_, error)) {
        state_ = LensPhotoState{};
        panel_->ShowPhoto(nullptr);
        return false;
    }
    panel_->ShowPhoto(&state_);
    tabs_->setCurrentIndex(0);
    LayOutPages();
    return true;
}

void COpenCorvato::OnPhotoLoaded(Bitmap24* picture) {
    // Adopt takes over the reference the loader posted, so the picture is released on every
    // return, stale or not.
    Ref<Bitmap24> held = Ref<Bitmap24>::Adopt(picture);
    // A picture of a selection that has been left since (or replaced by a synchronous load) is stale.
    if (!held || held->GetFileName() == nullptr || selectedPath_ != held->GetFileName()) return;
    // A failed take-in reports and then ends the whole dialog as rejected.
    const WaitCursor busy;
    if (!TakeIn(held.get())) {
        ShowMessage(this, CorvatoStrings().Text(corvato_string::kTakeInFailed), MessageIcon::kStop);
        done(QDialog::Rejected);
    }
}

void COpenCorvato::OnLensChanged(int index) {
    // Runs first, while state_ still describes the lens being left. An index outside the panel's
    // list changes nothing further.
    StoreLensSettings();
    const auto& lenses = panel_->Lenses();
    if (index < 0 || index >= static_cast<int>(lenses.size())) return;
    lensIndex_ = index;
    loader_->SetLensIndex(index);
    const LensInfo& lens = lenses[index];
    // The ordinary lens removes the preview page; any other lens brings it back.
    ShowPreviewTab(lens.name != kOrdinaryLensName);
    if (state_.unfiltered) {
        // The photograph as decoded, under the new lens: no second decode of the file.
        Ref<Bitmap24> again = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(
            state_.unfiltered->GetBits(), state_.unfiltered->Width(), state_.unfiltered->Height()));
        if (again) again->SetFileName(state_.photoPath.c_str());
        const WaitCursor busy;
        // A failed copy or take-in ends the dialog before panel_->LensChosen is reached.
        if (!again || !TakeIn(again.get())) {
            ShowMessage(this, CorvatoStrings().Text(corvato_string::kTakeInFailed), MessageIcon::kStop);
            done(QDialog::Rejected);
            return;
        }
    }
    panel_->LensChosen(lens);
}

// Stores the circle only when state_ holds a lens photograph of view type 1 to 3 with a known
// size, under the lens it was taken in with. Otherwise the current lens's name is stored with null
// settings, for example for a view-type-0 photograph.
void COpenCorvato::StoreLensSettings() {
    const LensInfo* lens = CurrentLens();
    if (lens == nullptr) return;
    LensSettings settings;
    const bool hasCircle = state_.lensImage && state_.lens && state_.viewType > 0 && state_.viewType <= 3 &&
                           state_.photoWidth > 0 && state_.photoHeight > 0;
    if (hasCircle) {
        const LensKind kind = KindOf(state_.viewType);
        settings = CaptureLensSettings(PlacementOf(*state_.lens, state_.viewType), state_.photoWidth,
                                       state_.photoHeight, kind, LoadLensSettingsFor(state_.lensInfo));
    }
    corvato::StoreLensSettings(hasCircle ? state_.lensInfo.name : lens->name, hasCircle ? &settings : nullptr);
}

// A selected path with a taken-in image is enough for view type 0 or when conversion is off;
// otherwise a lens model is needed too.
bool COpenCorvato::PhotoReady() const {
    if (selectedPath_.empty() || !state_.lensImage) return false;
    return state_.viewType == 0 || state_.dontConvert || state_.lens;
}

// After stopping, the messages the loader already posted are delivered at once with
// droppingPhotos_ set, so their pictures are released instead of taken in and none stays queued.
void COpenCorvato::StopLoader() {
    if (loader_ == nullptr || !loader_->Running()) return;
    loader_->Stop();
    droppingPhotos_ = true;
    QCoreApplication::sendPostedEvents(this, MessageEvent::kType);
    droppingPhotos_ = false;
}

// Goes by the browser's current path, not only the last selection. A missing file clears the
// photograph and reports it; a path different from the selection is loaded synchronously first.
void COpenCorvato::OnAccept() {
    const QString path = browser_->CurrentPath();
    if (!IsExistingFile(path)) {
        ClearPhoto();
        selectedPath_.clear();
        ShowMessage(this, CorvatoStrings().Text(corvato_string::kFileMissing).replace(QStringLiteral("%s"), path),
                    MessageIcon::kStop);
        return;
    }
    if (path.toStdString() != selectedPath_) {
        ClearPhoto();
        selectedPath_ = path.toStdString();
        LoadNow(selectedPath_);
    }
    // The loader may still be at the newest selection: wait for it and take in what it posted.
    if (loader_->Running()) {
        loader_->WaitIdle(kIdleWait);
        // Delivering by hand makes OnPhotoLoaded run before PhotoReady is checked.
        QCoreApplication::sendPostedEvents(this, MessageEvent::kType);
    }
    if (finished_) return;  // taking in failed and ended the dialog
    if (!PhotoReady()) {
        ShowMessage(this, CorvatoStrings().Text(corvato_string::kNoPhotoChosen), MessageIcon::kStop);
        return;
    }
    // Stopped before converting, so no picture posted later can replace the state that is
    // accepted.
    StopLoader();
    const WaitCursor busy;
    std::string error;
    // Choices(false) converts at natural size. On failure the dialog stays open with the
    // photograph as it was.
    if (!ConvertPhoto(state_, Choices(false), error)) {
        ShowMessage(this, CorvatoStrings().Text(corvato_string::kTakeInFailed), MessageIcon::kStop);
        return;
    }
    acceptedPath_ = selectedPath_;
    accept();
}

void COpenCorvato::MakePreview() {
    // View type 0 gives no preview; a failed conversion leaves the player as it was.
    if (!state_.lensImage || state_.viewType == 0) return;
    const WaitCursor busy;
    std::string error;
    if (!ConvertPhoto(state_, Choices(true), error)) return;
    FeedPlayer();
}

ConversionChoices COpenCorvato::Choices(bool limitSize) const {
    ConversionChoices choices;
    choices.filterProfile = panel_->FilterProfile();
    // The panel's rotation is passed through AllowedRotationPosition together with state_ before
    // it is used.
    choices.rotationPosition = AllowedRotationPosition(state_, panel_->RotationPosition());
    choices.threads = QThread::idealThreadCount();
    // The preview is cut to the size limits; the accepted panorama keeps its natural size.
    choices.limitSize = limitSize;
    choices.limits = setup_.limits;
    choices.creditMark = creditMark_.get();
    return choices;
}

void COpenCorvato::FeedPlayer() {
    // Only the raw pointer goes to the player; state_ keeps the panorama.
    player_->SetPanorama(state_.panorama.get(), 0);
    player_->SetActive(true);
    if (player_->GetZoomRatio() == 0) player_->SetZoomRatio(kFirstPreviewZoom);
    player_->SetUserValue(0);
    player_->SetSharp(true);
    player_->Redraw();
}

}  // namespace corvato
