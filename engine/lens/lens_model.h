// What both lens models share: where the lens image lies in its photograph (centre, outer radius),
// which directions it shows (north, horizontal and vertical limits), the photo size the geometry
// was set for, and the photograph itself. Callers that hold "either lens" hold a LensModel.
#pragma once

#include "lens/lens_conversion.h"
#include "xml/persistent_object.h"
#include "picture/ref_object.h"

#include <cstdint>

class Bitmap24;
class LensProfile;
class Panorama;
class XmlDocument;
class XmlElement;

inline constexpr double kLensTwoPi = 6.283185307179586;
inline constexpr double kLensHalfPi = 1.5707963267948966;

struct LensPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct LensSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

class LensModel : public RefObject, public PersistentObject {
public:
    ~LensModel() override;

    // The virtual operations below keep this order: every library that receives a lens calls
    // them through the same table.

    // Attaches `photo` (a reference is taken; null detaches) and fits the geometry to its size.
    virtual void SetImage(Bitmap24* photo) = 0;
    // Fills the panorama's picture (already sized) and sets its angles. The fisheye lens always
    // samples bilinearly and ignores `sampleMode`.
    [[nodiscard]] virtual bool ConvertToPanorama(Panorama* panorama, int sampleMode) = 0;
    // The natural panorama size for the attached photograph; (0, 0) when there is none.
    virtual PanoramaSize GetPanoramaSize() const = 0;
    // A model of the same class: geometry copied, no photograph, a clone of the profile.
    virtual LensModel* Clone() const = 0;
    // The geometry as the root element of `document` ("RoundLensLock" / "FisheyeLensLock").
    [[nodiscard]] virtual int SaveLock(XmlDocument* document) const = 0;
    // The geometry from the root element of `document`, whatever its name.
    [[nodiscard]] virtual int LoadLock(XmlDocument* document) = 0;
    // The profile with a new reference, or null.
    virtual LensProfile* GetProfile() const = 0;
    // Fits the angle limits to what the photograph really covers (fisheye); 1 or 0.
    virtual int UpdateAngles() = 0;
    // The panorama size the angle limits ask for (8191 pixels a full turn across, a half turn up
    // and down); (0, 0) for a zero vertical span. Sides that would be negative or are not finite
    // give 0 ("no request").
    virtual PanoramaSize GetRequestedSize() const;
    // Moves the geometry to a photograph of width × height; 0 (nothing changed) when the recorded
    // size or the new one is not positive.
    virtual int Rescale(int width, int height) = 0;

    // The attached photograph, without a new reference.
    Bitmap24* Photo() const { return photo_; }

    // Geometry, in photo pixels (x from the left, y in memory row order) and radians.
    LensPoint ptCenter;
    std::int32_t nRadiusOuter = 0;
    double dAngleNorthDirection = 0;
    double dAngleRight = 0;
    double dAngleLeft = 0;
    double dAngleAbove = 0;
    double dAngleBelow = 0;
    LensSize sizeImage;  // the photo size the geometry was set for; 0 = unknown

protected:
    LensModel() = default;
    // Replaces the photograph, referencing the new one before releasing the old.
    void ReplacePhoto(Bitmap24* photo);
    // The shared part of Rescale: centre and outer radius follow the new size, which becomes the
    // recorded one. False (nothing changed) when either size is not positive. `inner`, when given,
    // is scaled like the outer radius.
    bool RescaleGeometry(int width, int height, std::int32_t* inner);
    // Geometry, without photograph or profile, copied into a new model of the same class.
    void CopyGeometryTo(LensModel& other) const;

private:
    Bitmap24* photo_ = nullptr;
};

// A lens made from a profile document and a lock document, whose roots must both hold the same
// readable nLensType: 0 gives a RoundLens, 1 a FisheyeLens. Null when the types are missing or
// differ, another type is named, or the profile does not load. When only the lock does not load,
// the lens is returned with the geometry read so far.
LensModel* CreateLensFromDocuments(XmlDocument* profileDocument, XmlDocument* lockDocument);

// Whole-pixel helpers shared by the models. Doubles are cut towards zero like a C cast, but values
// beyond the 32-bit range saturate and NaN gives 0, where a plain cast would be undefined.
// The model's conversion split across `threads` cores (the virtual one uses one); the pixels are
// the same for any number of threads.
[[nodiscard]] bool ConvertLensToPanorama(LensModel& lens, Panorama* panorama, int sampleMode, int threads);
// The same, saying why a conversion failed (for messages); kOk when it succeeded. `maps`, a batch's
// mapping cache, may be null.
[[nodiscard]] ConversionStatus ConvertLensWithStatus(LensModel& lens, Panorama* panorama, int sampleMode,
                                                     int threads, ConversionMapCache* maps = nullptr);

std::int32_t TruncToInt32(double value);
// a × b / c computed in 64 bits (the product of two photo coordinates overflows 32 bits), then
// saturated to 32 bits; c must not be 0.
std::int32_t MulDivInt32(std::int32_t a, std::int32_t b, std::int32_t c);

// Lock values, for ReadXml and WriteXml. A read is false when the value is missing or cannot be
// read (a double that is not finite is refused by the element and leaves the field unchanged).
bool ReadLockInt(XmlElement* element, const char* name, std::int32_t& field);
bool ReadLockDouble(XmlElement* element, const char* name, double& field);
bool WriteLockInt(XmlElement* element, const char* name, std::int32_t value);
bool WriteLockDouble(XmlElement* element, const char* name, double value);
// The optional recorded size: a missing member keeps its value; false only when unreadable.
bool ReadRecordedSize(XmlElement* element, LensSize& size);
// Writes both members only when both are non-zero.
bool WriteRecordedSize(XmlElement* element, const LensSize& size);

// Saves `object` under a new root element `rootName` of `document`; 1 or 0.
int SaveLockDocument(XmlDocument* document, const char* rootName, const PersistentObject& object);
// Reads `object` from the root element of `document`; 1 or 0.
int LoadLockDocument(XmlDocument* document, PersistentObject& object);
