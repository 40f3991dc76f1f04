/*
 * The worker thread's loop. Each turn it tries the frame mutex, takes the requests out of the box,
 * applies them, moves and draws the view, and publishes it. Then, with the frame mutex released,
 * it posts the frame and motion notices and lets the pacer wait. Requests pass one way through the
 * box and notices go back the other way. One-shot requests are cleared as they are taken, so each
 * is done once.
 */
#include "player_worker.h"

#include "picture/bitmap.h"
#include "record/panorama.h"
#include "perf_counter.h"
#include "player_messages.h"
#include "view/planet_view.h"
#include "view/view_renderer.h"
#include "window_message.h"

#include <utility>

// The planet's zoom starts at its default and is kept while the mode is off.
PlayerWorker::PlayerWorker(PlayerShared& shared, const QString& infoFormat, const Bitmap32* poleOverlay,
                           const QString& planetInfoFormat)
    : shared_(shared),
      poleOverlay_(poleOverlay),
      infoPanel_(infoFormat, planetInfoFormat),
      planetZoom_(kPlanetDefaultZoom) {}

PlayerWorker::~PlayerWorker() {
    DestroyRenderer();
    ReleaseAndClear(sharpened_);
}

// Gives the box reference back to the caller and leaves nothing for the worker to use.
Panorama* PlayerWorker::TakeCurrentPanorama() { return std::exchange(current_, nullptr); }

void PlayerWorker::Run() {
    while (!shared_.stop.IsSet()) {
        const std::int64_t start = PerfCounterNow();
        FrameOutcome outcome;
        // If the window thread holds the frame mutex, this frame is skipped rather than waited
        // for. Its outcome stays empty, but the pacing still runs.
        if (shared_.frameMutex.TryLock()) {
            outcome = RunFrame(pacer_.Speeds());
            // The hook is copied under the box's mutex and called after it is released but while
            // the frame mutex is still held. This keeps the lock order: frame mutex, then box.
            const std::function<void()> hook = shared_.requests.With([](PlayerRequests& r) {
                ++r.frameCounter;
                return r.frameHook;
            });
            if (hook) hook();
            shared_.frameMutex.Unlock();
        }
        // Delivery happens outside the frame mutex, so the window thread can copy the frame while
        // the worker waits for its frame notice.
        Deliver(outcome);
        // When the pacer reports false the loop ends early. The exited event is set either way.
        if (!pacer_.FinishFrame(start, PerfCounterNow() - start, shared_.stop)) break;
    }
    shared_.exited.Set();
}

FrameRequests PlayerWorker::TakeRequests() {
    return shared_.requests.With([](PlayerRequests& r) {
        FrameRequests f;
        f.active = r.active;
        f.notifyMask = r.notifyMask;
        // While inactive nothing is taken: the requests wait for the player to become active.
        if (!r.active) return f;
        // The waiting panorama and its reference are taken only when a change was flagged.
        f.panoramaChanged = std::exchange(r.panoramaChanged, false);
        if (f.panoramaChanged) f.panorama = std::exchange(r.waitingPanorama, nullptr);
        f.panoramaOption = r.panoramaOption;
        f.redraw = std::exchange(r.redraw, false);
        f.resized = std::exchange(r.resized, false);
        f.viewWidth = r.viewWidth;
        f.viewHeight = r.viewHeight;
        f.interpolation = r.interpolation;
        f.sharpRequest = std::exchange(r.sharpRequest, 0);
        f.infoShown = r.infoShown;
        f.qualityName = r.qualityName;
        f.planet = r.planet;
        f.constrainRequested = std::exchange(r.constrainRequested, false);
        f.constrainToggle = r.constrainToggle;
        f.returnRequest = r.returnRequest;
        f.turning = r.turning;
        // One-shot turning requests are cleared so they act only once. The running parts stay in
        // the box.
        r.turning.ClearOneShots();
        f.pending = std::exchange(r.pending, PendingValues{});
        return f;
    });
}

PlayerWorker::FrameOutcome PlayerWorker::RunFrame(const TurnSpeeds& speeds) {
    FrameOutcome outcome;
    FrameRequests requests = TakeRequests();
    if (!requests.active) return outcome;

    bool changed = requests.redraw || requests.resized;
    viewWidth_ = requests.viewWidth;
    viewHeight_ = requests.viewHeight;
    if (requests.panoramaChanged) {
        TakeOverPanorama(requests.panorama, requests.panoramaOption);
        changed = true;
    }
    if (requests.sharpRequest != 0) {
        sharpening_ = requests.sharpRequest == 2;
        if (!sharpening_) ReleaseAndClear(sharpened_);
        changed = true;
    }
    changed |= FitViewToSize();
    changed |= FitPlanet(requests.planet);
    if (requests.constrainRequested) {
        // A full-sphere panorama is never constrained, whatever the toggle says.
        const bool fullSphere = current_ != nullptr && IsFullSphere(current_->GetView());
        constrained_ = requests.constrainToggle && !fullSphere;
        if (renderer_) {
            renderer_->SetConstrained(constrained_);
            // Back inside the limits at once when they apply again.
            if (constrained_) {
                // Setting each value again to itself brings the view inside the new limits.
                renderer_->SetZoom(renderer_->GetZoom());
                renderer_->SetAzimuth(renderer_->GetAzimuth());
                renderer_->SetElevation(renderer_->GetElevation());
            }
        }
        changed = true;
    }

    bool motionRunning = false;
    bool zoomChanged = false;
    bool directionChanged = false;
    if (renderer_) {
        changed |= MoveView(requests, speeds);
        motionRunning = requests.returnRequest != kReturnNone || requests.turning.Active();
        const PublishedView shown = ShownView();
        // Compared with the view shown at the end of the last frame, in either mode.
        zoomChanged = shown.zoom != lastShown_.zoom;
        directionChanged = shown.azimuth != lastShown_.azimuth || shown.elevation != lastShown_.elevation;
        // An active turning forces a draw even when the view did not move.
        changed |= zoomChanged || directionChanged || requests.turning.Active();
    }
    if (changed) {
        DrawFrame(requests);
        outcome.drawn = true;
    }
    // The view is published every active frame, whether or not it was drawn.
    PublishView();
    notices_.Frame(zoomChanged, directionChanged, motionRunning, requests.notifyMask, outcome.notices);
    return outcome;
}

void PlayerWorker::Deliver(const FrameOutcome& outcome) {
    const std::shared_ptr<SendReply> frameNotice = shared_.requests.With([&](PlayerRequests& r) {
        // Posting and queueing under the box's mutex: the window clears these pointers under it
        // before they go.
        if (outcome.drawn) PostWindowMessage(r.window, player_message::kFrameReady);
        for (unsigned notice : outcome.notices) PostWindowMessage(r.parent, notice);
        std::shared_ptr<SendReply> reply;
        // A frame notice is queued only for a drawn frame and only when a window was named for it.
        if (outcome.drawn && r.frameNoticeWanted)
            reply = QueueSentMessage(r.frameRelay, WindowMessage{Player::kNotifyFrameDrawn, 0, 0});
        r.awaitingFrameNotice = reply != nullptr;
        return reply;
    });
    if (!frameNotice) return;
    // The wait ends when the notice is handled or when stop is set, so stopping never hangs here.
    AwaitSentMessage(*frameNotice, nullptr, &shared_.stop);
    shared_.requests.With([](PlayerRequests& r) { r.awaitingFrameNotice = false; });
}
