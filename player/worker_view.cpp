// The worker's view: the renderer over the panorama being shown, rebuilt for new sizes, moved by
// turning, returns and exact values, and drawn with the overlays, sharpening and the panel.
#include "player_worker.h"

#include "picture/bitmap.h"
#include "record/panorama.h"
#include "picture/sample_mode.h"
#include "view/view_renderer.h"

#include <QString>

#include <atomic>
#include <utility>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr int kSharpenShift = 3;
constexpr double kPoleOverlaySize = 1.0;
constexpr int kBandRows = 16;

class RendererControl final : public ViewControl {
public:
    explicit RendererControl(ViewRenderer& renderer) : renderer_(renderer) {}
    double Azimuth() const override { return renderer_.GetAzimuth(); }
    double Elevation() const override { return renderer_.GetElevation(); }
    double Zoom() const override { return renderer_.GetZoom(); }
    double SetAzimuth(double azimuth) override { return renderer_.SetAzimuth(azimuth); }
    double SetElevation(double elevation) override { return renderer_.SetElevation(elevation); }
    double SetZoom(double zoom) override { return renderer_.SetZoom(zoom); }
    double HorizontalFieldOfViewAt(double zoom) const override { return renderer_.HorizontalFieldOfViewAt(zoom); }

private:
    ViewRenderer& renderer_;
};

}  // namespace

bool DrawViewInBands(RowHelper& helper, const ViewRenderer& renderer, int sampleMode) {
    std::atomic<bool> ok{true};
    helper.Share(renderer.GetDrawnHeight(), kBandRows, [&](int begin, int end) {
        if (!renderer.DrawRows(sampleMode, begin, end)) ok.store(false, std::memory_order_relaxed);
    });
    return ok.load(std::memory_order_relaxed);
}

void PlayerWorker::Retire(Panorama* panorama) {
    if (panorama == nullptr) return;
    shared_.requests.With([panorama](PlayerRequests& r) { r.retired.push_back(panorama); });
}

void PlayerWorker::DestroyRenderer() {
    ReleaseAndClear(renderer_);
    shared_.shownFrame = nullptr;
    shared_.hasView = false;
}

bool PlayerWorker::BuildRenderer(int width, int height, double zoom, double azimuth, double elevation) {
    DestroyRenderer();
    if (current_ == nullptr || width <= 0 || height <= 0) return false;
    renderer_ = CreateViewRenderer(width, height);
    if (renderer_ == nullptr) return false;
    renderer_->SetZoom(zoom);
    renderer_->SetAzimuth(azimuth);
    renderer_->SetElevation(elevation);
    if (!renderer_->AttachPanorama(current_)) {
        DestroyRenderer();
        return false;
    }
    renderer_->SetConstrained(constrained_);
    renderer_->SetZoom(zoom);
    renderer_->SetAzimuth(azimuth);
    renderer_->SetElevation(elevation);
    return true;
}

void PlayerWorker::ApplyFirstView(int option, double zoom, double azimuth, double elevation) {
    if (option != 0) {
        renderer_->SetZoom(kFirstZoom);
        renderer_->SetAzimuth(MiddleAzimuth(current_->GetView()));
        renderer_->SetElevation(0);
        firstView_ = {renderer_->GetAzimuth(), renderer_->GetElevation()};
    } else {
        renderer_->SetZoom(zoom);
        renderer_->SetAzimuth(azimuth);
        renderer_->SetElevation(elevation);
    }
}

void PlayerWorker::TakeOverPanorama(Panorama* next, int option) {
    Panorama* previous = std::exchange(current_, next);
    optionPending_ = false;
    if (next == nullptr) {
        DestroyRenderer();
    } else if (renderer_ != nullptr) {
        const double zoom = renderer_->GetZoom();
        const double azimuth = renderer_->GetAzimuth();
        const double elevation = renderer_->GetElevation();
        if (renderer_->AttachPanorama(next))
            ApplyFirstView(option, zoom, azimuth, elevation);
        else
            DestroyRenderer();  // a panorama that cannot be shown leaves the view empty
    } else if (BuildRenderer(viewWidth_, viewHeight_, kFirstZoom, 0, 0)) {
        ApplyFirstView(option, kFirstZoom, 0, 0);
    } else {
        // No size yet: the option waits for the first view to be built.
        pendingOption_ = option;
        optionPending_ = true;
    }
    // The renderer has let go of the previous panorama; its last reference goes back to the window
    // thread.
    Retire(previous);
}

bool PlayerWorker::FitViewToSize() {
    if (renderer_ != nullptr) {
        if (renderer_->GetDrawnWidth() == viewWidth_ && renderer_->GetDrawnHeight() == viewHeight_) return false;
        const double zoom = renderer_->GetZoom();
        const double azimuth = renderer_->GetAzimuth();
        const double elevation = renderer_->GetElevation();
        if (!BuildRenderer(viewWidth_, viewHeight_, zoom, azimuth, elevation)) {
            // Remember the direction for when the view has a size again.
            lastZoom_ = zoom;
            lastAzimuth_ = azimuth;
            lastElevation_ = elevation;
        }
        return true;
    }
    if (current_ == nullptr || viewWidth_ <= 0 || viewHeight_ <= 0) return false;
    const bool fresh = optionPending_;
    const double zoom = lastZoom_ > 0 ? lastZoom_ : kFirstZoom;
    if (!BuildRenderer(viewWidth_, viewHeight_, fresh ? kFirstZoom : zoom, fresh ? 0 : lastAzimuth_,
                       fresh ? 0 : lastElevation_))
        return false;
    if (fresh) ApplyFirstView(pendingOption_, kFirstZoom, 0, 0);
    optionPending_ = false;
    return true;
}

bool PlayerWorker::MoveView(const FrameRequests& requests, const TurnSpeeds& speeds) {
    RendererControl view(*renderer_);
    bool changed = false;
    if (requests.returnRequest != kReturnNone) {
        const ReturnStep step = StepReturn(view, requests.returnRequest, firstView_, speeds);
        changed = step.changed;
        // Ended when the frame's view is published, so that nobody sees the return over before
        // its last step shows.
        if (step.finished) finishedReturn_ = requests.returnRequest;
    } else {
        changed = ApplyTurning(view, requests.turning.horizontal.Value(), requests.turning.vertical.Value(),
                               requests.turning.zoom.Value(), speeds);
    }
    ApplyPending(requests.pending);
    return changed || requests.pending.mask != 0;
}

void PlayerWorker::ApplyPending(const PendingValues& pending) {
    if (pending.mask & PendingValues::kZoom) renderer_->SetZoom(pending.zoom);
    if (pending.mask & PendingValues::kAzimuth) renderer_->SetAzimuth(pending.azimuth);
    if (pending.mask & PendingValues::kElevation) renderer_->SetElevation(pending.elevation);
}

void PlayerWorker::DrawFrame(const FrameRequests& requests) {
    if (renderer_ == nullptr) {
        shared_.shownFrame = nullptr;
        shared_.hasView = false;
        return;
    }
    const int mode = requests.interpolation ? kSampleBilinear : kSampleNearest;
    DrawViewInBands(rowHelper_, *renderer_, mode);
    if (!renderer_->IsConstrained() && poleOverlay_ != nullptr) {
        renderer_->DrawOverlay(poleOverlay_, 0, kHalfPi, mode, kPoleOverlaySize);
        renderer_->DrawOverlay(poleOverlay_, 0, -kHalfPi, mode, kPoleOverlaySize);
    }
    Bitmap24* target = renderer_->GetTarget();
    Bitmap24* shown = target;
    if (sharpening_) {
        if (sharpened_ == nullptr || sharpened_->Width() != target->Width() || sharpened_->Height() != target->Height()) {
            ReleaseAndClear(sharpened_);
            sharpened_ = CreateBitmap24();
            if (sharpened_ != nullptr && !sharpened_->Create(target->Width(), target->Height()))
                ReleaseAndClear(sharpened_);
        }
        if (sharpened_ != nullptr && target->Sharpen(sharpened_, kSharpenShift)) shown = sharpened_;
    }
    if (requests.infoShown) {
        InfoValues values;
        values.azimuth = renderer_->GetAzimuth();
        values.elevation = renderer_->GetElevation();
        values.horizontalFieldOfView = renderer_->GetHorizontalFieldOfView();
        values.verticalFieldOfView = renderer_->GetVerticalFieldOfView();
        values.qualityName = QString::fromStdString(requests.qualityName);
        values.rate = pacer_.Rate();
        values.angleRight = current_->GetView().dAngleRight;
        values.angleLeft = current_->GetView().dAngleLeft;
        infoPanel_.Draw(values);
        infoPanel_.BlendInto(*shown);
    }
    shared_.shownFrame = shown;
    shared_.hasView = true;
}

void PlayerWorker::PublishView() {
    PublishedView view;
    if (renderer_ != nullptr) {
        view = {true, renderer_->GetAzimuth(), renderer_->GetElevation(), renderer_->GetZoom()};
        lastAzimuth_ = view.azimuth;
        lastElevation_ = view.elevation;
        lastZoom_ = view.zoom;
    }
    const int finished = std::exchange(finishedReturn_, kReturnNone);
    shared_.requests.With([&view, finished](PlayerRequests& r) {
        r.published = view;
        if (finished != kReturnNone && r.returnRequest == finished) r.returnRequest = kReturnNone;
    });
}
