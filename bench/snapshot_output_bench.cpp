// The snapshot dialog's two costs: making the 300 dpi picture of an A4 page (3508 × 2480) from an
// 8000 × 4000 panorama, as printing does, and one frame of the paper preview turning its framed
// view (the preview's motion thread) at frame sizes the preview shows.
#include "output_picture.h"
#include "picture/bitmap.h"
#include "preview_motion.h"
#include "record/panorama.h"
#include "snapshot_job.h"
#include "snapshot_job_types.h"
#include "source_preparation.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

Ref<Panorama> LargePanorama() {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || !picture->Create(8000, 4000)) return {};
    for (int y = 0; y < 4000; ++y) {
        std::uint8_t* row = picture->GetRows()[y];
        for (int x = 0; x < 8000; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(x * 255 / 8000);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / 4000);
            row[3 * x + 2] = static_cast<std::uint8_t>(((x / 100 + y / 100) % 2) * 160 + 40);
        }
    }
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama());
    panorama->SetPicture(picture.get());
    return WriteIvp(panorama.get()) ? panorama : Ref<Panorama>();
}

// One prepared job for all runs: the panorama is large to make.
snapshot::SnapshotJob* PreparedJob() {
    static std::unique_ptr<snapshot::SnapshotJob> job = [] {
        auto made = std::make_unique<snapshot::SnapshotJob>();
        Ref<Panorama> panorama = LargePanorama();
        if (!panorama || !snapshot::PrepareFromPanorama(*made, panorama.get())) made.reset();
        return made;
    }();
    return job.get();
}

void BM_A4PictureAt300Dpi(benchmark::State& state) {
    snapshot::SnapshotJob* job = PreparedJob();
    if (job == nullptr) {
        state.SkipWithError("cannot prepare the job");
        return;
    }
    job->layout.pictureWidth = 297000;  // A4 across, landscape: 3508 × 2480 at 300 dpi
    job->layout.pictureHeight = 210000;
    job->layout.wideView = state.range(0) != 0;
    for (auto _ : state) {
        Ref<Bitmap24> picture = snapshot::MakeOutputPicture(*job, 300);
        if (!picture || picture->Width() != 3508 || picture->Height() != 2480) {
            state.SkipWithError("the picture is not 3508 x 2480");
            return;
        }
    }
    state.SetLabel(job->layout.wideView ? "wide strip" : "perspective");
}
BENCHMARK(BM_A4PictureAt300Dpi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewTurningFrame(benchmark::State& state) {
    snapshot::SnapshotJob* job = PreparedJob();
    if (job == nullptr || !snapshot::ResizeLiveView(*job, static_cast<int>(state.range(0)),
                                                    static_cast<int>(state.range(1)))) {
        state.SkipWithError("cannot prepare the live view");
        return;
    }
    job->layout.wideView = false;
    snapshot::MotionSpeeds speeds;
    speeds.horizontal = 20;  // a held turn
    for (auto _ : state) {
        if (!snapshot::StepLiveView(*job, speeds, 30).changed) {
            state.SkipWithError("the view did not turn");
            return;
        }
    }
}
BENCHMARK(BM_PreviewTurningFrame)->Args({640, 452})->Args({1100, 778})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
