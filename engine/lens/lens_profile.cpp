/*
 * Shared machinery of the round and fisheye profiles: the radius curve over fixed knots, copying,
 * naming, and field-by-field XML reading and writing. LoadProfile runs the subclass's ReadXml,
 * which goes through the Read helpers. The first helper that fails notes the element and the
 * reason with Refuse and ends the read. The curve is rebuilt only after a complete read.
 * ClearReadProblem at the start of each load empties the note, and ReadProblem turns it into a
 * message.
 */
#include "lens/lens_profile.h"

#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies at most `limit` − 1 bytes of `source` into `target` (which holds `limit` bytes) and
// terminates it, never cutting a UTF-8 character in two.
void CopyNameCut(char* target, const char* source, std::size_t limit) {
    // Zeroing the whole buffer terminates any copy and leaves no bytes of an earlier name behind;
    // a null source then leaves the name empty.
    std::memset(target, 0, limit);
    if (source == nullptr || limit == 0) return;
    std::size_t length = std::strlen(source);
    if (length >= limit) {
        length = limit - 1;
        while (length > 0 && (static_cast<unsigned char>(source[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(target, source, length);
}

}  // namespace

LensProfile::LensProfile() {
    DefaultCurveKnots(knots_);
    // The curve values start equal to the knots, the straight line, which BuildCurve counts as not
    // in use.
    std::memcpy(dCurveArray, knots_, sizeof dCurveArray);
}

// The curve is not copied: a clone rebuilds its own.
LensProfile::LensProfile(const LensProfile& other)
    : RefObject(), PersistentObject(other), bDontConvert(other.bDontConvert), dAngleLeft(other.dAngleLeft),
      dAngleRight(other.dAngleRight) {
    std::memcpy(dCurveArray, other.dCurveArray, sizeof dCurveArray);
    std::memcpy(szLensName, other.szLensName, sizeof szLensName);
    std::memcpy(knots_, other.knots_, sizeof knots_);
}

int LensProfile::LoadProfile(XmlDocument* document) {
    ClearReadProblem();
    if (document == nullptr) return 0;
    XmlElement* root = document->GetRoot();
    if (root == nullptr) return 0;
    const int read = ReadXml(root);
    // Released whether or not the read succeeded.
    root->Release();
    if (!read) return 0;
    // Reached only after a complete read; a failed build leaves no curve, because Build clears the
    // old one first.
    if (!BuildCurve()) {
        Refuse("dCurveArray", "no finite curve runs through these values");
        return 0;
    }
    return 1;
}

std::string LensProfile::ReadProblem() const {
    if (problemField_ == nullptr) return std::string();
    return std::string(problemField_) + ": " + problemReason_;
}

bool LensProfile::Refuse(const char* field, const char* reason) {
    problemField_ = field;
    problemReason_ = reason;
    return false;
}

const char* LensProfile::GetLensName() const { return szLensName[0] != '\0' ? szLensName : nullptr; }

int LensProfile::BuildCurve() {
    // A value counts as on the straight line when it equals its knot i × 0.1, or the decimal tenth
    // i / 10 that the knot's printed form reads back as (0.3 rather than 3 × 0.1): a default curve
    // saved and loaded again stays the straight one.
    curveInUse_ = false;
    // For example, at i = 3 the knot 3 × 0.1 is 0.30000000000000004, while a reloaded value reads
    // back as 0.3, which matches i / 10.0.
    for (int i = 0; i < kCurvePoints; ++i)
        if (dCurveArray[i] != knots_[i] && dCurveArray[i] != i / 10.0) curveInUse_ = true;
    return curve_.Build(knots_, dCurveArray, kCurvePoints) ? 1 : 0;
}

void LensProfile::SetLensName(const char* name) {
    // A name may fill the buffer even without a terminator: measure within it only.
    std::string copy = name != nullptr ? std::string(name, strnlen(name, kLensNameSize)) : std::string();
    CopyNameCut(szLensName, copy.c_str(), kLensNameSize);
}

namespace {
constexpr const char* kMissing = "is missing";
constexpr const char* kNotDecimal = "is not a plain decimal number";
}  // namespace

bool LensProfile::ReadRequiredDouble(XmlElement* element, const char* name, double& field, double low, double high) {
    double value = 0;
    const int found = element->ReadDecimalDoubles(name, &value, 1, 0);
    if (found == 0) return Refuse(name, kMissing);
    if (found < 0) return Refuse(name, kNotDecimal);
    // Written as a negated range test so that NaN fails as well; the field is assigned only after
    // every check has passed.
    if (!(value >= low && value <= high)) return Refuse(name, "lies outside its range");
    field = value;
    return true;
}

bool LensProfile::ReadOptionalDouble(XmlElement* element, const char* name, double& field) {
    double value = 0;
    const int found = element->ReadDecimalDoubles(name, &value, 1, 0);
    if (found < 0) return Refuse(name, kNotDecimal);
    // A missing optional value (found 0) leaves the field as it was.
    if (found > 0) field = value;
    return true;
}

bool LensProfile::ReadRequiredFlag(XmlElement* element, const char* name, std::int32_t& field) {
    std::int32_t value = 0;
    const int found = element->ReadDecimalInts(name, &value, 1, 0);
    if (found == 0) return Refuse(name, kMissing);
    if (found < 0) return Refuse(name, kNotDecimal);
    // Any non-zero integer is stored as 1.
    field = value != 0 ? 1 : 0;
    return true;
}

bool LensProfile::ReadOptionalFlag(XmlElement* element, const char* name, std::int32_t& field) {
    std::int32_t value = 0;
    const int found = element->ReadDecimalInts(name, &value, 1, 0);
    if (found < 0) return Refuse(name, kNotDecimal);
    if (found > 0) field = value != 0 ? 1 : 0;
    return true;
}

bool LensProfile::ReadCurveValues(XmlElement* element) {
    // Fewer than 11 elements fill the first values only; the rest keep theirs.
    const int found = element->ReadDecimalDoubles("dCurveArray", dCurveArray, kCurvePoints, 0);
    if (found == 0) return Refuse("dCurveArray", kMissing);
    if (found < 0) return Refuse("dCurveArray", kNotDecimal);
    // Checks all 11 values, including any kept from before when fewer were read; equal neighbours
    // pass.
    for (int i = 1; i < kCurvePoints; ++i)
        if (dCurveArray[i] < dCurveArray[i - 1]) return Refuse("dCurveArray", "falls: a value lies below the one before it");
    return true;
}

bool LensProfile::ReadLensName(XmlElement* element) {
    // A first call with no buffer reports the size needed; the zero-filled buffer below is one
    // byte larger, so it always ends in a terminator.
    const int needed = element->ReadStrings("szLensName", nullptr, 0, 0);
    if (needed == 0) return Refuse("szLensName", kMissing);
    if (needed < 0) return Refuse("szLensName", "cannot be read");
    try {
        std::vector<char> texts(static_cast<std::size_t>(needed) + 1);
        if (element->ReadStrings("szLensName", texts.data(), needed, 0) != needed) return false;
        // The first occurrence counts; a name too long for the field is cut rather than dropped.
        CopyNameCut(szLensName, texts.data(), kLensNameReadSize);
    } catch (...) {
        // Allocation failure also ends the read.
        return false;
    }
    return true;
}

bool LensProfile::ReadPanoramaAngles(XmlElement* element) {
    if (!ReadOptionalDouble(element, "dAngleLeft", dAngleLeft)) return false;
    if (!ReadOptionalDouble(element, "dAngleRight", dAngleRight)) return false;
    constexpr double kTwoPi = 6.283185307179586;
    const double difference = dAngleLeft - dAngleRight;
    // Reduces the difference into [0, 2π). With left 0.005 and right 6.28, the difference is
    // −6.275, its floor quotient is −1, and the span is about 0.0082, which is refused. With the
    // angles swapped the span is about 6.275, which is accepted. A span of 0 means the angles are
    // equal modulo a full turn.
    const double span = difference - std::floor(difference / kTwoPi) * kTwoPi;
    if (span != 0 && span < kLeastLensSpan) return Refuse("dAngleLeft", "lies too close to dAngleRight");
    return true;
}

bool LensProfile::WriteCurveValues(XmlElement* element) const {
    // The element reports a successful write as 1.
    return element->WriteDoubles("dCurveArray", dCurveArray, kCurvePoints) == 1;
}

bool LensProfile::WriteLensName(XmlElement* element) const {
    try {
        // strnlen keeps the measure inside the buffer even if the name fills it without a
        // terminator.
        const std::string name(szLensName, strnlen(szLensName, kLensNameSize));
        return element->WriteString("szLensName", name.c_str()) == 1;
    } catch (...) {
        return false;
    }
}

bool LensProfile::WriteDouble(XmlElement* element, const char* name, double value) {
    return element->WriteDoubles(name, &value, 1) == 1;
}

bool LensProfile::WriteInt(XmlElement* element, const char* name, std::int32_t value) {
    return element->WriteInts(name, &value, 1) == 1;
}

bool LensProfile::WriteFlag(XmlElement* element, const char* name, std::int32_t value) {
    // Flags are written as 0 or 1, matching how they are read.
    return WriteInt(element, name, value != 0 ? 1 : 0);
}

int LensProfile::SaveProfileAs(XmlDocument* document, const char* rootName) const {
    // CreateRoot replaces any previous root; the fetched root reference is released after the
    // write.
    if (document == nullptr || !document->CreateRoot(rootName)) return 0;
    XmlElement* root = document->GetRoot();
    if (root == nullptr) return 0;
    const int written = WriteXml(root);
    root->Release();
    return written ? 1 : 0;
}
