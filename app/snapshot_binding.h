// The snapshot library, bound at run time so that the program starts without it. No command of the
// program calls its entry points; they are found so that the library is ready for any that will.
//
// The regular-image entry point is known elsewhere by its stdcall-decorated name
// "_SnapShotFromRegularImage@8"; on this platform the library exports it under the plain C name
// SnapShotFromRegularImage, like the other two.
#pragma once

#include "snapshot.h"

#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace oskerra {

inline constexpr char kSnapShotLibraryName[] = "libSnapShot.so";

struct SnapShotEntries {
    SnapShotFromLensImageFn fromLensImage = nullptr;
    SnapShotFromPanoramaViewFn fromPanoramaView = nullptr;
    SnapShotFromRegularImageFn fromRegularImage = nullptr;
};

// Where the library is looked for, in order: the program's own folder, its ../lib, and then (an
// empty entry) the loader's usual search.
std::vector<std::string> SnapShotSearchFolders(const std::string& programFolder);

class SnapShotBinding {
public:
    // Loads `libraryName` from the first folder that has it and finds the three entry points (one
    // that is missing stays null). When the library does not load, "SnapShot.dllがロードできません
    // でした。" is shown over `parent` once and the entry points stay null. A loaded library stays
    // loaded for the rest of the process, since pictures or dialogs of it may outlive the view.
    bool Bind(QWidget* parent, const std::vector<std::string>& folders, const std::string& libraryName = kSnapShotLibraryName);

    bool IsLoaded() const { return loaded_; }
    const SnapShotEntries& Entries() const { return entries_; }

private:
    bool loaded_ = false;
    SnapShotEntries entries_;
};

// The message shown when the library cannot be loaded.
QString SnapShotLoadFailedText();

}  // namespace oskerra
