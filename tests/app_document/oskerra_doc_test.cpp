/*
 * Tests the document's archive stream and the state built around it. They pin the exact byte
 * layout for lens panoramas and ordinary pictures, and check that a stream read back writes out
 * the same bytes. They also cover how the view text's opening declaration decides whether a record
 * is accepted, and how renderer sizes follow the extent, dpi and zoom factors. Expected bytes are
 * built by hand with HandBytes, using a panorama whose record travels in its picture's comment;
 * saving is checked to leave an old file alone when the write fails.
 */
#include "document_messages.h"
#include "oskerra_doc.h"
#include "test_pictures.h"

#include "record/ivp_text.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The archive's string prefix, for texts of the lengths these tests use.
std::vector<std::uint8_t> PrefixOf(std::size_t length) {
    // Lengths below 0xFF take a single byte, so an empty text has the one-byte prefix 0.
    if (length < 0xFF) return HandBytes{}.U8(static_cast<unsigned>(length)).bytes;
    // Up to 0xFFFD the marker 0xFF comes first, then a 16-bit length.
    if (length < 0xFFFE) return HandBytes{}.U8(0xFF).U16(static_cast<unsigned>(length)).bytes;
    // Longer texts, such as the 70000-byte padding case, use 0xFF, then 0xFFFF, then a 32-bit
    // length.
    return HandBytes{}.U8(0xFF).U16(0xFFFF).U32(static_cast<std::uint32_t>(length)).bytes;
}

std::vector<std::uint8_t> StreamOf(const COskerraDoc& doc) {
    std::vector<std::uint8_t> bytes;
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(doc.WriteStream(bytes));
    return bytes;
}

// A panorama picture that carries its record in its comment, as the lens-file dialog hands it over.
Ref<Panorama> MakeLensPanorama() {
    Ref<Bitmap24> picture = MakeRampPicture(256, 128);
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanorama());
    panorama->SetPicture(picture.get());
    panorama->GetView() = MakeTestRecord();
    // The record must reach the picture, since the empty-text cases below read it back from there.
    EXPECT_TRUE(WriteIvp(panorama.get()));
    return panorama;
}

void ExpectTestRecord(const Panorama* panorama) {
    ASSERT_NE(panorama, nullptr);
    const PanoramaView expected = MakeTestRecord();
    // A tolerance is used because the angles pass through text formatting and parsing.
    EXPECT_NEAR(panorama->GetView().dAngleRight, expected.dAngleRight, 1e-12);
    EXPECT_NEAR(panorama->GetView().dAngleLeft, expected.dAngleLeft, 1e-12);
    EXPECT_NEAR(panorama->GetView().dAngleAbove, expected.dAngleAbove, 1e-12);
    EXPECT_NEAR(panorama->GetView().dAngleBelow, expected.dAngleBelow, 1e-12);
}

TEST(OskerraDoc, LensPanoramaStreamIsTheStoredFieldsInOrder) {
    // The paddings push the text's length into the longer prefix forms, so each branch of PrefixOf
    // is written and read.
    for (std::size_t padding : {0u, 300u, 70000u}) {
        SCOPED_TRACE(padding);
        COskerraDoc doc;
        Ref<Panorama> panorama = MakeLensPanorama();
        // Whitespace after the record keeps it readable and makes the text as long as wanted.
        const std::string text = FormatPanoramaViewText(panorama->GetView()) + std::string(padding, ' ');
        ASSERT_EQ(doc.SetLensPanorama(panorama->GetPicture(), text), kMsgNone);
        ASSERT_FALSE(doc.PictureBytes().empty());
        doc.SetWideMode(true);
        doc.SetViewDirection(0.5, -0.125, 1.5);

        // Layout: the two zoom factors (1.0 by default), the extent 8000 × 6000, pan, tilt and
        // zoom, the prefixed view text, 1 for wide mode, then the picture's byte count and its
        // bytes.
        const auto expected = HandBytes{}
                                  .F64(1.0).F64(1.0).U32(8000).U32(6000).F64(0.5).F64(-0.125).F64(1.5)
                                  .Raw(PrefixOf(text.size())).Raw(text)
                                  .U32(1).U32(static_cast<std::uint32_t>(doc.PictureBytes().size()))
                                  .Raw(doc.PictureBytes())
                                  .bytes;
        EXPECT_EQ(StreamOf(doc), expected);
        // The picture bytes are a JPEG carrying the record.
        ASSERT_GE(doc.PictureBytes().size(), 2u);
        EXPECT_EQ(doc.PictureBytes()[0], 0xFF);
        EXPECT_EQ(doc.PictureBytes()[1], 0xD8);
    }
}

TEST(OskerraDoc, OrdinaryPictureStoresItsWindowInPlaceOfTheView) {
    COskerraDoc doc;
    doc.SetLensType(0);
    Ref<Bitmap24> picture = MakeRampPicture(400, 300);
    ASSERT_EQ(doc.SetPlainPicture(picture.get()), kMsgNone);
    doc.SetWindow({200, 150, 30, 40});
    // For an ordinary picture, the three view doubles hold the window's width, x and y (200, 30,
    // 40). Its height is not stored, the text is empty (prefix 0) and wide mode is 0.
    const auto expected = HandBytes{}
                              .F64(1.0).F64(1.0).U32(8000).U32(6000).F64(200).F64(30).F64(40)
                              .U8(0).U32(0).U32(static_cast<std::uint32_t>(doc.PictureBytes().size()))
                              .Raw(doc.PictureBytes())
                              .bytes;
    EXPECT_EQ(StreamOf(doc), expected);
}

TEST(OskerraDoc, WriteThenReadKeepsTheViewState) {
    COskerraDoc lens;
    Ref<Panorama> panorama = MakeLensPanorama();
    ASSERT_EQ(lens.TakeLensPanorama(panorama.get()), kMsgNone);
    lens.SetViewDirection(1.0, 0.125, 1.25);
    lens.SetZoomFactors(1.5, 0.5);
    lens.SetExtent(9000, 5000);
    lens.SetWideMode(true);

    COskerraDoc plain;
    plain.SetLensType(0);
    Ref<Bitmap24> picture = MakeRampPicture(400, 300);
    ASSERT_EQ(plain.SetPlainPicture(picture.get()), kMsgNone);
    plain.SetExtent(8000, 6000);
    // The screen bitmap's aspect (302 × 226 at 96 dpi), so that fitting keeps the window.
    plain.SetWindow({151, 113, 30, 40});

    // Each stream must read into a fresh document and write out identical bytes.
    for (COskerraDoc* written : {&lens, &plain}) {
        const auto bytes = StreamOf(*written);
        COskerraDoc read;
        ASSERT_EQ(read.ReadStream(bytes.data(), bytes.size()), kMsgNone);
        EXPECT_EQ(StreamOf(read), bytes);
        EXPECT_EQ(read.LensType() != 0, written->LensType() != 0);
        EXPECT_EQ(read.IsWideMode(), written->IsWideMode());
        EXPECT_EQ(read.ViewText(), written->ViewText());
        EXPECT_EQ(read.PictureBytes(), written->PictureBytes());
    }

    COskerraDoc lensRead;
    const auto lensBytes = StreamOf(lens);
    ASSERT_EQ(lensRead.ReadStream(lensBytes.data(), lensBytes.size()), kMsgNone);
    EXPECT_EQ(lensRead.Pan(), 1.0);
    EXPECT_EQ(lensRead.Tilt(), 0.125);
    EXPECT_EQ(lensRead.Zoom(), 1.25);
    // The record is rebuilt from the stored text.
    ExpectTestRecord(lensRead.GetPanorama());
    // Wide mode was set on the written document, so reading builds the wide renderer.
    EXPECT_NE(lensRead.GetWideViewRenderer(), nullptr);

    // A document showing an ordinary picture opens a panorama file as a panorama.
    COskerraDoc wasPlain;
    wasPlain.SetLensType(0);
    // The lens type comes from the stream, not from the reading document's current type.
    ASSERT_EQ(wasPlain.ReadStream(lensBytes.data(), lensBytes.size()), kMsgNone);
    EXPECT_NE(wasPlain.LensType(), 0);
    ExpectTestRecord(wasPlain.GetPanorama());

    COskerraDoc plainRead;
    const auto plainBytes = StreamOf(plain);
    ASSERT_EQ(plainRead.ReadStream(plainBytes.data(), plainBytes.size()), kMsgNone);
    EXPECT_EQ(plainRead.LensType(), 0);
    // Height from the width and the extent's aspect; the view direction goes back to its rest.
    EXPECT_EQ(plainRead.Window().width, 151);
    EXPECT_EQ(plainRead.Window().height, 113);
    EXPECT_EQ(plainRead.Window().x, 30);
    EXPECT_EQ(plainRead.Window().y, 40);
    // Pan and zoom return to their rest values, 0 and 1.
    EXPECT_EQ(plainRead.Pan(), 0.0);
    EXPECT_EQ(plainRead.Zoom(), 1.0);
    EXPECT_NE(plainRead.GetPlainPicture(), nullptr);
}

TEST(OskerraDoc, OrdinaryPictureWithoutExtentKeepsTheWindowsOtherValues) {
    COskerraDoc plain;
    plain.SetLensType(0);
    Ref<Bitmap24> picture = MakeRampPicture(400, 300);
    ASSERT_EQ(plain.SetPlainPicture(picture.get()), kMsgNone);
    // A zero extent width leaves no aspect for deriving the height.
    plain.SetExtent(0, 6000);
    plain.SetWindow({151, 150, 30, 40});
    const auto bytes = StreamOf(plain);

    COskerraDoc read;
    read.SetLensType(0);
    ASSERT_EQ(read.SetPlainPicture(picture.get()), kMsgNone);
    read.SetWindow({50, 113, 70, 80});
    ASSERT_EQ(read.ReadStream(bytes.data(), bytes.size()), kMsgNone);
    // Only the width comes from the stream; height, x and y stay as the reading document had them.
    EXPECT_EQ(read.Window().width, 151);
    EXPECT_EQ(read.Window().height, 113);
    EXPECT_EQ(read.Window().x, 70);
    EXPECT_EQ(read.Window().y, 80);
}

TEST(OskerraDoc, ViewTextDeclarationRule) {
    Ref<Panorama> panorama = MakeLensPanorama();
    const std::string compact = FormatPanoramaViewText(panorama->GetView());
    const std::size_t body = compact.find("?>") + 2;
    const std::string element = compact.substr(body);
    struct Case {
        const char* name;
        std::string text;
        int message;
    };
    // These cases accept a text only when it begins with a processing instruction of any content,
    // or when it is empty. Anything that fails to parse into the record is refused.
    const Case cases[] = {
        {"compact text", compact, kMsgNone},
        {"other declaration", "<?xml version='1.0' encoding='Shift_JIS'?>" + element, kMsgNone},
        {"processing instruction first", "<?other stuff?>" + element, kMsgNone},
        {"no declaration", element, kMsgPanoramaInitFailed},
        {"begins with ?>", "?>" + element, kMsgPanoramaInitFailed},
        {"not XML after it", "<?xml version=\"1.0\"?><PanoramaView><dAngleRight>", kMsgPanoramaInitFailed},
        {"no record", "<?xml version=\"1.0\"?><Other/>", kMsgPanoramaInitFailed},
        // An empty text takes the record from the picture's comment.
        {"empty", "", kMsgNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COskerraDoc doc;
        EXPECT_EQ(doc.SetLensPanorama(panorama->GetPicture(), c.text), c.message);
        // The text is kept as given, even when it is refused.
        EXPECT_EQ(doc.ViewText(), c.text);
        if (c.message == kMsgNone) {
            ExpectTestRecord(doc.GetPanorama());
            EXPECT_NE(doc.GetViewRenderer(), nullptr);
        } else {
            // On refusal, neither the panorama nor its renderer is kept.
            EXPECT_EQ(doc.GetPanorama(), nullptr);
            EXPECT_EQ(doc.GetViewRenderer(), nullptr);
        }
    }
    // Everything up to the first "?>" is replaced by the standard declaration; any later "?>"
    // stays.
    EXPECT_EQ(ViewTextAsXml("<?a?>b?>c"), "<?xml version=\"1.0\"?>b?>c");
}

TEST(OskerraDoc, PictureWithoutRecordAndEmptyTextFails) {
    Ref<Bitmap24> bare = MakeRampPicture(64, 32);
    COskerraDoc doc;
    // A picture with no record in its comment, given an empty text, leaves nothing to read the
    // view from.
    EXPECT_EQ(doc.SetLensPanorama(bare.get(), ""), kMsgPanoramaInitFailed);
    EXPECT_FALSE(doc.PictureBytes().empty());  // the picture data is already replaced
    EXPECT_EQ(doc.GetPanorama(), nullptr);
}

TEST(OskerraDoc, NewPanoramaResetsTheViewState) {
    Ref<Panorama> panorama = MakeLensPanorama();
    COskerraDoc doc;
    ASSERT_EQ(doc.TakeLensPanorama(panorama.get()), kMsgNone);
    doc.SetViewDirection(1.0, 0.5, 3.0);
    doc.SetZoomFactors(2.0, 2.0);
    ASSERT_EQ(doc.TakeLensPanorama(panorama.get()), kMsgNone);
    // Taking a panorama resets the view to pan and tilt 0, zoom 0.7, both zoom factors 1, and
    // marks the document modified.
    EXPECT_EQ(doc.Pan(), 0.0);
    EXPECT_EQ(doc.Tilt(), 0.0);
    EXPECT_EQ(doc.Zoom(), 0.7);
    EXPECT_EQ(doc.Stored().zoomFactorX, 1.0);
    EXPECT_EQ(doc.Stored().zoomFactorY, 1.0);
    EXPECT_TRUE(doc.IsModified());
}

TEST(OskerraDoc, DialogResultWithoutPictureIsAConversionFailure) {
    COskerraDoc doc;
    EXPECT_EQ(doc.TakeLensPanorama(nullptr), kMsgPanoramaConversionFailed);
}

TEST(OskerraDoc, OrdinaryPictureIsTakenOnlyForLensTypeZero) {
    Ref<Bitmap24> picture = MakeRampPicture(400, 300);
    COskerraDoc doc;  // lens type 2
    // Outside lens type 0, the call reports no error but takes no picture.
    EXPECT_EQ(doc.SetPlainPicture(picture.get()), kMsgNone);
    EXPECT_TRUE(doc.PictureBytes().empty());
    EXPECT_EQ(doc.GetPlainPicture(), nullptr);
    doc.SetLensType(0);
    EXPECT_EQ(doc.SetPlainPicture(picture.get()), kMsgNone);
    EXPECT_NE(doc.GetPlainPicture(), nullptr);
    EXPECT_NE(doc.GetPlainBitmap(), nullptr);
    // The window takes the screen bitmap's aspect.
    int w = 0, h = 0;
    doc.WantedScreenSize(w, h);
    ASSERT_GT(w, 0);
    EXPECT_EQ(doc.GetPlainBitmap()->Width(), w);
    EXPECT_EQ(doc.GetPlainBitmap()->Height(), h);
}

TEST(OskerraDoc, PlainMagnificationIsClamped) {
    Ref<Bitmap24> picture = MakeRampPicture(400, 300);
    // The asked and expected magnifications: 25 is cut to 20, 0.5 is raised to 1, and 4 is kept.
    const std::pair<double, double> cases[] = {{25, 20}, {0.5, 1}, {4, 4}};
    for (const auto& [asked, used] : cases) {
        SCOPED_TRACE(asked);
        COskerraDoc doc;
        doc.SetLensType(0);
        ASSERT_EQ(doc.SetPlainPicture(picture.get()), kMsgNone);
        EXPECT_EQ(doc.SetPlainMagnification(asked), used);
        // The value read back may differ from the one set by up to 5%.
        EXPECT_NEAR(doc.GetPlainMagnification(), used, used * 0.05);
    }
}

TEST(OskerraDoc, RenderersHaveTheWantedSizeRoundedUp) {
    Ref<Panorama> panorama = MakeLensPanorama();
    COskerraDoc doc;
    doc.SetScreenDpi(96, 96);
    ASSERT_EQ(doc.TakeLensPanorama(panorama.get()), kMsgNone);
    // 8000 × 6000 HIMETRIC at 96 dpi: 302 × 226 pixels, renderers of 320 × 256.
    int w = 0, h = 0;
    doc.WantedScreenSize(w, h);
    EXPECT_EQ(w, 302);
    EXPECT_EQ(h, 226);
    ASSERT_NE(doc.GetViewRenderer(), nullptr);
    // Renderer sides are rounded up to a multiple of 32: 302 becomes 320 and 226 becomes 256.
    EXPECT_EQ(doc.GetViewRenderer()->GetViewWidth(), 320);
    EXPECT_EQ(doc.GetViewRenderer()->GetViewHeight(), 256);
    // The padding is the renderer size minus the wanted size: 320 − 302 and 256 − 226.
    EXPECT_EQ(doc.ScreenPadding().x, 18);
    EXPECT_EQ(doc.ScreenPadding().y, 30);
    ASSERT_TRUE(doc.BuildOutput(300));
    // 8000 HIMETRIC is 80 mm, about 944.9 pixels at 300 dpi; truncated to 944, it rounds up to
    // 960.
    EXPECT_EQ(doc.GetOutputViewRenderer()->GetViewWidth(), 960);  // 944 wanted
    // Building the output does not change the screen padding.
    EXPECT_EQ(doc.ScreenPadding().x, 18);
    doc.SetWideMode(true);
    ASSERT_TRUE(doc.BuildScreen());
    ASSERT_NE(doc.GetWideViewRenderer(), nullptr);
    EXPECT_EQ(doc.GetWideViewRenderer()->GetStripWidth(), 302);
    EXPECT_EQ(doc.GetWideViewRenderer()->GetStripHeight(), 226);
    // Wide strips are not rounded up; the output one is at the output resolution.
    ASSERT_TRUE(doc.BuildOutput(300));
    ASSERT_NE(doc.GetOutputWideViewRenderer(), nullptr);
    EXPECT_EQ(doc.GetOutputWideViewRenderer()->GetStripWidth(), 944);
    // 6000 HIMETRIC at 300 dpi is about 708.7, truncated to 708.
    EXPECT_EQ(doc.GetOutputWideViewRenderer()->GetStripHeight(), 708);
    ASSERT_TRUE(doc.BuildPresentation());
    ASSERT_NE(doc.GetPresentationWideViewRenderer(), nullptr);
    EXPECT_EQ(doc.GetPresentationWideViewRenderer()->GetStripWidth(), 302);
    // Both output renderers are dropped together.
    doc.ReleaseOutput();
    EXPECT_EQ(doc.GetOutputWideViewRenderer(), nullptr);
    EXPECT_EQ(doc.GetOutputViewRenderer(), nullptr);
}

TEST(OskerraDoc, PresentationIsTheExtentWithoutTheZoomFactors) {
    Ref<Panorama> panorama = MakeLensPanorama();
    COskerraDoc doc;
    doc.SetScreenDpi(96, 96);
    ASSERT_EQ(doc.TakeLensPanorama(panorama.get()), kMsgNone);
    doc.SetZoomFactors(2.0, 2.0);
    ASSERT_TRUE(doc.BuildScreen());
    ASSERT_TRUE(doc.BuildPresentation());
    // Screen: 604 × 453 wanted (the zoom factors scale the extent before truncation); presentation:
    // 302 × 226.
    EXPECT_EQ(doc.GetViewRenderer()->GetViewWidth(), 608);
    // 604 rounds up to 608 and 453 to 480, leaving paddings of 4 and 27.
    EXPECT_EQ(doc.GetViewRenderer()->GetViewHeight(), 480);
    EXPECT_EQ(doc.ScreenPadding().x, 4);
    EXPECT_EQ(doc.ScreenPadding().y, 27);
    ASSERT_NE(doc.GetPresentationViewRenderer(), nullptr);
    // Without the zoom factors, the presentation sizes match the screen at zoom factors 1: 320
    // wide, padded by 18 and 30.
    EXPECT_EQ(doc.GetPresentationViewRenderer()->GetViewWidth(), 320);
    EXPECT_EQ(doc.PresentationPadding().x, 18);
    EXPECT_EQ(doc.PresentationPadding().y, 30);
    // The renderer looks where the document says.
    doc.SetViewDirection(1.0, 0.0, 1.0);
    ASSERT_TRUE(doc.BuildScreen());
    // Rebuilding after a direction change gives the renderer the document's pan as its azimuth.
    EXPECT_NEAR(doc.GetViewRenderer()->GetAzimuth(), 1.0, 1e-9);
}

TEST(OskerraDoc, SaveAndLoadAFile) {
    const std::string folder = MakeTestFolder("save_load");
    const std::string path = folder + "/a.pan";
    Ref<Panorama> panorama = MakeLensPanorama();
    COskerraDoc doc;
    ASSERT_EQ(doc.TakeLensPanorama(panorama.get()), kMsgNone);
    doc.SetViewDirection(0.75, 0.25, 1.5);
    // Save returns 0 on success, and the file holds exactly the stream's bytes.
    ASSERT_EQ(doc.Save(path), 0);
    EXPECT_EQ(ReadWholeFile(path), StreamOf(doc));
    COskerraDoc read;
    ASSERT_EQ(read.Load(path), kMsgNone);
    EXPECT_EQ(StreamOf(read), StreamOf(doc));
    // A failed load reports an error and leaves the document's stream unchanged.
    EXPECT_EQ(read.Load(folder + "/missing.pan"), kMsgPanoramaInitFailed);
    EXPECT_EQ(StreamOf(read), StreamOf(doc));
}

TEST(OskerraDoc, FailedSaveKeepsTheOldFile) {
    const std::string folder = MakeTestFolder("failed_save");
    const std::string path = folder + "/a.pan";
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    WriteWholeFile(path, old);

    Ref<Panorama> panorama = MakeLensPanorama();
    COskerraDoc doc;
    ASSERT_EQ(doc.TakeLensPanorama(panorama.get()), kMsgNone);
    // The stream must exceed the 512-byte limit below, or the write would not fail.
    ASSERT_GT(StreamOf(doc).size(), 1024u);

    // A file size limit makes the write fail part way, as a full disk would.
    const int result = WithFileSizeLimit(512, [&] { return doc.Save(path); });
    // A failed save returns a positive code, and the old file keeps its bytes.
    EXPECT_GT(result, 0);
    EXPECT_EQ(ReadWholeFile(path), old);
}

}  // namespace
