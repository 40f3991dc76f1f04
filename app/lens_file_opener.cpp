/*
 * Runs the lens-file dialog through the stored function, accepts a result only when the dialog
 * answers 1 and the lens kind lies in 0 to 3, passes it to the accepted hook, and releases every
 * object the record holds on each path. The constructor sets the sample folder as the starting
 * place only for an account that has never opened a photograph. Each accepted open records the
 * opening and clears that folder, so later dialogs start wherever the dialog chooses.
 */
#include "lens_file_opener.h"

#include "lens/lens_image.h"
#include "lens/lens_model.h"
#include "oskerra_settings.h"
#include "oskerra_strings.h"
#include "record/panorama.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <utility>

namespace oskerra {

LensFileOpener::LensFileOpener(const QString& programFolder, OpenLensFileFunction openDialog)
    : openDialog_(std::move(openDialog)) {
    if (!HasOpenedBefore()) {
        // The stored text uses the other platform's separator; the folder is the same.
        const QString sample = OskerraStrings().Text(oskerra_string::kSampleFolder).replace('\\', '/');
        initialFolder_ = QDir(programFolder).filePath(sample);
    }
}

bool LensFileOpener::Open(QWidget* parent, const QString& path) {
    Corvato::COpenLensFile record;
    // Zeroed first so that the release at the end finds null pointers for anything the dialog
    // never filled, also when no dialog function is set and the answer stays 0.
    std::memset(&record, 0, sizeof record);
    const QByteArray fileName = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(initialFolder_);
    // The byte arrays above must stay alive for the whole call, because only pointers into them
    // are passed.
    const int answer = openDialog_ ? openDialog_(parent, fileName.constData(), kHideReadOnlyFlag, &record,
                                                 kMaxFisheyeSize, kMaxRoundWidth, folder.constData())
                                   : 0;
    bool accepted = false;
    if (answer == 1) {
        if (record.nViewType < 0 || record.nViewType > 3) {
            ShowMessage(parent, OskerraStrings().Text(oskerra_string::kPanoramaConversionFailed),
                        MessageIcon::kStop);
        } else {
            // The sample folder is only a first-time help; once anything was opened, the dialog
            // remembers its own place.
            RecordOpened();
            initialFolder_.clear();
            if (acceptedHook_) acceptedHook_(record);
            accepted = true;
        }
    }
    // Runs whether or not the record was accepted, after the hook has returned.
    ReleaseLensFileRecord(record);
    return accepted;
}

void ReleaseLensFileRecord(Corvato::COpenLensFile& record) {
    record.szPathName[0] = '\0';
    // The field is nulled before Release is called, so a second release of the same record does
    // nothing.
    if (record.pLensImage) std::exchange(record.pLensImage, nullptr)->Release();
    if (record.pLens) std::exchange(record.pLens, nullptr)->Release();
    if (record.pPanorama) std::exchange(record.pPanorama, nullptr)->Release();
}

}  // namespace oskerra
