/*
 * Picks the lens-file dialog's starting folder by whether the settings value exists, and records
 * that value once something has been opened.
 */
#include "initial_folder.h"

#include "registry_key.h"

#include <cstdint>

std::string InitialFolderAtStart(const std::string& programPath) {
    CRegistryKey key;
    std::uint32_t boot = 0;
    // Any readable value counts, whatever its number.
    if (key.Open(kOskerraSettingsKey, CRegistryKey::kRead) && key.QueryDword(kBootValueName, boot)) return {};
    const std::size_t slash = programPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : programPath.substr(0, slash + 1);
    return folder + kSampleFolderText;
}

bool RememberFirstOpening() {
    CRegistryKey key;
    return key.Create(kOskerraSettingsKey) && key.SetDword(kBootValueName, 1);
}
