// Feeds arbitrary bytes as a lens information file down the converter's road: the file is read
// (XML → profile → lens), a small photograph is taken in under it and converted, and whatever
// panorama comes out must be one the viewers can show: a lens file that loads never makes a
// panorama that is refused later.
#include "fuzz_support.h"
#include "lens_info_file.h"
#include "lens_settings.h"
#include "photo_conversion.h"
#include "picture/sample_mode.h"
#include "view/view_renderer.h"
#include "view/wide_view.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratch(data, size, ".ivl");
    LensInfo lens;
    std::string error;
    if (path.empty() || !ReadLensInfo(path, lens, error)) return 0;

    // The conversion filters and turns its photograph in place: a fresh copy each time.
    const Bitmap24* model = fuzz::SmallPhoto();
    auto photo = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(model->GetBits(), model->Width(), model->Height()));
    if (!photo) return 0;
    const LensKind kind = lens.viewType >= 0 && lens.viewType <= 3 ? static_cast<LensKind>(lens.viewType) : LensKind::Ordinary;
    const LensPlacement placement = corvato::DialogPlacement(LoadLensDefaults(path), photo->Width(), photo->Height(), kind);
    const corvato::SizeLimits limits{160, 160};
    corvato::LensPhotoState state;
    if (!corvato::TakePhotoIn(photo.get(), lens, placement, limits, state, error)) return 0;
    corvato::ConversionChoices choices;
    choices.limitSize = true;
    choices.limits = limits;
    if (!corvato::ConvertPhoto(state, choices, error) || state.viewType == 0) return 0;

    auto view = Ref<ViewRenderer>::Adopt(CreateViewRenderer(48, 32));
    auto wide = Ref<WideView>::Adopt(CreateWideView(64, 24, 1));
    if (!view || !wide) return 0;
    if (!view->AttachPanorama(state.panorama.get()) || !wide->AttachPanorama(state.panorama.get())) __builtin_trap();
    (void)view->Draw(kSampleBilinear);
    (void)wide->Draw(kSampleBilinear);
    return 0;
}
