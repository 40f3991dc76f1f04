// The player worker's frame at the window sizes people use: the view drawn into the frame (by the
// worker and its row helper), the sharpening of the sharp quality, the information panel, and the
// window thread's copy of the finished frame for painting. Frames per second are per frame of work
// only (the worker adds 10 ms of headroom when it paces itself).
#include "picture/bitmap.h"
#include "dib_image.h"
#include "info_panel.h"
#include "record/panorama.h"
#include "player_strings.h"
#include "player_worker.h"
#include "pole_overlay.h"
#include "picture/sample_mode.h"
#include "view_motion.h"
#include "view/view_renderer.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr int kStrip = 96;  // the button strip's width beside the view

// Fonts need an application object; without a display the offscreen platform serves.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "player_frame_bench";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() != nullptr) return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication application(argc, argv);
}

// A full-sphere panorama of the largest size, 8191 × 4096, with a checker and ramps.
Panorama* LargePanorama() {
    static Panorama* panorama = [] {
        Panorama* p = CreatePanorama(8191, 4096);
        Bitmap24* picture = p->GetPicture();
        for (int y = 0; y < picture->Height(); ++y) {
            std::uint8_t* row = picture->GetRows()[y];
            for (int x = 0; x < picture->Width(); ++x) {
                const bool dark = ((x / 128) + (y / 128)) % 2 == 0;
                row[x * 3 + 0] = static_cast<std::uint8_t>(x * 255 / 8191);
                row[x * 3 + 1] = static_cast<std::uint8_t>(y * 255 / 4096);
                row[x * 3 + 2] = dark ? 60 : 220;
            }
        }
        return p;
    }();
    return panorama;
}

struct Frame {
    ViewRenderer* renderer = nullptr;
    Bitmap24* sharpened = nullptr;
    ~Frame() {
        ReleaseAndClear(renderer);
        ReleaseAndClear(sharpened);
    }
};

bool MakeFrame(benchmark::State& state, Frame& frame) {
    const int width = static_cast<int>(state.range(0)) - kStrip;
    const int height = static_cast<int>(state.range(1));
    frame.renderer = CreateViewRenderer(width, height);
    if (frame.renderer == nullptr || !frame.renderer->AttachPanorama(LargePanorama())) {
        state.SkipWithError("no renderer");
        return false;
    }
    frame.renderer->SetZoom(kFirstZoom);
    frame.renderer->SetElevation(0.2);
    frame.sharpened = CreateBitmap24();
    frame.sharpened->Create(width, height);
    return true;
}

void Count(benchmark::State& state) {
    const double pixels = static_cast<double>(state.range(0) - kStrip) * static_cast<double>(state.range(1));
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpx/s"] = benchmark::Counter(pixels * static_cast<double>(state.iterations()) / 1e6,
                                                 benchmark::Counter::kIsRate);
}

// One worker frame while turning: move, draw, optionally sharpen, lay the panel on.
void WorkerFrame(benchmark::State& state, int sampleMode, bool sharpen, bool panel) {
    EnsureApplication();
    Frame frame;
    if (!MakeFrame(state, frame)) return;
    InfoPanel infoPanel(PlayerStrings().Text(1));
    InfoValues values;
    values.qualityName = "standard";
    values.rate = 60;
    double azimuth = 0;
    RowHelper helper;
    for (auto _ : state) {
        azimuth += 0.01;
        frame.renderer->SetAzimuth(azimuth);
        DrawViewInBands(helper, *frame.renderer, sampleMode);
        Bitmap24* shown = frame.renderer->GetTarget();
        if (sharpen) {
            shown->Sharpen(frame.sharpened, 3);
            shown = frame.sharpened;
        }
        if (panel) {
            values.azimuth = frame.renderer->GetAzimuth();
            values.horizontalFieldOfView = frame.renderer->GetHorizontalFieldOfView();
            infoPanel.Draw(values);
            infoPanel.BlendInto(*shown);
        }
        benchmark::DoNotOptimize(shown->GetBits());
    }
    Count(state);
}

void BM_FrameFast(benchmark::State& state) { WorkerFrame(state, kSampleNearest, false, true); }
void BM_FrameStandard(benchmark::State& state) { WorkerFrame(state, kSampleBilinear, false, true); }
void BM_FrameSharp(benchmark::State& state) { WorkerFrame(state, kSampleBilinear, true, true); }
void BM_RenderOnly(benchmark::State& state) { WorkerFrame(state, kSampleBilinear, false, false); }

// The view alone, drawn the three ways there are: on one thread, in two halves on a thread started
// for each frame, and in bands shared with the row helper. Paced runs rest 12 ms between frames
// (timer stopped), as the worker does at 60 frames per second, so each frame starts on a cold core.
enum DrawWay { kOneThread, kTwoHalves, kSharedBands };
void BM_RenderWays(benchmark::State& state) {
    Frame frame;
    if (!MakeFrame(state, frame)) return;
    const auto way = static_cast<DrawWay>(state.range(2));
    const bool paced = state.range(3) != 0;
    RowHelper helper;
    double azimuth = 0;
    for (auto _ : state) {
        azimuth += 0.01;
        frame.renderer->SetAzimuth(azimuth);
        switch (way) {
            case kOneThread: frame.renderer->Draw(kSampleBilinear); break;
            case kTwoHalves: DrawViewInStrips(*frame.renderer, kSampleBilinear, 2); break;
            case kSharedBands: DrawViewInBands(helper, *frame.renderer, kSampleBilinear); break;
        }
        benchmark::DoNotOptimize(frame.renderer->GetTarget()->GetBits());
        if (paced) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
            state.ResumeTiming();
        }
    }
    Count(state);
    static const char* const kWays[] = {"one thread", "two halves", "shared bands"};
    state.SetLabel(std::string(kWays[way]) + (paced ? ", paced" : ""));
}

void BM_SharpenOnly(benchmark::State& state) {
    Frame frame;
    if (!MakeFrame(state, frame)) return;
    frame.renderer->Draw(kSampleBilinear);
    for (auto _ : state) frame.renderer->GetTarget()->Sharpen(frame.sharpened, 3);
    Count(state);
}

void BM_InfoPanelOnly(benchmark::State& state) {
    EnsureApplication();
    Frame frame;
    if (!MakeFrame(state, frame)) return;
    InfoPanel infoPanel(PlayerStrings().Text(1));
    InfoValues values;
    values.qualityName = "standard";
    for (auto _ : state) {
        values.azimuth += 0.01;
        infoPanel.Draw(values);
        infoPanel.BlendInto(*frame.renderer->GetTarget());
    }
    Count(state);
}

// The pole overlays the worker lays over zenith and nadir when the view is not constrained,
// looking straight up.
void BM_PoleOverlay(benchmark::State& state) {
    EnsureApplication();
    Frame frame;
    if (!MakeFrame(state, frame)) return;
    Ref<Bitmap32> overlay = Ref<Bitmap32>::Adopt(CreatePoleOverlay());
    frame.renderer->SetConstrained(false);
    frame.renderer->SetElevation(1.5707963267948966);
    for (auto _ : state) frame.renderer->DrawOverlay(overlay.get(), 0, 1.5707963267948966, kSampleBilinear, 1.0);
    Count(state);
}

// The window thread's turn of the frame into a paintable top-down image.
void BM_PaintCopy(benchmark::State& state) {
    Frame frame;
    if (!MakeFrame(state, frame)) return;
    QImage image;
    for (auto _ : state) {
        CopyTopDownRgb32(*frame.renderer->GetTarget(), image);
        benchmark::DoNotOptimize(image.constBits());
    }
    Count(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_FrameFast)->Apply(Sizes);
BENCHMARK(BM_FrameStandard)->Apply(Sizes);
BENCHMARK(BM_FrameSharp)->Apply(Sizes);
BENCHMARK(BM_RenderOnly)->Apply(Sizes);
BENCHMARK(BM_RenderWays)
    ->ArgsProduct({{1280}, {720}, {kOneThread, kTwoHalves, kSharedBands}, {0, 1}})
    ->UseRealTime();
BENCHMARK(BM_SharpenOnly)->Apply(Sizes);
BENCHMARK(BM_InfoPanelOnly)->Apply(Sizes);
BENCHMARK(BM_PoleOverlay)->Apply(Sizes);
BENCHMARK(BM_PaintCopy)->Apply(Sizes);
