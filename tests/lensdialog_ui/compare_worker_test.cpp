// The image comparison's worker on its own: what it hands over, and that stopping it is prompt.
#include "compare_worker.h"

#include "filter_step.h"
#include "kestrin_profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Ref<Bitmap24> Picture(int w, int h) {
    auto p = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_EQ(p->Create(w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) p->GetRows()[y][x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
    return p;
}

// Takes thumbnails until the worker has ended (or 20 s have passed).
std::vector<corvato::CompareWorker::Thumbnail> TakeAll(corvato::CompareWorker& worker) {
    std::vector<corvato::CompareWorker::Thumbnail> all;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (bool ended = false; !ended && Clock::now() < deadline;) {
        ended = worker.Finished();
        for (auto& t : worker.TakeThumbnails()) all.push_back(std::move(t));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return all;
}

TEST(CompareWorker, HandsOverEveryProfileInOrder) {
    const auto picture = Picture(90, 120);
    const FilterParams params = corvato::MeasureFilterArea(*picture, {});
    corvato::CompareWorker worker(*picture, params, corvato::kKestrinProfileCount);
    const auto all = TakeAll(worker);
    ASSERT_TRUE(worker.Finished());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(corvato::kKestrinProfileCount));
    for (int i = 0; i < corvato::kKestrinProfileCount; ++i) {
        EXPECT_EQ(all[i].profile, i);
        EXPECT_EQ(all[i].picture.size(), QSize(112, 150));
        EXPECT_TRUE(all[i].picture == corvato::MakeCompareThumbnail(*picture, QSize(112, 150), i, params)) << i;
    }
    EXPECT_TRUE(worker.TakeThumbnails().empty());  // taken once only
    EXPECT_TRUE(worker.Stop());
}

TEST(CompareWorker, StoppingEndsBeforeTheNextProfile) {
    // Far more profiles than there are (numbers past the table draw the picture unfiltered, at the
    // same cost), each thumbnail a measurable while: stopping may wait for the profile in hand,
    // never for all that are left.
    const auto picture = Picture(2000, 1500);
    const QSize size = corvato::CompareThumbnailSize(2000, 1500);
    const int profiles = 1000;
    auto one = Clock::duration::max();
    for (int i = 0; i < 2; ++i) {
        const auto start = Clock::now();
        ASSERT_FALSE(corvato::MakeCompareThumbnail(*picture, size, 5, FilterParams{}).isNull());
        one = std::min(one, Clock::now() - start);
    }
    auto worker = std::make_unique<corvato::CompareWorker>(*picture, FilterParams{}, profiles);
    std::size_t taken = 0;
    while (taken == 0) {
        taken += worker->TakeThumbnails().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto start = Clock::now();
    EXPECT_TRUE(worker->Stop());
    const auto took = Clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(50) + one * 50)
        << "one thumbnail takes " << std::chrono::duration_cast<std::chrono::milliseconds>(one).count() << " ms";
    EXPECT_TRUE(worker->Finished());
    taken += worker->TakeThumbnails().size();
    EXPECT_LT(taken, static_cast<std::size_t>(profiles));
    worker.reset();  // a second stop, from the destructor, is harmless
}

TEST(CompareWorker, AnEmptyPictureGivesNothingButEnds) {
    auto empty = Ref<Bitmap24>::Adopt(CreateBitmap24());
    corvato::CompareWorker worker(*empty, FilterParams{}, corvato::kKestrinProfileCount);
    EXPECT_TRUE(TakeAll(worker).empty());
    EXPECT_TRUE(worker.Finished());
    EXPECT_EQ(worker.ThumbnailSize(), QSize(150, 150));
}

}  // namespace
