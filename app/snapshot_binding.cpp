#include "snapshot_binding.h"

#include "dynamic_library.h"
#include "message_box.h"

#include <QString>

#include <dlfcn.h>

namespace oskerra {

namespace {

// Keeps the library mapped after the handle that found it is closed: the loader is asked, by the
// file that holds one of its entry points, never to unload it.
void KeepLoaded(void* entryPoint) {
    Dl_info info{};
    if (entryPoint == nullptr || ::dladdr(entryPoint, &info) == 0 || info.dli_fname == nullptr) return;
    // Only pins a library that is already loaded; the extra reference is never dropped.
    ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

QString SnapShotLoadFailedText() { return QStringLiteral("SnapShot.dllがロードできませんでした。"); }

std::vector<std::string> SnapShotSearchFolders(const std::string& programFolder) {
    std::vector<std::string> folders;
    if (!programFolder.empty()) {
        folders.push_back(programFolder);
        folders.push_back(programFolder + "/../lib");
    }
    folders.push_back({});
    return folders;
}

bool SnapShotBinding::Bind(QWidget* parent, const std::vector<std::string>& folders, const std::string& libraryName) {
    DynamicLibrary library;
    for (const std::string& folder : folders) {
        const std::string name = folder.empty() ? libraryName : folder + "/" + libraryName;
        if (library.Open(name)) break;
    }
    loaded_ = library.IsOpen();
    if (!loaded_) {
        entries_ = {};
        ShowMessage(parent, SnapShotLoadFailedText(), MessageIcon::kNone);
        return false;
    }
    void* lensImage = library.Symbol("SnapShotFromLensImage");
    void* panoramaView = library.Symbol("SnapShotFromPanoramaView");
    void* regularImage = library.Symbol("_SnapShotFromRegularImage@8");
    entries_.fromLensImage = reinterpret_cast<SnapShotFromLensImageFn>(lensImage);
    entries_.fromPanoramaView = reinterpret_cast<SnapShotFromPanoramaViewFn>(panoramaView);
    entries_.fromRegularImage = reinterpret_cast<SnapShotFromRegularImageFn>(regularImage);
    for (void* entry : {lensImage, panoramaView, regularImage})
        if (entry) {
            KeepLoaded(entry);
            break;
        }
    return true;
}

}  // namespace oskerra
