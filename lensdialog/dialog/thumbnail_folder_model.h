// One folder's entries for the file browser: sub-folders first, then the files of the chosen types,
// each group by name, every file shown by its thumbnail once it is made.
#pragma once

#include "thumbnail_cache.h"

#include <QAbstractListModel>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

namespace corvato {

class ThumbnailFolderModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { kPathRole = Qt::UserRole + 1, kIsFolderRole, kThumbnailStateRole };
    // kNone: a folder or a file of no picture type, which is never opened for a thumbnail.
    enum class ThumbnailState { kNone, kPending, kMade, kFailed };

    // Folders show `folderIcon`, files of no picture type `fileIcon`.
    ThumbnailFolderModel(ThumbnailCache* cache, QIcon folderIcon, QIcon fileIcon, QObject* parent = nullptr);

    // Lists `folder` again (hidden entries left out). False when it is not a readable folder; the
    // listing then stays as it was.
    bool SetFolder(const QString& folder);
    QString Folder() const { return folder_; }
    // Wildcard patterns of the files to list, matched without regard to case; "*.*" takes every file.
    void SetPatterns(const QStringList& patterns);

    // The row of the entry of exactly this name (names are case-sensitive here), or -1.
    int RowOfName(const QString& name) const;
    QFileInfo EntryAt(int row) const { return entries_.value(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void Relist();
    bool Matches(const QString& name) const;
    ThumbnailState StateOf(int row, QImage* image) const;
    void AskForWanted();
    void TakeThumbnail(const ThumbnailKey& key, const QImage& image);

    ThumbnailCache* cache_;
    QIcon folderIcon_;
    QIcon fileIcon_;
    QIcon genericIcon_;
    QIcon pendingIcon_;  // an empty tile while the thumbnail is being made
    QString folder_;
    QList<QRegularExpression> patterns_;
    bool everyFile_ = true;
    QList<QFileInfo> entries_;
    QList<ThumbnailKey> keys_;  // per row; empty paths for folders and files of no picture type
    QHash<QString, int> rowOfPath_;
    // The rows the view drew without a thumbnail: asked for together, once the drawing is done.
    mutable QList<int> wanted_;
    mutable QTimer askTimer_;
};

}  // namespace corvato
