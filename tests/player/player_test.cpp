/*
 * Drives the player through its public Player interface and the PlayerImpl test hooks: lifetime
 * and exported symbols, the grey empty view and the first view of a panorama, keeping a view
 * across panoramas, the notice pairs sent to the parent, per-frame notices, a setter that outlasts
 * a held frame mutex, destruction and parent loss while turning, the return to the first view, and
 * where the view's direction lands in the window. Most tests use the PlayerTest fixture, whose
 * RecordingParent records notices, and poll with PumpUntil or PumpFor because the player's worker
 * applies changes and sends notices asynchronously.
 */
#include "player_fixture.h"

#include "view_motion.h"

#include <QImage>
#include <QMouseEvent>

#include <dlfcn.h>

#include <atomic>
#include <cmath>

namespace {
// Used to turn degrees into radians for the return test.
constexpr double kPi = 3.141592653589793;
// What the view area shows with no panorama; tests compare against it to tell whether a picture
// has been drawn.
const QRgb kGrey = qRgb(160, 160, 160);

// Counts the frame notices it is sent.
class FrameWatcher : public QObject {
public:
    std::atomic<int> frames{0};
    bool event(QEvent* event) override {
        if (const WindowMessage* m = MessageOf(event)) {
            // Counts only frame notices, yet accepts every message whatever its id.
            if (m->id == Player::kNotifyFrameDrawn) ++frames;
            event->accept();
            return true;
        }
        return QObject::event(event);
    }
};

// Tracks one open pair at a time and ignores other ids: start, stop, start, stop passes; a second
// start before a stop, a stop with none open, or a start left open at the end fails. An empty list
// passes.
bool PairsAreBalanced(const std::vector<unsigned>& notices, unsigned start, unsigned stop) {
    int open = 0;
    for (unsigned n : notices) {
        if (n == start) {
            if (open != 0) return false;
            open = 1;
        } else if (n == stop) {
            if (open != 1) return false;
            open = 0;
        }
    }
    return open == 0;
}
}  // namespace

TEST(PlayerLifetime, DestroyingNullOrANeverStartedPlayerIsHarmless) {
    Player::DestroyPlayer(nullptr);
    RecordingParent parent;
    Player::CPlayer* player = Player::CreatePlayer(&parent, 0, 0, 200, 100);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(static_cast<PlayerImpl*>(player)->WorkerRunning());  // starts with the first message
    Player::DestroyPlayer(player);
}

TEST(PlayerLifetime, TheLibraryExportsOnlyItsSurface) {
    // RTLD_LOCAL keeps the library's symbols out of the global namespace, so each dlsym sees only
    // what the library itself exports; the first three mangled names must resolve and the last two
    // must not.
    void* library = dlopen(OMBRINA_PLAYER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "_ZN6Player12CreatePlayerEP7QWidgetllll"), nullptr);
    EXPECT_NE(dlsym(library, "_ZN6Player13DestroyPlayerEPNS_7CPlayerE"), nullptr);
    EXPECT_NE(dlsym(library, "_ZTVN6Player7CPlayerE"), nullptr);
    // Neither the engine nor the implementation leaks out.
    EXPECT_EQ(dlsym(library, "_Z14CreateBitmap24v"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN10PlayerImpl6CreateEP7QWidgetllll"), nullptr);
    dlclose(library);
}

TEST_F(PlayerTest, ShowsGreyWithoutAPanoramaAndThePictureWithOne) {
    QImage shot = Window()->grab().toImage();
    EXPECT_EQ(shot.pixel(100, 100), kGrey);
    // The button strip is the right-hand 96 pixels; an empty cell and the space below the buttons
    // are both dark.
    EXPECT_EQ(shot.pixel(kWidth - 96 + 16, 16 * 2 + 32), qRgb(24, 24, 24));  // empty strip place
    EXPECT_EQ(shot.pixel(kWidth - 50, kHeight - 10), qRgb(24, 24, 24));      // below the buttons
    // A zoom of 0 is how the player reports that no panorama is shown.
    EXPECT_EQ(player_->GetZoomRatio(), 0);

    ShowPanorama();
    EXPECT_NEAR(player_->GetZoomRatio(), kFirstZoom, 1e-12);
    EXPECT_EQ(player_->GetHorizontalAngle(), 0);  // the middle of a full circle
    // Drawing happens on the worker, so the grab is polled until the grey gives way.
    ASSERT_TRUE(PumpUntil([&] { return Window()->grab().toImage().pixel(100, 100) != kGrey; }));

    player_->SetPanorama(nullptr, 0);
    ASSERT_TRUE(PumpUntil([&] { return player_->GetZoomRatio() == 0; }));
    ASSERT_TRUE(PumpUntil([&] { return Window()->grab().toImage().pixel(100, 100) == kGrey; }));
}

TEST_F(PlayerTest, OptionZeroKeepsTheViewOfThePreviousPanorama) {
    ShowPanorama();
    player_->SetHorizontalAngle(1.0);
    player_->SetZoomRatio(1.5);
    ASSERT_TRUE(PumpUntil([&] { return player_->GetZoomRatio() == 1.5; }));
    Ref<Panorama> other = Ref<Panorama>::Adopt(MakeTestPanorama(256, 128));
    player_->SetPanorama(other.get(), 0);
    // A fixed wait rather than PumpUntil: with option 0 nothing is meant to change, so there is no
    // state to wait for.
    PumpFor(100);
    EXPECT_DOUBLE_EQ(player_->GetHorizontalAngle(), 1.0);
    EXPECT_DOUBLE_EQ(player_->GetZoomRatio(), 1.5);
    player_->SetPanorama(other.get(), 1);
    ASSERT_TRUE(PumpUntil([&] { return player_->GetZoomRatio() == kFirstZoom; }));
    EXPECT_EQ(player_->GetHorizontalAngle(), 0);
    // The caller's panorama is only shared: dropping it leaves the player's view intact.
    other.reset();
    panorama_.reset();
    // After both references are dropped, the redraw must still find the player's own panorama and
    // keep its first zoom.
    player_->Redraw();
    PumpFor(100);
    EXPECT_EQ(player_->GetZoomRatio(), kFirstZoom);
}

TEST_F(PlayerTest, TurningSendsDirectionNoticesInPairsOnlyWhileItsBitIsSet) {
    ShowPanorama();
    parent_->notices.clear();
    player_->TurnHorizontal(30, true);
    // 200 ms of turning at positive speed gives at least two direction-changed notices and a
    // larger azimuth.
    PumpFor(200);
    player_->TurnHorizontal(0, false);
    ASSERT_TRUE(PumpUntil([&] { return parent_->Count(Player::kNotifyDirectionStopped) == 1; }));
    PumpFor(100);
    const std::vector<unsigned>& n = parent_->notices;
    ASSERT_GE(n.size(), 3u);
    EXPECT_EQ(n.front(), Player::kNotifyDirectionStarted);
    EXPECT_EQ(n.back(), Player::kNotifyDirectionStopped);
    EXPECT_EQ(parent_->Count(Player::kNotifyDirectionStarted), 1u);
    EXPECT_GE(parent_->Count(Player::kNotifyDirectionChanged), 2u);
    EXPECT_EQ(parent_->Count(Player::kNotifyZoomStarted), 0u);
    EXPECT_GT(player_->GetHorizontalAngle(), 0);

    // An exact zoom is a change of one frame: a whole zoom pair.
    parent_->notices.clear();
    player_->SetZoomRatio(1.2);
    ASSERT_TRUE(PumpUntil([&] { return parent_->Count(Player::kNotifyZoomStopped) == 1; }));
    // Balanced pairs mean each zoom start was followed by its stop, with no nesting.
    EXPECT_TRUE(PairsAreBalanced(parent_->notices, Player::kNotifyZoomStarted, Player::kNotifyZoomStopped));
    EXPECT_EQ(parent_->Count(Player::kNotifyDirectionStarted), 0u);

    // With the direction bit cleared, turning is not reported; zoom still is.
    player_->SetNotifyMask(Player::kNotifyMaskDirection, 0);
    // Clearing one bit leaves the mask at all sixteen low bits but the direction bit.
    EXPECT_EQ(player_->GetNotifyMask(), 0xFFFF & ~Player::kNotifyMaskDirection);
    parent_->notices.clear();
    player_->TurnVertical(-30, true);
    player_->TurnZoom(1, true);
    PumpFor(150);
    player_->TurnVertical(0, false);
    player_->TurnZoom(0, false);
    ASSERT_TRUE(PumpUntil([&] { return parent_->Count(Player::kNotifyZoomStopped) == 1; }));
    // The extra 100 ms lets any late direction notice arrive before the list is checked.
    PumpFor(100);
    for (unsigned notice : parent_->notices) {
        EXPECT_NE(notice, Player::kNotifyDirectionStarted);
        EXPECT_NE(notice, Player::kNotifyDirectionChanged);
        EXPECT_NE(notice, Player::kNotifyDirectionStopped);
    }
    EXPECT_TRUE(PairsAreBalanced(parent_->notices, Player::kNotifyZoomStarted, Player::kNotifyZoomStopped));
}

TEST_F(PlayerTest, EachDrawnFrameIsSentToTheFrameWindow) {
    FrameWatcher watcher;
    player_->SetFrameNotifyWindow(&watcher);
    ShowPanorama();
    const int before = watcher.frames;
    EXPECT_GE(before, 1);
    player_->Redraw();
    ASSERT_TRUE(PumpUntil([&] { return watcher.frames > before; }));
    player_->SetFrameNotifyWindow(nullptr);
    // Notices already queued before the window was cleared are drained here, so the count after
    // the next redraw must stay put.
    PumpFor(50);
    const int after = watcher.frames;
    player_->Redraw();
    PumpFor(150);
    EXPECT_EQ(watcher.frames, after);
}

TEST_F(PlayerTest, ASetterStillStoresItsValueWhenTheWorkerHoldsTheFrameMutexTooLong) {
    ShowPanorama();
    std::atomic<bool> holding{false};
    std::atomic<bool> once{true};
    impl_->SetFrameHookForTesting([&] {
        // Only the first frame after the hook is set sleeps, for 1600 ms, holding the frame mutex
        // on the worker.
        if (!once.exchange(false)) return;
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        holding = false;
    });
    player_->Redraw();
    ASSERT_TRUE(PumpUntil([&] { return holding.load(); }));
    const auto start = std::chrono::steady_clock::now();
    player_->SetHorizontalAngle(2.0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(900));   // the frame mutex's wait ran out...
    EXPECT_LT(waited, std::chrono::milliseconds(1550));  // ...before the worker let go
    EXPECT_TRUE(holding.load());
    // Although its wait ran out, the setter's value is applied once the worker lets go.
    ASSERT_TRUE(PumpUntil([&] { return std::fabs(player_->GetHorizontalAngle() - 2.0) < 1e-12; }));
    impl_->SetFrameHookForTesting(nullptr);
}

TEST_F(PlayerTest, DestroyingAPlayerWhileItTurnsEndsWithinTheBound) {
    FrameWatcher watcher;
    player_->SetFrameNotifyWindow(&watcher);
    ShowPanorama();
    player_->TurnHorizontal(30, true);
    player_->TurnZoom(1, true);
    PumpFor(200);
    // The worker may be waiting for this thread to take its frame notice right now.
    const auto start = std::chrono::steady_clock::now();
    Player::DestroyPlayer(player_);
    player_ = nullptr;
    // DestroyPlayer runs without this thread pumping events, so staying under 2 s shows it does
    // not wait for a frame notice this thread would have to take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(PlayerTest, AParentThatGoesFirstTakesTheWindowAndStopsTheWorker) {
    ShowPanorama();
    player_->TurnHorizontal(30, true);
    PumpFor(50);
    parent_.reset();
    // Losing the parent takes the player's window with it; TearDown then destroys a player whose
    // parent is already gone.
    EXPECT_EQ(player_->GetWindow(), nullptr);
    player_->Redraw();  // still callable; nothing is drawn any more
}

TEST_F(PlayerTest, ReturnToTheFirstViewCrossesAzimuthZeroTheShortWay) {
    ShowPanorama();
    const double start = 330 * kPi / 180;
    player_->SetHorizontalAngle(start);
    ASSERT_TRUE(PumpUntil([&] { return player_->GetHorizontalAngle() == start; }));
    ASSERT_EQ(impl_->ReturnRequestForTesting(), kReturnNone);
    // Press and release the "back to the first view" button (row 2, column 1).
    QWidget* window = Window();
    // Strip cells are 32 pixels: column 1's middle is 48 into the strip and row 2's middle is 64 +
    // 16, here (352, 80).
    const QPointF at(kWidth - 96 + 48, 2 * 32 + 16);
    QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, window->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QApplication::sendEvent(window, &release);
    ASSERT_TRUE(PumpUntil([&] { return impl_->ReturnRequestForTesting() == kReturnToFirstView; }));
    std::vector<double> path;
    ASSERT_TRUE(PumpUntil([&] {
        // Each poll records the azimuth, giving a sampled path of the return until the request
        // clears.
        path.push_back(player_->GetHorizontalAngle());
        return impl_->ReturnRequestForTesting() == kReturnNone;
    }));
    EXPECT_EQ(player_->GetHorizontalAngle(), 0);
    // Going the short way from 330° means only rising toward 360° and then landing on 0, never
    // passing below 330° on the way.
    for (double azimuth : path) EXPECT_TRUE(azimuth >= start || azimuth < 1e-9) << azimuth;
}

// The view area (400 − 96 = 304 × 300, a 320 × 320 view once rounded up to 32) shows the view's
// direction in its middle pixel: the first view looks at the horizon, which the test panorama's
// green ramp puts at 127.5, and the top and bottom rows lie equally far above and below it.
TEST_F(PlayerTest, TheViewsDirectionIsInTheMiddleOfTheViewArea) {
    ShowPanorama();
    ASSERT_EQ(player_->GetVerticalAngle(), 0);
    QImage shot;
    ASSERT_TRUE(PumpUntil([&] {
        shot = Window()->grab().toImage();
        return shot.pixel(100, 100) != kGrey;
    }));
    const int viewWidth = kWidth - 96;
    // 304 / 2 = 152 and 300 − 1 − 150 = 149.
    const int middleX = viewWidth / 2;
    // Buffer row h/2 from the bottom is window row h − 1 − h/2 from the top.
    const int middleY = kHeight - 1 - kHeight / 2;
    EXPECT_NEAR(qGreen(shot.pixel(middleX, middleY)), 127.5, 1.5);
    // Rows equally far above and below the horizon have greens of 127.5 + d and 127.5 − d, so the
    // two sum to about 255.
    EXPECT_NEAR(qGreen(shot.pixel(middleX, 0)) + qGreen(shot.pixel(middleX, kHeight - 1)), 255, 3);
}
