// The program's own settings in the settings store, key "Software\Quenta\Oskerra". Every value is
// optional: one that is missing, damaged or unreadable keeps its default, and one that cannot be
// written is simply not written. Nothing here ever shows a message.
#pragma once

#include <string>

namespace oskerra {

inline constexpr char kSettingsKey[] = "Software\\Quenta\\Oskerra";
inline constexpr int kDefaultResolution = 96;

// True once a lens photograph has been opened successfully on this account ("Boot"); only the
// value's presence counts, whatever number it holds.
bool HasOpenedBefore();
// Records the first successful opening; false when the store refused the write.
bool RecordOpened();

// Dots per inch for saved and copied pictures ("Resolution"): 72, 96, 150 or 300; anything else,
// or no value, gives 96.
int ReadResolution();
// Refuses (false) a value outside the list, so the store never holds one the reader ignores.
bool WriteResolution(int dotsPerInch);

// The date of the last update check as "MM/DD/YYYY" ("LastUpdateCheck"); empty when unknown.
std::string ReadLastUpdateCheck();
bool WriteLastUpdateCheck(const std::string& date);

}  // namespace oskerra
