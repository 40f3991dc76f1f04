// Where the lens-file dialog starts: in the shipped sample pictures until the program has once
// opened something, and wherever the dialog likes from then on, also after a restart. The
// settings value "Boot" remembers the first opening.
#pragma once

#include <string>

inline constexpr char kOskerraSettingsKey[] = "Software\\Quenta\\Oskerra";
inline constexpr char kBootValueName[] = "Boot";
// The sample pictures' folder beside the program (string 61457, with this system's separator).
inline constexpr char kSampleFolderText[] = "サンプル素材/サンプル画像";

// Empty when "Boot" exists; otherwise the program file's folder (up to and including its last
// '/') followed by the sample folder. `programPath` is the program file's absolute path.
std::string InitialFolderAtStart(const std::string& programPath);
// Writes "Boot" = 1; false when the settings cannot be written.
bool RememberFirstOpening();
