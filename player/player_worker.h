// The player's drawing thread: it takes the window thread's requests, moves and draws the view,
// paces itself and tells the window and the parent what happened.
#pragma once

#include "frame_pacer.h"
#include "info_panel.h"
#include "motion_notices.h"
#include "player_requests.h"
#include "row_helper.h"
#include "sync_event.h"
#include "timed_mutex.h"
#include "view_motion.h"

#include <memory>
#include <string>
#include <vector>

class Bitmap24;
class Bitmap32;
class Panorama;
class PlanetView;
class ViewRenderer;

// What the window thread and the worker share. Lock order: state mutex, then frame mutex, then the
// request box's own mutex.
struct PlayerShared {
    TimedMutex stateMutex;
    TimedMutex frameMutex;
    SyncEvent stop{SyncEvent::ResetMode::kManual};
    SyncEvent exited{SyncEvent::ResetMode::kManual};
    RequestBox requests;
    // Guarded by the frame mutex: the worker's picture to paint and whether there is a view at all.
    const Bitmap24* shownFrame = nullptr;
    bool hasView = false;
};

// The requests one frame works from, copied out of the box at the frame's start.
struct FrameRequests {
    bool active = false;
    bool panoramaChanged = false;
    Panorama* panorama = nullptr;  // the box's reference, now the worker's
    int panoramaOption = 0;
    bool redraw = false;
    bool resized = false;
    int viewWidth = 0;
    int viewHeight = 0;
    bool interpolation = true;
    int sharpRequest = 0;
    bool infoShown = true;
    std::string qualityName;
    bool planet = false;
    bool constrainRequested = false;
    bool constrainToggle = true;
    int returnRequest = kReturnNone;
    Turning turning;
    PendingValues pending;
    int notifyMask = 0;
};

// Draws the view in bands of one block row (16 rows), shared between the caller and `helper`.
// Gives the pixels of ViewRenderer::Draw whoever draws which band.
bool DrawViewInBands(RowHelper& helper, const ViewRenderer& renderer, int sampleMode);
// The same for the little planet: the pixels of PlanetView::Draw.
bool DrawPlanetInBands(RowHelper& helper, const PlanetView& planet, int sampleMode);

class PlayerWorker {
public:

    // `poleOverlay` is borrowed and must outlive the worker. `planetInfoFormat` is the panel's text
    // in the little-planet mode.
    PlayerWorker(PlayerShared& shared, const QString& infoFormat, const Bitmap32* poleOverlay,
                 const QString& planetInfoFormat = QString());
    ~PlayerWorker();
    PlayerWorker(const PlayerWorker&) = delete;
    PlayerWorker& operator=(const PlayerWorker&) = delete;

    // The thread's body: loops until the stop event is set, then sets the exited event.
    void Run();

    // The private panorama the worker is showing; handed back to the window thread on destruction.
    Panorama* TakeCurrentPanorama();

private:
    struct FrameOutcome {
        bool drawn = false;
        std::vector<unsigned> notices;
    };

    FrameRequests TakeRequests();
    // One frame under the frame mutex.
    FrameOutcome RunFrame(const TurnSpeeds& speeds);
    void Deliver(const FrameOutcome& outcome);

    // The view (worker_view.cpp).
    void TakeOverPanorama(Panorama* next, int option);
    void ApplyFirstView(int option, double zoom, double azimuth, double elevation);
    bool BuildRenderer(int width, int height, double zoom, double azimuth, double elevation);
    void DestroyRenderer();
    // Builds or rebuilds the renderer when the view's size asks for it; true when it did.
    bool FitViewToSize();
    void Retire(Panorama* panorama);
    bool MoveView(const FrameRequests& requests, const TurnSpeeds& speeds);
    // Makes, fits or drops the little planet as the mode and the view ask; true when it changed.
    bool FitPlanet(bool wanted);
    void DropPlanet();
    PublishedView ShownView() const;
    void DrawFrame(const FrameRequests& requests);
    void PublishView();

    PlayerShared& shared_;
    const Bitmap32* poleOverlay_;
    InfoPanel infoPanel_;
    FramePacer pacer_;
    MotionNotices notices_;
    RowHelper rowHelper_;

    ViewRenderer* renderer_ = nullptr;
    // The little planet, while its mode is on; it shows the renderer's panorama at the view's size.
    std::unique_ptr<PlanetView> planet_;
    double planetZoom_;  // the planet's zoom, kept while the mode is off
    double planetTurn_ = 0;  // its turn while the planet is rebuilt (a new size, a new renderer)
    bool planetTurnKept_ = false;
    struct {
        const Panorama* panorama = nullptr;
        int width = 0;
        int height = 0;
    } planetRefused_;  // where making the planet last failed
    PublishedView lastShown_;  // the view shown at the end of the last frame, in either mode
    Panorama* current_ = nullptr;  // the private panorama shown (its box reference)
    int pendingOption_ = 0;        // the option of a panorama taken over before the view had a size
    bool optionPending_ = false;
    Bitmap24* sharpened_ = nullptr;
    bool sharpening_ = false;
    bool constrained_ = true;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    FirstView firstView_;
    int finishedReturn_ = kReturnNone;  // the return request that ended in this frame
    // The view at the end of the last frame, to tell what changed.
    double lastAzimuth_ = 0;
    double lastElevation_ = 0;
    double lastZoom_ = 0;
};
