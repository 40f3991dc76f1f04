// The road from "open a lens photograph" (the control bar's open button, a file named on the
// command line, a dropped file) to the lens-file dialog, and back to whoever takes the result.
#pragma once

#include "dialog/open_lens_file.h"

#include <QString>

#include <functional>

class QWidget;

namespace oskerra {

// The dialog entry point's shape; tests hand in one that runs no dialog.
using OpenLensFileFunction = std::function<int(QWidget* parent, const char* fileName, unsigned long flags,
                                               Corvato::COpenLensFile* result, int maxFisheyeSize,
                                               int maxRoundWidth, const char* initialDir)>;

// Receives an accepted record whose lens kind is valid (0 to 3). The objects in it belong to the
// opener, which releases them when the hook returns: a taker that keeps one adds its own reference.
using AcceptedLensFileHook = std::function<void(const Corvato::COpenLensFile& accepted)>;

class LensFileOpener {
public:
    // The dialog is told to hide the read-only box and to keep the photograph within these sizes.
    static constexpr unsigned long kHideReadOnlyFlag = 4;
    static constexpr int kMaxFisheyeSize = 6000;
    static constexpr int kMaxRoundWidth = 6000;

    // `programFolder` is the folder the sample pictures lie under. On an account that has never
    // opened a photograph the first dialog starts in the sample folder; after that it starts where
    // the dialog likes.
    explicit LensFileOpener(const QString& programFolder,
                            OpenLensFileFunction openDialog = &Corvato::DoModalOpenLensFile);

    // Where the next dialog starts; empty for "where the dialog likes".
    const QString& InitialFolder() const { return initialFolder_; }

    void SetAcceptedHook(AcceptedLensFileHook hook) { acceptedHook_ = std::move(hook); }

    // Runs the dialog over `parent` with `path` preselected (empty: none). True when the user
    // accepted a photograph of a known kind.
    bool Open(QWidget* parent, const QString& path);

private:
    OpenLensFileFunction openDialog_;
    AcceptedLensFileHook acceptedHook_;
    QString initialFolder_;
};

// Gives back every object the record still holds and clears it, ready for another call.
void ReleaseLensFileRecord(Corvato::COpenLensFile& record);

}  // namespace oskerra
