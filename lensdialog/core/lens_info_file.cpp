#include "lens_info_file.h"

#include "picture/ref_object.h"
#include "xml/xml_document.h"
#include "xml/xml_element.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>

namespace {

std::string ReadText(XmlElement& root, const char* name) {
    char buffer[262] = {};
    // The list holds 260-byte entries; longer names are cut, never overrun.
    if (root.ReadStrings(name, buffer, 260, 0) <= 0) return {};
    return std::string(buffer, strnlen(buffer, 259));
}

int ReadInt(XmlElement& root, const char* name, int fallback) {
    std::int32_t value = fallback;
    return root.ReadInts(name, &value, 1, 0) > 0 ? value : fallback;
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
    info.viewType = ReadInt(*root, "nViewType", -1);
    info.dontConvert = ReadInt(*root, "bDontConvert", 0) == 1;
    return true;
}

void SortLensInfoRounds(std::vector<LensInfo>& lenses) {
    std::stable_sort(lenses.begin(), lenses.end(),
                     [](const LensInfo& a, const LensInfo& b) { return RoundOf(a.name) < RoundOf(b.name); });
}

std::vector<LensInfo> ListLensInfoFiles(const std::string& folder) {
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
        if (ReadLensInfo(folder + "/" + name, info, error) && info.viewType >= 0 && info.viewType <= 3)
            lenses.push_back(std::move(info));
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
