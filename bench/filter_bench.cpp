// Kestrin filtering and box-filter reduction on a 4000 × 3000 photograph-sized picture, through
// libCorvato.so's entry points, beside the plain reference kernels for comparison. Rates are
// megapixels of the source per second of processor time on one core.
#include "corvato_filters.h"
#include "decimate.h"
#include "kestrin_profiles.h"
#include "kestrin_tone.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kPixels = double{kWidth} * kHeight;

// Smooth colour gradients with grain, like a photograph (every hue and value occurs).
const std::vector<std::uint8_t>& Photo() {
    // The lambda runs once, on the first call, and every later call returns the same buffer. Each
    // timed run therefore copies one fixed picture.
    static const std::vector<std::uint8_t> bits = [] {
        // Rows of 3 bytes per pixel are rounded up to a multiple of 4 bytes. At 4000 pixels that
        // is 12000 bytes, which is already a multiple of 4, so rows are packed with no gap.
        const std::size_t stride = (kWidth * 3 + 3) & ~3;
        std::vector<std::uint8_t> b(stride * kHeight);
        // The fixed seed makes every run of the benchmark see the same grain.
        std::mt19937 rng(11);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = b.data() + y * stride + 3 * x;
                const double fx = x / double{kWidth}, fy = y / double{kHeight};
                // rng() % 17 - 8 adds grain from -8 to +8. The clamp keeps values near black and
                // white within 0..255.
                p[0] = static_cast<std::uint8_t>(std::clamp(255 * fx * fy + int(rng() % 17) - 8.0, 0.0, 255.0));
                p[1] = static_cast<std::uint8_t>(std::clamp(128 + 120 * std::sin(9 * fx + 5 * fy) + int(rng() % 17) - 8.0, 0.0, 255.0));
                p[2] = static_cast<std::uint8_t>(std::clamp(255 * (1 - fy) + int(rng() % 17) - 8.0, 0.0, 255.0));
            }
        return b;
    }();
    return bits;
}

void SetRate(benchmark::State& state) {
    // Each iteration is credited with the whole source picture of 12 megapixels, whatever the
    // output size. kIsRate then divides the total by the measured time.
    state.counters["MP/s"] = benchmark::Counter(kPixels * static_cast<double>(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_AffectKestrinFilterProfile(benchmark::State& state) {
    initKestrinFilterProfiles();
    std::vector<std::uint8_t> work = Photo();
    FilterParams measured{};
    // The parameters are measured once, outside the timed loop, so only the filtering itself is
    // timed.
    getKestrinParamsFromUsualView(work.data(), kWidth, kHeight, &measured);
    for (auto _ : state) {
        // The picture is restored untimed before each call because the filter writes in place.
        // Without this, each run would filter the previous run's output.
        state.PauseTiming();
        std::memcpy(work.data(), Photo().data(), work.size());
        // A fresh copy is made each time, so every call starts from the measured values whatever
        // the last call left in params.
        FilterParams params = measured;
        state.ResumeTiming();
        // The argument (16 or 7) is passed straight through as the profile number.
        affectKestrinFilterProfile(work.data(), kWidth, kHeight, static_cast<int>(state.range(0)), &params);
        benchmark::DoNotOptimize(work.data());
    }
    SetRate(state);
}
BENCHMARK(BM_AffectKestrinFilterProfile)->Arg(16)->Arg(7)->Unit(benchmark::kMillisecond);

// The row kernels alone: 0 the literal reference, 1 the scalar fast kernel, 2 the AVX2 kernel.
void BM_KestrinKernel(benchmark::State& state) {
    const int kernel = static_cast<int>(state.range(0));
    // The benchmark returns before any setup, so a machine without AVX2 only reports the skip.
    if (kernel == 2 && !corvato::KestrinAvx2Available()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    corvato::InitKestrinProfiles();
    // The tone is built once, outside the loop, so the loop times only the row kernels.
    const corvato::KestrinTone tone = corvato::MakeKestrinTone(*corvato::KestrinProfileAt(16), FilterParams{0, 0, 0, 5, 3});
    std::vector<std::uint8_t> work = Photo();
    const std::size_t stride = (kWidth * 3 + 3) & ~3;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), Photo().data(), work.size());
        state.ResumeTiming();
        for (int y = 0; y < kHeight; ++y) {
            // Rows are reached through the padded stride, and each row's pixels are handed to the
            // chosen kernel.
            std::uint8_t* row = work.data() + y * stride;
            if (kernel == 0) corvato::KestrinRowReference(row, kWidth, tone);
            else if (kernel == 1) corvato::KestrinRowFast(row, kWidth, tone);
            else corvato::KestrinRowAvx2(row, kWidth, tone);
        }
        benchmark::DoNotOptimize(work.data());
    }
    SetRate(state);
}
BENCHMARK(BM_KestrinKernel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_MeasureWholePicture(benchmark::State& state) {
    std::vector<std::uint8_t> work = Photo();
    for (auto _ : state) {
        // The parameters are reset every iteration, so each measurement starts from zero.
        FilterParams params{};
        benchmark::DoNotOptimize(getKestrinParamsFromUsualView(work.data(), kWidth, kHeight, &params));
    }
    SetRate(state);
}
BENCHMARK(BM_MeasureWholePicture)->Unit(benchmark::kMillisecond);

struct Sections {
    HBITMAP src = nullptr;
    HBITMAP dst = nullptr;
    Sections(int bitCount, int cx, int cy) {
        // The source is always the full 4000 × 3000 picture, while only the target takes the
        // benchmark's size.
        src = CreateDibSection(MakeDibHeader(kWidth, kHeight, bitCount));
        dst = CreateDibSection(MakeDibHeader(cx, cy, bitCount));
        std::mt19937 rng(5);
        // Random bytes fill every byte of the source, padding included, and the fixed seed 5
        // repeats them each run.
        for (std::size_t i = 0; i < src->byteSize; ++i) src->bits[i] = static_cast<std::uint8_t>(rng());
    }
    ~Sections() {
        DeleteDibSection(src);
        DeleteDibSection(dst);
    }
};

// Arguments: target width and height, bit count, 1 for the reference kernel.
void BM_Decimate(benchmark::State& state) {
    const int cx = static_cast<int>(state.range(0)), cy = static_cast<int>(state.range(1));
    const int bitCount = static_cast<int>(state.range(2));
    const bool reference = state.range(3) != 0;
    Sections s(bitCount, cx, cy);
    for (auto _ : state) {
        int result;
        if (reference)
            result = static_cast<int>(corvato::DecimateSection(s.dst, s.src, 0, 0, cx, cy, bitCount, true));
        else
            result = bitCount == 24 ? HBitmapDecimate(s.dst, s.src, 0, 0, cx, cy) : HBitmapDecimate32(s.dst, s.src, 0, 0, cx, cy);
        benchmark::DoNotOptimize(result);
    }
    SetRate(state);
}
// For example, 1000 × 750 reduces the picture by 4 on each axis, while 150 × 150 also changes its
// proportions.
BENCHMARK(BM_Decimate)
    ->Args({1000, 750, 24, 0})
    ->Args({1000, 750, 24, 1})
    ->Args({800, 600, 24, 0})
    ->Args({1333, 1000, 24, 0})
    ->Args({150, 150, 24, 0})
    ->Args({1000, 750, 32, 0})
    ->Unit(benchmark::kMillisecond)
    ;

}  // namespace
