/*
 * Holds the document's stored fields and the picture objects built from them, and turns them into
 * bitmaps for the screen, the presentation and saved output. The stored JPEG bytes and view text
 * become either a Panorama (lensType not 0) or a plain LensImage seen through a window (lensType
 * 0). WantedSize sizes the renderers from the stored extent and zoom factors at a resolution.
 * Loading reads the file, and ReadStream builds a whole new State in a local and swaps it in only
 * on success before building the screen renderer. Saving writes the same fields back, with a plain
 * picture's window in the three direction doubles.
 */
#include "oskerra_doc.h"

#include "document_messages.h"
#include "himetric.h"
#include "initial_folder.h"
#include "jpeg_factory.h"

#include "error_codes.h"
#include "file.h"
#include "picture/scale_blit.h"
#include "replacing_file.h"
#include "xml/xml_document.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\"?>";
constexpr int kRendererGranule = 32;  // renderer sizes are multiples of this
constexpr int kBilinear = 1;
constexpr double kInitialZoom = 0.7;
// A file larger than this is not a document this program wrote (the count is a 32-bit int).
constexpr std::uintmax_t kMaxDocumentFileSize = 0x7FFFFFFFu;

// Example: 302 rounds up to 320, and 64 stays 64.
int RoundUpToGranule(int size) { return (size + kRendererGranule - 1) / kRendererGranule * kRendererGranule; }

// A stored double turned into a window coordinate; values outside the int range give 0, which
// later makes the window the whole picture.
int WindowValue(double value) {
    // The negated test also sends NaN to 0.
    if (!(value >= INT_MIN && value <= INT_MAX)) return 0;
    return static_cast<int>(value);
}

Ref<Bitmap24> DecodeJpeg(const std::vector<std::uint8_t>& jpeg) {
    if (jpeg.empty()) return {};
    // Empty bytes give an empty reference without calling the decoder. The size fits 32 bits
    // because stored counts are at most 0x7FFFFFFF.
    return Ref<Bitmap24>::Adopt(CreateBitmap24FromJpeg(jpeg.data(), static_cast<std::uint32_t>(jpeg.size())));
}

}  // namespace

std::string ViewTextAsXml(const std::string& viewText) {
    // Whatever comes before the first "?>" is replaced by the fixed declaration: <?xml
    // version="1.1"?><v/> becomes <?xml version="1.0"?><v/>.
    const std::size_t end = viewText.find("?>");
    std::string rest;
    if (end != std::string::npos && end != 0) rest = viewText.substr(end + 2);
    return kXmlDeclaration + rest;
}

Panorama* BuildPanoramaFromStoredParts(const std::vector<std::uint8_t>& jpeg, const std::string& viewText) {
    Ref<Bitmap24> bitmap = DecodeJpeg(jpeg);
    if (!bitmap) return nullptr;
    // Without a view text the panorama is made from the picture alone.
    if (viewText.empty()) return CreatePanoramaFromIvp(bitmap.get());
    Ref<XmlDocument> xml = Ref<XmlDocument>::Adopt(ParseXmlDocument(ViewTextAsXml(viewText).c_str()));
    if (!xml) return nullptr;
    return CreatePanoramaFromXmlDocument(xml.get(), bitmap.get());
}

void COskerraDoc::State::ReleaseEngineObjects() {
    panorama.reset();
    view.reset();
    wide.reset();
    presentationView.reset();
    outputView.reset();
    presentationWide.reset();
    outputWide.reset();
    plainPicture.reset();
    plainBitmap.reset();
}

void COskerraDoc::NewDocument() {
    const int lensType = state_.lensType;
    // The lens type survives a new document. The engine objects are let go and everything else
    // returns to State's defaults.
    state_.ReleaseEngineObjects();
    state_ = State{};
    state_.lensType = lensType;
    modified_ = false;
}

void COskerraDoc::ResetViewState() {
    // Back to the starting view: pan and tilt 0 at the initial zoom, with zoom factors 1.
    state_.stored.pan = 0;
    state_.stored.tilt = 0;
    state_.stored.zoom = kInitialZoom;
    state_.stored.zoomFactorX = 1.0;
    state_.stored.zoomFactorY = 1.0;
    state_.screenPadding = {};
    state_.presentationPadding = {};
}

void COskerraDoc::SetViewDirection(double pan, double tilt, double zoom) {
    state_.stored.pan = pan;
    state_.stored.tilt = tilt;
    state_.stored.zoom = zoom;
}

void COskerraDoc::NoteSuccessfulOpening() {
    // A settings store that cannot be written only means the samples are offered again next time.
    (void)RememberFirstOpening();
    initialFolder_.clear();
}

int COskerraDoc::SetLensPanorama(Bitmap24* picture, const std::string& viewText) {
    ResetViewState();
    // The old picture and panorama are dropped and the document is marked modified first, so a
    // failure below leaves no stale panorama.
    state_.stored.picture.clear();
    state_.panorama.reset();
    state_.view.reset();
    state_.wide.reset();
    modified_ = true;
    if (!picture) return kMsgPanoramaInitFailed;
    // The result is not checked here. A failed encoding leaves the stored picture empty,
    // BuildPanoramaFromStoredParts then returns null, and the failure is reported below.
    EncodePictureData(picture);
    state_.stored.viewText = viewText;
    state_.panorama = Ref<Panorama>::Adopt(BuildPanoramaFromStoredParts(state_.stored.picture, viewText));
    if (!state_.panorama) return kMsgPanoramaInitFailed;
    // Only the screen renderer for the current mode is built, and its failure is not reported.
    if (IsWideMode())
        BuildWideViewRenderer();
    else
        BuildViewRenderer();
    return kMsgNone;
}

int COskerraDoc::TakeLensPanorama(Panorama* panorama) {
    if (!panorama || !panorama->GetPicture()) return kMsgPanoramaConversionFailed;
    // The picture is encoded again, and the view text is formatted from the panorama's own view.
    return SetLensPanorama(panorama->GetPicture(), FormatPanoramaViewText(panorama->GetView()));
}

int COskerraDoc::SetPlainPicture(Bitmap24* picture) {
    // Only an ordinary-picture document takes a plain picture; otherwise nothing changes and no
    // message is given.
    if (state_.lensType != 0) return kMsgNone;
    ResetViewState();
    state_.stored.picture.clear();
    state_.stored.viewText.clear();
    state_.plainPicture.reset();
    state_.plainBitmap.reset();
    modified_ = true;
    if (!picture) return kMsgPanoramaInitFailed;
    EncodePictureData(picture);
    state_.plainPicture = Ref<LensImage>::Adopt(CreateLensImage(picture));
    if (!state_.plainPicture) return kMsgPanoramaInitFailed;
    // The window starts as the whole picture at 0, 0.
    state_.window = PlainWindow{picture->Width(), picture->Height(), 0, 0};
    BuildPlainBitmap();
    return kMsgNone;
}

bool COskerraDoc::WriteStream(std::vector<std::uint8_t>& bytes) const {
    // A copy, so saving never changes the stored fields.
    DocumentStream stored = state_.stored;
    if (state_.lensType == 0) {
        // An ordinary picture has no view direction: its window takes the three doubles' places.
        stored.pan = state_.window.width;
        stored.tilt = state_.window.x;
        stored.zoom = state_.window.y;
    }
    // Example: a window 800 wide at x 10, y 20 is stored as pan 800, tilt 10, zoom 20.
    return WriteDocumentStream(stored, bytes);
}

int COskerraDoc::ReadStream(const std::uint8_t* data, std::size_t size) {
    State next;
    // The new state starts with the current lens type and window, so whatever the stream does not
    // set keeps its present value.
    next.lensType = state_.lensType;
    next.window = state_.window;
    if (!ReadDocumentStream(data, size, next.stored)) return kMsgPanoramaInitFailed;
    DocumentStream& s = next.stored;
    // No view text marks an ordinary picture, whose three direction doubles hold its window.
    if (s.viewText.empty()) {
        next.lensType = 0;
        next.window.width = WindowValue(s.pan);
        if (s.extentCx != 0) {
            // The height follows the extent's proportions in 64 bits: width 800 with extent 8000 ×
            // 6000 gives 600. With extentCx 0, the height, x and y stay as they were.
            next.window.height = static_cast<int>(static_cast<std::int64_t>(next.window.width) * s.extentCy / s.extentCx);
            next.window.x = WindowValue(s.tilt);
            next.window.y = WindowValue(s.zoom);
        }
        // The direction fields are reset because for this picture they held the window.
        s.pan = 0;
        s.tilt = 0;
        s.zoom = 1.0;
        Ref<Bitmap24> bitmap = DecodeJpeg(s.picture);
        if (!bitmap) return kMsgPanoramaInitFailed;
        next.plainPicture = Ref<LensImage>::Adopt(CreateLensImage(bitmap.get()));
        if (!next.plainPicture) return kMsgPanoramaInitFailed;
        // Also covers a window of width or height 0: the whole picture.
        KeepPlainWindowInside(next.window, bitmap->Width(), bitmap->Height());
    } else {
        // A panorama read into an ordinary-picture document becomes lens type 2, and any other
        // lens type is kept.
        if (next.lensType == 0) next.lensType = 2;
        next.panorama = Ref<Panorama>::Adopt(BuildPanoramaFromStoredParts(s.picture, s.viewText));
        if (!next.panorama) return kMsgPanoramaInitFailed;
    }
    // The current objects are released only after the whole new state is built, so a failed read
    // leaves the open document untouched.
    state_.ReleaseEngineObjects();
    state_ = std::move(next);
    modified_ = false;
    // The result is not checked, so a document whose size cannot be rendered still opens, with no
    // screen bitmap.
    BuildScreen();
    return kMsgNone;
}

int COskerraDoc::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return kMsgPanoramaInitFailed;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // The size is checked before anything is allocated, so an oversized file is refused unread. An
    // empty file passes here and fails in ReadStream at the first field.
    if (size < 0 || static_cast<std::uintmax_t>(size) > kMaxDocumentFileSize) return kMsgPanoramaInitFailed;
    file.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size)) return kMsgPanoramaInitFailed;
    return ReadStream(bytes.data(), bytes.size());
}

int COskerraDoc::Save(const std::string& path) const {
    std::vector<std::uint8_t> bytes;
    // 87 comes back when the stream cannot be made, such as for a view text that is too long.
    if (!WriteStream(bytes)) return 87;
    ReplacingFile file;
    // A non-zero code from Create or Write ends the save before Commit.
    if (int rc = file.Create(path.c_str())) return rc;
    if (int rc = file.Write(bytes.data(), bytes.size())) return rc;
    return file.Commit();
}

bool COskerraDoc::WantedSize(double dpiX, double dpiY, int& width, int& height) const {
    const DocumentStream& s = state_.stored;
    // Example: extent 8000 at zoom factor 1 and 96 dpi gives 96 × 0.03937 × 8000 × 0.01 ≈ 302.4,
    // truncated to 302 pixels.
    const double w = dpiX * kInchesPerMillimetre * (s.extentCx * s.zoomFactorX) * 0.01;
    const double h = dpiY * kInchesPerMillimetre * (s.extentCy * s.zoomFactorY) * 0.01;
    // The negated test also refuses NaN. Sides under 1 or over kMaxDocumentBitmapSide give false
    // and leave width and height alone.
    if (!(w >= 1 && h >= 1 && w <= kMaxDocumentBitmapSide && h <= kMaxDocumentBitmapSide)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

void COskerraDoc::WantedScreenSize(int& width, int& height) const {
    width = height = 0;
    if (!WantedSize(screenDpiX_, screenDpiY_, width, height)) width = height = 0;
}

Ref<ViewRenderer> COskerraDoc::MakeViewRenderer(int width, int height, RendererPadding* padding) const {
    if (!state_.panorama) return {};
    // Example: 302 × 226 becomes a 320 × 256 renderer, with padding 18 × 30 recorded.
    const int rw = RoundUpToGranule(width), rh = RoundUpToGranule(height);
    Ref<ViewRenderer> r = Ref<ViewRenderer>::Adopt(CreateViewRenderer(rw, rh));
    if (!r || !r->AttachPanorama(state_.panorama.get())) return {};
    if (padding) *padding = {rw - width, rh - height};
    // The view direction is copied from the stored fields, and the view is then drawn once with
    // bilinear filtering.
    r->SetUseVisibleAngles(false);
    r->SetZoom(state_.stored.zoom);
    r->SetAzimuth(state_.stored.pan);
    r->SetElevation(state_.stored.tilt);
    r->Draw(kBilinear);
    return r;
}

Ref<WideView> COskerraDoc::MakeWideView(int width, int height) const {
    if (!state_.panorama) return {};
    // Unlike the view renderer, the wide view uses the size as given, without rounding.
    Ref<WideView> r = Ref<WideView>::Adopt(CreateWideView(width, height, 1));
    if (!r || !r->AttachPanorama(state_.panorama.get())) return {};
    r->Draw(kBilinear);
    return r;
}

bool COskerraDoc::BuildViewRenderer() {
    // The old renderer is dropped first, so a failure leaves none rather than one of the old size.
    state_.view.reset();
    int w, h;
    if (!WantedSize(screenDpiX_, screenDpiY_, w, h)) return false;
    state_.view = MakeViewRenderer(w, h, &state_.screenPadding);
    return bool(state_.view);
}

bool COskerraDoc::BuildWideViewRenderer() {
    state_.wide.reset();
    int w, h;
    if (!WantedSize(screenDpiX_, screenDpiY_, w, h)) return false;
    state_.wide = MakeWideView(w, h);
    return bool(state_.wide);
}

Ref<Bitmap24> COskerraDoc::PlainSource() const {
    if (!state_.plainPicture) return {};
    return Ref<Bitmap24>::Adopt(state_.plainPicture->GetImage());
}

bool COskerraDoc::SourceSize(int& width, int& height) const {
    Ref<Bitmap24> source = PlainSource();
    if (!source) return false;
    width = source->Width();
    height = source->Height();
    return true;
}

Ref<Bitmap24> COskerraDoc::DrawPlain(PlainWindow& win, int w, int h) const {
    int sw, sh;
    // The window goes through FitPlainWindow first. A false result, or no source, draws nothing.
    if (!SourceSize(sw, sh) || !FitPlainWindow(win, w, h, sw, sh)) return {};
    Ref<Bitmap24> bitmap = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!bitmap || !bitmap->Create(w, h)) return {};
    const std::int64_t W = win.width, H = win.height;
    // The picture is scaled so that the window fills the bitmap, and shifted to the window.
    const std::int64_t drawW = w * std::int64_t{sw} / W, drawH = h * std::int64_t{sh} / H;
    // Example: a 400-wide bitmap, a 1600-wide source and a window 800 wide at x 200 give drawW 800
    // and left -100, so the window's left edge lands on bitmap column 0.
    const std::int64_t left = -w * std::int64_t{win.x} / W, top = -w * std::int64_t{win.y} / W;
    // The values are checked in 64 bits before being narrowed to the blit's int arguments.
    if (drawW > INT_MAX || drawH > INT_MAX || left < INT_MIN || top < INT_MIN) return {};
    ScaleBlit24(bitmap.get(), PlainSource().get(), static_cast<int>(left), static_cast<int>(top),
                static_cast<int>(drawW), static_cast<int>(drawH));
    return bitmap;
}

bool COskerraDoc::BuildPlainBitmap() {
    state_.plainBitmap.reset();
    int w, h;
    if (!WantedSize(screenDpiX_, screenDpiY_, w, h)) return false;
    // The fitting works on state_.window itself, unlike MakeOutputPicture, which uses a copy.
    state_.plainBitmap = DrawPlain(state_.window, w, h);
    return bool(state_.plainBitmap);
}

bool COskerraDoc::BuildScreen() {
    if (state_.lensType == 0) return BuildPlainBitmap();
    return IsWideMode() ? BuildWideViewRenderer() : BuildViewRenderer();
}

bool COskerraDoc::BuildPresentation() {
    int w, h;
    const DocumentStream& s = state_.stored;
    // The presentation size comes from the extent alone at screen resolution, without the zoom
    // factors that WantedSize applies.
    const int pw = HimetricToPixels(s.extentCx, screenDpiX_), ph = HimetricToPixels(s.extentCy, screenDpiY_);
    if (state_.lensType == 0) return BuildPlainBitmap();
    if (pw < 1 || ph < 1 || pw > kMaxDocumentBitmapSide || ph > kMaxDocumentBitmapSide) return false;
    w = pw, h = ph;
    if (IsWideMode()) {
        state_.presentationWide.reset();
        state_.presentationWide = MakeWideView(w, h);
        return bool(state_.presentationWide);
    }
    state_.presentationView.reset();
    state_.presentationView = MakeViewRenderer(w, h, &state_.presentationPadding);
    return bool(state_.presentationView);
}

bool COskerraDoc::BuildOutput(double dpi) {
    int w, h;
    // dpi > 0 also refuses NaN, and the output size uses the same dpi on both axes.
    if (!(dpi > 0) || !WantedSize(dpi, dpi, w, h)) return false;
    if (IsWideMode()) {
        state_.outputWide.reset();
        state_.outputWide = MakeWideView(w, h);
        return bool(state_.outputWide);
    }
    state_.outputView.reset();
    state_.outputView = MakeViewRenderer(w, h, nullptr);
    return bool(state_.outputView);
}

void COskerraDoc::ReleaseOutput() {
    state_.outputView.reset();
    state_.outputWide.reset();
}

void COskerraDoc::ReleaseScreenRenderers() {
    state_.view.reset();
    state_.wide.reset();
}

void COskerraDoc::PanPlainPicture(int dx) {
    int sw, sh;
    // Without a source picture nothing moves.
    if (SourceSize(sw, sh)) PanPlainWindow(state_.window, dx, sw);
}

void COskerraDoc::ScrollPlainPicture(int dy) {
    int sw, sh;
    if (SourceSize(sw, sh)) ScrollPlainWindow(state_.window, dy, sh);
}

double COskerraDoc::GetPlainMagnification() const {
    int sw, sh;
    if (!SourceSize(sw, sh)) return 0;
    return GetPlainWindowMagnification(state_.window, sw, sh);
}

double COskerraDoc::SetPlainMagnification(double magnification) {
    int sw = 0, sh = 0;
    // Without a source the sizes stay 0 and are passed on as 0.
    SourceSize(sw, sh);
    return SetPlainWindowMagnification(state_.window, magnification, sw, sh);
}

void COskerraDoc::SetResolutionIndex(int index) {
    // The index is turned into its dpi and back, so resolutionIndex_ holds the index that
    // OutputResolutionIndexOf gives for that dpi.
    resolutionIndex_ = OutputResolutionIndexOf(OutputDpiAt(index));
}

Ref<Bitmap24> COskerraDoc::MakeOutputPicture() {
    const double dpi = OutputDpi();
    if (state_.lensType == 0) {
        int w, h;
        if (!WantedSize(dpi, dpi, w, h)) return {};
        // The output is fitted on a copy, so that saving never moves what the screen shows.
        PlainWindow window = state_.window;
        return DrawPlain(window, w, h);
    }
    // The output renderers are rebuilt at the output dpi on each call and stay until
    // ReleaseOutput.
    if (!state_.panorama || !BuildOutput(dpi)) return {};
    if (IsWideMode()) {
        const WideView* wide = state_.outputWide.get();
        // The saved picture is a band cut from the wide view's first strip, placed by the
        // panorama's view and the centre elevation.
        return CutWideStripBand(wide->GetStrip(0), state_.panorama->GetView(), wide->GetCenterElevation());
    }
    // The picture is the output renderer's own target bitmap, taken with Retain.
    return Ref<Bitmap24>::Retain(state_.outputView->GetTarget());
}

int COskerraDoc::SaveOutput(const std::string& path) {
    Ref<Bitmap24> picture = MakeOutputPicture();
    // No output picture gives no message, so the caller reports nothing.
    if (!picture) return kMsgNone;
    picture->SetFileName(path.c_str());
    // An empty path is treated as a missing folder, without calling Save.
    int result = path.empty() ? win_error::kPathNotFound : picture->Save();
    // The name belongs to this save only: a strip kept by the output renderer must not carry it.
    picture->SetFileName(nullptr);
    // Creating a file in a folder that does not exist is "file not found" here and "path not
    // found" where the numbers come from; the file itself is always new, so only the folder can be
    // missing.
    if (result == win_error::kFileNotFound) result = win_error::kPathNotFound;
    if (result == win_error::kSuccess) {
        // The output renderers are let go after a successful save and kept after a failure.
        ReleaseOutput();
        return kMsgNone;
    }
    return result == win_error::kPathNotFound ? kMsgSavePathNotFound : kMsgSaveFailed;
}

bool COskerraDoc::EncodePictureData(const Bitmap24* picture) {
    if (picture == nullptr || picture->Width() <= 0 || picture->Height() <= 0) return false;
    // The comment goes along: a picture handed over without a view text carries its record there.
    std::vector<std::uint8_t> bytes;
    const bool encoded = EncodeJpegFactory(picture, picture->GetComment(), bytes);
    // The stored picture is replaced even when encoding failed, which leaves it empty.
    state_.stored.picture = std::move(bytes);
    return encoded;
}
