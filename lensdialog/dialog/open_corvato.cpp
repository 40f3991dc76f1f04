#include "open_corvato.h"

#include "corvato_strings.h"
#include "credit_mark_art.h"
#include "dialog_messages.h"
#include "dynamic_library.h"
#include "file_browser.h"
#include "image_compare_dialog.h"
#include "player.h"
#include "settings_panel.h"
#include "window_message.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

namespace corvato {

namespace {

// Room for one row of thumbnail tiles with the fields below them, and for the photograph page.
constexpr int kFilesMinimumHeight = 160;
constexpr int kPagesMinimumHeight = 300;

// The library's own folder, where its lens information files lie beside it.
std::string LibraryFolder() {
    static const int anchor = 0;
    return ModuleFolder(&anchor);
}

}  // namespace

COpenCorvato::COpenCorvato(QWidget* parent, DialogSetup setup) : QDialog(parent), setup_(std::move(setup)) {
    if (setup_.limits.first <= 0) setup_.limits.first = 800;
    if (setup_.limits.second <= 0) setup_.limits.second = 800;
    setWindowTitle(QString::fromUtf8("ファイルを選択してください"));
    loader_ = new LoaderThread(this, setup_.decoder);
    creditMark_ = DrawCreditMark();
    setUpFailed_ = !SetUp();
}

COpenCorvato::~COpenCorvato() {
    Finish();
    Player::DestroyPlayer(player_);
    player_ = nullptr;
    StopLoader();
    delete loader_;
    loader_ = nullptr;
    // Whatever is still queued for this window dies with it; the photographs among it carry a
    // reference each that must be given back.
    closing_ = true;
    QCoreApplication::sendPostedEvents(this, MessageEvent::kType);
    state_ = LensPhotoState{};
}

bool COpenCorvato::SetUp() {
    browser_ = new FileBrowser(this);
    browser_->SetFilterText(CorvatoStrings().Text(corvato_string::kFileFilter));
    acceptButton_ = new QPushButton(CorvatoStrings().Text(corvato_string::kAcceptButton), this);
    cancelButton_ = new QPushButton(QString::fromUtf8("キャンセル"), this);
    acceptButton_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(acceptButton_);
    buttons->addWidget(cancelButton_);
    // The files above, the pages below, and a bar between them that the user may drag: a whole
    // row of thumbnails shows at the default size, and either half can be given more room.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    auto* top = new QWidget(split);
    browser_->setParent(top);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->addWidget(browser_, 1);
    topColumn->addLayout(buttons);
    auto* bottom = new QWidget(split);
    tabs_ = new QTabBar(bottom);
    pages_ = new QWidget(bottom);
    pages_->installEventFilter(this);
    auto* bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->addWidget(tabs_);
    bottomColumn->addWidget(pages_, 1);
    split->addWidget(top);
    split->addWidget(bottom);
    // The pages place their children by hand and so ask for no room themselves: give them theirs.
    bottom->setMinimumHeight(kPagesMinimumHeight);
    top->setMinimumHeight(kFilesMinimumHeight);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({2 * kFilesMinimumHeight, 3 * kFilesMinimumHeight});
    auto* column = new QVBoxLayout(this);
    column->addWidget(split);

    panel_ = new SettingsPanel(this, pages_);
    if (panel_ == nullptr) {
        Fail(QStringLiteral("create ImagePreview window for LENS-VIEW failed."));
        return false;
    }
    player_ = Player::CreatePlayer(pages_, 0, 0, 0, 0);
    if (player_ == nullptr) {
        Fail(QStringLiteral("create player window failed."));
        return false;
    }
    player_->ShowInfo(false);
    AddPages();
    const std::string folder = setup_.lensFolder.empty() ? LibraryFolder() : setup_.lensFolder;
    // Without a single lens no photograph could be taken in; the dialog would only pretend.
    if (!panel_->ReadLensInformation(folder) || panel_->Lenses().empty()) {
        Fail(CorvatoStrings().Text(corvato_string::kLensFilesUnreadable));
        return false;
    }

    connect(browser_, &FileBrowser::selectionChanged, this, &COpenCorvato::OnSelectionChanged);
    connect(browser_, &FileBrowser::fileActivated, this, [this] { OnAccept(); });
    connect(acceptButton_, &QPushButton::clicked, this, [this] { OnAccept(); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(panel_, &SettingsPanel::compareRequested, this, [this] {
        OpenImageCompare(this, panel_, panel_->ComparisonPicture(), panel_->ViewFilterParams(), panel_->FilterProfile());
    });
    if (!setup_.initialDir.empty()) browser_->SetFolder(QString::fromStdString(setup_.initialDir));
    if (!setup_.fileName.empty()) browser_->SelectFile(QString::fromStdString(setup_.fileName));
    LayOutPages();
    PostWindowMessage(this, kUmRestorePlacement);
    return true;
}

void COpenCorvato::Fail(const QString& text) { ShowMessage(this, text, MessageIcon::kStop); }

int COpenCorvato::Run() {
    if (setUpFailed_) return 2;
    return exec() == QDialog::Accepted ? 1 : 2;
}

const LensInfo* COpenCorvato::CurrentLens() const {
    const auto& lenses = panel_->Lenses();
    return lensIndex_ >= 0 && lensIndex_ < static_cast<int>(lenses.size()) ? &lenses[lensIndex_] : nullptr;
}

void COpenCorvato::done(int result) {
    Finish();
    QDialog::done(result);
}

// What closing keeps for the next time: the lens in use with its circle, and the frame's place.
void COpenCorvato::Finish() {
    if (finished_ || setUpFailed_) return;
    finished_ = true;
    StoreLensSettings();
    SavePlacement();
}

bool COpenCorvato::event(QEvent* event) {
    const WindowMessage* message = MessageOf(event);
    if (message == nullptr) return QDialog::event(event);
    event->accept();
    if (message->id == kUmPhotoLoaded) {
        auto* picture = reinterpret_cast<Bitmap24*>(message->wParam);
        if (closing_ || droppingPhotos_) {
            if (picture != nullptr) picture->Release();
        } else {
            OnPhotoLoaded(picture);
        }
        return true;
    }
    if (closing_) return true;
    switch (message->id) {
        case kUmMakePreview: MakePreview(); break;
        case kUmLensChanged: OnLensChanged(static_cast<int>(message->lParam)); break;
        case kUmRestorePlacement: RestorePlacement(); break;
        default: return QDialog::event(event);
    }
    return true;
}

bool COpenCorvato::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pages_ && event->type() == QEvent::Resize) LayOutPages();
    return QDialog::eventFilter(watched, event);
}

}  // namespace corvato
