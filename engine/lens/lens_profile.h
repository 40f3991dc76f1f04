// Lens profiles: what a kind of lens does, independent of any one photograph. The round profile
// maps two elevations onto the inner and outer radius of a ring; the fisheye profile maps the angle
// from the optical axis onto the radius of a disc. Both carry an 11-point radius curve, stored as
// XML documents whose root is "RoundLensProfile" or "FisheyeLensProfile".
//
// Fields are public: lens models, the conversion and the dialogs read and set them directly. After
// changing dCurveArray, call BuildCurve (loading and cloning do it themselves).
//
// Values read from a document are checked as they are read; the first unusable one ends the read
// with 0 like a missing required value (fields read before it keep their new values), and
// ReadProblem names it:
//   - any number that is not one plain decimal number (trailing text, hexadecimal, "nan", "inf",
//     an empty text) or that is not finite ("1e999");
//   - a curve whose values fall (one lies below the one before it): the view inverts the curve and
//     needs it increasing; or through which no finite spline can be built (LoadProfile then fails);
//   - RoundLensProfile: dRadiusRatio outside [0, 1); dAngleAbove or dAngleBelow outside
//     [−π/2, π/2] (a hair of slack allows for π/2 printed with 15 decimals), or dAngleAbove not
//     above dAngleBelow by kLeastLensSpan (a panorama without height, or upside down, that no
//     viewer can show);
//   - FisheyeLensProfile: dAngleAbove (the rim angle) outside [kLeastLensSpan, π];
//     dVisibleAngleAbove or dVisibleAngleBelow outside [−π/2, π/2], or the upper one not above the
//     lower one;
//   - either profile: dAngleLeft and dAngleRight (the angles of a panorama taken as it is) closer
//     than kLeastLensSpan without being equal (equal angles mean the full circle).
// Carried as they are (users of the fields must cope): other finite left and right angles and
// curve values outside [0, 1]. A duplicated element is read from its first occurrence in document
// order.
#pragma once

#include "lens/lens_curve.h"
#include "xml/persistent_object.h"
#include "picture/ref_object.h"

#include <cstdint>
#include <string>

class XmlDocument;
class XmlElement;

// The least angle a lens may cover across or up and down (about half a degree): a narrower panorama
// would put more pixels on a radian than any viewer takes, and no 360-degree lens sees so little.
inline constexpr double kLeastLensSpan = 0.01;

class LensProfile : public RefObject, public PersistentObject {
public:
    static constexpr int kLensNameSize = 260;
    // At most this many bytes of a stored name are taken (terminator included).
    static constexpr int kLensNameReadSize = 256;

    // Makes a new root element named after the class (replacing any previous root) and writes the
    // fields into it. 1, or 0 for a null document or any failure.
    [[nodiscard]] virtual int SaveProfile(XmlDocument* document) const = 0;
    // Reads the fields from the document's root element (whatever its name) and rebuilds the curve.
    // 1 on success; 0 when the read or the curve fails (after a failed read the fields read so far
    // are changed and the old curve stays; after a failed build there is no curve).
    [[nodiscard]] virtual int LoadProfile(XmlDocument* document);
    // A new profile of the same class with every stored field copied and the curve rebuilt; null on
    // failure.
    [[nodiscard]] virtual LensProfile* Clone() const = 0;
    // The lens name, or null when it is empty.
    virtual const char* GetLensName() const;

    // The curve's value at t (the end segments extend beyond the knots); 0 without a built curve.
    double EvaluateCurve(double t) const { return curve_.Evaluate(t); }
    // The largest t in decimal steps (10^-1 … 10^-11) at which the increasing curve is at most y.
    double InvertCurve(double y) const { return curve_.Invert(y); }
    // Builds the curve through (knot i, dCurveArray[i]) and updates the curve-in-use flag. 1 on
    // success; 0 (and no curve) when it cannot be built.
    int BuildCurve();
    bool HasCurve() const { return curve_.IsBuilt(); }
    // Whether any curve value differs from its knot i × 0.1 (and from the tenth i / 10 that the
    // knot's printed form reads back as), as of the last BuildCurve. The fisheye conversion uses the
    // curve only then, and the straight mapping otherwise.
    bool IsCurveInUse() const { return curveInUse_; }
    const LensCurve& Curve() const { return curve_; }
    const double* CurveKnots() const { return knots_; }

    // Copies `name` (null clears), cut to kLensNameSize − 1 bytes at a character boundary.
    void SetLensName(const char* name);

    // Why the last ReadXml or LoadProfile failed, naming the element ("dAngleAbove: is not a plain
    // decimal number"); empty after a success.
    std::string ReadProblem() const;

    double dCurveArray[kCurvePoints];
    char szLensName[kLensNameSize] = {};
    std::int32_t bDontConvert = 0;   // the photograph already is a panorama: only scaled
    double dAngleLeft = 0;           // panorama angles used when nothing is converted
    double dAngleRight = 0;

protected:
    LensProfile();
    LensProfile(const LensProfile& other);

    // Field helpers for ReadXml: each returns false when the read must end, with the problem noted.
    bool ReadRequiredDouble(XmlElement* element, const char* name, double& field, double low, double high);
    bool ReadOptionalDouble(XmlElement* element, const char* name, double& field);
    bool ReadRequiredFlag(XmlElement* element, const char* name, std::int32_t& field);
    bool ReadOptionalFlag(XmlElement* element, const char* name, std::int32_t& field);
    bool ReadCurveValues(XmlElement* element);
    bool ReadLensName(XmlElement* element);
    // The optional dAngleLeft and dAngleRight, then their span.
    bool ReadPanoramaAngles(XmlElement* element);
    // Notes why the read ends (both texts are literals); returns false for the caller to pass on.
    bool Refuse(const char* field, const char* reason);
    void ClearReadProblem() { problemField_ = problemReason_ = nullptr; }
    // Field helpers for WriteXml.
    bool WriteCurveValues(XmlElement* element) const;
    bool WriteLensName(XmlElement* element) const;
    static bool WriteDouble(XmlElement* element, const char* name, double value);
    static bool WriteInt(XmlElement* element, const char* name, std::int32_t value);
    static bool WriteFlag(XmlElement* element, const char* name, std::int32_t value);
    // CreateRoot(rootName) then WriteXml on it.
    int SaveProfileAs(XmlDocument* document, const char* rootName) const;

private:
    double knots_[kCurvePoints];  // 0, 0.1, …, 1.0; set once, never stored
    LensCurve curve_;
    bool curveInUse_ = false;
    const char* problemField_ = nullptr;
    const char* problemReason_ = nullptr;
};

class RoundLensProfile final : public LensProfile {
public:
    bool IsKindOf(int typeId) const override { return typeId == kTypeRoundLensProfile; }
    [[nodiscard]] int SaveProfile(XmlDocument* document) const override;
    [[nodiscard]] RoundLensProfile* Clone() const override;

    [[nodiscard]] int ReadXml(XmlElement* element) override;
    [[nodiscard]] int WriteXml(XmlElement* element) const override;
    int GetParameterBlockSize() const override { return static_cast<int>(sizeof(RoundLensProfile)); }

    double dRadiusRatio = 0.3;                  // inner radius as a fraction of the outer radius
    double dAngleAbove = 1.5707963267948966;    // elevation on the inner radius (outer when mirrored)
    double dAngleBelow = -1.5707963267948966;   // elevation on the other radius
    std::int32_t bMirror = 0;                   // the lower elevation lies on the inner radius

private:
    friend RoundLensProfile* CreateRoundLensProfile();
    RoundLensProfile() = default;
    RoundLensProfile(const RoundLensProfile&) = default;
};

class FisheyeLensProfile final : public LensProfile {
public:
    bool IsKindOf(int typeId) const override { return typeId == kTypeFisheyeLensProfile; }
    [[nodiscard]] int SaveProfile(XmlDocument* document) const override;
    [[nodiscard]] FisheyeLensProfile* Clone() const override;

    [[nodiscard]] int ReadXml(XmlElement* element) override;
    [[nodiscard]] int WriteXml(XmlElement* element) const override;
    int GetParameterBlockSize() const override { return static_cast<int>(sizeof(FisheyeLensProfile)); }

    double dAngleAbove = 1.5707963267948966;    // angle from the optical axis at the image circle's rim
    // Stored and copied with the profile; the conversion does not use them.
    double dVisibleAngleAbove = 1.5707963267948966;
    double dVisibleAngleBelow = -1.5707963267948966;
    double dVisibleAngleLeft = 0;
    double dVisibleAngleRight = 0;

private:
    friend FisheyeLensProfile* CreateFisheyeLensProfile();
    FisheyeLensProfile() = default;
    FisheyeLensProfile(const FisheyeLensProfile&) = default;
};

// Profiles with the defaults and their curve built (one reference for the caller); null when
// memory runs out or the curve cannot be built.
RoundLensProfile* CreateRoundLensProfile();
FisheyeLensProfile* CreateFisheyeLensProfile();

// The values nLensType takes in profile and lock documents.
inline constexpr std::int32_t kLensTypeRound = 0;
inline constexpr std::int32_t kLensTypeFisheye = 1;
