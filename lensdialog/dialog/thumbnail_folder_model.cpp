#include "thumbnail_folder_model.h"

#include "thumbnail_decode.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>

namespace corvato {

namespace {

// The types the engine's loaders read; anything else gets no thumbnail and is not opened at all.
bool IsPictureName(const QString& name) {
    static const QStringList kExtensions = {"jpg", "jpeg", "jpe", "bmp", "png"};
    return kExtensions.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive);
}

// Every tile's picture is a square of the thumbnail side with its content centred, so that all tiles
// take one size however their content is shaped, and a tile laid out before its thumbnail was made
// already has room for it.
QIcon Tile(const QPixmap& content, int side) {
    QPixmap tile(side, side);
    tile.fill(Qt::transparent);
    if (!content.isNull()) {
        QPainter painter(&tile);
        const QSize size = content.size().boundedTo(QSize(side, side));
        painter.drawPixmap(QRect(QPoint((side - size.width()) / 2, (side - size.height()) / 2), size), content);
    }
    return QIcon(tile);
}

// Small theme icons stand for folders and other files at half the thumbnail side.
QIcon IconTile(const QIcon& icon, int side) { return Tile(icon.pixmap(side / 2, side / 2), side); }

}  // namespace

ThumbnailFolderModel::ThumbnailFolderModel(ThumbnailCache* cache, QIcon folderIcon, QIcon fileIcon, QObject* parent)
    : QAbstractListModel(parent), cache_(cache), folderIcon_(IconTile(folderIcon, cache->Side())),
      fileIcon_(IconTile(fileIcon, cache->Side())),
      genericIcon_(Tile(QPixmap::fromImage(GenericPictureIcon(cache->Side())), cache->Side())),
      pendingIcon_(Tile(QPixmap(), cache->Side())) {
    askTimer_.setSingleShot(true);
    askTimer_.setInterval(0);
    connect(&askTimer_, &QTimer::timeout, this, [this] { AskForWanted(); });
    connect(cache_, &ThumbnailCache::thumbnailReady, this,
            [this](const ThumbnailKey& key, const QImage& image) { TakeThumbnail(key, image); });
}

bool ThumbnailFolderModel::SetFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable()) return false;
    folder_ = QDir::cleanPath(info.absoluteFilePath());
    Relist();
    return true;
}

void ThumbnailFolderModel::SetPatterns(const QStringList& patterns) {
    patterns_.clear();
    everyFile_ = patterns.isEmpty();
    for (const QString& pattern : patterns) {
        const QString trimmed = pattern.trimmed();
        // On the system these filter lists come from, "*.*" means every file, with a dot or without.
        if (trimmed == QLatin1String("*.*") || trimmed == QLatin1String("*")) everyFile_ = true;
        patterns_.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(trimmed),
                                            QRegularExpression::CaseInsensitiveOption));
    }
    if (!folder_.isEmpty()) Relist();
}

bool ThumbnailFolderModel::Matches(const QString& name) const {
    if (everyFile_) return true;
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&](const QRegularExpression& pattern) { return pattern.match(name).hasMatch(); });
}

void ThumbnailFolderModel::Relist() {
    beginResetModel();
    entries_.clear();
    keys_.clear();
    rowOfPath_.clear();
    wanted_.clear();
    // Without QDir::Hidden and QDir::System: no dot files, and no pipes or sockets, which a decoder
    // would wait on for ever.
    const QFileInfoList listed = QDir(folder_).entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot,
                                                            QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : listed) {
        if (!info.isDir() && !Matches(info.fileName())) continue;
        rowOfPath_.insert(info.absoluteFilePath(), static_cast<int>(entries_.size()));
        entries_.append(info);
        keys_.append(info.isDir() || !IsPictureName(info.fileName()) ? ThumbnailKey{} : ThumbnailKey::Of(info));
    }
    endResetModel();
}

int ThumbnailFolderModel::RowOfName(const QString& name) const {
    for (int row = 0; row < entries_.size(); ++row)
        if (!name.isEmpty() && entries_[row].fileName() == name) return row;
    return -1;
}

int ThumbnailFolderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

ThumbnailFolderModel::ThumbnailState ThumbnailFolderModel::StateOf(int row, QImage* image) const {
    if (keys_[row].path.isEmpty()) return ThumbnailState::kNone;
    const std::optional<QImage> made = cache_->Find(keys_[row]);
    if (!made) return ThumbnailState::kPending;
    if (image != nullptr) *image = *made;
    return made->isNull() ? ThumbnailState::kFailed : ThumbnailState::kMade;
}

QVariant ThumbnailFolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const int row = index.row();
    const QFileInfo& entry = entries_[row];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return entry.fileName();
    case kPathRole: return entry.absoluteFilePath();
    case kIsFolderRole: return entry.isDir();
    case kThumbnailStateRole: return static_cast<int>(StateOf(row, nullptr));
    case Qt::DecorationRole: {
        QImage image;
        switch (StateOf(row, &image)) {
        case ThumbnailState::kNone: return entry.isDir() ? folderIcon_ : fileIcon_;
        case ThumbnailState::kMade: return Tile(QPixmap::fromImage(image), cache_->Side());
        case ThumbnailState::kFailed: return genericIcon_;
        case ThumbnailState::kPending: break;
        }
        // Drawn now without a picture: asked for once the view has drawn everything it shows.
        if (!wanted_.contains(row)) wanted_.append(row);
        askTimer_.start();
        return pendingIcon_;
    }
    default: return {};
    }
}

void ThumbnailFolderModel::AskForWanted() {
    QList<ThumbnailKey> keys;
    for (int row : std::as_const(wanted_))
        if (row < keys_.size() && !keys_[row].path.isEmpty()) keys.append(keys_[row]);
    wanted_.clear();
    if (!keys.isEmpty()) cache_->Request(keys);
}

void ThumbnailFolderModel::TakeThumbnail(const ThumbnailKey& key, const QImage&) {
    const int row = rowOfPath_.value(key.path, -1);
    if (row < 0 || !(keys_[row] == key)) return;  // of another folder, or of an older version of the file
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::DecorationRole, kThumbnailStateRole});
}

}  // namespace corvato
