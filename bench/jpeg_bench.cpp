// JPEG decoding and encoding of a 4000 × 3000 photograph-like picture, in megapixels per second of
// CPU time (the machines this runs on are shared; CPU time is what the comparison with the tools needs).
// With OMBRINA_JPEG_BENCH_DIR set, the picture is also left there as picture.ppm and picture.jpg,
// so that jpeg_vs_tools.sh can time djpeg and cjpeg on exactly the same data.
#include "picture/bitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kMegapixels = kWidth * kHeight / 1e6;

// Smooth gradients with a few sharp edges and sensor-like noise: neither a flat picture that
// compresses to nothing nor white noise that no photograph looks like.
Ref<Bitmap24> MakePhotograph() {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    picture->Create(kWidth, kHeight);
    std::minstd_rand rng(42);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = picture->GetRows()[kHeight - 1 - y];
        for (int x = 0; x < kWidth; ++x) {
            int r = 40 + 180 * x / kWidth, g = 60 + 150 * y / kHeight, b = 200 - 120 * (x + y) / (kWidth + kHeight);
            if (((x / 250) + (y / 180)) % 3 == 0) r = 255 - r, b = 255 - b;  // hard-edged blocks
            if ((x - 2000) * (x - 2000) + (y - 1500) * (y - 1500) < 600 * 600) g = 230 - g / 2;  // a disc
            const int n = static_cast<int>(rng() % 9) - 4;
            row[3 * x] = static_cast<std::uint8_t>(std::clamp(b + n, 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g + n, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(r + n, 0, 255));
        }
    }
    return picture;
}

struct Fixture {
    Ref<Bitmap24> picture = MakePhotograph();
    std::vector<std::uint8_t> jpeg;
    std::string folder;
    std::string jpegPath;

    Fixture() {
        std::uint32_t length = 0;
        std::uint8_t* data = picture->EncodeJpegToMemory(length);
        jpeg.assign(data, data + length);
        std::free(data);
        if (const char* dir = std::getenv("OMBRINA_JPEG_BENCH_DIR")) {
            folder = dir;
        } else {
            char pattern[] = "/tmp/ombrina-jpeg-bench-XXXXXX";
            folder = ::mkdtemp(pattern) ? pattern : "/tmp";
        }
        jpegPath = folder + "/picture.jpg";
        std::ofstream(jpegPath, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        std::ofstream ppm(folder + "/picture.ppm", std::ios::binary);
        ppm << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
        std::vector<char> line(kWidth * 3);
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* row = picture->GetRows()[kHeight - 1 - y];
            for (int x = 0; x < kWidth; ++x) {
                line[3 * x] = static_cast<char>(row[3 * x + 2]);
                line[3 * x + 1] = static_cast<char>(row[3 * x + 1]);
                line[3 * x + 2] = static_cast<char>(row[3 * x]);
            }
            ppm.write(line.data(), static_cast<std::streamsize>(line.size()));
        }
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void Report(benchmark::State& state) {
    state.counters["MP/s"] = benchmark::Counter(kMegapixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_JpegDecodeFile(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(f.jpegPath.c_str()));
        if (!picture) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(picture.get());
    }
    Report(state);
}

void BM_JpegDecodeMemory(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24FromJpeg(f.jpeg.data(), static_cast<std::uint32_t>(f.jpeg.size())));
        if (!picture) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(picture.get());
    }
    Report(state);
}

void BM_JpegEncodeMemory(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        std::uint32_t length = 0;
        std::uint8_t* data = f.picture->EncodeJpegToMemory(length);
        if (data == nullptr) state.SkipWithError("encoding failed");
        std::free(data);
    }
    Report(state);
}

// Includes writing through a temporary file, flushing it to the disk and renaming it.
void BM_JpegEncodeFile(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string path = f.folder + "/saved.jpg";
    f.picture->SetFileName(path.c_str());
    for (auto _ : state)
        if (f.picture->Save() != 0) state.SkipWithError("saving failed");
    std::remove(path.c_str());
    Report(state);
}

}  // namespace

BENCHMARK(BM_JpegDecodeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecodeMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncodeMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncodeFile)->Unit(benchmark::kMillisecond);
