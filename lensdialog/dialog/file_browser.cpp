/*
 * Ties a folder path field, a thumbnail grid over ThumbnailFolderModel and a file-name field into
 * one chooser. Every folder change goes through Show, which lets the model accept or refuse the
 * folder, drops thumbnail work for the folder left behind, moves the watcher and resets the name
 * field. The grid and the name field follow each other: typing selects the matching row through
 * SelectRow, whose syncingName_ flag keeps OnCurrentChanged from writing the row's name back.
 * selectionChanged leaves only through AnnounceSelection, which drops repeats of the last path.
 */
#include "file_browser.h"

#include "thumbnail_cache.h"
#include "thumbnail_decode.h"
#include "thumbnail_folder_model.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace corvato {

namespace {
// A copy of many photographs changes the folder many times a second: one listing for them all.
constexpr int kRelistDelayMs = 300;
// About four hundred thumbnails: more than a screen shows, little beside a photograph.
constexpr qint64 kThumbnailBudgetBytes = qint64{64} << 20;
}  // namespace

FileBrowser::FileBrowser(QWidget* parent) : QWidget(parent) {
    // The cache comes first because the model is built on it. Both are parented to this widget,
    // yet the destructor deletes them itself, in its own order.
    cache_ = new ThumbnailCache(kThumbnailSide, kThumbnailBudgetBytes, DecodeThumbnail, this);
    model_ = new ThumbnailFolderModel(cache_, style()->standardIcon(QStyle::SP_DirIcon),
                                      style()->standardIcon(QStyle::SP_FileIcon), this);

    upButton_ = new QToolButton(this);
    upButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    upButton_->setToolTip(QString::fromUtf8("1 つ上のフォルダーへ (Alt+↑)"));
    folderField_ = new QLineEdit(this);
    folderCompletions_ = new QStringListModel(this);
    folderCompleter_ = new QCompleter(folderCompletions_, this);
    folderCompleter_->setCaseSensitivity(Qt::CaseInsensitive);
    folderField_->setCompleter(folderCompleter_);

    files_ = new QListView(this);
    files_->setModel(model_);
    files_->setViewMode(QListView::IconMode);
    files_->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    // With 128-pixel thumbnails each grid cell is 152 by 172 pixels: the spare height below the
    // icon holds the wrapped name.
    files_->setGridSize(QSize(kThumbnailSide + 24, kThumbnailSide + 44));
    // One whole row of tiles with their names always shows.
    files_->setMinimumHeight(files_->gridSize().height() + 2 * files_->frameWidth() + 4);
    files_->setUniformItemSizes(true);
    files_->setMovement(QListView::Static);
    files_->setResizeMode(QListView::Adjust);
    files_->setWrapping(true);
    files_->setWordWrap(true);
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    files_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    nameField_ = new QLineEdit(this);
    filterList_ = new QComboBox(this);
    watcher_ = new QFileSystemWatcher(this);
    relistTimer_ = new QTimer(this);
    relistTimer_->setSingleShot(true);
    relistTimer_->setInterval(kRelistDelayMs);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(upButton_);
    folderRow->addWidget(folderField_, 1);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(folderRow, 0, 0, 1, 2);
    grid->addWidget(files_, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("ファイル名:"), this), 2, 0);
    grid->addWidget(nameField_, 2, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("ファイルの種類:"), this), 3, 0);
    grid->addWidget(filterList_, 3, 1);

    files_->installEventFilter(this);
    folderField_->installEventFilter(this);
    nameField_->installEventFilter(this);
    // Each change restarts the single-shot timer. A burst of changes therefore gives one
    // relisting, 300 ms after the last of them.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, relistTimer_, qOverload<>(&QTimer::start));
    // Relisting the same folder keeps the typed name and finds its row again.
    connect(relistTimer_, &QTimer::timeout, this, [this] { Show(Folder()); });
    connect(upButton_, &QToolButton::clicked, this, &FileBrowser::GoUp);
    connect(folderField_, &QLineEdit::returnPressed, this, &FileBrowser::OnFolderEntered);
    connect(folderField_, &QLineEdit::textEdited, this, &FileBrowser::OfferFolderCompletions);
    // The current item, not clicks: the arrow keys, Home, End and paging move it too.
    connect(files_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    connect(files_, &QListView::activated, this, &FileBrowser::OnActivated);
    connect(nameField_, &QLineEdit::textEdited, this, &FileBrowser::OnNameEdited);
    connect(nameField_, &QLineEdit::returnPressed, this, &FileBrowser::OnNameEntered);
    connect(filterList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is checked because -1 or a stale index would fall outside filterPatterns_. The
        // name is reselected because its row may have moved, or been filtered out.
        if (index >= 0 && index < filterPatterns_.size()) model_->SetPatterns(filterPatterns_[index]);
        SelectRow(model_->RowOfName(nameField_->text()));
    });
    Show(QDir::currentPath());
}

// The list asks the model, and the model the cache: they go in that order, before the other
// children. Deleting the cache stops its worker.
FileBrowser::~FileBrowser() {
    delete files_;
    delete model_;
    delete cache_;
}

void FileBrowser::SetFilterText(const QString& text) {
    // "Photos|*.jpg;*.png|All|*.*||" gives two entries. At i=4 the label is empty, which ends the
    // loop. A last label with no patterns after it fails i + 1 < size and is dropped.
    const QStringList parts = text.split('|');
    filterPatterns_.clear();
    // Without the blocker, clear() and each addItem would fire currentIndexChanged while
    // filterPatterns_ is half built.
    const QSignalBlocker quiet(filterList_);
    filterList_->clear();
    for (int i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        filterList_->addItem(parts[i]);
        filterPatterns_.append(parts[i + 1].split(';', Qt::SkipEmptyParts));
    }
    model_->SetPatterns(filterPatterns_.isEmpty() ? QStringList() : filterPatterns_.front());
}

void FileBrowser::SetFolder(const QString& folder) {
    // A relative path is taken from the current folder.
    const QFileInfo info(QDir(Folder()), folder);
    if (!info.isDir()) return;
    Show(info.absoluteFilePath());
}

void FileBrowser::Show(const QString& folder, bool announceChoice) {
    const QString before = model_->Folder();
    if (!model_->SetFolder(folder)) {
        // A refused folder puts the old folder back into the field, replacing what was typed.
        folderField_->setText(before);
        return;
    }
    // Thumbnails asked for in the folder left behind are no longer wanted.
    if (model_->Folder() != before) {
        cache_->DropPending();
        if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
        watcher_->addPath(model_->Folder());
    }
    folderField_->setText(QDir::toNativeSeparators(model_->Folder()));
    upButton_->setEnabled(!QDir(model_->Folder()).isRoot());
    // For the same folder the name stays, and the list only finds its row again, since the file
    // may have come or gone.
    if (model_->Folder() == before) {
        SelectRow(model_->RowOfName(nameField_->text()));
        return;
    }
    nameField_->clear();
    if (announceChoice) AnnounceSelection();
    emit folderChanged(model_->Folder());
}

QString FileBrowser::Folder() const { return model_->Folder(); }

void FileBrowser::GoUp() {
    QDir above(Folder());
    // The name is taken before cdUp, which fails at the root.
    const QString came = above.dirName();
    if (!above.cdUp()) return;
    Show(above.absolutePath());
    const int row = model_->RowOfName(came);
    // A folder row becomes current, but OnCurrentChanged ignores folders, so the name field stays
    // empty.
    if (row >= 0) files_->setCurrentIndex(model_->index(row));
    files_->setFocus();
}

void FileBrowser::SelectFile(const QString& path) {
    const QFileInfo info(QDir(Folder()), path);
    // One announcement, of the file, not of the empty choice of the folder on the way.
    if (info.absolutePath() != Folder() && QFileInfo(info.absolutePath()).isDir()) Show(info.absolutePath(), false);
    // The file's folder could not be shown, so nothing is selected.
    if (info.absolutePath() != Folder()) return;
    if (info.isDir()) {  // shown as the current item; a folder is opened, not chosen
        const int row = model_->RowOfName(info.fileName());
        if (row >= 0) files_->setCurrentIndex(model_->index(row));
        return;
    }
    nameField_->setText(info.fileName());
    SelectRow(model_->RowOfName(info.fileName()));
    AnnounceSelection();
}

QString FileBrowser::CurrentPath() const {
    const QString name = nameField_->text();
    // cleanPath folds "..": in /a/b, the name "../c.jpg" gives /a/c.jpg. An absolute name
    // overrides the folder.
    return name.isEmpty() ? QString() : QDir::cleanPath(QDir(Folder()).absoluteFilePath(name));
}

void FileBrowser::SelectRow(int row) {
    // The old flag is restored rather than cleared, so nested calls keep the outer call's guard.
    const bool wasSyncing = syncingName_;
    syncingName_ = true;
    // With no row, or a folder row, the selection and current index are cleared without touching
    // the field, so a partly typed name survives.
    if (row >= 0 && !model_->EntryAt(row).isDir()) {
        const QModelIndex index = model_->index(row);
        files_->setCurrentIndex(index);
        files_->scrollTo(index);
    } else {
        files_->selectionModel()->clearSelection();
        files_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    syncingName_ = wasSyncing;
}

void FileBrowser::AnnounceSelection() {
    const QString path = CurrentPath();
    // Repeated calls with an unchanged path emit nothing.
    if (path == announced_) return;
    announced_ = path;
    emit selectionChanged(path);
}

void FileBrowser::OnCurrentChanged(const QModelIndex& current) {
    if (syncingName_ || !current.isValid()) return;
    const QFileInfo entry = model_->EntryAt(current.row());
    if (entry.isDir()) return;  // a folder is opened, not chosen
    nameField_->setText(entry.fileName());
    AnnounceSelection();
    // The chosen photograph's thumbnail before the others still waiting.
    cache_->Request({ThumbnailKey::Of(entry)});
}

void FileBrowser::OnActivated(const QModelIndex& index) {
    // Double-clicking or pressing Enter on a folder opens it, and nothing is accepted.
    const QFileInfo entry = model_->EntryAt(index.row());
    if (entry.isDir()) {
        Show(entry.absoluteFilePath());
        return;
    }
    nameField_->setText(entry.fileName());
    AnnounceSelection();
    emit fileActivated(CurrentPath());
}

void FileBrowser::OnNameEdited(const QString& name) {
    // On each keystroke the list selects the exact match or clears its selection. A name that
    // matches no file is announced all the same.
    SelectRow(model_->RowOfName(name));
    AnnounceSelection();
}

void FileBrowser::OnNameEntered() {
    const QString path = CurrentPath();
    if (path.isEmpty()) return;
    // Enter on a folder name opens that folder.
    if (QFileInfo(path).isDir()) {
        Show(path);
        return;
    }
    AnnounceSelection();
    emit fileActivated(path);  // a name of no file is the dialog's to refuse, with the name shown
}

void FileBrowser::OnFolderEntered() {
    // Native separators become '/', and a relative path is taken from the current folder.
    const QString typed = QDir::fromNativeSeparators(folderField_->text().trimmed());
    const QFileInfo info(QDir(Folder()), typed);
    if (info.isFile()) {
        SelectFile(info.absoluteFilePath());
        files_->setFocus();
        return;
    }
    // A path that names nothing reshows the current folder, putting its path back into the field.
    Show(info.isDir() ? info.absoluteFilePath() : Folder());
}

// Completes the last part of a typed folder path from the folders in the part before it.
void FileBrowser::OfferFolderCompletions(const QString& typed) {
    const QString text = QDir::fromNativeSeparators(typed);
    const int slash = static_cast<int>(text.lastIndexOf('/'));
    // With no '/' there is no parent to list, and the completions stay as they were.
    if (slash < 0) return;
    const QString parent = text.left(slash + 1);
    // Typing "C:/Pho" and then "C:/Phot" keeps the parent "C:/", so the folder is not listed again
    // on each keystroke.
    if (parent == completedParent_) return;
    completedParent_ = parent;
    QStringList folders;
    const QDir dir(parent);
    if (dir.exists()) {
        for (const QString& name : dir.entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
            folders.append(parent + name);
    }
    folderCompletions_->setStringList(folders);
}

bool FileBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Alt alone counts: Alt+Shift+Up is passed on.
        const bool altUp = key->key() == Qt::Key_Up && key->modifiers() == Qt::AltModifier;
        // Backspace edits text in the fields; only in the list does it mean "up".
        const bool backspace = watched == files_ && key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier;
        if (altUp || backspace) {
            GoUp();
            // The key is consumed, so the list or the field never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvato
