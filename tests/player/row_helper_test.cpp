// The worker's row helper: every band of a job drawn exactly once and finished when Share returns,
// whether the helper takes part, wakes late or stalls inside a band, and the view drawn in bands
// equal to the view drawn whole.
#include "picture/bitmap.h"
#include "record/panorama.h"
#include "player_fixture.h"
#include "player_worker.h"
#include "row_helper.h"
#include "picture/sample_mode.h"
#include "view/view_renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Each row's visit count, bumped from whichever thread draws it.
struct RowVisits {
    explicit RowVisits(int count) : visits(std::make_unique<std::atomic<int>[]>(count)), count(count) {}
    void Visit(int begin, int end) {
        for (int row = begin; row < end; ++row) visits[row].fetch_add(1);
    }
    int RowsNotVisitedOnce() const {
        int wrong = 0;
        for (int row = 0; row < count; ++row) wrong += visits[row].load() != 1;
        return wrong;
    }
    std::unique_ptr<std::atomic<int>[]> visits;
    int count;
};

TEST(RowHelperTest, EveryRowOnceForAnyCountAndBand) {
    struct Case {
        int count, band;
    } cases[] = {{1, 16}, {15, 16}, {16, 16}, {17, 16}, {720, 16}, {721, 16}, {5, 1}, {10, 0}, {3, 100}, {1080, 7}};
    RowHelper helper;
    for (const Case& c : cases) {
        RowVisits rows(c.count);
        std::atomic<bool> badBand{false};
        helper.Share(c.count, c.band, [&](int begin, int end) {
            if (begin < 0 || end > c.count || begin >= end || end - begin > std::max(c.band, 1)) badBand = true;
            rows.Visit(begin, end);
        });
        EXPECT_EQ(rows.RowsNotVisitedOnce(), 0) << c.count << " rows in bands of " << c.band;
        EXPECT_FALSE(badBand) << c.count << " rows in bands of " << c.band;
    }
}

TEST(RowHelperTest, NothingToDoCallsNothing) {
    RowHelper helper;
    bool called = false;
    helper.Share(0, 16, [&](int, int) { called = true; });
    helper.Share(-5, 16, [&](int, int) { called = true; });
    EXPECT_FALSE(called);
}

// A helper whose processor is taken away in the middle of a band: the caller draws the rest, and
// Share still waits for that band before it returns.
TEST(RowHelperTest, WaitsForAStalledHelpersBand) {
    RowHelper helper;
    const std::thread::id caller = std::this_thread::get_id();
    RowVisits rows(720);
    std::atomic<int> callerBands{0};
    std::atomic<bool> helperStarted{false};
    helper.Share(720, 16, [&](int begin, int end) {
        if (std::this_thread::get_id() == caller) {
            // Hold the first band until the helper is in, so that it surely takes part.
            for (int i = 0; i < 5000 && callerBands == 0 && !helperStarted; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++callerBands;
        } else if (!helperStarted.exchange(true)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        rows.Visit(begin, end);
    });
    EXPECT_EQ(rows.RowsNotVisitedOnce(), 0);
    ASSERT_TRUE(helperStarted) << "the helper never took part";
    EXPECT_GE(callerBands.load(), 720 / 16 - 2) << "the caller left bands to a stalled helper";
}

// Many small jobs one after the other: a helper that wakes for an old job must not draw into a new
// one twice or draw an old job's rows after it was finished.
TEST(RowHelperTest, BackToBackJobsStayApart) {
    RowHelper helper;
    std::vector<int> owner(3, -1);
    for (int job = 0; job < 2000; ++job) {
        const int count = 1 + job % 3;
        std::atomic<int> drawn{0};
        helper.Share(count, 1, [&](int begin, int end) {
            for (int row = begin; row < end; ++row) owner[row] = job;
            drawn.fetch_add(end - begin);
        });
        ASSERT_EQ(drawn.load(), count) << "job " << job;
        for (int row = 0; row < count; ++row) ASSERT_EQ(owner[row], job) << "job " << job << " row " << row;
    }
}

TEST(RowHelperTest, ViewDrawnInBandsEqualsTheWholeDraw) {
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(MakeTestPanorama(1024, 512));
    ASSERT_NE(panorama.get(), nullptr);
    RowHelper helper;
    // Views whose height is not a multiple of the band, one looking at the zenith (the pole patch is
    // drawn per band).
    struct Case {
        int width, height;
        double elevation;
        int mode;
    } cases[] = {{300, 200, 0.3, kSampleBilinear}, {257, 131, 1.2, kSampleNearest}, {64, 500, -0.9, kSampleBilinear}};
    for (const Case& c : cases) {
        ViewRenderer* whole = CreateViewRenderer(c.width, c.height);
        ViewRenderer* banded = CreateViewRenderer(c.width, c.height);
        ASSERT_TRUE(whole != nullptr && banded != nullptr);
        for (ViewRenderer* r : {whole, banded}) {
            ASSERT_TRUE(r->AttachPanorama(panorama.get()));
            r->SetZoom(0.5);
            r->SetAzimuth(2.5);
            r->SetElevation(c.elevation);
        }
        ASSERT_TRUE(whole->Draw(c.mode));
        ASSERT_TRUE(DrawViewInBands(helper, *banded, c.mode));
        const Bitmap24* a = whole->GetTarget();
        const Bitmap24* b = banded->GetTarget();
        ASSERT_EQ(a->Stride() * a->Height(), b->Stride() * b->Height());
        EXPECT_EQ(std::memcmp(a->GetBits(), b->GetBits(), a->Stride() * a->Height()), 0)
            << c.width << "x" << c.height << " at elevation " << c.elevation;
        ReleaseAndClear(whole);
        ReleaseAndClear(banded);
    }
}

}  // namespace
