// What the window thread and the worker hand each other: requests of the window thread (setters,
// buttons, mouse), the view the worker last drew, and the panorama references the worker gives
// back. Everything here is guarded by the box's own small mutex, which is never held for longer than
// a copy, so the worker and the setters stay correct even when a setter's bounded wait for the
// frame mutex ran out.
#pragma once

#include "view_motion.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class Panorama;
class QObject;

// Exact view values waiting to be applied (SetHorizontalAngle and its kind).
struct PendingValues {
    static constexpr int kAzimuth = 1;
    static constexpr int kElevation = 2;
    static constexpr int kZoom = 4;
    int mask = 0;
    double azimuth = 0;
    double elevation = 0;
    double zoom = 0;
};

// The view as the worker last left it. In the little-planet mode the azimuth is the one at the top
// of the picture, the elevation 0 and the zoom the planet's on the perspective view's scale (the
// first zoom is the planet's first zoom).
struct PublishedView {
    bool hasView = false;
    double azimuth = 0;
    double elevation = 0;
    double zoom = 0;
    bool planet = false;
};

struct PlayerRequests {
    // The panorama waiting to be taken over: a private panorama object holding one reference that
    // belongs to this box until the worker takes it.
    Panorama* waitingPanorama = nullptr;
    int panoramaOption = 0;
    bool panoramaChanged = false;
    // Private panoramas the worker no longer uses; the window thread releases them, because
    // releasing one releases the caller's picture, whose count only the caller's thread may touch.
    std::vector<Panorama*> retired;

    bool active = true;
    bool redraw = false;
    bool resized = false;
    int viewWidth = 0;
    int viewHeight = 0;

    bool interpolation = true;
    int sharpRequest = 0;  // 2 switch sharpening on, 1 off, 0 nothing asked
    bool infoShown = true;
    std::string qualityName;  // UTF-8
    bool planet = false;      // the little-planet mode instead of the perspective view

    bool constrainToggle = true;
    bool constrainRequested = false;

    int returnRequest = kReturnNone;  // cleared by the worker when the return is done
    Turning turning;
    PendingValues pending;

    int notifyMask = 0xFFFF;
    // Where the worker posts (and sends the frame notice, through the relay); cleared before the
    // window goes away.
    QObject* window = nullptr;
    QObject* parent = nullptr;
    QObject* frameRelay = nullptr;
    // A window is named for the frame notice.
    bool frameNoticeWanted = false;
    // The worker waits for a frame notice to be handled: its frame is finished.
    bool awaitingFrameNotice = false;

    PublishedView published;
    std::uint64_t frameCounter = 0;

    // Called by the worker while it holds the frame mutex, after a frame (tests use it to hold the
    // mutex for long).
    std::function<void()> frameHook;
};

class RequestBox {
public:
    template <class Function>
    auto With(Function&& function) {
        std::lock_guard lock(mutex_);
        return function(requests_);
    }

private:
    std::mutex mutex_;
    PlayerRequests requests_;
};
