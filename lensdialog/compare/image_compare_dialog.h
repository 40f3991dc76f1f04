// The image comparison window (画像比較): the comparison picture under every filter profile side by
// side as thumbnails, and large above them under the selected one. Choosing a thumbnail chooses that
// profile in the settings panel; closing without 了解 puts back the profile that was in use.
#pragma once

#include "compare_worker.h"
#include "corvato_filters.h"
#include "picture/bitmap.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;

namespace corvato {

class ImageCompareDialog : public QWidget {
    Q_OBJECT
public:
    // A top-level window over `owner` (its transient parent, not its child, so that disabling the
    // owner while the comparison is open leaves the comparison usable). `receiver` is told each
    // chosen profile with kPmSelectProfile. The owner is disabled until the window closes or goes.
    ImageCompareDialog(QWidget* owner, QObject* receiver, Ref<Bitmap24> picture, FilterParams params,
                       int profileInUse);
    ~ImageCompareDialog() override;

    // The list of thumbnails; each item carries its thumbnail as a QImage under Qt::UserRole and its
    // profile number under Qt::UserRole + 1.
    QListWidget* List() const { return list_; }
    QPushButton* OkButton() const { return ok_; }
    // The profile whose filtering the large picture shows.
    int ShownProfile() const { return shownProfile_; }
    // True once the worker has made every thumbnail (or was stopped).
    bool ThumbnailsDone() const { return thumbnailsDone_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddThumbnail(int profile, const QImage& thumbnail);
    void PollThumbnails();
    void ProfileChosen(int profile);
    void Finish(bool keepChoice);
    QRect PictureArea() const;

    QPointer<QWidget> owner_;
    QPointer<QObject> receiver_;
    Ref<Bitmap24> picture_;
    FilterParams params_;
    int profileInUse_;
    int shownProfile_ = -1;
    bool finished_ = false;
    bool thumbnailsDone_ = false;
    bool accepted_ = false;
    Ref<Bitmap24> filtered_;   // the picture under shownProfile_
    Ref<Bitmap24> fitted_;     // filtered_ scaled to the window's picture area
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::unique_ptr<CompareWorker> worker_;
    QTimer* poll_ = nullptr;
};

// What the settings panel's comparison button does: without a picture it says so
// ("画像ファイルを選択してください"); otherwise it closes a comparison still open over `owner` and
// opens a new one, maximised. The window deletes itself when closed and goes with the owner at the
// latest. Null when nothing was opened.
ImageCompareDialog* OpenImageCompare(QWidget* owner, QObject* receiver, Ref<Bitmap24> picture, FilterParams params,
                                     int profileInUse);

}  // namespace corvato
