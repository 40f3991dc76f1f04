/*
 * PlayerImpl joins the window thread to a worker thread through one shared PlayerShared object.
 * Each setter changes the request record through Update, under the state and frame mutexes. The
 * getters read the published view values back from that record. A caller's panorama is swapped for
 * a private copy and handed over in the waiting slot, and copies the worker gives back in the
 * retired list are released here. Create runs Initialise, which posts kStartWorker instead of
 * starting the thread itself. The destructor stops the worker; if the worker does not end in time,
 * the destructor leaves the worker and everything it was given unreleased.
 */
#include "player_impl.h"

#include "picture/bitmap.h"
#include "dib_image.h"
#include "record/panorama.h"
#include "button_strip.h"
#include "frame_notice_relay.h"
#include "player_messages.h"
#include "player_strings.h"
#include "player_widget.h"
#include "pole_overlay.h"
#include "window_message.h"

#include <QThread>

#include <cstring>

#include <utility>

class XmlElement;

namespace {

// A panorama of the player's own that shares the caller's picture and copies its record: the worker
// thread may then take and drop references to it while the caller keeps using its own object.
Panorama* MakePrivatePanorama(Panorama* source) {
    // With no source or no picture the result is null, so SetPanorama then queues a null panorama
    // and nothing is shown.
    if (source == nullptr || source->GetPicture() == nullptr) return nullptr;
    // Only the source's view is carried over; everything else comes from what
    // CreatePanoramaFromXml builds from a null element and the shared picture.
    Panorama* copy = CreatePanoramaFromXml(static_cast<XmlElement*>(nullptr), source->GetPicture());
    if (copy != nullptr) copy->GetView() = source->GetView();
    return copy;
}

}  // namespace

// The shared state is reference-counted so that the worker thread's lambda can keep it alive after
// the player itself is gone.
PlayerImpl::PlayerImpl() : shared_(std::make_shared<PlayerShared>()) {}

PlayerImpl* PlayerImpl::Create(QWidget* parent, long x, long y, long width, long height) {
    // With the non-throwing new, an allocation failure also ends in the null result that Create
    // promises.
    auto* player = new (std::nothrow) PlayerImpl();
    if (player == nullptr) return nullptr;
    // A failed Initialise leaves a half-built player, and the destructor undoes whatever was made.
    if (!player->Initialise(parent, x, y, width, height)) {
        delete player;
        return nullptr;
    }
    return player;
}

bool PlayerImpl::Initialise(QWidget* parent, long x, long y, long width, long height) {
    const StringTable& strings = PlayerStrings();
    // Only the overlay can make this fail; without it no worker is made.
    poleOverlay_ = CreatePoleOverlay();
    if (poleOverlay_ == nullptr) return false;
    // The worker borrows the overlay pointer. The player keeps ownership and releases it last in
    // ReleaseAll, after the worker is destroyed.
    worker_ = std::make_unique<PlayerWorker>(
        *shared_, strings.Load(player_string::kInfoFormat, player_string::kInfoFormatChars), poleOverlay_,
        strings.Load(player_string::kPlanetInfoFormat, player_string::kInfoFormatChars));
    const std::string quality =
        strings.Load(player_string::kQualityStandard, player_string::kQualityNameChars).toStdString();

    parent_ = parent;
    widget_ = new PlayerWidget(*this, parent);
    relay_ = std::make_unique<FrameNoticeRelay>();
    // The worker reaches the window, the parent and the relay only through these request fields,
    // and StopWorker nulls them before it stops the thread.
    shared_->requests.With([&](PlayerRequests& r) {
        r.qualityName = quality;
        r.window = widget_.data();
        r.parent = parent;
        r.frameRelay = relay_.get();
    });
    widget_->setGeometry(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
    // The worker's view excludes the button strip's width; OnWindowResized clamps a negative
    // result to 0.
    OnWindowResized(widget_->width() - kStripWidth, widget_->height());
    if (parent != nullptr) widget_->show();
    // The thread starts later, when the window handles this posted message and calls StartWorker.
    PostWindowMessage(widget_.data(), player_message::kStartWorker);
    return true;
}

PlayerImpl::~PlayerImpl() {
    // Stopping comes first so that the worker has no window, parent or relay to post to while they
    // are torn down.
    StopWorker();
    delete widget_.data();
    // A frame notice handler may destroy the player: the relay then goes once it has returned.
    if (relay_ && relay_->Delivering()) relay_.release()->deleteLater();
    // The thread is still joinable here only when StopWorker's wait of kStopWait (10 s) for the
    // exited signal ran out.
    if (stopped_ && workerThread_.joinable()) {
        // The worker did not end in time: it may still use what it was given, so it keeps it.
        workerThread_.detach();
        (void)worker_.release();
        return;
    }
    ReleaseAll();
}

void PlayerImpl::ReleaseAll() {
    // The current panorama is taken before the worker is destroyed. The panorama still waiting in
    // the requests was never picked up, so it is released too. The overlay goes last because the
    // worker used it.
    Panorama* current = worker_ ? worker_->TakeCurrentPanorama() : nullptr;
    worker_.reset();
    ReleaseAndClear(current);
    Panorama* waiting = shared_->requests.With([](PlayerRequests& r) { return std::exchange(r.waitingPanorama, nullptr); });
    ReleaseAndClear(waiting);
    ReleaseRetired();
    ReleaseAndClear(poleOverlay_);
}

void PlayerImpl::StartWorker() {
    // Nothing starts after StopWorker, while a thread already runs, or without a worker (a failed
    // Initialise), so at most one thread is ever made.
    if (stopped_ || workerThread_.joinable() || !worker_) return;
    PlayerWorker* worker = worker_.get();
    // The thread keeps the shared state alive even if it has to be left behind at destruction.
    workerThread_ = std::thread([worker, shared = shared_] { worker->Run(); });
}

void PlayerImpl::StopWorker() {
    if (stopped_) return;
    stopped_ = true;
    // Nulling these first means anything the worker posts from now on finds no target.
    shared_->requests.With([](PlayerRequests& r) {
        r.window = nullptr;
        r.parent = nullptr;
        r.frameRelay = nullptr;
    });
    shared_->stop.Set();
    // The thread is joined only if it signalled exit within kStopWait; otherwise it stays joinable
    // and the destructor detaches it.
    if (workerThread_.joinable() && shared_->exited.WaitFor(kStopWait)) workerThread_.join();
}

QWidget* PlayerImpl::GetWindow() { return widget_.data(); }

void PlayerImpl::Redraw() {
    Update([](PlayerRequests& r) { r.redraw = true; });
}

void PlayerImpl::Move(long x, long y, long width, long height) {
    if (!widget_) return;
    widget_->setGeometry(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
    // A hidden window hears of its new size only when shown; the worker needs it now.
    OnWindowResized(widget_->width() - kStripWidth, widget_->height());
}

void PlayerImpl::SetPanorama(Panorama* panorama, int option) {
    Panorama* next = MakePrivatePanorama(panorama);
    Panorama* dropped = nullptr;
    // A panorama still waiting from an earlier call is swapped out and released, so several calls
    // between frames leave only the last.
    Update([&](PlayerRequests& r) {
        dropped = std::exchange(r.waitingPanorama, next);
        r.panoramaOption = option;
        r.panoramaChanged = true;
    });
    ReleaseAndClear(dropped);
    // Copies the worker has already given back are freed here as well, on the window thread.
    ReleaseRetired();
}

void PlayerImpl::SetActive(bool active) {
    Update([active](PlayerRequests& r) {
        r.active = active;
        // Activating forces a new frame; deactivating leaves redraw as it was.
        if (active) r.redraw = true;
    });
}

void PlayerImpl::SetInterpolation(bool interpolation) {
    Update([interpolation](PlayerRequests& r) {
        r.interpolation = interpolation;
        r.redraw = true;
    });
}

void PlayerImpl::SetSharp(bool sharp) {
    // The request is 2 for on and 1 for off, the same codes SetQuality uses.
    Update([sharp](PlayerRequests& r) { r.sharpRequest = sharp ? 2 : 1; });
}

namespace {
// running holds the value for every frame. With start, the value is also stored as a flagged
// one-shot. For example, a press calls SetTurn(30, true) and a release calls SetTurn(0, false);
// the release stops running but does not clear the one-shot.
void SetTurn(TurnAxis& axis, int value, bool start) {
    axis.running = value;
    if (start) {
        axis.oneShot = value;
        axis.hasOneShot = true;
    }
}
}  // namespace

void PlayerImpl::TurnHorizontal(int value, bool start) {
    Update([=](PlayerRequests& r) { SetTurn(r.turning.horizontal, value, start); });
}

void PlayerImpl::TurnVertical(int value, bool start) {
    Update([=](PlayerRequests& r) { SetTurn(r.turning.vertical, value, start); });
}

void PlayerImpl::TurnZoom(int value, bool start) {
    Update([=](PlayerRequests& r) { SetTurn(r.turning.zoom, value, start); });
}

void PlayerImpl::ShowInfo(bool show) {
    Update([show](PlayerRequests& r) {
        r.infoShown = show;
        r.redraw = true;
    });
}

double PlayerImpl::GetHorizontalAngle() {
    // The getters use only the requests accessor, not Update's two mutexes, and give 0 until a
    // view has been published.
    return shared_->requests.With([](PlayerRequests& r) { return r.published.hasView ? r.published.azimuth : 0.0; });
}

double PlayerImpl::GetVerticalAngle() {
    return shared_->requests.With([](PlayerRequests& r) { return r.published.hasView ? r.published.elevation : 0.0; });
}

double PlayerImpl::GetZoomRatio() {
    return shared_->requests.With([](PlayerRequests& r) { return r.published.hasView ? r.published.zoom : 0.0; });
}

void PlayerImpl::SetHorizontalAngle(double angle) {
    Update([angle](PlayerRequests& r) {
        // Each setter sets its own bit in pending.mask, so azimuth, elevation and zoom set before
        // one frame are all applied together.
        r.pending.azimuth = angle;
        r.pending.mask |= PendingValues::kAzimuth;
    });
}

void PlayerImpl::SetVerticalAngle(double angle) {
    Update([angle](PlayerRequests& r) {
        r.pending.elevation = angle;
        r.pending.mask |= PendingValues::kElevation;
    });
}

void PlayerImpl::SetZoomRatio(double zoom) {
    Update([zoom](PlayerRequests& r) {
        r.pending.zoom = zoom;
        r.pending.mask |= PendingValues::kZoom;
    });
}

void PlayerImpl::AcceptFiles(bool accept) {
    if (widget_) widget_->setAcceptDrops(accept);
}

int PlayerImpl::GetNotifyMask() {
    // The getter waits up to kStateWait for the state mutex, the same mutex that Update takes
    // first.
    TimedLock state(shared_->stateMutex, kStateWait);
    return shared_->requests.With([](PlayerRequests& r) { return r.notifyMask; });
}

void PlayerImpl::SetNotifyMask(int mask, int bits) {
    // The wait is needed only while a worker thread is running.
    if (workerThread_.joinable() && !stopped_) {
        // Let the frame under way finish first, so that its notices still follow the old mask.
        constexpr int kMaxSleeps = 10000;
        const std::uint64_t seen = FrameCounter();
        // Polls once a millisecond, at most 10000 times (about 10 s). For example, if seen is 41,
        // the loop ends when the counter reaches 42 or a frame notice is pending. The mask is
        // changed afterwards even if the wait ran out.
        for (int i = 0; i < kMaxSleeps && !FrameFinishedSince(seen); ++i) QThread::msleep(1);
    }
    Update([=](PlayerRequests& r) { r.notifyMask = (r.notifyMask & ~mask) | (mask & bits); });
}

bool PlayerImpl::FrameFinishedSince(std::uint64_t seen) {
    // A frame whose notice waits to be handled is finished, and the handler may be this very
    // thread's caller: waiting for the frame after it would hold both threads up.
    return shared_->requests.With([seen](PlayerRequests& r) { return r.frameCounter != seen || r.awaitingFrameNotice; });
}

void PlayerImpl::SetFrameNotifyWindow(QObject* window) {
    // The worker is told to send frame notices only when a relay exists and SetTarget accepted the
    // object.
    const bool named = relay_ && relay_->SetTarget(window);
    Update([named](PlayerRequests& r) { r.frameNoticeWanted = named; });
}

void PlayerImpl::SetUserValue(int value) { userValue_ = value; }

void PlayerImpl::OnWindowResized(int viewWidth, int viewHeight) {
    // A window narrower than the strip yields a width of 0 rather than a negative one.
    const int width = viewWidth > 0 ? viewWidth : 0;
    const int height = viewHeight > 0 ? viewHeight : 0;
    Update([=](PlayerRequests& r) {
        r.viewWidth = width;
        r.viewHeight = height;
        r.resized = true;
    });
}

void PlayerImpl::ReleaseRetired() {
    // The list is emptied through the accessor, and the copies are released after it returns.
    std::vector<Panorama*> retired = shared_->requests.With([](PlayerRequests& r) { return std::exchange(r.retired, {}); });
    for (Panorama* panorama : retired) panorama->Release();
}

bool PlayerImpl::TryCopyFrame(QImage& frame, bool& hasView) {
    // The lock is only tried, so the window never blocks on a frame the worker is drawing; the
    // caller keeps its old picture.
    if (!shared_->frameMutex.TryLock()) return false;
    hasView = shared_->hasView;
    const Bitmap24* shown = hasView ? shared_->shownFrame : nullptr;
    if (shown != nullptr) {
        // Only a plain copy under the mutex, so that the worker rarely finds it taken; the turn to
        // top-down rows happens afterwards.
        frameCopy_.width = shown->Width();
        frameCopy_.height = shown->Height();
        frameCopy_.stride = shown->Stride();
        // size is stride × height; for example, a stride of 1920 and a height of 480 give 921600
        // bytes. The buffer is reused, so frames of the same size need no new allocation.
        const std::size_t size = frameCopy_.stride * static_cast<std::size_t>(frameCopy_.height);
        frameCopy_.bytes.resize(size);
        std::memcpy(frameCopy_.bytes.data(), shown->GetBits(), size);
    }
    shared_->frameMutex.Unlock();
    if (shown != nullptr)
        CopyTopDownRgb32(frameCopy_.bytes.data(), frameCopy_.width, frameCopy_.height, frameCopy_.stride, frame);
    else
        frame = QImage();
    return true;
}

std::uint64_t PlayerImpl::FrameCounter() {
    return shared_->requests.With([](PlayerRequests& r) { return r.frameCounter; });
}

void PlayerImpl::SetFrameHookForTesting(std::function<void()> hook) {
    shared_->requests.With([&](PlayerRequests& r) { r.frameHook = std::move(hook); });
}

void PlayerImpl::QualityForTesting(bool& interpolation, int& sharpRequest, QString& qualityName) {
    shared_->requests.With([&](PlayerRequests& r) {
        interpolation = r.interpolation;
        sharpRequest = r.sharpRequest;
        qualityName = QString::fromStdString(r.qualityName);
    });
}

bool PlayerImpl::InfoShownForTesting() {
    return shared_->requests.With([](PlayerRequests& r) { return r.infoShown; });
}

int PlayerImpl::ReturnRequestForTesting() {
    return shared_->requests.With([](PlayerRequests& r) { return r.returnRequest; });
}

bool PlayerImpl::PlanetShownForTesting() {
    return shared_->requests.With([](PlayerRequests& r) { return r.published.planet; });
}
