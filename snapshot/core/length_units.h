// Lengths on the paper as the user sees and types them: micrometres shown in centimetres, inches
// or pixels at the chosen resolution, and typed text read back into micrometres.
#pragma once

#include "snapshot_job.h"

#include <QString>

#include <optional>
#include <string>

namespace snapshot {

inline constexpr double kInchesPerMicrometre = 0.00003937007874015748;

// The length `um` in `unit` (pixels at `resolution` dots per inch): centimetres with one decimal,
// inches with two, pixels with none, rounded half up ("1.00", "0.0", "96"). An unknown unit shows
// centimetres.
std::string FormatLength(int um, int unit, int resolution);

// Typed text in `unit` as micrometres, truncated towards zero; a result beyond the 32-bit range
// becomes INT_MAX. Nothing (the old value stays) for text that is not a whole number, is negative
// or not finite, or for a resolution that is not positive with the pixel unit.
std::optional<int> ParseLength(const std::string& text, int unit, int resolution);

// Reads `text` into `um`; true when the value changed.
bool UpdateLengthFromText(const std::string& text, int unit, int resolution, int& um);

// Unit names: the unit list (strings 301–303), the short label after the fields (305–307: "cm",
// the inch sign, "px") and the resolution label "pixels/<unit>" (304).
QString UnitListName(int unit);
QString UnitShortName(int unit);
QString ResolutionLabel(int unit);

}  // namespace snapshot
