// The fisheye conversion kernel alone on one thread: an N × N photo whose 180° equidistant circle
// fills it, converted into an N × N panorama, with the portable scalar kernel and the AVX2 one.
// "ns/px" is the CPU time per output pixel, the figure bench/kernel_vs_opencv.sh sets beside cv2.remap
// with a ready float map.
#include "picture/bitmap.h"
#include "lens/lens_conversion.h"
#include "lens/lens_conversion_kernels.h"
#include "record/panorama_view.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

// A smooth pattern with some detail: the kernel's speed does not depend on the content.
Ref<Bitmap24> Pattern(int side) {
    Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!photo || photo->Create(side, side) == 0) return nullptr;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = photo->GetRows()[y] + x * 3;
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013));
            p[2] = static_cast<std::uint8_t>((x ^ y) & 255);
        }
    return photo;
}

// CPU time of the process (one thread converts), as bench/opencv_remap.py measures OpenCV's.
double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

void FisheyeKernel(benchmark::State& state, ConversionKernel kernel) {
    if (kernel == ConversionKernel::kFast && !FisheyeAvx2Available()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const int side = static_cast<int>(state.range(0));
    double knots[kCurvePoints];
    DefaultCurveKnots(knots);
    LensCurve curve;
    curve.Build(knots, knots, kCurvePoints);
    Ref<Bitmap24> photo = Pattern(side);
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!photo || !picture || picture->Create(side, side) == 0) {
        state.SkipWithError("out of memory");
        return;
    }
    FisheyeLensConversion lens;
    lens.ptCenterX = side / 2;
    lens.ptCenterY = side / 2;
    lens.nRadiusOuter = side / 2;
    lens.profile.curve = &curve;
    lens.profile.dAngleAbove = kHalfPi;
    lens.dAngleLeft = kHalfPi;
    lens.dAngleRight = kTwoPi - kHalfPi;
    lens.dAngleAbove = kHalfPi;
    lens.dAngleBelow = -kHalfPi;
    const double cpuStart = CpuSeconds();
    for (auto _ : state) {
        PanoramaView view;
        if (ConvertFisheyeWithKernel(lens, photo.get(), picture.get(), view, 1, kernel) != ConversionStatus::kOk)
            state.SkipWithError("conversion refused");
        benchmark::DoNotOptimize(picture->GetBits());
        benchmark::ClobberMemory();
    }
    // Nanoseconds of CPU time per output pixel (which a busy machine disturbs less than wall time),
    // as a plain number.
    const double cpu = CpuSeconds() - cpuStart;
    const double pixels = double(side) * side;
    if (state.iterations() > 0) state.counters["ns/px"] = cpu * 1e9 / (pixels * double(state.iterations()));
}

void FisheyeKernelScalar(benchmark::State& state) { FisheyeKernel(state, ConversionKernel::kScalar); }
void FisheyeKernelAvx2(benchmark::State& state) { FisheyeKernel(state, ConversionKernel::kFast); }

// Argument: the side N of the photo and of the panorama.
BENCHMARK(FisheyeKernelScalar)->ArgName("side")->Arg(2000)->Arg(4000)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(FisheyeKernelAvx2)->ArgName("side")->Arg(2000)->Arg(4000)->Arg(6000)->Unit(benchmark::kMillisecond);

}  // namespace
