// A panorama: an equirectangular 24-bit picture and the record that says which angles it covers.
#pragma once

#include "bitmap.h"
#include "panorama_view.h"
#include "ref_object.h"

#include <string>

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
    friend Panorama* CreatePanoramaFromIvp(Bitmap24* picture);
    Panorama() = default;

    PanoramaView view_;
    Bitmap24* picture_ = nullptr;
};

// A panorama with a new black picture of the given size and the reset record.
Panorama* CreatePanorama(int width = 1, int height = 1);
// A panorama sharing `picture`, its record read from the `PanoramaView` child of `element` when
// `element` is given.
Panorama* CreatePanoramaFromXml(XmlElement* element, Bitmap24* picture);
// A panorama sharing `picture`, its record read from the IVP text in the picture's comment; null
// when that text cannot be read.
Panorama* CreatePanoramaFromIvp(Bitmap24* picture);

// The record as child elements of `element`'s `PanoramaView` child (read) or of `element` (write).
bool ReadPanoramaViewXml(PanoramaView& view, XmlElement* element);
bool WritePanoramaViewXml(const PanoramaView& view, XmlElement* element);
// The compact one-piece XML text of the record.
std::string FormatPanoramaViewText(const PanoramaView& view);

// The IVP text: written into and read from the picture's comment.
bool WriteIvp(Panorama* panorama);
bool ReadIvp(Panorama* panorama);
