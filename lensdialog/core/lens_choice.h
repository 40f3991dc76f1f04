// Which lens a user means by a word typed on a command line: a lens information file's short name
// (its file name without ".ivl"), its file name, its full lens name, or the beginning of a name.
#pragma once

#include "lens_info_file.h"

#include <string>
#include <vector>

// The file name of a lens information file without its folder and its ".ivl" extension.
std::string LensShortName(const LensInfo& lens);

struct LensChoice {
    int index = -1;               // the lens chosen; -1 when none or several fit
    std::vector<int> candidates;  // when several fit: every one of them, in list order
};

// A short name, a file name or a full lens name that matches exactly wins (ASCII case ignored);
// otherwise the beginning of a short name or a lens name must fit exactly one lens. Several lenses
// fitting leaves the choice open and lists them, so that a short prefix never picks one silently.
LensChoice ChooseLens(const std::vector<LensInfo>& lenses, const std::string& word);
