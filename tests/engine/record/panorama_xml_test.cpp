/*
 * Tests reading and writing a PanoramaView as XML elements, and building panoramas from XML. The
 * helpers parse text, take the root and hold each element through Ref::Adopt. Written puts a
 * record into an empty PanoramaView element and returns the whole document, which a test can then
 * search or read back. Reads start from Scribbled, which sets every field to -9. After a read, -9
 * means a field was left alone and 0 means the read reset it. The cases cover the round trip,
 * which optional groups are written, decimal precision, group completeness and resets, the curve
 * array, refused records and the factories.
 */
#include "record/panorama.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

Ref<XmlDocument> Parse(const std::string& text) { return Ref<XmlDocument>::Adopt(ParseXmlDocument(text.c_str())); }

// The root is adopted, so each call owns one reference to it and releases it with the Ref.
Ref<XmlElement> Root(XmlDocument* document) { return Ref<XmlElement>::Adopt(document->GetRoot()); }

// A document <Doc><PanoramaView>children</PanoramaView></Doc>.
Ref<XmlDocument> ViewDocument(const std::string& children) {
    // Tests read from the <Doc> root, so the record must be found as a child element.
    return Parse("<Doc><PanoramaView>" + children + "</PanoramaView></Doc>");
}

// std::to_string prints six decimals, as in "%f": 0.5 becomes "0.500000" and -0.25 becomes
// "-0.250000". Every value used here is exact at that width.
std::string Element(const std::string& name, double value) {
    return "<" + name + ">" + std::to_string(value) + "</" + name + ">";
}

// The four outer angles every read needs. Leaving out dAngleAbove makes a read fail.
const std::string kRequired = Element("dAngleRight", 0.5) + Element("dAngleLeft", 1.5) +
                              Element("dAngleAbove", 0.75) + Element("dAngleBelow", -0.25);

// Every field set to a value that no read produces by itself.
PanoramaView Scribbled() {
    PanoramaView v;
    v.dAngleRight = v.dAngleLeft = v.dAngleAbove = v.dAngleBelow = -9;
    v.dVisibleAngleAbove = v.dVisibleAngleBelow = v.dVisibleAngleLeft = v.dVisibleAngleRight = -9;
    v.dViewerHorizontalAngle = v.dViewerVerticalAngle = v.dViewerZoomRatio = -9;
    v.dRadiusAngle = v.dShadeRatioAbove = v.dShadeRatioBelow = v.dShadeRatioLeft = v.dShadeRatioRight = -9;
    for (double& c : v.dCurveArray) c = -9;
    return v;
}

// Every field is distinct and nonzero. 2/3 is not exact in decimal, so the round trip also tests
// precision. The curve is i²/100: 0, 0.01, 0.04 … 1.0.
PanoramaView FullRecord() {
    PanoramaView v;
    v.dAngleRight = 0.125;
    v.dAngleLeft = 6.0;
    v.dAngleAbove = 1.25;
    v.dAngleBelow = -1.0;
    v.dVisibleAngleAbove = 1.0;
    v.dVisibleAngleBelow = -0.5;
    v.dVisibleAngleLeft = 0.25;
    v.dVisibleAngleRight = 5.0;
    v.dViewerHorizontalAngle = 2.0 / 3.0;
    v.dViewerVerticalAngle = -0.1;
    v.dViewerZoomRatio = 1.5;
    v.dRadiusAngle = 1.8;
    v.dShadeRatioAbove = 0.1;
    v.dShadeRatioBelow = 0.2;
    v.dShadeRatioLeft = 0.3;
    v.dShadeRatioRight = 0.4;
    for (int i = 0; i < kCurvePoints; ++i) v.dCurveArray[i] = i * i / 100.0;
    return v;
}

// Flattens the record in a fixed order, so the index in a failure message names the field: 0–15
// are the scalars and 16 onward the curve.
std::vector<double> Values(const PanoramaView& v) {
    std::vector<double> out = {v.dAngleRight, v.dAngleLeft, v.dAngleAbove, v.dAngleBelow,
                               v.dVisibleAngleAbove, v.dVisibleAngleBelow, v.dVisibleAngleLeft,
                               v.dVisibleAngleRight, v.dViewerHorizontalAngle, v.dViewerVerticalAngle,
                               v.dViewerZoomRatio, v.dRadiusAngle, v.dShadeRatioAbove, v.dShadeRatioBelow,
                               v.dShadeRatioLeft, v.dShadeRatioRight};
    out.insert(out.end(), v.dCurveArray, v.dCurveArray + kCurvePoints);
    return out;
}

// Called on the <Doc> root for fields that sit inside <PanoramaView>, so the lookup must reach
// below direct children.
bool Has(XmlElement* element, const char* name) {
    Ref<XmlElement> found = Ref<XmlElement>::Adopt(element->GetElement(name, 0));
    return static_cast<bool>(found);
}

// Writes `view` into <Doc><PanoramaView/></Doc> and returns the document.
Ref<XmlDocument> Written(const PanoramaView& view) {
    Ref<XmlDocument> document = Parse("<Doc><PanoramaView/></Doc>");
    EXPECT_TRUE(document);
    Ref<XmlElement> root = Root(document.get());
    Ref<XmlElement> pv = Ref<XmlElement>::Adopt(root->GetElement("PanoramaView", 0));
    // Writes into the PanoramaView element itself, not the root.
    EXPECT_TRUE(WritePanoramaViewXml(view, pv.get()));
    return document;
}

TEST(PanoramaViewXml, WrittenRecordReadsBack) {
    Ref<XmlDocument> document = Written(FullRecord());
    Ref<XmlElement> root = Root(document.get());
    // Starts from Scribbled, so a field the read skips would show -9.
    PanoramaView read = Scribbled();
    ASSERT_TRUE(ReadPanoramaViewXml(read, root.get()));
    const std::vector<double> got = Values(read), want = Values(FullRecord());
    // Written with 15 decimals, 2/3 comes back within about 3e-16 of the double, which is inside
    // the 1e-15 tolerance.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-15) << i;
}

TEST(PanoramaViewXml, ZeroVisibleLimitsAreLeftOut) {
    // The vertical pair is written when above or below is nonzero. The horizontal pair is written
    // only with the vertical pair, and only when left or right is nonzero.
    const struct { double above, below, left, right; bool vertical, horizontal; } cases[] = {
        {0, 0, 0, 0, false, false},
        {0, 0, 0.5, 0.5, false, false},  // the horizontal pair is only written with the vertical one
        {0.5, 0, 0, 0, true, false},
        {0, -0.5, 0, 0.25, true, true},
        {0.5, -0.5, 0.25, 0, true, true},
    };
    for (const auto& c : cases) {
        PanoramaView v = FullRecord();
        v.dVisibleAngleAbove = c.above;
        v.dVisibleAngleBelow = c.below;
        v.dVisibleAngleLeft = c.left;
        v.dVisibleAngleRight = c.right;
        Ref<XmlDocument> document = Written(v);
        Ref<XmlElement> root = Root(document.get());
        EXPECT_EQ(Has(root.get(), "dVisibleAngleAbove"), c.vertical);
        EXPECT_EQ(Has(root.get(), "dVisibleAngleBelow"), c.vertical);
        EXPECT_EQ(Has(root.get(), "dVisibleAngleLeft"), c.horizontal);
        EXPECT_EQ(Has(root.get(), "dVisibleAngleRight"), c.horizontal);
        // Viewer and shade fields are written whatever the visible limits are.
        EXPECT_TRUE(Has(root.get(), "dViewerZoomRatio"));
        EXPECT_TRUE(Has(root.get(), "dShadeRatioRight"));
    }
}

// The default record has dAngleAbove pi/2 = 1.5707963267948966, which rounds to 1.570796326794897
// at 15 decimals. The compact text uses 14.
TEST(PanoramaViewXml, WrittenNumbersUseFifteenDecimals) {
    PanoramaView v;
    Ref<XmlDocument> document = Written(v);
    Ref<XmlElement> root = Root(document.get());
    char text[4096];
    ASSERT_GT(root->GetXmlText(text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("<dAngleAbove>1.570796326794897</dAngleAbove>"), std::string::npos) << text;
    int curves = 0;
    // Each find restarts one past the last match's start, so every occurrence is counted once. The
    // total must equal kCurvePoints.
    for (std::size_t at = 0; (at = std::string(text).find("<dCurveArray>", at)) != std::string::npos; ++at) ++curves;
    EXPECT_EQ(curves, kCurvePoints);
}

TEST(PanoramaViewXml, OptionalGroupsAndTheirResets) {
    struct Case {
        const char* what;
        std::string children;
        bool ok;
        // Expected values of the optional fields after the read (-9 = untouched).
        double vAbove, vBelow, vLeft, vRight, viewerH, viewerV, zoom, radius, shadeAbove, shadeRight;
    };
    // The expected values give these rules. Without the vertical pair, above and below reset to 0
    // and left and right stay untouched. The vertical pair alone resets left and right to 0.
    // Without dViewerHorizontalAngle, the viewer group resets to 0. Without dRadiusAngle, the
    // radius and shades reset to 0; with it, each shade is read only if present. An incomplete
    // group fails the read and keeps whatever was set before the gap.
    const Case cases[] = {
        {"required only", kRequired, true, 0, 0, -9, -9, 0, 0, 0, 0, 0, 0},
        {"horizontal pair without the vertical one is ignored",
         kRequired + Element("dVisibleAngleLeft", 0.3) + Element("dVisibleAngleRight", 0.4), true, 0, 0, -9, -9, 0, 0,
         0, 0, 0, 0},
        {"vertical pair only", kRequired + Element("dVisibleAngleAbove", 0.3) + Element("dVisibleAngleBelow", -0.4),
         true, 0.3, -0.4, 0, 0, 0, 0, 0, 0, 0, 0},
        {"both pairs",
         kRequired + Element("dVisibleAngleAbove", 0.3) + Element("dVisibleAngleBelow", -0.4) +
             Element("dVisibleAngleLeft", 0.5) + Element("dVisibleAngleRight", 0.6),
         true, 0.3, -0.4, 0.5, 0.6, 0, 0, 0, 0, 0, 0},
        {"vertical pair incomplete", kRequired + Element("dVisibleAngleAbove", 0.3), false, 0.3, -9, -9, -9, -9, -9,
         -9, -9, -9, -9},
        {"horizontal pair incomplete",
         kRequired + Element("dVisibleAngleAbove", 0.3) + Element("dVisibleAngleBelow", -0.4) +
             Element("dVisibleAngleLeft", 0.5),
         false, 0.3, -0.4, 0.5, -9, -9, -9, -9, -9, -9, -9},
        {"viewer complete",
         kRequired + Element("dViewerHorizontalAngle", 1) + Element("dViewerVerticalAngle", 2) +
             Element("dViewerZoomRatio", 3),
         true, 0, 0, -9, -9, 1, 2, 3, 0, 0, 0},
        {"viewer incomplete", kRequired + Element("dViewerHorizontalAngle", 1) + Element("dViewerZoomRatio", 3),
         false, 0, 0, -9, -9, 1, -9, -9, -9, -9, -9},
        {"radius with one shade ratio", kRequired + Element("dRadiusAngle", 1.8) + Element("dShadeRatioRight", 0.7),
         true, 0, 0, -9, -9, 0, 0, 0, 1.8, -9, 0.7},
    };
    for (const Case& c : cases) {
        Ref<XmlDocument> document = ViewDocument(c.children);
        ASSERT_TRUE(document) << c.what;
        Ref<XmlElement> root = Root(document.get());
        PanoramaView v = Scribbled();
        // The required angles are checked even for failing reads: they are read before any
        // optional group.
        EXPECT_EQ(ReadPanoramaViewXml(v, root.get()), c.ok) << c.what;
        EXPECT_EQ(v.dAngleRight, 0.5) << c.what;
        EXPECT_EQ(v.dAngleBelow, -0.25) << c.what;
        EXPECT_EQ(v.dVisibleAngleAbove, c.vAbove) << c.what;
        EXPECT_EQ(v.dVisibleAngleBelow, c.vBelow) << c.what;
        EXPECT_EQ(v.dVisibleAngleLeft, c.vLeft) << c.what;
        EXPECT_EQ(v.dVisibleAngleRight, c.vRight) << c.what;
        EXPECT_EQ(v.dViewerHorizontalAngle, c.viewerH) << c.what;
        EXPECT_EQ(v.dViewerVerticalAngle, c.viewerV) << c.what;
        EXPECT_EQ(v.dViewerZoomRatio, c.zoom) << c.what;
        EXPECT_EQ(v.dRadiusAngle, c.radius) << c.what;
        EXPECT_EQ(v.dShadeRatioAbove, c.shadeAbove) << c.what;
        EXPECT_EQ(v.dShadeRatioRight, c.shadeRight) << c.what;
    }
}

TEST(PanoramaViewXml, CurveIsReadAsAnArray) {
    {
        Ref<XmlDocument> document = ViewDocument(kRequired);  // no curve: all 11 become 0
        Ref<XmlElement> root = Root(document.get());
        PanoramaView v = Scribbled();
        ASSERT_TRUE(ReadPanoramaViewXml(v, root.get()));
        for (double c : v.dCurveArray) EXPECT_EQ(c, 0);
    }
    {
        std::string children = kRequired;
        // Four points 0.5 … 3.5 fill the first four entries in order. The other seven keep -9: a
        // short array does not reset the rest.
        for (int i = 0; i < 4; ++i) children += Element("dCurveArray", 0.5 + i);
        Ref<XmlDocument> document = ViewDocument(children);
        Ref<XmlElement> root = Root(document.get());
        PanoramaView v = Scribbled();
        ASSERT_TRUE(ReadPanoramaViewXml(v, root.get()));
        for (int i = 0; i < kCurvePoints; ++i) EXPECT_EQ(v.dCurveArray[i], i < 4 ? 0.5 + i : -9) << i;
    }
}

TEST(PanoramaViewXml, MissingOrDamagedRecordsAreRefused) {
    // The read must refuse: a missing element, a missing required angle, "nan", and 1e999, which
    // overflows to infinity. dShadeRatioLeft is read at all only because dRadiusAngle is present.
    const struct { const char* what; std::string text; } cases[] = {
        {"no PanoramaView element", "<Doc>" + kRequired + "</Doc>"},
        {"required value missing",
         "<Doc><PanoramaView>" + Element("dAngleRight", 0.5) + Element("dAngleLeft", 1.5) +
             Element("dAngleBelow", -0.25) + "</PanoramaView></Doc>"},
        {"not a finite number", "<Doc><PanoramaView>" + kRequired + "<dViewerHorizontalAngle>nan</dViewerHorizontalAngle>" +
                                    "</PanoramaView></Doc>"},
        {"infinite shade", "<Doc><PanoramaView>" + kRequired + Element("dRadiusAngle", 1) +
                               "<dShadeRatioLeft>1e999</dShadeRatioLeft></PanoramaView></Doc>"},
    };
    for (const auto& c : cases) {
        Ref<XmlDocument> document = Parse(c.text);
        ASSERT_TRUE(document) << c.what;
        Ref<XmlElement> root = Root(document.get());
        PanoramaView v;
        EXPECT_FALSE(ReadPanoramaViewXml(v, root.get())) << c.what;
    }
    PanoramaView v;
    // The cast picks the element overload of ReadPanoramaViewXml for the null case.
    EXPECT_FALSE(ReadPanoramaViewXml(v, static_cast<XmlElement*>(nullptr)));
    EXPECT_FALSE(WritePanoramaViewXml(v, nullptr));
    // Writing a non-finite value must fail, even into a plain root.
    v.dViewerZoomRatio = std::numeric_limits<double>::infinity();
    Ref<XmlDocument> document = Parse("<Doc/>");
    Ref<XmlElement> root = Root(document.get());
    EXPECT_FALSE(WritePanoramaViewXml(v, root.get()));
}

TEST(PanoramaViewXml, CompactTextMakesThePanoramaAgain) {
    // The document keeps the compact text; a panorama is rebuilt from it and the picture.
    PanoramaView original = FullRecord();
    const std::string text = FormatPanoramaViewText(original);
    // The compact text is a document whose root is PanoramaView itself.
    Ref<XmlDocument> document = Parse(text);
    ASSERT_TRUE(document);
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_EQ(picture->Create(4, 2), 1);
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanoramaFromXmlDocument(document.get(), picture.get()));
    ASSERT_TRUE(panorama);
    EXPECT_EQ(panorama->GetPicture(), picture.get());
    const PanoramaView& v = panorama->GetView();
    EXPECT_NEAR(v.dAngleAbove, 1.25, 1e-14);
    EXPECT_NEAR(v.dVisibleAngleRight, 5.0, 1e-14);
    EXPECT_NEAR(v.dShadeRatioLeft, 0.3, 1e-14);
    for (int i = 0; i < kCurvePoints; ++i) EXPECT_NEAR(v.dCurveArray[i], original.dCurveArray[i], 1e-14);
    // The viewer fields are not part of the compact text.
    EXPECT_EQ(v.dViewerHorizontalAngle, 0);
    EXPECT_EQ(v.dViewerZoomRatio, 0);

    // From a document that holds the element below its root as well.
    Ref<XmlDocument> nested = Written(original);
    // This record was written with the viewer fields, so they survive in this path, unlike in the
    // compact one.
    Ref<Panorama> fromNested = Ref<Panorama>::Adopt(CreatePanoramaFromXmlDocument(nested.get(), picture.get()));
    ASSERT_TRUE(fromNested);
    EXPECT_NEAR(fromNested->GetView().dViewerHorizontalAngle, 2.0 / 3.0, 1e-15);
}

TEST(PanoramaViewXml, FactoryRefusesARecordItCannotRead) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(picture);
    // The root is PanoramaView, but it holds only one of the four required angles.
    Ref<XmlDocument> broken = Parse("<PanoramaView><dAngleRight>1</dAngleRight></PanoramaView>");
    EXPECT_EQ(CreatePanoramaFromXmlDocument(broken.get(), picture.get()), nullptr);
    Ref<XmlElement> root = Root(broken.get());
    EXPECT_EQ(CreatePanoramaFromXml(root.get(), picture.get()), nullptr);  // no PanoramaView below it
    // Failed factories must leave the picture's count at 1, holding no reference.
    EXPECT_EQ(picture->RefCount(), 1);
    EXPECT_EQ(CreatePanoramaFromXmlDocument(nullptr, picture.get()), nullptr);
    EXPECT_EQ(CreatePanoramaFromXmlDocument(broken.get(), nullptr), nullptr);

    // The required-only record, read from <Doc> through CreatePanoramaFromXml.
    Ref<XmlDocument> good = ViewDocument(kRequired);
    Ref<XmlElement> goodRoot = Root(good.get());
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanoramaFromXml(goodRoot.get(), picture.get()));
    ASSERT_TRUE(panorama);
    EXPECT_EQ(panorama->GetView().dAngleLeft, 1.5);
    EXPECT_EQ(panorama->GetView().dAngleAbove, 0.75);
}

}  // namespace
