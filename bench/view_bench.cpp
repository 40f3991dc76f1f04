// View renderer frame rates: Draw of 1280×720 and 1920×1080 views from an 8191×4096 panorama,
// bilinear and nearest, with the view fixed, panning (azimuth only), or moving (elevation and zoom
// change every frame, so the grid is rebuilt), on one core and split across two; and the little
// planet at the same sizes, turning and zooming every frame, to compare with.
//
// VIEW_BENCH_PANORAMA_RAW=path writes the panorama as raw top-down bgr24 to `path`, so that a peer
// tool can project the very same picture (bench/view_vs_ffmpeg.sh).
#include "record/panorama.h"
#include "picture/sample_mode.h"
#include "view/planet_view.h"
#include "view/view_renderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPanoramaWidth = 8191;
constexpr int kPanoramaHeight = 4096;

// A full-sphere panorama with structure at every scale: smooth gradients plus a fine checker, so
// that the sampler's reads are not all the same value.
Panorama* BenchPanorama() {
    static Panorama* panorama = [] {
        Panorama* p = CreatePanorama(kPanoramaWidth, kPanoramaHeight);
        if (p == nullptr) std::abort();
        std::uint8_t** rows = p->GetPicture()->GetRows();
        for (int j = 0; j < kPanoramaHeight; ++j) {
            for (int i = 0; i < kPanoramaWidth; ++i) {
                std::uint8_t* px = rows[j] + 3 * i;
                const int checker = ((i >> 5) ^ (j >> 5)) & 1;
                px[0] = static_cast<std::uint8_t>(i * 255 / kPanoramaWidth);
                px[1] = static_cast<std::uint8_t>(j * 255 / kPanoramaHeight);
                px[2] = static_cast<std::uint8_t>(checker ? 220 : 40);
            }
        }
        if (const char* path = std::getenv("VIEW_BENCH_PANORAMA_RAW")) {
            if (std::FILE* f = std::fopen(path, "wb")) {
                for (int j = kPanoramaHeight - 1; j >= 0; --j) std::fwrite(rows[j], 3, kPanoramaWidth, f);
                std::fclose(f);
            }
        }
        return p;
    }();
    return panorama;
}

enum Motion { kFixed = 0, kPanning = 1, kMoving = 2 };

// Arguments: width, height, sample mode, motion, threads.
void BM_ViewDraw(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int mode = static_cast<int>(state.range(2));
    const Motion motion = static_cast<Motion>(state.range(3));
    const int threads = static_cast<int>(state.range(4));
    Ref<ViewRenderer> view = Ref<ViewRenderer>::Adopt(CreateViewRenderer(width, height));
    if (!view || !view->AttachPanorama(BenchPanorama())) {
        state.SkipWithError("no renderer");
        return;
    }
    view->SetAzimuth(1.0);
    view->SetElevation(0.2);
    long frame = 0;
    for (auto _ : state) {
        if (motion == kPanning) {
            view->SetAzimuth(1.0 + 0.003 * (frame % 2000));
        } else if (motion == kMoving) {
            // Tilts and zooms every frame (both rebuild the grid); stays clear of the poles.
            view->SetElevation(0.6 * std::sin(frame * 0.01));
            view->SetZoom(1.0 + 0.5 * std::sin(frame * 0.013));
            view->SetAzimuth(1.0 + 0.003 * (frame % 2000));
        }
        const bool ok = threads > 1 ? DrawViewInStrips(*view, mode, threads) : view->Draw(mode);
        if (!ok) state.SkipWithError("Draw failed");
        benchmark::DoNotOptimize(view->GetTarget()->GetBits());
        ++frame;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * width * height / 1e6,
                                                  benchmark::Counter::kIsRate);
    state.SetLabel(std::string(mode == kSampleBilinear ? "bilinear" : "nearest") +
                   (motion == kFixed ? " fixed" : motion == kPanning ? " panning" : " tilt+zoom") + " " +
                   std::to_string(threads) + (threads > 1 ? " threads" : " thread"));
}

void ViewArguments(benchmark::internal::Benchmark* b) {
    for (auto size : {std::pair{1280, 720}, std::pair{1920, 1080}})
        for (int mode : {kSampleBilinear, kSampleNearest})
            for (int motion : {kFixed, kPanning, kMoving})
                for (int threads : {1, 2}) b->Args({size.first, size.second, mode, motion, threads});
}

BENCHMARK(BM_ViewDraw)->Apply(ViewArguments)->ArgNames({"w", "h", "mode", "motion", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);

// Arguments: width, height, sample mode, motion (turning, or turning and zooming, which rebuilds
// the row table every frame), threads.
void BM_PlanetDraw(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int mode = static_cast<int>(state.range(2));
    const bool zooming = state.range(3) != 0;
    const int threads = static_cast<int>(state.range(4));
    std::unique_ptr<PlanetView> planet = CreatePlanetView(width, height);
    if (!planet || !planet->AttachPanorama(BenchPanorama())) {
        state.SkipWithError("no planet");
        return;
    }
    long frame = 0;
    for (auto _ : state) {
        planet->SetTurn(1.0 + 0.003 * (frame % 2000));
        if (zooming) planet->SetZoom(0.5 + 0.2 * std::sin(frame * 0.013));
        const bool ok = threads > 1 ? DrawPlanetInStrips(*planet, mode, threads) : planet->Draw(mode);
        if (!ok) state.SkipWithError("Draw failed");
        benchmark::DoNotOptimize(planet->GetTarget()->GetBits());
        ++frame;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * width * height / 1e6,
                                                  benchmark::Counter::kIsRate);
    state.SetLabel(std::string(mode == kSampleBilinear ? "bilinear" : "nearest") +
                   (zooming ? " planet turn+zoom " : " planet turning ") + std::to_string(threads) +
                   (threads > 1 ? " threads" : " thread"));
}

void PlanetArguments(benchmark::internal::Benchmark* b) {
    for (auto size : {std::pair{1280, 720}, std::pair{1920, 1080}})
        for (int mode : {kSampleBilinear, kSampleNearest})
            for (int zooming : {0, 1})
                for (int threads : {1, 2}) b->Args({size.first, size.second, mode, zooming, threads});
}

BENCHMARK(BM_PlanetDraw)->Apply(PlanetArguments)->ArgNames({"w", "h", "mode", "zoom", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
