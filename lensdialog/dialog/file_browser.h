// The file-choosing half of the lens-file dialog: a folder path field with an "up" button, the
// folder's photographs as a grid of thumbnails, the file-name field and the file-type filter.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QCompleter;
class QFileSystemWatcher;
class QLineEdit;
class QListView;
class QModelIndex;
class QStringListModel;
class QTimer;
class QToolButton;

namespace corvato {

class ThumbnailCache;
class ThumbnailFolderModel;

class FileBrowser : public QWidget {
    Q_OBJECT
public:
    // Thumbnails fit a square of this many pixels.
    static constexpr int kThumbnailSide = 128;

    explicit FileBrowser(QWidget* parent = nullptr);
    // The file-name field, where a user may also type a name.
    QLineEdit* NameField() const { return nameField_; }
    ~FileBrowser() override;

    // The file types offered, as the string table's filter text gives them: "label|patterns|…||".
    void SetFilterText(const QString& text);
    // Shows `folder`; a path that names no folder is refused and the browser stays where it is.
    void SetFolder(const QString& folder);
    QString Folder() const;
    // Selects `path` (a file name is taken in the current folder) and names it in the file-name field.
    void SelectFile(const QString& path);
    // The full path the file-name field names now; empty when it names nothing.
    QString CurrentPath() const;
    // Goes to the folder above the current one, with the folder it came from selected.
    void GoUp();

    // The thumbnails and the folder's entries, for the dialog's own use and for tests.
    ThumbnailCache* Thumbnails() const { return cache_; }
    ThumbnailFolderModel* Entries() const { return model_; }

signals:
    // The chosen file changed (by a click, the keys, or typing a name); `path` may name no file.
    void selectionChanged(const QString& path);
    // The folder changed.
    void folderChanged(const QString& folder);
    // A file was double-clicked or Enter was pressed on it: the user wants to accept.
    void fileActivated(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lists `folder`; a new folder clears the file name, which is announced unless told otherwise.
    void Show(const QString& folder, bool announceChoice = true);
    void OnCurrentChanged(const QModelIndex& current);
    void OnActivated(const QModelIndex& index);
    void OnNameEdited(const QString& name);
    void OnNameEntered();
    void OnFolderEntered();
    void OfferFolderCompletions(const QString& typed);
    void SelectRow(int row);
    void AnnounceSelection();

    ThumbnailCache* cache_ = nullptr;
    ThumbnailFolderModel* model_ = nullptr;
    QToolButton* upButton_ = nullptr;
    QLineEdit* folderField_ = nullptr;
    QCompleter* folderCompleter_ = nullptr;
    QStringListModel* folderCompletions_ = nullptr;
    QString completedParent_;
    // Files copied in or removed while the folder is shown appear and go without a reload by hand.
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* relistTimer_ = nullptr;
    QListView* files_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QComboBox* filterList_ = nullptr;
    QList<QStringList> filterPatterns_;
    QString announced_;        // the path selectionChanged last carried
    bool syncingName_ = false; // the list follows the file-name field: leave the field alone
};

}  // namespace corvato
