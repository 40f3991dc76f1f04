#include "image_compare_dialog.h"

#include "corvato_strings.h"
#include "dialog_messages.h"
#include "dib_image.h"
#include "filter_step.h"
#include "filter_view.h"
#include "kestrin_profiles.h"
#include "window_message.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace corvato {

namespace {

// The window's layout, in pixels of its client area.
constexpr int kMargin = 15;               // list and picture from the left, picture from the top
constexpr int kListFromBottom = 220;      // the list's top edge above the bottom
constexpr int kListHeight = 185;
constexpr int kButtonFromBottom = 30;     // the button's top edge above the bottom
constexpr QSize kButtonSize{80, 24};
constexpr int kPictureWidthLess = 31;     // the picture area: (width − 31) × (height − 240)
constexpr int kPictureHeightLess = 240;
constexpr QSize kMinimumSize{500, 400};
constexpr int kPollMs = 40;               // how often the window looks for new thumbnails

// Where the owner remembers its open comparison (a dynamic property), so that opening another
// closes this one first.
constexpr char kOpenComparison[] = "corvatoImageCompare";

constexpr int kThumbnailRole = Qt::UserRole;
constexpr int kProfileRole = Qt::UserRole + 1;

QString ItemLabel(int profile) {
    return profile == 0 ? QString::fromUtf8("元画像") : QString::number(profile);
}

// A copy of `picture` filtered with `profile` (0: as it is).
Ref<Bitmap24> Filtered(const Bitmap24& picture, int profile, FilterParams params) {
    auto copy = Ref<Bitmap24>::Adopt(CreateBitmap24FromBits(picture.GetBits(), picture.Width(), picture.Height()));
    if (copy && profile != 0) ApplyFilterProfile(*copy, profile, params);
    return copy;
}

}  // namespace

ImageCompareDialog::ImageCompareDialog(QWidget* owner, QObject* receiver, Ref<Bitmap24> picture, FilterParams params,
                                       int profileInUse)
    : QWidget(nullptr, Qt::Window),
      owner_(owner),
      receiver_(receiver),
      picture_(std::move(picture)),
      params_(params),
      profileInUse_(profileInUse) {
    setWindowTitle(QString::fromUtf8("画像比較"));
    setMinimumSize(kMinimumSize);
    // The whole window is painted in paintEvent; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    list_ = new QListWidget(this);
    list_->setViewMode(QListView::IconMode);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMovement(QListView::Static);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(false);
    list_->setResizeMode(QListView::Adjust);
    list_->hide();
    ok_ = new QPushButton(QString::fromUtf8("了解"), this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] {
        accepted_ = true;
        close();
    });
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item != nullptr) ProfileChosen(item->data(kProfileRole).toInt());
    });
    connect(list_, &QListWidget::itemDoubleClicked, ok_, &QPushButton::click);

    if (owner_) {
        owner_->setEnabled(false);
        owner_->setProperty(kOpenComparison, QVariant::fromValue<QObject*>(this));
        connect(owner_, &QObject::destroyed, this, &QObject::deleteLater);
        // On top of the owner's window without being its child: a disabled parent would disable it.
        if (QWidget* frame = owner_->window(); frame->windowHandle() != nullptr) {
            winId();
            if (windowHandle() != nullptr) windowHandle()->setTransientParent(frame->windowHandle());
        }
    }

    if (!picture_ || picture_->Width() <= 0 || picture_->Height() <= 0) return;
    filtered_ = Filtered(*picture_, profileInUse_, params_);
    shownProfile_ = profileInUse_;
    setCursor(Qt::WaitCursor);
    list_->setIconSize(CompareThumbnailSize(picture_->Width(), picture_->Height()));
    worker_ = std::make_unique<CompareWorker>(*picture_, params_, kKestrinProfileCount);
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &ImageCompareDialog::PollThumbnails);
    poll_->start();
}

ImageCompareDialog::~ImageCompareDialog() {
    Finish(accepted_);
}

void ImageCompareDialog::AddThumbnail(int profile, const QImage& thumbnail) {
    if (finished_) return;
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)), ItemLabel(profile));
    item->setData(kThumbnailRole, thumbnail);
    item->setData(kProfileRole, profile);
    item->setTextAlignment(Qt::AlignHCenter);
    // Neither the first item, which the list makes current by itself (and would make current again
    // when it gains the focus with none), nor marking the profile in use is a choice of the user's:
    // nothing is sent for them.
    const QSignalBlocker quiet(list_);
    list_->addItem(item);
    if (profile == profileInUse_ || list_->count() == 1) {
        list_->setCurrentItem(item);
        list_->scrollToItem(item);
    }
    if (list_->isHidden()) {
        list_->show();
        list_->setFocus();
    }
}

void ImageCompareDialog::PollThumbnails() {
    if (!worker_ || finished_) return;
    const bool ended = worker_->Finished();  // before taking: what was made before it ended is taken
    for (const CompareWorker::Thumbnail& t : worker_->TakeThumbnails()) AddThumbnail(t.profile, t.picture);
    if (!ended) return;
    poll_->stop();
    thumbnailsDone_ = true;
    unsetCursor();
}

void ImageCompareDialog::ProfileChosen(int profile) {
    if (finished_) return;
    if (receiver_) PostWindowMessage(receiver_, kPmSelectProfile, static_cast<std::uintptr_t>(EncodeProfileNumber(profile)));
    if (picture_ && profile != shownProfile_) {
        filtered_ = Filtered(*picture_, profile, params_);
        fitted_ = {};
        shownProfile_ = profile;
        update();
    }
}

void ImageCompareDialog::Finish(bool keepChoice) {
    if (finished_) return;
    finished_ = true;
    if (poll_) poll_->stop();
    if (worker_) worker_->Stop();
    unsetCursor();
    if (!keepChoice && receiver_)
        PostWindowMessage(receiver_, kPmSelectProfile, static_cast<std::uintptr_t>(EncodeProfileNumber(profileInUse_)));
    if (owner_) {
        owner_->setEnabled(true);
        if (owner_->property(kOpenComparison).value<QObject*>() == this) owner_->setProperty(kOpenComparison, QVariant());
    }
}

void ImageCompareDialog::closeEvent(QCloseEvent* event) {
    Finish(accepted_);
    event->accept();
}

void ImageCompareDialog::resizeEvent(QResizeEvent* event) {
    const int w = width(), h = height();
    list_->setGeometry(kMargin, h - kListFromBottom, w - 2 * kMargin, kListHeight);
    ok_->setGeometry((w - kButtonSize.width()) / 2, h - kButtonFromBottom, kButtonSize.width(), kButtonSize.height());
    fitted_ = {};
    QWidget::resizeEvent(event);
}

QRect ImageCompareDialog::PictureArea() const {
    const QRect area(kMargin, kMargin, width() - kPictureWidthLess, height() - kPictureHeightLess);
    if (!filtered_ || area.width() <= 0 || area.height() <= 0) return {};
    // As large as fits, proportions kept, centred.
    const QSize size = QSize(filtered_->Width(), filtered_->Height()).scaled(area.size(), Qt::KeepAspectRatio);
    if (size.isEmpty()) return {};
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

void ImageCompareDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    const QRect area = PictureArea();
    if (area.isEmpty()) return;
    if (!fitted_ || fitted_->Width() != area.width() || fitted_->Height() != area.height()) {
        fitted_ = Ref<Bitmap24>::Adopt(CreateBitmap24());
        if (!fitted_ || fitted_->Create(area.width(), area.height()) != 1) {
            fitted_ = {};
            return;
        }
        DrawScaled(*fitted_, *filtered_);
    }
    PaintBottomUp(painter, area.topLeft(), *fitted_);
}

ImageCompareDialog* OpenImageCompare(QWidget* owner, QObject* receiver, Ref<Bitmap24> picture, FilterParams params,
                                     int profileInUse) {
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0) {
        ShowMessage(owner, QString::fromUtf8("画像ファイルを選択してください"), MessageIcon::kNone);
        return nullptr;
    }
    if (owner) {
        if (auto* open = qobject_cast<ImageCompareDialog*>(owner->property(kOpenComparison).value<QObject*>())) open->close();
    }
    auto* dialog = new ImageCompareDialog(owner, receiver, std::move(picture), params, profileInUse);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->showMaximized();
    return dialog;
}

}  // namespace corvato
