// The main view's motion thread at work: one frame of turning a 4000 × 2000 panorama (the speed of a
// held turn button) and drawing the new view, at the window sizes a user has. What is left of the
// frame period is the motion thread's margin; bench/oskerra_view_fps.sh measures the frames painted.
#include "document/himetric.h"
#include "document/oskerra_doc.h"
#include "picture/bitmap.h"
#include "record/panorama.h"
#include "view_motion_frame.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double kTwoPi = 6.283185307179586;

std::unique_ptr<COskerraDoc> PanoramaDocument(int width, int height) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || !picture->Create(4000, 2000)) return nullptr;
    for (int y = 0; y < 2000; ++y) {
        std::uint8_t* row = picture->GetRows()[y];
        for (int x = 0; x < 4000; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(x * 255 / 4000);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / 2000);
            row[3 * x + 2] = static_cast<std::uint8_t>(((x / 50 + y / 50) % 2) * 160 + 40);
        }
    }
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama());
    panorama->SetPicture(picture.get());
    if (!WriteIvp(panorama.get())) return nullptr;
    auto document = std::make_unique<COskerraDoc>();
    document->SetLensType(2);
    if (document->TakeLensPanorama(panorama.get()) != 0) return nullptr;
    document->SetScreenDpi(96, 96);
    // Half a pixel more, so that the way back to whole pixels lands on the wanted size.
    document->SetExtent(PixelsToHimetric(width + 0.5, 96), PixelsToHimetric(height + 0.5, 96));
    if (!document->BuildViewRenderer()) return nullptr;
    return document;
}

void BM_TurningFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    std::unique_ptr<COskerraDoc> document = PanoramaDocument(width, height);
    if (!document) {
        state.SkipWithError("cannot make the document");
        return;
    }
    oskerra::ViewMotionState motion;
    motion.horizontal.continuous = 20;  // a held turn button
    const oskerra::FrameSteps steps{kTwoPi * 0.006 / 30, 1.05 / 30};
    for (auto _ : state) {
        if (!oskerra::MoveViewOneFrame(*document, motion, steps)) {
            state.SkipWithError("the view did not move");
            return;
        }
    }
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(BM_TurningFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
