#include "lens_info_file.h"

#include "lens/lens_profile.h"
#include "picture/ref_object.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <utility>

namespace {

std::string ReadText(XmlElement& root, const char* name) {
    char buffer[262] = {};
    // The list holds 260-byte entries; longer names are cut, never overrun.
    if (root.ReadStrings(name, buffer, 260, 0) <= 0) return {};
    return std::string(buffer, strnlen(buffer, 259));
}

// An optional whole number; false when it is there but not one plain decimal number.
bool ReadInt(XmlElement& root, const char* name, int& value) {
    std::int32_t read = value;
    if (root.ReadDecimalInts(name, &read, 1, 0) < 0) return false;
    value = read;
    return true;
}

// Loads the profile the way the conversion will, so that a file whose numbers would make a
// panorama no viewer can show is refused when it is read, with the element that is wrong.
bool CheckProfile(XmlDocument& document, const std::string& rootName, bool dontConvert, std::string& problem) {
    Ref<LensProfile> profile = rootName == "RoundLensProfile" ? Ref<LensProfile>::Adopt(CreateRoundLensProfile())
                                                              : Ref<LensProfile>::Adopt(CreateFisheyeLensProfile());
    if (!profile) {
        problem = "out of memory";
        return false;
    }
    if (profile->LoadProfile(&document) != 0) {
        // A fisheye photograph taken as it is spans its rim angle up and down; beyond a quarter turn
        // that is no elevation a panorama can have.
        constexpr double kHalfPiAndSlack = 1.5707963267948966 + 1e-9;
        const auto* fisheye = dynamic_cast<const FisheyeLensProfile*>(profile.get());
        if (!dontConvert || fisheye == nullptr || fisheye->dAngleAbove <= kHalfPiAndSlack) return true;
        problem = "dAngleAbove: lies beyond π/2, which a photograph taken as it is (bDontConvert) cannot show";
        return false;
    }
    problem = profile->ReadProblem();
    if (problem.empty()) problem = "the lens profile cannot be read";
    return false;
}

// Length in bytes of the UTF-8 character that starts `text`.
std::size_t FirstCharacterLength(const std::string& text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(n, text.size());
}

int RoundOf(const std::string& name) {
    static const char* const kRounds[] = {"全", "広", "魚", "標"};
    const std::string first = name.substr(0, FirstCharacterLength(name));
    for (int i = 0; i < 4; ++i)
        if (first == kRounds[i]) return i;
    return 4;
}

bool HasExtension(const std::string& name, const char* extension) {
    const std::size_t n = std::strlen(extension);
    if (name.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != extension[i]) return false;
    return true;
}

}  // namespace

bool ReadLensInfo(const std::string& path, LensInfo& info, std::string& error) {
    info = LensInfo{};
    info.path = path;
    auto document = Ref<XmlDocument>::Adopt(OpenXmlDocument(path.c_str()));
    if (!document) {
        error = "cannot read the lens information file " + path;
        return false;
    }
    auto root = Ref<XmlElement>::Adopt(document->GetRoot());
    if (!root) {
        error = "the lens information file " + path + " has no root element";
        return false;
    }
    info.rootName = root->GetName() != nullptr ? root->GetName() : "";
    if (info.rootName != "RoundLensProfile" && info.rootName != "FisheyeLensProfile") {
        error = "the lens information file " + path + " holds no lens profile";
        return false;
    }
    info.name = ReadText(*root, "szLensName");
    info.url = ReadText(*root, "szURL");
    int dontConvert = 0;
    for (const auto& [key, value] : {std::pair{"nViewType", &info.viewType}, std::pair{"bDontConvert", &dontConvert}}) {
        if (!ReadInt(*root, key, *value)) {
            error = "the lens information file " + path + " cannot be used: " + key + ": is not a plain decimal number";
            return false;
        }
    }
    // A file without a name is still listed (with an empty one); its profile cannot load, which the
    // conversion reports when it is chosen.
    const bool named = root->ReadStrings("szLensName", nullptr, 0, 0) > 0;
    std::string problem;
    if (named && !CheckProfile(*document, info.rootName, dontConvert == 1, problem)) {
        error = "the lens information file " + path + " cannot be used: " + problem;
        return false;
    }
    info.dontConvert = dontConvert == 1;
    return true;
}

void SortLensInfoRounds(std::vector<LensInfo>& lenses) {
    std::stable_sort(lenses.begin(), lenses.end(),
                     [](const LensInfo& a, const LensInfo& b) { return RoundOf(a.name) < RoundOf(b.name); });
}

std::vector<LensInfo> ListLensInfoFiles(const std::string& folder, std::vector<std::string>* problems) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (HasExtension(entry->d_name, kLensInfoExtension)) names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());  // a stable enumeration order, whatever the file system
    std::vector<LensInfo> lenses;
    for (const std::string& name : names) {
        LensInfo info;
        std::string error;
        // A profile without a lens kind (such as the snapshot library's "lens.ivl") cannot be taken
        // in by the dialog, so it is not offered.
        if (!ReadLensInfo(folder + "/" + name, info, error)) {
            if (problems != nullptr) problems->push_back(error);
        } else if (info.viewType >= 0 && info.viewType <= 3) {
            lenses.push_back(std::move(info));
        }
    }
    SortLensInfoRounds(lenses);
    return lenses;
}

int FindLensByNamePrefix(const std::vector<LensInfo>& lenses, const std::string& prefix) {
    for (std::size_t i = 0; i < lenses.size(); ++i) {
        const std::string& name = lenses[i].name;
        if (name.size() < prefix.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < prefix.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(name[k])) == std::tolower(static_cast<unsigned char>(prefix[k]));
        if (same) return static_cast<int>(i);
    }
    return -1;
}
