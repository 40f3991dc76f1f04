// The lens-file dialog: the file browser on top, 配置 and キャンセル beside it, and below them
// the two pages, 撮影画像 (the settings panel with the photograph and its lens circle) and
// パノラマプレビュー (a player showing the converted panorama). A loader thread decodes each
// selected photograph in the background; acceptance converts it at its natural size.
#pragma once

#include "loader_thread.h"
#include "photo_conversion.h"

#include <QDialog>

#include <string>

class QPushButton;
class QTabBar;

namespace Player {
class CPlayer;
}

namespace corvato {

class FileBrowser;
class SettingsPanel;

struct DialogSetup {
    std::string fileName;      // preselected when not empty
    unsigned long flags = 0;   // the caller's open-file flags; kept, nothing here depends on them
    SizeLimits limits{800, 800};
    std::string initialDir;    // used when not empty
    std::string lensFolder;    // where the lens information files are; empty: the library's own folder
    PhotoDecoder decoder;      // empty: the engine's picture loading
};

class COpenCorvato : public QDialog {
    Q_OBJECT
public:
    COpenCorvato(QWidget* parent, DialogSetup setup);
    ~COpenCorvato() override;

    // Runs the dialog modally; 1 when a photograph was accepted, 2 otherwise (at once when the
    // dialog could not be set up: the reason has been shown).
    int Run();
    bool SetUpFailed() const { return setUpFailed_; }

    // The result after acceptance; the objects belong to the dialog (the caller adds references).
    const std::string& PathName() const { return acceptedPath_; }
    LensImage* ResultLensImage() const { return state_.lensImage.get(); }
    LensModel* ResultLens() const { return state_.lens.get(); }
    Panorama* ResultPanorama() const { return state_.panorama.get(); }
    int ViewType() const { return state_.viewType; }
    const LensInfo* CurrentLens() const;

    // The parts, for the host program and the tests.
    FileBrowser* Browser() const { return browser_; }
    SettingsPanel* Panel() const { return panel_; }
    Player::CPlayer* PreviewPlayer() const { return player_; }
    QTabBar* Tabs() const { return tabs_; }
    QPushButton* AcceptButton() const { return acceptButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    LensPhotoState& State() { return state_; }
    // The path handed to the loader last (empty for a selection that names no file).
    const std::string& SelectedPath() const { return selectedPath_; }

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool SetUp();
    void Fail(const QString& text);

    // Photograph (open_corvato_photo.cpp).
    void OnSelectionChanged(const QString& path);
    void OnAccept();
    void OnPhotoLoaded(Bitmap24* picture);
    void OnLensChanged(int index);
    void MakePreview();
    // What the conversion applies: the panel's filter and rotation, and the credit mark.
    ConversionChoices Choices(bool limitSize) const;
    bool TakeIn(Bitmap24* picture);
    bool LoadNow(const std::string& path);
    void ClearPhoto();
    bool PhotoReady() const;
    void FeedPlayer();
    void StoreLensSettings();
    void StopLoader();

    // Pages and frame (open_corvato_pages.cpp).
    void AddPages();
    void LayOutPages();
    void OnTabChanged(int index);
    void ShowPreviewTab(bool shown);
    void RestorePlacement();
    void SavePlacement();
    void Finish();

    DialogSetup setup_;
    FileBrowser* browser_ = nullptr;
    QPushButton* acceptButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QWidget* pages_ = nullptr;
    SettingsPanel* panel_ = nullptr;
    Player::CPlayer* player_ = nullptr;
    LoaderThread* loader_ = nullptr;
    Ref<Bitmap32> creditMark_;  // stamped on every converted picture; none when it cannot be drawn

    LensPhotoState state_;
    std::string selectedPath_;
    std::string acceptedPath_;
    int lensIndex_ = -1;
    bool setUpFailed_ = false;
    bool finished_ = false;
    // While set, queued photographs are released instead of taken in; with closing_ every other
    // queued message is dropped as well.
    bool droppingPhotos_ = false;
    bool closing_ = false;
};

}  // namespace corvato
