// The picture that saving and copying put out: its size at each resolution, the band cut from a wide
// strip, the ordinary picture fitted without moving the screen's window, saving by extension with
// the old file kept on failure, and the document's JPEG bytes made at the library's default quality.
#include "document_messages.h"
#include "oskerra_doc.h"
#include "output_picture.h"
#include "test_pictures.h"

#include "record/panorama.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <sys/resource.h>

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

PanoramaView Record(double right, double left, double above, double below) {
    PanoramaView v;
    v.dAngleRight = right;
    v.dAngleLeft = left;
    v.dAngleAbove = above;
    v.dAngleBelow = below;
    return v;
}

// A document holding a lens panorama with this record, in perspective or wide mode.
void OpenPanorama(COskerraDoc& doc, const PanoramaView& record, bool wide) {
    Ref<Bitmap24> picture = MakeRampPicture(256, 128);
    doc.SetWideMode(wide);
    ASSERT_EQ(doc.SetLensPanorama(picture.get(), FormatPanoramaViewText(record)), kMsgNone);
}

void OpenPlainPicture(COskerraDoc& doc, int width, int height) {
    doc.SetLensType(0);
    Ref<Bitmap24> picture = MakeRampPicture(width, height);
    ASSERT_EQ(doc.SetPlainPicture(picture.get()), kMsgNone);
}

TEST(OutputResolution, TableIndexAndDotsPerInch) {
    struct Case {
        int index;
        int dpi;
    };
    for (const Case c : {Case{0, 72}, Case{1, 96}, Case{2, 150}, Case{3, 300}}) {
        EXPECT_EQ(OutputDpiAt(c.index), c.dpi);
        EXPECT_EQ(OutputResolutionIndexOf(c.dpi), c.index);
    }
    // Anything else is the default, 96 dots per inch.
    for (int index : {-1, 4, 1000}) EXPECT_EQ(OutputDpiAt(index), 96) << index;
    for (int dpi : {0, -96, 100, 600}) EXPECT_EQ(OutputResolutionIndexOf(dpi), 1) << dpi;
    COskerraDoc doc;
    EXPECT_EQ(doc.OutputDpi(), 96);
    doc.SetResolutionIndex(3);
    EXPECT_EQ(doc.OutputDpi(), 300);
    doc.SetResolutionIndex(7);
    EXPECT_EQ(doc.ResolutionIndex(), 1);
}

TEST(OutputPicture, SizeFollowsTheResolutionAndTheKindOfPicture) {
    struct Case {
        int index;
        int width, height;  // the default extent at this resolution
        int roundedWidth, roundedHeight;
    };
    const Case cases[] = {
        {0, 226, 170, 256, 192}, {1, 302, 226, 320, 256}, {2, 472, 354, 480, 384}, {3, 944, 708, 960, 736}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        COskerraDoc plain;
        OpenPlainPicture(plain, 400, 300);
        plain.SetResolutionIndex(c.index);
        Ref<Bitmap24> fitted = plain.MakeOutputPicture();
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->Width(), c.width);
        EXPECT_EQ(fitted->Height(), c.height);

        // The perspective view is used whole, its sizes rounded up to multiples of 32.
        COskerraDoc view;
        OpenPanorama(view, MakeTestRecord(), false);
        view.SetResolutionIndex(c.index);
        Ref<Bitmap24> whole = view.MakeOutputPicture();
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->Width(), c.roundedWidth);
        EXPECT_EQ(whole->Height(), c.roundedHeight);
        ASSERT_NE(view.GetOutputViewRenderer(), nullptr);
        EXPECT_EQ(whole.get(), view.GetOutputViewRenderer()->GetTarget());
        // The screen's renderer is not the one that was used.
        EXPECT_NE(view.GetViewRenderer()->GetTarget(), whole.get());
    }
}

TEST(OutputPicture, NothingWithoutAPicture) {
    COskerraDoc doc;  // lens kind 2, no panorama
    EXPECT_FALSE(doc.HasOutputPicture());
    EXPECT_FALSE(doc.MakeOutputPicture());
    const std::string folder = MakeTestFolder("output_nothing");
    EXPECT_EQ(doc.SaveOutput(folder + "/none.jpg"), kMsgNone);
    EXPECT_FALSE(std::filesystem::exists(folder + "/none.jpg"));
}

TEST(OutputPicture, WideStripBandByTheAnglesItCovers) {
    // Expected rows worked out by hand: c = strip width / span; first = c·tan(below) −
    // (c·tan(centre) − H/2) + 1 and count = c·(tan(above) − tan(below)), both truncated.
    struct Case {
        const char* name;
        PanoramaView view;
        double centre;
        bool cut;
        int first, count;
    };
    const Case cases[] = {
        {"full turn", Record(0, kTurn, 0.3, -0.2), 0.05, true, 101, 24},
        {"span through zero", Record(1.0, 0.5, 0.3, -0.2), 0.0, true, 103, 26},
        {"no span is a full turn", Record(0, 0, 0.3, -0.2), 0.0, true, 104, 24},
        {"higher centre", Record(0, kTurn, 0.3, -0.2), 1.0, true, 29, 24},
        {"first row just below zero is row 0", Record(0, 0, 0.3, -0.2), 1.14065, true, 0, 24},
        {"first row below the strip", Record(0, 0, 0.3, -0.2), 1.1432, false, 0, 0},
        {"band runs out at the top", Record(0, kTurn, 1.2, -0.2), 0.0, false, 0, 0},
        {"band runs out at the bottom", Record(0, kTurn, 0.3, -1.4), 0.0, false, 0, 0},
        {"empty band", Record(0, kTurn, 0.3, 0.3), 0.0, false, 0, 0},
        {"pole above", Record(0, kTurn, std::numbers::pi / 2, -0.2), 0.0, false, 0, 0},
        {"pole below", Record(0, kTurn, 0.3, -std::numbers::pi / 2), 0.0, false, 0, 0},
        {"centre at the pole below", Record(0, kTurn, 0.3, -0.2), -std::numbers::pi / 2, false, 0, 0},
        {"not a number", Record(0, kTurn, std::nan(""), -0.2), 0.0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripBand band;
        ASSERT_EQ(WideStripBand(c.view, 302, 226, c.centre, band), c.cut);
        if (!c.cut) continue;
        EXPECT_EQ(band.first, c.first);
        EXPECT_EQ(band.count, c.count);
    }
}

TEST(OutputPicture, TheBandIsCopiedRowByRowAndTheWholeStripOtherwise) {
    Ref<Bitmap24> strip = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(strip && strip->Create(302, 226));
    for (int row = 0; row < 226; ++row) std::memset(strip->GetRows()[row], row, 302 * 3);

    Ref<Bitmap24> cut = CutWideStripBand(strip.get(), Record(0, kTurn, 0.3, -0.2), 0.05);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->Width(), 302);
    ASSERT_EQ(cut->Height(), 24);
    for (int row = 0; row < 24; ++row) {
        EXPECT_EQ(cut->GetRows()[row][0], 101 + row) << row;
        EXPECT_EQ(cut->GetRows()[row][302 * 3 - 1], 101 + row) << row;
    }
    Ref<Bitmap24> whole = CutWideStripBand(strip.get(), Record(0, kTurn, 1.2, -0.2), 0.0);
    EXPECT_EQ(whole.get(), strip.get());
    EXPECT_FALSE(CutWideStripBand(nullptr, Record(0, kTurn, 0.3, -0.2), 0.0));
}

TEST(OutputPicture, WideModeGivesTheBandOfTheOutputStrip) {
    struct Case {
        const char* name;
        PanoramaView view;
        bool cut;
    };
    const Case cases[] = {
        {"narrow band", Record(0, kTurn, 0.3, -0.2), true},
        {"band taller than the strip", MakeTestRecord(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COskerraDoc doc;
        OpenPanorama(doc, c.view, true);
        Ref<Bitmap24> output = doc.MakeOutputPicture();
        ASSERT_TRUE(output);
        const WideView* wide = doc.GetOutputWideViewRenderer();
        ASSERT_NE(wide, nullptr);
        Bitmap24* strip = wide->GetStrip(0);
        ASSERT_EQ(strip->Width(), 302);
        ASSERT_EQ(strip->Height(), 226);
        EXPECT_EQ(output->Width(), 302);
        StripBand band;
        ASSERT_EQ(WideStripBand(doc.GetPanorama()->GetView(), 302, 226, wide->GetCenterElevation(), band), c.cut);
        if (!c.cut) {
            EXPECT_EQ(output.get(), strip);
            continue;
        }
        ASSERT_EQ(output->Height(), 24);
        for (int row = 0; row < band.count; ++row)
            EXPECT_EQ(std::memcmp(output->GetRows()[row], strip->GetRows()[band.first + row], 302 * 3), 0) << row;
    }
}

TEST(OutputPicture, OrdinaryPictureIsFittedWithoutMovingTheScreenWindow) {
    COskerraDoc doc;
    OpenPlainPicture(doc, 400, 300);
    // A window of another shape than the output: fitting it to the output would change it.
    const PlainWindow shown{200, 100, 100, 60};
    doc.SetWindow(shown);
    doc.SetResolutionIndex(3);
    Ref<Bitmap24> output = doc.MakeOutputPicture();
    ASSERT_TRUE(output);
    EXPECT_EQ(doc.Window().width, shown.width);
    EXPECT_EQ(doc.Window().height, shown.height);
    EXPECT_EQ(doc.Window().x, shown.x);
    EXPECT_EQ(doc.Window().y, shown.y);
    // Fitted to 944 × 708 the window becomes 200 × 150 around the same centre, from row 35 down;
    // the output's top-left pixel comes from (100, 35).
    Ref<Bitmap24> source = MakeRampPicture(400, 300);
    const std::uint8_t* want = source->GetRows()[300 - 1 - 35] + 3 * 100;
    const std::uint8_t* got = output->GetRows()[output->Height() - 1];
    for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(got[channel], want[channel], 2) << channel;
}

// The picture file at `path` as read back, or null.
Ref<Bitmap24> ReadBack(const std::string& path) { return Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(path.c_str())); }

TEST(OutputPicture, SavingGoesByExtensionAndReleasesTheOutputRenderers) {
    const std::string folder = MakeTestFolder("output_save");
    for (const char* name : {"view.jpg", "view.JPEG", "view.bmp"}) {
        SCOPED_TRACE(name);
        COskerraDoc doc;
        OpenPanorama(doc, MakeTestRecord(), false);
        const std::string path = folder + "/" + name;
        ASSERT_EQ(doc.SaveOutput(path), kMsgNone);
        EXPECT_EQ(doc.GetOutputViewRenderer(), nullptr);
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
        ASSERT_GE(bytes.size(), 2u);
        const bool bmp = std::string(name).ends_with(".bmp");
        EXPECT_EQ(bytes[0], bmp ? 'B' : 0xFF);
        EXPECT_EQ(bytes[1], bmp ? 'M' : 0xD8);
        Ref<Bitmap24> back = ReadBack(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Width(), 320);
        EXPECT_EQ(back->Height(), 256);
    }
}

TEST(OutputPicture, FailedSavesSayWhyAndKeepTheOldFile) {
    const std::string folder = MakeTestFolder("output_fail");
    COskerraDoc doc;
    OpenPanorama(doc, MakeTestRecord(), false);

    EXPECT_EQ(doc.SaveOutput(folder + "/no such folder/view.jpg"), kMsgSavePathNotFound);
    EXPECT_NE(doc.GetOutputViewRenderer(), nullptr);  // kept until the next build replaces it
    EXPECT_EQ(doc.SaveOutput(""), kMsgSavePathNotFound);

    // A folder where the file should be cannot be replaced.
    std::filesystem::create_directories(folder + "/taken.jpg");
    EXPECT_EQ(doc.SaveOutput(folder + "/taken.jpg"), kMsgSaveFailed);

    // A write that fails part way, as on a full disk, leaves the old file as it was.
    for (const char* name : {"old.jpg", "old.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        const std::vector<std::uint8_t> old{'o', 'l', 'd'};
        WriteWholeFile(path, old);
        EXPECT_EQ(WithFileSizeLimit(512, [&] { return doc.SaveOutput(path); }), kMsgSaveFailed);
        EXPECT_EQ(ReadWholeFile(path), old);
        EXPECT_NE(doc.GetOutputViewRenderer(), nullptr);
    }
}

// The first value of the first quantisation table: 8 at the library's default quality 75.
int FirstQuantisationValue(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 2; i + 5 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDB) return bytes[i + 5];
    return -1;
}

TEST(OutputPicture, TheDocumentKeepsItsPictureAtTheDefaultQuality) {
    COskerraDoc lens;
    OpenPanorama(lens, MakeTestRecord(), false);
    EXPECT_EQ(FirstQuantisationValue(lens.PictureBytes()), 8);
    COskerraDoc plain;
    OpenPlainPicture(plain, 64, 48);
    EXPECT_EQ(FirstQuantisationValue(plain.PictureBytes()), 8);

    EXPECT_FALSE(plain.EncodePictureData(nullptr));
    EXPECT_FALSE(plain.PictureBytes().empty());  // left as it was
}

}  // namespace
