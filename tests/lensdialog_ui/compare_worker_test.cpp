// The image comparison's worker on its own: what it reports, and that stopping it is prompt.
#include "compare_worker.h"

#include "filter_step.h"
#include "kestrin_profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

Ref<Bitmap24> Picture(int w, int h) {
    auto p = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_EQ(p->Create(w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) p->GetRows()[y][x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
    return p;
}

TEST(CompareWorker, ReportsEveryProfileInOrderThenFinishes) {
    const auto picture = Picture(90, 120);
    std::mutex lock;
    std::vector<int> profiles;
    std::vector<QSize> sizes;
    std::atomic<int> finished{0};
    corvato::CompareWorker worker(
        *picture, corvato::MeasureFilterArea(*picture, {}), corvato::kKestrinProfileCount,
        [&](int profile, const QImage& thumbnail) {
            std::lock_guard<std::mutex> hold(lock);
            profiles.push_back(profile);
            sizes.push_back(thumbnail.size());
        },
        [&] { ++finished; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (finished == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(worker.Stop());
    EXPECT_EQ(finished, 1);
    std::vector<int> expected;
    for (int i = 0; i < corvato::kKestrinProfileCount; ++i) expected.push_back(i);
    EXPECT_EQ(profiles, expected);
    for (const QSize& s : sizes) EXPECT_EQ(s, QSize(112, 150));
    EXPECT_EQ(worker.ThumbnailSize(), QSize(112, 150));
}

TEST(CompareWorker, StoppingEndsBeforeTheNextProfileAndSilencesIt) {
    // Far more profiles than there are, each thumbnail a measurable while, and reports that take a
    // while too, as a busy window thread might. Stopping may wait for the profile in hand, never
    // for all that are left (numbers past the table draw the picture unfiltered, at the same cost).
    using Clock = std::chrono::steady_clock;
    const auto picture = Picture(2000, 1500);
    const QSize size = corvato::CompareThumbnailSize(2000, 1500);
    const int profiles = 1000;
    auto one = Clock::duration::max();
    for (int i = 0; i < 2; ++i) {
        const auto start = Clock::now();
        ASSERT_FALSE(corvato::MakeCompareThumbnail(*picture, size, 5, FilterParams{}).isNull());
        one = std::min(one, Clock::now() - start);
    }
    const auto reportTime = std::chrono::milliseconds(30);
    std::atomic<int> reports{0}, finished{0};
    auto worker = std::make_unique<corvato::CompareWorker>(
        *picture, FilterParams{}, profiles,
        [&](int, const QImage&) {
            ++reports;
            std::this_thread::sleep_for(reportTime);
        },
        [&] { ++finished; });
    while (reports == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = Clock::now();
    EXPECT_TRUE(worker->Stop());
    const auto took = Clock::now() - start;
    EXPECT_LT(took, reportTime * 3 + one * 50) << "one thumbnail takes "
                                               << std::chrono::duration_cast<std::chrono::milliseconds>(one).count()
                                               << " ms";
    const int atStop = reports;
    EXPECT_LT(atStop, profiles);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(reports, atStop);
    EXPECT_EQ(finished, 0);
    worker.reset();  // a second stop, from the destructor, is harmless
}

TEST(CompareWorker, AnEmptyPictureGivesNothingButFinishes) {
    auto empty = Ref<Bitmap24>::Adopt(CreateBitmap24());
    std::atomic<int> reports{0}, finished{0};
    corvato::CompareWorker worker(
        *empty, FilterParams{}, corvato::kKestrinProfileCount, [&](int, const QImage&) { ++reports; },
        [&] { ++finished; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (finished == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(worker.Stop());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(reports, 0);
}

}  // namespace
