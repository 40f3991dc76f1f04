// The main program's document, without widgets: one picture (a panorama made from a lens
// photograph, or an ordinary picture) as JPEG bytes with the panorama's record as text, how it is
// looked at, and the renderers that turn it into bitmaps. Failures come back as message numbers
// (document_messages.h) for the caller to show.
#pragma once

#include "document_stream.h"
#include "output_picture.h"
#include "plain_window.h"

#include "lens/lens_image.h"
#include "picture/bitmap.h"
#include "picture/ref_object.h"
#include "record/panorama.h"
#include "view/view_renderer.h"
#include "view/wide_view.h"

#include <cstdint>
#include <string>
#include <vector>

// The picture as JPEG bytes; setting new bytes drops the old ones.
class CPictureData {
public:
    void SetBytes(std::vector<std::uint8_t> bytes) { bytes_ = std::move(bytes); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(bytes_.size()); }

private:
    std::vector<std::uint8_t> bytes_;
};

// A renderer's bitmap is larger than wanted (sizes rounded up to 32); the difference is kept.
struct RendererPadding {
    int x = 0;
    int y = 0;
};

// Largest bitmap side the document builds; a stored extent asking for more builds nothing.
inline constexpr int kMaxDocumentBitmapSide = 8192;

class COskerraDoc {
public:
    COskerraDoc() = default;
    COskerraDoc(const COskerraDoc&) = delete;
    COskerraDoc& operator=(const COskerraDoc&) = delete;

    // Releases every engine object and starts an empty document (the lens type is kept).
    void NewDocument();

    // Takes a converted panorama: its picture, and its record as compact text. 0 or 61451.
    int SetLensPanorama(Bitmap24* picture, const std::string& viewText);
    // The lens-file dialog's panorama object: its picture and its record formatted as compact text.
    // 61452 without a panorama or picture.
    int TakeLensPanorama(Panorama* panorama);
    // Takes an ordinary picture; does nothing (0) unless the lens type is 0. 0 or 61451.
    int SetPlainPicture(Bitmap24* picture);

    // The stored form. Reading refuses (61451) a stream that cannot be read or whose picture or
    // view text cannot be built, and then leaves the document exactly as it was.
    [[nodiscard]] bool WriteStream(std::vector<std::uint8_t>& bytes) const;
    int ReadStream(const std::uint8_t* data, std::size_t size);
    // Files: Load gives 0 or 61451 (the open document unchanged on failure); Save gives a Windows
    // error code and leaves an existing file intact on failure.
    int Load(const std::string& path);
    int Save(const std::string& path) const;

    // Renderer builders. Each replaces the renderer it builds; false when there is nothing to
    // show or the wanted size is empty or too large.
    bool BuildScreen();  // the plain bitmap, wide view or view for the current state
    bool BuildViewRenderer();
    bool BuildWideViewRenderer();
    bool BuildPlainBitmap();
    bool BuildPresentation();
    bool BuildOutput(double dpi);
    void ReleaseOutput();
    // Drops the screen's view and wide view renderers (before building the other mode's).
    void ReleaseScreenRenderers();

    // Saved and copied pictures. The resolution index points into kOutputResolutions; an index
    // outside it is taken as the default.
    int ResolutionIndex() const { return resolutionIndex_; }
    void SetResolutionIndex(int index);
    int OutputDpi() const { return OutputDpiAt(resolutionIndex_); }
    // What saving and copying put out at the output resolution: the ordinary picture fitted to the
    // output size, the band of the wide strip the panorama covers, or the whole output view (its
    // sizes rounded up to 32). Null when there is nothing to show or the picture cannot be built.
    // The screen's window onto an ordinary picture is left as it is.
    Ref<Bitmap24> MakeOutputPicture();
    // Whether there is anything to save or copy: a panorama, or an ordinary picture.
    bool HasOutputPicture() const { return state_.lensType == 0 ? bool(state_.plainPicture) : bool(state_.panorama); }
    // Writes the output picture to `path`, its type chosen by the extension; an existing file is
    // kept when that fails. kMsgNone (also when there is nothing to save), kMsgSavePathNotFound or
    // kMsgSaveFailed. Success releases the output renderers.
    int SaveOutput(const std::string& path);
    // Makes `picture` the document's picture data as JPEG bytes (its comment kept). False, with
    // the data left as it was, without a usable picture; false with empty data when encoding failed.
    bool EncodePictureData(const Bitmap24* picture);

    // Ordinary-picture navigation.
    void PanPlainPicture(int dx);
    void ScrollPlainPicture(int dy);
    double GetPlainMagnification() const;
    double SetPlainMagnification(double magnification);

    // Pixel size at the screen resolution of the extent scaled by the zoom factors.
    void WantedScreenSize(int& width, int& height) const;
    void SetScreenDpi(double x, double y) { screenDpiX_ = x, screenDpiY_ = y; }

    int LensType() const { return state_.lensType; }
    void SetLensType(int type) { state_.lensType = type; }
    bool IsWideMode() const { return state_.stored.wideMode != 0; }
    void SetWideMode(bool wide) { state_.stored.wideMode = wide ? 1 : 0; }
    const DocumentStream& Stored() const { return state_.stored; }
    const std::vector<std::uint8_t>& PictureBytes() const { return state_.stored.picture; }
    const std::string& ViewText() const { return state_.stored.viewText; }
    double Pan() const { return state_.stored.pan; }
    double Tilt() const { return state_.stored.tilt; }
    double Zoom() const { return state_.stored.zoom; }
    void SetViewDirection(double pan, double tilt, double zoom);
    void SetExtent(int cx, int cy) { state_.stored.extentCx = cx, state_.stored.extentCy = cy; }
    void SetZoomFactors(double x, double y) { state_.stored.zoomFactorX = x, state_.stored.zoomFactorY = y; }
    const PlainWindow& Window() const { return state_.window; }
    void SetWindow(const PlainWindow& window) { state_.window = window; }
    // The lens-file dialog's starting folder: set at start (initial_folder.h); the first
    // successful opening clears it for the rest of the run and remembers itself in the settings.
    const std::string& InitialFolder() const { return initialFolder_; }
    void SetInitialFolder(std::string folder) { initialFolder_ = std::move(folder); }
    void NoteSuccessfulOpening();

    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    Panorama* GetPanorama() const { return state_.panorama.get(); }
    ViewRenderer* GetViewRenderer() const { return state_.view.get(); }
    WideView* GetWideViewRenderer() const { return state_.wide.get(); }
    ViewRenderer* GetPresentationViewRenderer() const { return state_.presentationView.get(); }
    WideView* GetPresentationWideViewRenderer() const { return state_.presentationWide.get(); }
    ViewRenderer* GetOutputViewRenderer() const { return state_.outputView.get(); }
    WideView* GetOutputWideViewRenderer() const { return state_.outputWide.get(); }
    LensImage* GetPlainPicture() const { return state_.plainPicture.get(); }
    Bitmap24* GetPlainBitmap() const { return state_.plainBitmap.get(); }
    RendererPadding ScreenPadding() const { return state_.screenPadding; }
    RendererPadding PresentationPadding() const { return state_.presentationPadding; }

private:
    // Everything a read replaces, so that a refused read can leave the document as it was.
    struct State {
        DocumentStream stored;  // the stored fields; `picture` is the picture data's bytes
        int lensType = 2;
        PlainWindow window;
        RendererPadding screenPadding;
        RendererPadding presentationPadding;
        Ref<Panorama> panorama;
        Ref<ViewRenderer> view;
        Ref<ViewRenderer> presentationView;
        Ref<ViewRenderer> outputView;
        Ref<WideView> wide;
        Ref<WideView> presentationWide;
        Ref<WideView> outputWide;
        Ref<LensImage> plainPicture;
        Ref<Bitmap24> plainBitmap;
        void ReleaseEngineObjects();
    };

    void ResetViewState();
    bool WantedSize(double dpiX, double dpiY, int& width, int& height) const;
    Ref<ViewRenderer> MakeViewRenderer(int width, int height, RendererPadding* padding) const;
    Ref<WideView> MakeWideView(int width, int height) const;
    // The ordinary picture with a reference of the caller's, or null.
    Ref<Bitmap24> PlainSource() const;
    bool SourceSize(int& width, int& height) const;
    // A width × height picture of the ordinary picture seen through `window` (which is fitted).
    Ref<Bitmap24> DrawPlain(PlainWindow& window, int width, int height) const;

    State state_;
    double screenDpiX_ = 96;
    double screenDpiY_ = 96;
    bool modified_ = false;
    int resolutionIndex_ = kDefaultOutputResolutionIndex;
    std::string initialFolder_;
};

// The panorama built from the stored parts: the JPEG bytes and the view text. With an empty text
// the record comes from the IVP text in the picture's comment; otherwise from the text after its
// first "?>", under a fresh XML declaration. Null when either part cannot be used.
Panorama* BuildPanoramaFromStoredParts(const std::vector<std::uint8_t>& jpeg, const std::string& viewText);
// The XML text the view text is read from (the declaration rule above).
std::string ViewTextAsXml(const std::string& viewText);
