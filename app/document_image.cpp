#include "document_image.h"

#include "dib_image.h"
#include "document/himetric.h"
#include "document/oskerra_doc.h"

#include <cmath>

namespace oskerra {

namespace {

// The renderer's bitmap turned the right way up; a view renderer's bitmap is rounded up in size and
// its picture lies centred in it, so half the padding is cut off on the top and left.
QImage Cropped(const Bitmap24* bitmap, RendererPadding padding, int width, int height) {
    if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return {};
    QImage whole;
    CopyTopDownRgb32(*bitmap, whole);
    if (padding.x == 0 && padding.y == 0 && width == whole.width() && height == whole.height()) return whole;
    return whole.copy(padding.x / 2, padding.y / 2, width, height);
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

QImage ScreenImage(const COskerraDoc& document) {
    int width = 0, height = 0;
    document.WantedScreenSize(width, height);
    if (document.LensType() == 0) return Cropped(document.GetPlainBitmap(), {}, width, height);
    if (document.IsWideMode()) {
        const WideView* wide = document.GetWideViewRenderer();
        return wide ? Cropped(wide->GetStrip(0), {}, width, height) : QImage();
    }
    const ViewRenderer* view = document.GetViewRenderer();
    return view ? Cropped(view->GetTarget(), document.ScreenPadding(), width, height) : QImage();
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
