// The one implementation of Player::CPlayer: the window, the worker and the state they share.
#pragma once

#include "player.h"
#include "player_worker.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class FrameNoticeRelay;
class PlayerWidget;
class QWidget;
struct WindowMessage;

class PlayerImpl final : public Player::CPlayer {
public:
    static constexpr std::chrono::milliseconds kStateWait{10000};
    static constexpr std::chrono::milliseconds kFrameWait{1000};
    static constexpr std::chrono::milliseconds kStopWait{10000};

    // Null when the window or a drawing resource cannot be made.
    static PlayerImpl* Create(QWidget* parent, long x, long y, long width, long height);
    ~PlayerImpl() override;

    QWidget* GetWindow() override;
    void Redraw() override;
    void Move(long x, long y, long width, long height) override;
    void SetPanorama(Panorama* panorama, int option) override;
    void SetActive(bool active) override;
    void SetInterpolation(bool interpolation) override;
    void SetSharp(bool sharp) override;
    void TurnHorizontal(int value, bool start) override;
    void TurnVertical(int value, bool start) override;
    void TurnZoom(int value, bool start) override;
    void ShowInfo(bool show) override;
    double GetHorizontalAngle() override;
    double GetVerticalAngle() override;
    double GetZoomRatio() override;
    void SetHorizontalAngle(double angle) override;
    void SetVerticalAngle(double angle) override;
    void SetZoomRatio(double zoom) override;
    void AcceptFiles(bool accept) override;
    int GetNotifyMask() override;
    void SetNotifyMask(int mask, int bits) override;
    void SetFrameNotifyWindow(QObject* window) override;
    void SetUserValue(int value) override;

    // ---- called by the window (window thread) ----
    void StartWorker();
    // Stops the worker and stops all posting to the window; safe to call more than once.
    void StopWorker();
    void OnWindowResized(int viewWidth, int viewHeight);
    // Releases the private panoramas the worker has given back.
    void ReleaseRetired();
    // Copies the newest frame if the frame mutex is free this moment; false when it is not (the
    // frame and flag are left as they were).
    bool TryCopyFrame(QImage& frame, bool& hasView);
    void OnButtonMessage(const WindowMessage& message);
    void FlipConstrain();
    // Switches between the perspective view and the little planet.
    void TogglePlanet();
    void SetDragTurning(int horizontal, int vertical, int zoom);
    // Zooms in (positive) or out by wheel notches, each by the fourth root of 2, never wider than the
    // zoom buttons go.
    void ZoomByWheel(double notches);
    // A key pressed or released (not its repeats): arrows turn while held, + and − zoom while held,
    // Home returns to the first view, P switches the little planet on or off. False for a key the
    // player does not use.
    bool OnKey(int key, bool pressed);
    void StopTurning();
    QObject* Parent() const { return parent_; }

    // ---- for tests ----
    bool WorkerRunning() const { return workerThread_.joinable(); }
    std::uint64_t FrameCounter();
    int UserValue() const { return userValue_; }
    // Runs `hook` on the worker while it holds the frame mutex, after each frame.
    void SetFrameHookForTesting(std::function<void()> hook);
    // The state a quality button sets, for tests: interpolation, sharp request and quality name.
    void QualityForTesting(bool& interpolation, int& sharpRequest, QString& qualityName);
    bool InfoShownForTesting();
    int ReturnRequestForTesting();
    // Whether the view the worker last drew is the little planet.
    bool PlanetShownForTesting();

private:
    PlayerImpl();
    bool Initialise(QWidget* parent, long x, long y, long width, long height);

    // Runs `change` on the requests under the state mutex (10 s) and the frame mutex (1 s); a wait
    // that runs out is passed over and the change made all the same.
    template <class Change>
    void Update(Change&& change);
    void SetQuality(int nameString, bool interpolation, int sharpRequest);
    void ReleaseAll();
    // True once the worker's frame that was under way at `seen` frames has finished.
    bool FrameFinishedSince(std::uint64_t seen);

    struct FrameCopy {
        std::vector<std::uint8_t> bytes;
        int width = 0;
        int height = 0;
        std::size_t stride = 0;
    };

    std::shared_ptr<PlayerShared> shared_;
    FrameCopy frameCopy_;
    std::unique_ptr<PlayerWorker> worker_;
    std::unique_ptr<FrameNoticeRelay> relay_;
    std::thread workerThread_;
    bool stopped_ = false;
    Bitmap32* poleOverlay_ = nullptr;
    QPointer<PlayerWidget> widget_;
    QObject* parent_ = nullptr;
    int userValue_ = 0;
};

template <class Change>
void PlayerImpl::Update(Change&& change) {
    TimedLock state(shared_->stateMutex, kStateWait);
    TimedLock frame(shared_->frameMutex, kFrameWait);
    shared_->requests.With(std::forward<Change>(change));
}
