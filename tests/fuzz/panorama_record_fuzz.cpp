// Feeds arbitrary bytes as a panorama record, as the IVP text of a picture's comment (first byte
// even) or as the record's XML (first byte odd), and draws a view and a wide strip of whatever
// panorama the record gives.
#include "fuzz_support.h"
#include "picture/sample_mode.h"
#include "record/panorama.h"
#include "view/view_renderer.h"
#include "view/wide_view.h"
#include "xml/xml_document.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The rest of the input steers the view, so that the limits are explored too.
double Steer(const std::uint8_t* data, std::size_t size, std::size_t at, double scale) {
    if (size < at + 2) return 0;
    return (static_cast<int>(data[size - at - 1]) * 256 + data[size - at - 2] - 32768) * scale;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text = fuzz::AsText(data + 1, size - 1);
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(fuzz::SmallPhoto()->GetBits(), 96, 72));
    if (!picture) return 0;
    Ref<Panorama> panorama;
    if (data[0] % 2 == 0) {
        picture->SetComment(text.c_str());
        panorama = Ref<Panorama>::Adopt(CreatePanoramaFromIvp(picture.get()));
    } else {
        auto document = Ref<XmlDocument>::Adopt(ParseXmlDocument(text.c_str()));
        if (!document) return 0;
        panorama = Ref<Panorama>::Adopt(CreatePanoramaFromXmlDocument(document.get(), picture.get()));
    }
    if (!panorama) return 0;

    auto view = Ref<ViewRenderer>::Adopt(CreateViewRenderer(40, 30));
    if (view && view->AttachPanorama(panorama.get())) {
        (void)view->SetZoom(1 + Steer(data, size, 0, 1e-3));
        (void)view->SetAzimuth(Steer(data, size, 2, 1e-3));
        (void)view->SetElevation(Steer(data, size, 4, 1e-4));
        (void)view->Draw(data[0] / 2 % 4);
        view->SetUseVisibleAngles(true);
        (void)view->Draw(kSampleBilinear);
    }
    auto wide = Ref<WideView>::Adopt(CreateWideView(64, 20, 2));
    if (wide && wide->AttachPanorama(panorama.get())) (void)wide->Draw(kSampleNearest);
    return 0;
}
