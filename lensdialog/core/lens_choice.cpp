/*
 * Matches a typed word against lens information files in two passes, ignoring ASCII case. The
 * first returns the first lens in list order whose short name, file name or lens name equals the
 * word. The second collects lenses whose short name or lens name begins with it, and only a lone
 * match becomes the choice.
 */
#include "lens_choice.h"

#include <cctype>

namespace {

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values, which
// is undefined.
char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

bool BeginsIgnoringCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Only '/' counts as a folder separator.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string LensShortName(const LensInfo& lens) {
    std::string name = FileNameOf(lens.path);
    const std::string extension = kLensInfoExtension;
    // The strict > keeps a name that is nothing but the extension from becoming empty.
    if (name.size() > extension.size() && SameIgnoringCase(name.substr(name.size() - extension.size()), extension))
        name.resize(name.size() - extension.size());
    return name;
}

LensChoice ChooseLens(const std::vector<LensInfo>& lenses, const std::string& word) {
    LensChoice choice;
    // An empty word would be a prefix of every name, so it matches nothing.
    if (word.empty()) return choice;
    for (std::size_t i = 0; i < lenses.size(); ++i) {
        const LensInfo& lens = lenses[i];
        if (SameIgnoringCase(word, LensShortName(lens)) || SameIgnoringCase(word, FileNameOf(lens.path)) ||
            SameIgnoringCase(word, lens.name)) {
            choice.index = static_cast<int>(i);
            return choice;
        }
    }
    for (std::size_t i = 0; i < lenses.size(); ++i)
        if (BeginsIgnoringCase(LensShortName(lenses[i]), word) || BeginsIgnoringCase(lenses[i].name, word))
            choice.candidates.push_back(static_cast<int>(i));
    // Two lenses fitting leaves index at -1 with candidates such as {0, 2}.
    if (choice.candidates.size() == 1) {
        choice.index = choice.candidates.front();
        choice.candidates.clear();
    }
    return choice;
}
