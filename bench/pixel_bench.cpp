// The whole-picture pixel operations on one core: Sharpen and ScaleBlit24 of a 4000 × 3000 24-bit
// picture, in megapixels per second of output.
#include "picture/bitmap.h"
#include "picture/scale_blit.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

Ref<Bitmap24> Noise(int w, int h) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    picture->Create(w, h);
    std::minstd_rand rng(7);
    const std::size_t bytes = picture->Stride() * static_cast<std::size_t>(h);
    for (std::size_t i = 0; i < bytes; ++i) picture->GetBits()[i] = static_cast<std::uint8_t>(rng() >> 7);
    return picture;
}

void BM_Sharpen(benchmark::State& state) {
    auto source = Noise(kWidth, kHeight);
    auto destination = Noise(kWidth, kHeight);
    for (auto _ : state)
        if (!source->Sharpen(destination.get(), 3)) state.SkipWithError("sharpen refused");
    state.counters["MP/s"] = benchmark::Counter(kWidth * kHeight / 1e6 * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// Scales the picture by the factor given (in percent) into a destination of that size.
void BM_ScaleBlit24(benchmark::State& state) {
    const int percent = static_cast<int>(state.range(0));
    const int w = kWidth * percent / 100, h = kHeight * percent / 100;
    auto source = Noise(kWidth, kHeight);
    auto destination = Noise(w, h);
    for (auto _ : state)
        if (!ScaleBlit24(destination.get(), source.get(), 0, 0, w, h)) state.SkipWithError("scale refused");
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(w) * h / 1e6 * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleBlit24)->Arg(48)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);
