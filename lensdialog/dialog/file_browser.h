// The file-choosing half of the lens-file dialog: a folder path field, the folder's photographs as a
// list of thumbnails, the file-name field and the file-type filter.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListView;

namespace corvato {

class FileBrowser : public QWidget {
    Q_OBJECT
public:
    explicit FileBrowser(QWidget* parent = nullptr);
    ~FileBrowser() override;

    // The file types offered, as the string table's filter text gives them: "label|patterns|…||".
    void SetFilterText(const QString& text);
    void SetFolder(const QString& folder);
    QString Folder() const;
    // Selects `path` (a file name is taken in the current folder) and names it in the file-name field.
    void SelectFile(const QString& path);
    // The full path the file-name field names now; empty when it names nothing.
    QString CurrentPath() const;

signals:
    // The chosen file changed (by a click, the keys, or typing a name); `path` may name no file.
    void selectionChanged(const QString& path);
    // The folder changed.
    void folderChanged(const QString& folder);
    // A file was double-clicked or Enter was pressed on it: the user wants to accept.
    void fileActivated(const QString& path);

private:
    QFileSystemModel* model_ = nullptr;
    QLineEdit* folderField_ = nullptr;
    QListView* files_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QComboBox* filterList_ = nullptr;
    QList<QStringList> filterPatterns_;
};

}  // namespace corvato
