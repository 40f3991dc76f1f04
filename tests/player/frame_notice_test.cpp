// The frame notice: sent, waiting, to a window the caller names, after every drawn frame. The
// window may go away while it is named, and its handler may call back into the player.
#include "player_fixture.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Counts the frame notices it is sent and runs `onFrame` inside each.
class FrameWatcher : public QObject {
public:
    std::atomic<int> frames{0};
    std::function<void()> onFrame;

    bool event(QEvent* event) override {
        if (const WindowMessage* m = MessageOf(event)) {
            if (m->id == Player::kNotifyFrameDrawn) {
                ++frames;
                if (onFrame) onFrame();
            }
            event->accept();
            return true;
        }
        return QObject::event(event);
    }
};

}  // namespace

TEST_F(PlayerTest, AFrameWindowDeletedWhileItIsNamedIsNeverTouchedAgain) {
    auto* watcher = new FrameWatcher;
    player_->SetFrameNotifyWindow(watcher);
    ShowPanorama();
    player_->TurnHorizontal(30, true);
    ASSERT_TRUE(PumpUntil([&] { return watcher->frames >= 3; }));
    // Gone while still named, with frames being drawn: each further frame would reach for it.
    delete watcher;
    const std::uint64_t before = impl_->FrameCounter();
    ASSERT_TRUE(PumpUntil([&] { return impl_->FrameCounter() >= before + 10; }));

    // A window named afterwards hears of frames again.
    FrameWatcher next;
    player_->SetFrameNotifyWindow(&next);
    ASSERT_TRUE(PumpUntil([&] { return next.frames >= 2; }));
    player_->TurnHorizontal(0, false);
    player_->SetFrameNotifyWindow(nullptr);
}

TEST_F(PlayerTest, SetNotifyMaskFromANoticeHandlerReturnsAndTheNoticesGoOn) {
    ShowPanorama();
    // The frame window lives on this thread in both cases, so the worker may be waiting for this
    // thread while the handler runs.
    enum class Handler { kFrameDrawn, kDirectionChanged };
    for (Handler handler : {Handler::kFrameDrawn, Handler::kDirectionChanged}) {
        SCOPED_TRACE(handler == Handler::kFrameDrawn ? "frame drawn handler" : "direction changed handler");
        FrameWatcher watcher;
        bool called = false;
        std::optional<std::chrono::steady_clock::duration> took;
        int framesAtReturn = 0;
        auto callFromHandler = [&] {
            if (called) return;
            called = true;
            const auto start = std::chrono::steady_clock::now();
            player_->SetNotifyMask(Player::kNotifyMaskZoom, 0);
            took = std::chrono::steady_clock::now() - start;
            framesAtReturn = watcher.frames;
        };
        if (handler == Handler::kFrameDrawn)
            watcher.onFrame = callFromHandler;
        else
            parent_->onNotice = [&](unsigned id) {
                if (id == Player::kNotifyDirectionChanged) callFromHandler();
            };
        player_->SetFrameNotifyWindow(&watcher);
        player_->TurnHorizontal(30, true);

        // The bound is generous; a call that waits for the frame that waits for it takes 10 s.
        EXPECT_TRUE(PumpUntil([&] { return took.has_value() && watcher.frames >= framesAtReturn + 3; }, 20000));
        ASSERT_TRUE(took.has_value());
        EXPECT_LT(*took, 2s);
        EXPECT_EQ(player_->GetNotifyMask() & Player::kNotifyMaskZoom, 0);

        player_->TurnHorizontal(0, false);
        parent_->onNotice = nullptr;
        player_->SetFrameNotifyWindow(nullptr);
        player_->SetNotifyMask(Player::kNotifyMaskZoom, Player::kNotifyMaskZoom);
        PumpFor(50);
    }
}

TEST_F(PlayerTest, AFrameNoticeHandlerMayDestroyThePlayer) {
    FrameWatcher watcher;
    watcher.onFrame = [&] {
        if (player_ == nullptr) return;
        Player::DestroyPlayer(std::exchange(player_, nullptr));
    };
    player_->SetFrameNotifyWindow(&watcher);
    player_->SetPanorama(panorama_.get(), 1);
    ASSERT_TRUE(PumpUntil([&] { return player_ == nullptr; }));
    PumpFor(50);  // whatever the player left to be deleted goes now
    EXPECT_EQ(watcher.frames, 1);
}

TEST_F(PlayerTest, AnObjectOfAnotherThreadIsNotNamedForTheFrameNotice) {
    QThread other;
    FrameWatcher watcher;
    watcher.moveToThread(&other);
    other.start();
    player_->SetFrameNotifyWindow(&watcher);
    ShowPanorama();
    player_->Redraw();
    PumpFor(150);
    EXPECT_EQ(watcher.frames, 0);
    other.quit();
    other.wait();
}
