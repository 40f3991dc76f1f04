// Where the lens-file dialog keeps its per-lens circle placements and the lens chosen last: the
// settings store under Software\Quenta\Corvato\LensInfo. Each lens has a 44-byte binary value named
// by its lens name; "szLensType" names the lens chosen last.
#pragma once

#include "lens_info_file.h"
#include "lens_settings.h"

#include <string>

namespace corvato {

inline constexpr const char* kLensInfoKey = "Software\\Quenta\\Corvato\\LensInfo";
inline constexpr const char* kLensTypeValue = "szLensType";

// The lens's defaults file, overlaid with the value stored under its name (a short or damaged value
// fills only the fields it covers).
LensSettings LoadLensSettingsFor(const LensInfo& lens);

// Writes "szLensType" = `lensName` and, when `settings` is given, the settings under that name.
// False when the store cannot be written (the settings are then simply not kept).
bool StoreLensSettings(const std::string& lensName, const LensSettings* settings);

// The name stored as "szLensType"; empty when there is none.
std::string StoredLensType();

}  // namespace corvato
