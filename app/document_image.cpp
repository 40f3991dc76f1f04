#include "document_image.h"

#include "dib_image.h"
#include "document/himetric.h"
#include "document/oskerra_doc.h"

#include <cmath>
#include <cstdint>

namespace oskerra {

namespace {

// The renderer's bitmap turned the right way up, into `image`; a view renderer's bitmap is rounded
// up in size and its picture lies centred in it, so half the padding is cut off on the top and left.
// When the bitmap holds the whole wanted rectangle (a view, an ordinary picture) only that rectangle
// is converted, in one pass into the image it had before: this runs for every painted frame.
void CroppedInto(const Bitmap24* bitmap, RendererPadding padding, int width, int height, QImage& image) {
    if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0 || width <= 0 || height <= 0) {
        image = QImage();
        return;
    }
    const int left = padding.x / 2, top = padding.y / 2;
    if (left >= 0 && top >= 0 && left + width <= bitmap->Width() && top + height <= bitmap->Height()) {
        // The wanted rows lie above the bottom `bitmap height − top − height` memory rows.
        const std::uint8_t* bits = bitmap->GetBits() +
                                   static_cast<std::size_t>(bitmap->Height() - top - height) * bitmap->Stride() +
                                   static_cast<std::size_t>(left) * 3;
        CopyTopDownRgb32(bits, width, height, bitmap->Stride(), image);
        return;
    }
    // A strip narrower or lower than the window: black where it does not reach.
    QImage whole;
    CopyTopDownRgb32(*bitmap, whole);
    image = whole.copy(left, top, width, height);
}

QImage Cropped(const Bitmap24* bitmap, RendererPadding padding, int width, int height) {
    QImage image;
    CroppedInto(bitmap, padding, width, height, image);
    return image;
}

int HimetricFor(int pixels, double dpi, double zoomFactor) {
    // Half a pixel more, so that the truncating way back to pixels lands on the same count.
    const double factor = zoomFactor > 0 ? zoomFactor : 1.0;
    return static_cast<int>(std::lround((pixels + 0.5) * 100 / (dpi * kInchesPerMillimetre * factor)));
}

}  // namespace

bool BuildScreenAt(COskerraDoc& document, QSize pixels, double dpiX, double dpiY) {
    if (pixels.isEmpty() || !(dpiX > 0) || !(dpiY > 0)) return false;
    document.SetScreenDpi(dpiX, dpiY);
    const DocumentStream& s = document.Stored();
    document.SetExtent(HimetricFor(pixels.width(), dpiX, s.zoomFactorX),
                       HimetricFor(pixels.height(), dpiY, s.zoomFactorY));
    return document.BuildScreen();
}

void ScreenImageInto(const COskerraDoc& document, QImage& image) {
    int width = 0, height = 0;
    document.WantedScreenSize(width, height);
    if (document.LensType() == 0) return CroppedInto(document.GetPlainBitmap(), {}, width, height, image);
    if (document.IsWideMode()) {
        const WideView* wide = document.GetWideViewRenderer();
        return CroppedInto(wide ? wide->GetStrip(0) : nullptr, {}, width, height, image);
    }
    const ViewRenderer* view = document.GetViewRenderer();
    CroppedInto(view ? view->GetTarget() : nullptr, document.ScreenPadding(), width, height, image);
}

QImage ScreenImage(const COskerraDoc& document) {
    QImage image;
    ScreenImageInto(document, image);
    return image;
}

QImage PresentationImage(COskerraDoc& document) {
    if (!document.BuildPresentation()) return {};
    // The ordinary picture has one bitmap for the screen and the presentation.
    if (document.LensType() == 0) return ScreenImage(document);
    if (document.IsWideMode()) {
        const WideView* wide = document.GetPresentationWideViewRenderer();
        return wide ? Cropped(wide->GetStrip(0), {}, wide->GetStripWidth(), wide->GetStripHeight()) : QImage();
    }
    const ViewRenderer* view = document.GetPresentationViewRenderer();
    if (!view || !view->GetTarget()) return {};
    const RendererPadding padding = document.PresentationPadding();
    return Cropped(view->GetTarget(), padding, view->GetTarget()->Width() - padding.x,
                   view->GetTarget()->Height() - padding.y);
}

}  // namespace oskerra
