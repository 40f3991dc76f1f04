// The worker's view: the renderer over the panorama being shown, rebuilt for new sizes, moved by
// turning, returns and exact values, and drawn with the overlays, sharpening and the panel; or, in
// the little-planet mode, the planet over the same panorama, moved and drawn the same way.
#include "player_worker.h"

#include "picture/bitmap.h"
#include "record/panorama.h"
#include "picture/sample_mode.h"
#include "view/planet_view.h"
#include "view/view_renderer.h"

#include <QString>

#include <atomic>
#include <utility>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr int kSharpenShift = 3;
constexpr double kPoleOverlaySize = 1.0;
constexpr int kBandRows = 16;
constexpr double kPlanetCompassMark = 0.15;  // radians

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

// The little planet moved like a view: its turn is the azimuth, it has no elevation, and its zoom is
// carried on the perspective view's scale, so that the first zoom is the planet's first zoom and
// the return to it works unchanged. It is never wider than the planet allows, so the widest field
// of view does not apply.
class PlanetControl final : public ViewControl {
public:
    explicit PlanetControl(PlanetView& planet) : planet_(planet) {}
    double Azimuth() const override { return planet_.GetTurn(); }
    double Elevation() const override { return 0; }
    double Zoom() const override { return planet_.GetZoom() * Scale(); }
    double SetAzimuth(double azimuth) override { return planet_.SetTurn(azimuth); }
    double SetElevation(double) override { return 0; }
    double SetZoom(double zoom) override { return planet_.SetZoom(zoom / Scale()) * Scale(); }
    double HorizontalFieldOfViewAt(double) const override { return 0; }

private:
    static double Scale() { return kFirstZoom / kPlanetDefaultZoom; }
    PlanetView& planet_;
};

}  // namespace

bool DrawViewInBands(RowHelper& helper, const ViewRenderer& renderer, int sampleMode) {
    std::atomic<bool> ok{true};
    helper.Share(renderer.GetDrawnHeight(), kBandRows, [&](int begin, int end) {
        if (!renderer.DrawRows(sampleMode, begin, end)) ok.store(false, std::memory_order_relaxed);
    });
    return ok.load(std::memory_order_relaxed);
}

bool DrawPlanetInBands(RowHelper& helper, const PlanetView& planet, int sampleMode) {
    std::atomic<bool> ok{true};
    helper.Share(planet.GetHeight(), kBandRows, [&](int begin, int end) {
        if (!planet.DrawRows(sampleMode, begin, end)) ok.store(false, std::memory_order_relaxed);
    });
    return ok.load(std::memory_order_relaxed);
}

void PlayerWorker::Retire(Panorama* panorama) {
    if (panorama == nullptr) return;
    shared_.requests.With([panorama](PlayerRequests& r) { r.retired.push_back(panorama); });
}

void PlayerWorker::DropPlanet() {
    if (planet_) {
        planetZoom_ = planet_->GetZoom();
        planetTurn_ = planet_->GetTurn();
        planetTurnKept_ = true;
    }
    planet_.reset();
}

bool PlayerWorker::FitPlanet(bool wanted) {
    if (!wanted || renderer_ == nullptr || current_ == nullptr) {
        const bool had = planet_ != nullptr;
        DropPlanet();
        // Leaving the mode: the next planet starts where the perspective view then looks.
        if (!wanted) planetTurnKept_ = false;
        return had;
    }
    if (planet_ && planet_->GetWidth() == viewWidth_ && planet_->GetHeight() == viewHeight_ &&
        planet_->GetPanorama() == current_)
        return false;
    // Tried for this panorama and size before, in vain: not again every frame.
    if (!planet_ && planetRefused_.panorama == current_ && planetRefused_.width == viewWidth_ &&
        planetRefused_.height == viewHeight_)
        return false;
    // A new planet starts looking where the perspective view looks; one refitted to a new size or
    // rebuilt after the view was keeps its turn.
    DropPlanet();
    const double turn = planetTurnKept_ ? planetTurn_ : renderer_->GetAzimuth();
    planet_ = CreatePlanetView(viewWidth_, viewHeight_);
    if (!planet_ || !planet_->AttachPanorama(current_)) {
        planet_.reset();  // a panorama the planet cannot show keeps the perspective view
        planetRefused_ = {current_, viewWidth_, viewHeight_};
        return true;
    }
    planetRefused_ = {};
    planet_->SetZoom(planetZoom_);
    planet_->SetTurn(turn);
    return true;
}

PublishedView PlayerWorker::ShownView() const {
    if (planet_) {
        const PlanetControl control(*planet_);
        return {true, control.Azimuth(), control.Elevation(), control.Zoom(), true};
    }
    if (renderer_) return {true, renderer_->GetAzimuth(), renderer_->GetElevation(), renderer_->GetZoom(), false};
    return {};
}

void PlayerWorker::DestroyRenderer() {
    // The planet holds the same panorama: it lets go first, so that the panorama's last reference
    // can go back to the window thread.
    DropPlanet();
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
    DropPlanet();  // refitted to the new panorama after the view is placed on it
    if (option != 0) planetTurnKept_ = false;  // a panorama's first view: the planet starts there too
    planetRefused_ = {};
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
    RendererControl rendererView(*renderer_);
    std::unique_ptr<PlanetControl> planetView;
    if (planet_) planetView = std::make_unique<PlanetControl>(*planet_);
    ViewControl& view = planetView ? static_cast<ViewControl&>(*planetView) : rendererView;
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
    const PendingValues& pending = requests.pending;
    if (pending.mask & PendingValues::kZoom) view.SetZoom(pending.zoom);
    if (pending.mask & PendingValues::kAzimuth) view.SetAzimuth(pending.azimuth);
    if (pending.mask & PendingValues::kElevation) view.SetElevation(pending.elevation);
    return changed || pending.mask != 0;
}

void PlayerWorker::DrawFrame(const FrameRequests& requests) {
    if (renderer_ == nullptr) {
        shared_.shownFrame = nullptr;
        shared_.hasView = false;
        return;
    }
    const int mode = requests.interpolation ? kSampleBilinear : kSampleNearest;
    Bitmap24* target = nullptr;
    if (planet_) {
        // The planet shows the nadir itself and has no zenith: no pole pictures.
        DrawPlanetInBands(rowHelper_, *planet_, mode);
        target = planet_->GetTarget();
    } else {
        DrawViewInBands(rowHelper_, *renderer_, mode);
        if (!renderer_->IsConstrained() && poleOverlay_ != nullptr) {
            renderer_->DrawOverlay(poleOverlay_, 0, kHalfPi, mode, kPoleOverlaySize);
            renderer_->DrawOverlay(poleOverlay_, 0, -kHalfPi, mode, kPoleOverlaySize);
        }
        target = renderer_->GetTarget();
    }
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
        if (planet_) {
            // The compass marks the direction at the top with a narrow pie.
            values.planet = true;
            values.azimuth = planet_->GetTurn();
            values.elevation = 0;
            values.planetZoom = planet_->GetZoom();
            values.horizontalFieldOfView = kPlanetCompassMark;
            values.verticalFieldOfView = 0;
        }
        infoPanel_.Draw(values);
        infoPanel_.BlendInto(*shown);
    }
    shared_.shownFrame = shown;
    shared_.hasView = true;
}

void PlayerWorker::PublishView() {
    const PublishedView view = ShownView();
    if (renderer_ != nullptr) {
        lastAzimuth_ = renderer_->GetAzimuth();
        lastElevation_ = renderer_->GetElevation();
        lastZoom_ = renderer_->GetZoom();
    }
    lastShown_ = view;
    const int finished = std::exchange(finishedReturn_, kReturnNone);
    shared_.requests.With([&view, finished](PlayerRequests& r) {
        r.published = view;
        if (finished != kReturnNone && r.returnRequest == finished) r.returnRequest = kReturnNone;
    });
}
