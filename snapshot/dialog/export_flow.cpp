#include "export_flow.h"

#include "dialog_ids.h"
#include "dynamic_library.h"
#include "loading_note.h"
#include "picture/bitmap.h"
#include "save_name.h"
#include "snapshot_dialog.h"
#include "snapshot_job_types.h"
#include "snapshot_strings.h"
#include "source_preparation.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <memory>

namespace snapshot {

namespace {

std::string WithoutFolder(const char* path) {
    if (path == nullptr) return {};
    std::string name = path;
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The owner stays disabled while the job is prepared, so that nothing in it reacts to input that
// the busy user-interface thread would deliver late; it is enabled again on every way out.
class OwnerDisabled {
public:
    explicit OwnerDisabled(QWidget* owner) : owner_(owner), wasEnabled_(owner != nullptr && owner->isEnabled()) {
        if (wasEnabled_) owner->setEnabled(false);
    }
    ~OwnerDisabled() {
        if (wasEnabled_ && owner_) owner_->setEnabled(true);
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    QPointer<QWidget> owner_;
    bool wasEnabled_;
};

bool Prepare(SnapshotJob& job, const SnapshotSource& source) {
    if (source.lensImage != nullptr) return PrepareFromLensImage(job, source.lensImage);
    if (source.panorama != nullptr) return PrepareFromPanorama(job, source.panorama);
    if (source.picture != nullptr) return PrepareFromPlainPicture(job, source.picture);
    return false;
}

}  // namespace

std::string SourceFileName(const SnapshotSource& source) {
    if (source.lensImage != nullptr) {
        // The holder hands its photograph out with a reference of its own.
        const Ref<Bitmap24> photo = Ref<Bitmap24>::Adopt(source.lensImage->GetImage());
        return photo ? WithoutFolder(photo->GetFileName()) : std::string();
    }
    if (source.panorama != nullptr) {
        const Bitmap24* picture = source.panorama->GetPicture();
        return picture != nullptr ? WithoutFolder(picture->GetFileName()) : std::string();
    }
    if (source.picture != nullptr) return WithoutFolder(source.picture->GetFileName());
    return {};
}

int RunSnapshotExport(QWidget* owner, const SnapshotSource& source, const OutputDialogs& dialogs) {
    std::string folder = ModuleFolder(reinterpret_cast<const void*>(&SourceFileName));
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return RunSnapshotExport(owner, source, dialogs, folder);
}

int RunSnapshotExport(QWidget* owner, const SnapshotSource& source, const OutputDialogs& dialogs,
                      const std::string& libraryFolder) {
    if (QApplication::instance() == nullptr) {
        // No window can be shown at all: say so where a developer will see it.
        std::fputs("libSnapShot: called without a QApplication; no dialog can be shown\n", stderr);
        return kEndClosed;
    }
    // The caller keeps its own reference; this one lives as long as the dialog.
    Ref<LensImage> lensImage = Ref<LensImage>::Retain(source.lensImage);
    Ref<Panorama> panorama = Ref<Panorama>::Retain(source.panorama);
    Ref<Bitmap24> picture = Ref<Bitmap24>::Retain(source.picture);

    auto job = std::make_unique<SnapshotJob>();
    job->libraryFolder = libraryFolder;
    job->sourceName = SourceFileName(source);

    bool prepared = false;
    {
        OwnerDisabled disabled(owner);
        LoadingNote note(owner, LoadingNoteText(job->sourceName));
        note.ShowNow();
        prepared = Prepare(*job, source);
        note.hide();
    }
    if (!prepared) {
        ShowMessage(owner, SnapshotText(snapshot_string::kPreparationFailed), MessageIcon::kStop);
        return kEndClosed;
    }
    int endCode = kEndClosed;
    {
        SnapshotDialog dialog(owner, *job, dialogs);
        endCode = dialog.Run();
    }
    job.reset();
    return source.lensImage != nullptr ? endCode : kEndClosed;
}

}  // namespace snapshot
