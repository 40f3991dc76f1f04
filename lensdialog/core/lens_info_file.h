// Lens information files (*.ivl): a lens profile document plus the name shown to the user, the
// maker's web page, the lens kind and the don't-convert flag.
#pragma once

#include <string>
#include <vector>

struct LensInfo {
    std::string path;
    std::string rootName;     // "RoundLensProfile" or "FisheyeLensProfile"
    std::string name;         // szLensName; empty when absent
    std::string url;          // szURL; empty for none
    int viewType = -1;        // nViewType: 0 ordinary photograph, 1 or 2 fisheye, 3 round lens
    bool dontConvert = false; // bDontConvert = 1: the photograph is taken as it is
};

inline constexpr const char* kLensInfoExtension = ".ivl";
inline constexpr const char* kOrdinaryLensName = "標準レンズ";

// Reads the keys of one lens information file. False (with `error` set, naming the element at
// fault) when the file cannot be loaded, its root is neither profile, or its profile would not load
// (a number that is not plain decimal, an upper elevation not above the lower one, a falling curve).
bool ReadLensInfo(const std::string& path, LensInfo& info, std::string& error);

// Every readable *.ivl file in `folder` with a lens kind of 0 to 3, in list order: names beginning with 全 (全方…), then 広
// (広角…), 魚 (魚眼…), 標 (標準…), then the rest; file-name order within each round.
// Files that cannot be read are left out; their errors go to `problems` when it is given, so that
// the user learns why a lens is missing.
std::vector<LensInfo> ListLensInfoFiles(const std::string& folder, std::vector<std::string>* problems = nullptr);

// The list order of a set of lens information files (stable within each round).
void SortLensInfoRounds(std::vector<LensInfo>& lenses);

// The entry whose name begins with `prefix` (ignoring ASCII case), as the list's prefix search
// selects it; -1 when there is none.
int FindLensByNamePrefix(const std::vector<LensInfo>& lenses, const std::string& prefix);
