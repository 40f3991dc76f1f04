#include "file_browser.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace corvato {

FileBrowser::FileBrowser(QWidget* parent) : QWidget(parent) {
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
    model_->setNameFilterDisables(false);
    folderField_ = new QLineEdit(this);
    files_ = new QListView(this);
    files_->setModel(model_);
    nameField_ = new QLineEdit(this);
    filterList_ = new QComboBox(this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(folderField_, 0, 0, 1, 2);
    grid->addWidget(files_, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("ファイル名:"), this), 2, 0);
    grid->addWidget(nameField_, 2, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("ファイルの種類:"), this), 3, 0);
    grid->addWidget(filterList_, 3, 1);

    connect(folderField_, &QLineEdit::returnPressed, this, [this] { SetFolder(folderField_->text()); });
    connect(files_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (model_->isDir(index)) return;
        nameField_->setText(model_->fileName(index));
        emit selectionChanged(CurrentPath());
    });
    connect(files_, &QListView::activated, this, [this](const QModelIndex& index) {
        if (model_->isDir(index)) {
            SetFolder(model_->filePath(index));
            return;
        }
        nameField_->setText(model_->fileName(index));
        emit fileActivated(CurrentPath());
    });
    connect(nameField_, &QLineEdit::textEdited, this, [this] { emit selectionChanged(CurrentPath()); });
    connect(filterList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < filterPatterns_.size()) model_->setNameFilters(filterPatterns_[index]);
    });
    SetFolder(QDir::currentPath());
}

FileBrowser::~FileBrowser() = default;

void FileBrowser::SetFilterText(const QString& text) {
    const QStringList parts = text.split('|');
    filterPatterns_.clear();
    const QSignalBlocker quiet(filterList_);
    filterList_->clear();
    for (int i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        filterList_->addItem(parts[i]);
        filterPatterns_.append(parts[i + 1].split(';', Qt::SkipEmptyParts));
    }
    if (!filterPatterns_.isEmpty()) model_->setNameFilters(filterPatterns_.front());
}

void FileBrowser::SetFolder(const QString& folder) {
    const QString path = QDir(folder).absolutePath();
    if (!QDir(path).exists()) return;
    folderField_->setText(path);
    files_->setRootIndex(model_->setRootPath(path));
    emit folderChanged(path);
}

QString FileBrowser::Folder() const { return folderField_->text(); }

void FileBrowser::SelectFile(const QString& path) {
    const QFileInfo info(QDir(Folder()), path);
    if (info.isAbsolute() && info.absolutePath() != Folder()) SetFolder(info.absolutePath());
    nameField_->setText(info.fileName());
    files_->setCurrentIndex(model_->index(info.absoluteFilePath()));
    emit selectionChanged(CurrentPath());
}

QString FileBrowser::CurrentPath() const {
    const QString name = nameField_->text();
    return name.isEmpty() ? QString() : QDir(Folder()).absoluteFilePath(name);
}

}  // namespace corvato
