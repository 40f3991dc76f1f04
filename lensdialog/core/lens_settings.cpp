#include "lens_settings.h"

#include "ini_file.h"
#include "xml/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Decimal text in the C locale, whatever locale the program runs in.
bool ParseCompleteNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* end = nullptr;
    const double v = ParseCDouble(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Converts toward zero, saturating instead of overflowing for absurd values.
int TruncToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

void PutLE32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutDouble(std::uint8_t* out, double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
std::uint32_t GetLE32(const std::uint8_t* in) {
    return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 | std::uint32_t{in[3]} << 24;
}
double GetDouble(const std::uint8_t* in) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t{in[i]} << (8 * i);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Half the photograph's shorter side: the unit of the radius fractions both ways, so that a
// stored placement comes back unchanged on portrait photographs too.
int RadiusUnit(int width, int height) { return std::min(width, height) / 2; }

// The stored fraction for `value`: value / scale, moved by a few units in the last place when
// that quotient does not lead back onto `value` through `place` (the placement's product and
// truncation, rising with the fraction when `rising`). Without this a circle stored and loaded
// again lands a pixel short in a few percent of cases (1 − 5/19 times 19 is 4.999…).
template <class Place>
double FractionFor(int value, double quotient, bool rising, const Place& place) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double f = quotient;
    for (int step = 0; step < 16; ++step) {
        const int placed = place(f);
        if (placed == value) return f;
        f = std::nextafter(f, (placed < value) == rising ? kInfinity : -kInfinity);
    }
    return quotient;  // not reachable (a radius beyond the limit placing allows): keep the quotient
}

}  // namespace

std::string LensDefaultsPath(const std::string& lensInfoPath) {
    const std::size_t slash = lensInfoPath.find_last_of('/');
    const std::size_t dot = lensInfoPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return lensInfoPath + ".ini";
    return lensInfoPath.substr(0, dot) + ".ini";
}

LensSettings LoadLensDefaults(const std::string& lensInfoPath) {
    LensSettings s;
    IniFile ini;
    if (!ini.Load(LensDefaultsPath(lensInfoPath))) return s;
    struct Key { const char* name; double* field; };
    for (const Key& k : {Key{"LensCenterX", &s.centerX}, Key{"LensCenterY", &s.centerY},
                         Key{"LensIRadius", &s.innerRadius}, Key{"LensORadius", &s.outerRadius}}) {
        double v;
        if (ParseCompleteNumber(ini.GetString("LensLock", k.name, "", 63), v)) *k.field = v;
    }
    return s;
}

std::array<std::uint8_t, kLensSettingsBytes> EncodeLensSettings(const LensSettings& s) {
    std::array<std::uint8_t, kLensSettingsBytes> out{};
    PutLE32(out.data(), static_cast<std::uint32_t>(s.tag));
    PutDouble(out.data() + 4, s.centerX);
    PutDouble(out.data() + 12, s.centerY);
    PutDouble(out.data() + 20, s.innerRadius);
    PutDouble(out.data() + 28, s.outerRadius);
    PutDouble(out.data() + 36, s.northDirection);
    return out;
}

bool DecodeLensSettings(const std::uint8_t* data, std::size_t size, LensSettings& s) {
    if (data == nullptr) return false;
    if (size >= 4) s.tag = static_cast<std::int32_t>(GetLE32(data));
    double* fields[] = {&s.centerX, &s.centerY, &s.innerRadius, &s.outerRadius, &s.northDirection};
    for (int i = 0; i < 5; ++i) {
        const std::size_t offset = 4 + 8 * static_cast<std::size_t>(i);
        if (size < offset + 8) break;
        const double v = GetDouble(data + offset);
        if (std::isfinite(v)) *fields[i] = v;
    }
    return size >= kLensSettingsBytes;
}

LensPlacement PlaceLens(const LensSettings& settings, int width, int height, LensKind kind) {
    LensPlacement p;
    if (width <= 0 || height <= 0) return p;
    const double w = width, h = height;
    const int unit = RadiusUnit(width, height);
    // The half diagonal as a fraction of half the shorter side.
    const double halfDiagonal = std::sqrt(w * w + h * h) / std::min(w, h);
    double outer = std::min(settings.outerRadius, halfDiagonal);
    double inner = settings.innerRadius;
    p.centerX = TruncToInt(w * settings.centerX);
    p.centerY = TruncToInt(h - h * settings.centerY);
    p.northDirection = settings.northDirection;
    if (kind == LensKind::Round) {
        if (inner < 0.1) {
            inner = 0.1;
            if (outer < 0.2) outer = halfDiagonal;
        }
        p.radiusInner = TruncToInt(unit * inner);
    }
    p.radiusOuter = TruncToInt(unit * outer);
    return p;
}

LensSettings CaptureLensSettings(const LensPlacement& placement, int width, int height, LensKind kind,
                                 const LensSettings& previous) {
    LensSettings s = previous;
    if (width <= 0 || height <= 0) return s;
    // Each fraction is the one that PlaceLens turns back into the same whole pixel.
    const double w = width, h = height, unit = RadiusUnit(width, height);
    s.centerX = FractionFor(placement.centerX, placement.centerX / w, true,
                            [&](double f) { return TruncToInt(w * f); });
    s.centerY = FractionFor(placement.centerY, 1.0 - placement.centerY / h, false,
                            [&](double f) { return TruncToInt(h - h * f); });
    auto radius = [&](double f) { return TruncToInt(unit * f); };
    if (unit > 0) s.outerRadius = FractionFor(placement.radiusOuter, placement.radiusOuter / unit, true, radius);
    if (kind == LensKind::Round) {
        if (unit > 0) s.innerRadius = FractionFor(placement.radiusInner, placement.radiusInner / unit, true, radius);
        s.northDirection = placement.northDirection;
    }
    return s;
}
