// What a reduced JPEG decode (for the file browser's thumbnails) saves against a full one, on a
// 4000 × 3000 photograph-like picture read from a file, in milliseconds of CPU time per picture.
// The argument of the reduced runs is the longest side wanted: 160 decodes at 1/8, 1000 at 1/4,
// 2000 at 1/2.
#include "files/jpeg_reader.h"
#include "picture/bitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth gradients, hard-edged blocks and sensor-like noise, as a photograph compresses.
Ref<Bitmap24> MakePhotograph() {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    picture->Create(kWidth, kHeight);
    std::minstd_rand rng(42);
    for (int y = 0; y < kHeight; ++y) {
        // Rows are filled from the last row of GetRows backwards, so the gradient's y of 0 lands
        // in the final stored row; bytes go in blue, green, red order.
        std::uint8_t* row = picture->GetRows()[kHeight - 1 - y];
        for (int x = 0; x < kWidth; ++x) {
            int r = 40 + 180 * x / kWidth, g = 60 + 150 * y / kHeight, b = 200 - 120 * (x + y) / (kWidth + kHeight);
            // Every third block of 250 × 180 has red and blue inverted, giving hard edges; at (0,
            // 0) red 40 and blue 200 become 215 and 55.
            if (((x / 250) + (y / 180)) % 3 == 0) r = 255 - r, b = 255 - b;
            // One noise value from −4 to 4 is added to all three channels, then clamped to 0–255.
            const int n = static_cast<int>(rng() % 9) - 4;
            row[3 * x] = static_cast<std::uint8_t>(std::clamp(b + n, 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g + n, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(r + n, 0, 255));
        }
    }
    return picture;
}

struct Fixture {
    std::string folder;
    std::string path;

    Fixture() {
        char pattern[] = "/tmp/ombrina-thumbnail-bench-XXXXXX";
        // mkdtemp rewrites the pattern in place with the folder it made; if it fails, the file
        // goes straight into /tmp.
        folder = ::mkdtemp(pattern) ? pattern : "/tmp";
        path = folder + "/photograph.jpg";
        Ref<Bitmap24> picture = MakePhotograph();
        picture->SetFileName(path.c_str());
        // An empty path makes every decode fail, so the benchmarks report "decoding failed" rather
        // than timing a missing file.
        if (picture->Save() != 0) path.clear();
    }
    ~Fixture() {
        // The file is removed first because rmdir only removes an empty folder.
        std::remove(path.c_str());
        ::rmdir(folder.c_str());
    }
};

Fixture& Shared() {
    // Made once on first use, before either timed loop, and shared by both benchmarks, so writing
    // the JPEG is never timed.
    static Fixture fixture;
    return fixture;
}

// Frees the section and comment, then resets the struct so nothing is freed twice.
void Finish(DecodedPicture& picture) {
    DeleteDibSection(picture.handle);
    std::free(picture.comment);
    picture = DecodedPicture{};
}

void BM_FullDecode(benchmark::State& state) {
    const std::string& path = Shared().path;
    for (auto _ : state) {
        DecodedPicture picture{};
        if (ReadJpegFile(path.c_str(), 24, &picture) != 0) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(picture.bits);
        Finish(picture);
    }
}

void BM_ReducedDecode(benchmark::State& state) {
    const std::string& path = Shared().path;
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        DecodedPicture picture{};
        if (ReadJpegFileReduced(path.c_str(), side, &picture) != 0) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(picture.bits);
        Finish(picture);
    }
    // The denominator of the scale chosen for the full size and the side wanted, e.g. 8 for 160.
    state.counters["scale 1/"] = static_cast<double>(JpegReductionFor(kWidth, kHeight, side));
}

}  // namespace

BENCHMARK(BM_FullDecode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReducedDecode)->Arg(160)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
