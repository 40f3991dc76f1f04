/*
 * Keeps the program's settings in the settings store under kSettingsKey through CRegistryKey. Each
 * reader opens the key for reading and falls back to a default when opening, querying or checking
 * the value fails. Each writer creates the key and then sets one value, and reports false when
 * either step fails.
 */
#include "oskerra_settings.h"

#include "registry_key.h"

#include <array>
#include <cstdint>

namespace oskerra {

namespace {

constexpr char kBoot[] = "Boot";
constexpr char kResolution[] = "Resolution";
constexpr char kLastUpdateCheck[] = "LastUpdateCheck";
// The reader and the writer share this list, so a value the writer accepts is always one the
// reader keeps.
constexpr std::array<int, 4> kResolutions{72, 96, 150, 300};

// Takes a 64-bit unsigned value so that the stored 32-bit value and a positive int both widen
// without loss.
bool IsKnownResolution(std::uint64_t dpi) {
    for (int r : kResolutions)
        if (dpi == static_cast<std::uint64_t>(r)) return true;
    return false;
}

}  // namespace

bool HasOpenedBefore() {
    CRegistryKey key;
    std::uint32_t value = 0;
    // The query only runs once the key has opened, so a missing key and a missing value both give
    // false.
    return key.Open(kSettingsKey, CRegistryKey::kRead) != 0 && key.QueryDword(kBoot, value) != 0;
}

bool RecordOpened() {
    CRegistryKey key;
    return key.Create(kSettingsKey) != 0 && key.SetDword(kBoot, 1) != 0;
}

int ReadResolution() {
    CRegistryKey key;
    std::uint32_t value = 0;
    if (key.Open(kSettingsKey, CRegistryKey::kRead) == 0 || key.QueryDword(kResolution, value) == 0)
        return kDefaultResolution;
    // A stored 120, for example, is not in the list and reads as 96.
    return IsKnownResolution(value) ? static_cast<int>(value) : kDefaultResolution;
}

bool WriteResolution(int dotsPerInch) {
    // Zero and negative values are refused before the unsigned conversion.
    if (dotsPerInch <= 0 || !IsKnownResolution(static_cast<std::uint64_t>(dotsPerInch))) return false;
    CRegistryKey key;
    return key.Create(kSettingsKey) != 0 &&
           key.SetDword(kResolution, static_cast<std::uint32_t>(dotsPerInch)) != 0;
}

std::string ReadLastUpdateCheck() {
    CRegistryKey key;
    const char* text = nullptr;
    // A query that succeeds but leaves the text null still gives the empty string.
    if (key.Open(kSettingsKey, CRegistryKey::kRead) == 0 || key.QueryString(kLastUpdateCheck, text) == 0 ||
        text == nullptr)
        return {};
    return text;
}

bool WriteLastUpdateCheck(const std::string& date) {
    CRegistryKey key;
    return key.Create(kSettingsKey) != 0 && key.SetString(kLastUpdateCheck, date.c_str()) != 0;
}

}  // namespace oskerra
