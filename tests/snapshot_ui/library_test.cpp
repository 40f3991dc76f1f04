// libSnapShot.so as a program loads it: the three entry points and nothing else of ours, and each
// opening its dialog from the library's own copy of everything.
#include "snapshot_fixture.h"

#include "dynamic_library.h"
#include "snapshot.h"

#include <QPointer>

#include <cstdio>
#include <set>
#include <string>

namespace snapshot_test {
namespace {

// The names the library's dynamic symbol table defines.
std::set<std::string> DefinedDynamicNames(const char* path) {
    std::set<std::string> names;
    const std::string command = std::string("nm -D --defined-only '") + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64], type[8], name[900];
        if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3) names.insert(name);
    }
    pclose(pipe);
    return names;
}

TEST(SnapShotLibrary, ExportsTheThreeEntryPointsAndNothingElse) {
    DynamicLibrary library;
    ASSERT_TRUE(library.Open(SNAPSHOT_LIBRARY_PATH)) << library.LastError();
    for (const char* name : {"SnapShotFromLensImage", "SnapShotFromPanoramaView", "_SnapShotFromRegularImage@8"})
        EXPECT_NE(library.Symbol(name), nullptr) << name;
    // Names of ours that the library holds but must keep inside: the engine and the flow.
    for (const char* name : {"_Z14CreatePanoramaii", "_ZN8snapshot17RunSnapshotExportEP7QWidgetRKNS_14SnapshotSourceERKNS_13OutputDialogsE",
                             "_Z17SetMessageBoxHookSt8functionIFvP7QWidgetRK7QString11MessageIconEE"})
        EXPECT_EQ(library.Symbol(name), nullptr) << name;
    const std::set<std::string> expected{"SnapShotFromLensImage", "SnapShotFromPanoramaView",
                                         "SnapShotFromRegularImage"};
    EXPECT_EQ(DefinedDynamicNames(SNAPSHOT_LIBRARY_PATH), expected);
}

// Closes the library's dialog (found by its name: its class is the library's own) with a link.
ModalScript::Step CloseLibraryDialog(int linkId) {
    return [linkId](QWidget* modal) {
        if (modal->objectName() != QString("dialog%1").arg(snapshot::kMainDialogId)) return false;
        QPointer<QWidget> guard(modal);
        QTimer::singleShot(0, modal, [guard, linkId] {
            if (guard) ClickControl(guard, linkId);
        });
        return true;
    };
}

TEST(SnapShotLibrary, EntryPointsOpenTheDialogAndAnswer) {
    DynamicLibrary library;
    ASSERT_TRUE(library.Open(SNAPSHOT_LIBRARY_PATH)) << library.LastError();
    const auto fromLens = reinterpret_cast<SnapShotFromLensImageFn>(library.Symbol("SnapShotFromLensImage"));
    const auto fromPanorama = reinterpret_cast<SnapShotFromPanoramaViewFn>(library.Symbol("SnapShotFromPanoramaView"));
    const auto fromPicture = reinterpret_cast<SnapShotFromRegularImageFn>(library.Symbol("_SnapShotFromRegularImage@8"));
    ASSERT_TRUE(fromLens && fromPanorama && fromPicture);
    QWidget owner;
    owner.show();

    // A photograph without a lens: the library finds lens.ivl and LensLock.ini beside itself.
    const Ref<LensImage> lens = MakeLensPhotograph(400, 300, "/photos/photo.jpg");
    const Ref<Panorama> panorama = MakePanorama(512, 256, "/photos/panorama.jpg");
    const Ref<Bitmap24> picture = MakePicture(320, 240, "/photos/picture.bmp");
    {
        ModalScript script;
        script.Then(CloseLibraryDialog(snapshot::kCancelAllLinkId));
        EXPECT_EQ(fromLens(&owner, lens.get()), snapshot::kEndCancelledAll);
        EXPECT_TRUE(script.Finished());
    }
    {
        ModalScript script;
        script.Then(CloseLibraryDialog(snapshot::kCancelAllLinkId));
        EXPECT_EQ(fromPanorama(&owner, panorama.get()), snapshot::kEndClosed);
        EXPECT_TRUE(script.Finished());
    }
    {
        ModalScript script;
        script.Then(CloseLibraryDialog(snapshot::kCancelAllLinkId));
        EXPECT_EQ(fromPicture(&owner, picture.get()), snapshot::kEndClosed);
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_EQ(lens->RefCount(), 1);
    EXPECT_EQ(panorama->RefCount(), 1);
    EXPECT_EQ(picture->RefCount(), 1);
}

}  // namespace
}  // namespace snapshot_test
