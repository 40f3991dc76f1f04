// A panorama: an equirectangular 24-bit picture and the record that says which angles it covers.
#pragma once

#include "picture/bitmap.h"
#include "record/panorama_view.h"
#include "picture/ref_object.h"

#include <string>

class XmlDocument;
class XmlElement;

class Panorama final : public RefObject {
public:
    ~Panorama() override;
    bool IsKindOf(int typeId) const override { return typeId == kTypePanorama; }

    PanoramaView& GetView() { return view_; }
    const PanoramaView& GetView() const { return view_; }
    // The picture, without a new reference (the panorama keeps its own).
    Bitmap24* GetPicture() const { return picture_; }
    // Replaces the picture, taking a reference on the new one.
    void SetPicture(Bitmap24* picture);

private:
    friend Panorama* CreatePanorama(int width, int height);
    friend Panorama* CreatePanoramaFromXml(XmlElement* element, Bitmap24* picture);
    friend Panorama* CreatePanoramaFromXmlDocument(XmlDocument* document, Bitmap24* picture);
    friend Panorama* CreatePanoramaFromIvp(Bitmap24* picture);
    Panorama() = default;

    PanoramaView view_;
    Bitmap24* picture_ = nullptr;
};

// A panorama with a new black picture of the given size and the reset record.
Panorama* CreatePanorama(int width = 1, int height = 1);
// A panorama sharing `picture`, its record read from the `PanoramaView` child of `element` when
// `element` is given (reset values otherwise). Null without a picture or when the record cannot be
// read (a required value missing, or a number that is not finite).
Panorama* CreatePanoramaFromXml(XmlElement* element, Bitmap24* picture);
// The same from a whole document, whose root element is the `PanoramaView` (as in the compact text)
// or holds it.
Panorama* CreatePanoramaFromXmlDocument(XmlDocument* document, Bitmap24* picture);
// A panorama sharing `picture`, its record read from the IVP text in the picture's comment; null
// when that text cannot be read.
Panorama* CreatePanoramaFromIvp(Bitmap24* picture);

// The record as child elements of `element`'s `PanoramaView` child (read) or of `element` (write).
// Reading fails (false) when the `PanoramaView` element or a required value is missing, or when a
// value is not a finite number; fields read before keep their new values. Writing fails at the
// first failing write (a non-finite value cannot be written).
bool ReadPanoramaViewXml(PanoramaView& view, XmlElement* element);
// Reads from the document's root element when it is the `PanoramaView`, else from its child.
bool ReadPanoramaViewXmlDocument(PanoramaView& view, XmlDocument* document);
bool WritePanoramaViewXml(const PanoramaView& view, XmlElement* element);
// The compact one-piece XML text of the record ("%.14f" numbers in the C locale; a non-finite
// value prints as printf does, "nan" or "inf").
std::string FormatPanoramaViewText(const PanoramaView& view);

// The IVP text: written into and read from the picture's comment. WriteIvp refuses (false, comment
// unchanged) when a value is not finite or needs more than 19 characters; ReadIvp fails without a
// comment, on a wrong magic line, or when a value reads as NaN or infinite (record reset then).
bool WriteIvp(Panorama* panorama);
bool ReadIvp(Panorama* panorama);
