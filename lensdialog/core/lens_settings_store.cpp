/*
 * Loading takes the lens's defaults file and overlays the binary value stored under its lens name;
 * storing writes the last chosen lens name and, when given, that lens's encoded settings.
 */
#include "lens_settings_store.h"

#include "registry_key.h"

namespace corvato {

LensSettings LoadLensSettingsFor(const LensInfo& lens) {
    LensSettings settings = LoadLensDefaults(lens.path);
    CRegistryKey key;
    // Without a lens name there is no value to look up, so the defaults file's values stand.
    if (lens.name.empty() || !key.Open(kLensInfoKey, CRegistryKey::kRead)) return settings;
    const void* data = nullptr;
    std::size_t size = 0;
    if (key.QueryBinary(lens.name.c_str(), data, size))
        DecodeLensSettings(static_cast<const std::uint8_t*>(data), size, settings);
    return settings;
}

bool StoreLensSettings(const std::string& lensName, const LensSettings* settings) {
    CRegistryKey key;
    if (!key.Create(kLensInfoKey)) return false;
    bool stored = key.SetString(kLensTypeValue, lensName.c_str()) != 0;
    if (settings != nullptr && !lensName.empty()) {
        const auto bytes = EncodeLensSettings(*settings);
        // SetBinary runs before `stored` is tested, so the settings are written even when the name
        // was not; either failure makes the result false.
        stored = key.SetBinary(lensName.c_str(), bytes.data(), bytes.size()) != 0 && stored;
    }
    return stored;
}

std::string StoredLensType() {
    CRegistryKey key;
    if (!key.Open(kLensInfoKey, CRegistryKey::kRead)) return {};
    const char* text = nullptr;
    return key.QueryString(kLensTypeValue, text) && text != nullptr ? std::string(text) : std::string();
}

}  // namespace corvato
