// Lens-to-panorama conversion throughput in output megapixels per second: a 4000 × 3000 round-lens
// photograph at its natural panorama size and a 3000 × 3000 fisheye, bilinear, on one core and on
// all cores. OMBRINA_BENCH_ROUND_PHOTO / OMBRINA_BENCH_FISHEYE_PHOTO name photographs to load
// instead of the built-in test pattern (the ffmpeg comparison script passes the same file to both).
#include "picture/bitmap.h"
#include "lens/lens_conversion.h"
#include "record/panorama_view.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

// Loads the photograph named by the variable when it is set and loads, and otherwise builds a
// width × height test pattern; it returns null only when that bitmap cannot be created.
Ref<Bitmap24> Photo(const char* variable, int width, int height) {
    if (const char* path = std::getenv(variable)) {
        Ref<Bitmap24> loaded = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(path));
        if (loaded) return loaded;
    }
    // A smooth pattern with some detail: the conversion's speed does not depend on the content.
    Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!photo || photo->Create(width, height) == 0) return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Three bytes per pixel; the casts keep values modulo 256, and the green sine product
            // stays within 28 to 228.
            std::uint8_t* p = photo->GetRows()[y] + x * 3;
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013));
            p[2] = static_cast<std::uint8_t>((x ^ y) & 255);
        }
    return photo;
}

LensCurve StraightCurve() {
    double knots[kCurvePoints];
    DefaultCurveKnots(knots);
    LensCurve curve;
    curve.Build(knots, knots, kCurvePoints);
    return curve;
}

// Maps the benchmark's argument 0 to the default worker count; other arguments are used as given.
int ThreadsOf(const benchmark::State& state) {
    return state.range(0) == 0 ? DefaultConversionThreads() : static_cast<int>(state.range(0));
}

void RoundLens4000x3000(benchmark::State& state) {
    // Static because the lens profile keeps only a pointer to the curve, which has to outlive
    // every run.
    static const LensCurve curve = StraightCurve();
    Ref<Bitmap24> photo = Photo("OMBRINA_BENCH_ROUND_PHOTO", 4000, 3000);
    RoundLensConversion lens;
    lens.ptCenterX = photo->Width() / 2;
    lens.ptCenterY = photo->Height() / 2;
    // For the 3000-pixel-high pattern, the outer radius is 1480 and the inner 444.
    lens.nRadiusOuter = photo->Height() / 2 - 20;
    lens.nRadiusInner = static_cast<int>(lens.nRadiusOuter * 0.3);
    lens.profile.curve = &curve;
    lens.profile.dAngleAbove = 0.6;
    lens.profile.dAngleBelow = -0.9;
    lens.dAngleAbove = 0.6;
    lens.dAngleBelow = -0.9;
    // Sized and allocated once before the timed loop, so each iteration measures only the
    // conversion into the same picture.
    const PanoramaSize size = GetRoundPanoramaSize(lens, photo->Width(), photo->Height(),
                                                   RequestedPanoramaSize(0, 0, lens.dAngleAbove, lens.dAngleBelow));
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    picture->Create(size.width, size.height);
    const int threads = ThreadsOf(state);
    for (auto _ : state) {
        PanoramaView view;
        // A refused conversion marks the run as an error instead of reporting its time.
        if (ConvertRoundToPicture(lens, photo.get(), picture.get(), view, kSampleBilinear, threads) !=
            ConversionStatus::kOk)
            state.SkipWithError("conversion refused");
        benchmark::DoNotOptimize(picture->GetBits());
    }
    const double megapixels = double(size.width) * size.height / 1e6;
    // An iteration-invariant rate multiplies the megapixels by the iteration count and divides by
    // the elapsed time: 12 MP over 20 iterations in 4 s reports 60 MP/s.
    state.counters["MP/s"] = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["width"] = size.width;
    state.counters["height"] = size.height;
    state.counters["threads"] = threads;
}

void Fisheye3000x3000(benchmark::State& state) {
    static const LensCurve curve = StraightCurve();
    Ref<Bitmap24> photo = Photo("OMBRINA_BENCH_FISHEYE_PHOTO", 3000, 3000);
    FisheyeLensConversion lens;
    lens.ptCenterX = photo->Width() / 2;
    lens.ptCenterY = photo->Height() / 2;
    // The fisheye's circle fills the shorter side, giving a radius of 1500 for 3000 × 3000.
    lens.nRadiusOuter = std::min(photo->Width(), photo->Height()) / 2;
    lens.profile.curve = &curve;
    lens.profile.dAngleAbove = kHalfPi;
    lens.dAngleLeft = kHalfPi;
    // Left and right are π/2 and 2π − π/2, above and below are ±π/2, and only the profile's upper
    // angle is set.
    lens.dAngleRight = kTwoPi - kHalfPi;
    lens.dAngleAbove = kHalfPi;
    lens.dAngleBelow = -kHalfPi;
    const PanoramaSize size = GetFisheyePanoramaSize(lens, photo->Width(), photo->Height(), {});
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    picture->Create(size.width, size.height);
    const int threads = ThreadsOf(state);
    for (auto _ : state) {
        PanoramaView view;
        if (ConvertFisheyeToPicture(lens, photo.get(), picture.get(), view, threads) != ConversionStatus::kOk)
            state.SkipWithError("conversion refused");
        benchmark::DoNotOptimize(picture->GetBits());
    }
    const double megapixels = double(size.width) * size.height / 1e6;
    state.counters["MP/s"] = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["width"] = size.width;
    state.counters["height"] = size.height;
    state.counters["threads"] = threads;
}

// Argument: worker count, 0 for all cores.
BENCHMARK(RoundLens4000x3000)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each benchmark runs twice, once with one worker and once with all cores; real time makes MP/s
// count wall-clock time, which is what extra threads shorten.
BENCHMARK(Fisheye3000x3000)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
