// The round lens's row kernel alone, one thread, scalar against AVX2: nanoseconds per output pixel
// ("ns/px"), the figure held against cv2.remap with a ready float map (bench/opencv_remap.py builds
// the same map with --geometry ring).
//
// Geometry for a side N: an N × N photo, ring centred at (N/2, N/2) with outer radius N/2 − 20 and
// inner radius ⌊0.3 · outer⌋; the natural panorama of a 0.3 radius ratio, width
// ((⌊N/2 · 2π⌋ + 15) & ~15) / 2 and height (⌊0.7 · N/2⌋ + 15) & ~15; column c looks at photo angle
// 2π · c / width, row r at radius outer − (outer − inner) · r / height (truncated to whole pixels).
// Names: RoundKernel<Scalar|Avx2>/side:N, bilinear; at 4000 also RoundKernel<Scalar|Avx2><Nearest|Vertical>.
// "ns/px" is CPU time per output pixel, as in the fisheye kernel's benchmark.
#include "picture/bitmap.h"
#include "lens/lens_conversion_kernels.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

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

void RoundKernel(benchmark::State& state, int side, bool vector, SampleMode mode) {
    if (vector && !RoundRowsAvx2Available()) {
        state.SkipWithError("the processor lacks AVX2");
        return;
    }
    const int half = side / 2;
    const int outer = half - 20;
    const int inner = static_cast<int>(outer * 0.3);
    const int width = ((static_cast<int>(half * kTwoPi) + 15) & ~15) / 2;
    const int height = (static_cast<int>(half * 0.7) + 15) & ~15;
    Ref<Bitmap24> photo = Pattern(side);
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!photo || !picture || picture->Create(width, height) == 0) {
        state.SkipWithError("out of memory");
        return;
    }
    std::vector<int> radius(static_cast<std::size_t>(height)), sines(width), cosines(width);
    for (int r = 0; r < height; ++r) radius[r] = static_cast<int>(outer - double(outer - inner) * r / height);
    RoundMapping m;
    m.centerX = half;
    m.centerY = half;
    m.firstAngle = 0;
    m.angleStep = kTwoPi / width;
    m.radius = radius.data();
    m.width = width;
    m.height = height;
    BuildRoundColumnTables(m, sines.data(), cosines.data());
    const PixelRows source{photo->GetRows(), side, side};
    const PixelRows destination{picture->GetRows(), width, height};
    // Timed here as well, so that the counter is a plain number of nanoseconds per output pixel.
    const double cpuStart = CpuSeconds();
    for (auto _ : state) {
        if (vector)
            ConvertRoundRowsAvx2(m, sines.data(), cosines.data(), source, destination, mode, 0, height);
        else
            ConvertRoundRows(m, sines.data(), cosines.data(), source, destination, mode, 0, height);
        benchmark::DoNotOptimize(picture->GetBits());
        benchmark::ClobberMemory();
    }
    const double cpu = CpuSeconds() - cpuStart;
    const double pixels = double(width) * height;
    if (state.iterations() > 0) state.counters["ns/px"] = cpu * 1e9 / (pixels * double(state.iterations()));
    state.counters["width"] = width;
    state.counters["height"] = height;
}

const bool registered = [] {
    struct Variant {
        const char* suffix;
        SampleMode mode;
    };
    for (int side : {2000, 4000, 6000})
        for (const Variant& v : {Variant{"", kSampleBilinear}, Variant{"Nearest", kSampleNearest},
                                 Variant{"Vertical", kSampleVerticalLinear}}) {
            if (side != 4000 && v.mode != kSampleBilinear) continue;
            for (bool vector : {false, true}) {
                const std::string name = std::string("RoundKernel") + (vector ? "Avx2" : "Scalar") + v.suffix +
                                         "/side:" + std::to_string(side);
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                    RoundKernel(state, side, vector, v.mode);
                })->Unit(benchmark::kMillisecond);
            }
        }
    return true;
}();

}  // namespace
