// The dialog's two pages under the tab bar and the place of its frame.
#include "open_corvato.h"

#include "corvato_strings.h"
#include "dialog_messages.h"
#include "frame_placement.h"
#include "player.h"
#include "settings_panel.h"

#include <QScreen>
#include <QTabBar>

namespace corvato {

namespace {

constexpr int kPageMargin = 8;
constexpr int kPlayerMargin = 24;  // above and below the preview, as the page frames it

}  // namespace

void COpenCorvato::AddPages() {
    tabs_->addTab(CorvatoStrings().Text(corvato_string::kTabPhoto));
    tabs_->addTab(CorvatoStrings().Text(corvato_string::kTabPanoramaPreview));
    tabs_->setCurrentIndex(0);
    // A tab bar that is not shown yet keeps its new size to itself; its layout must ask again.
    tabs_->updateGeometry();
    connect(tabs_, &QTabBar::currentChanged, this, &COpenCorvato::OnTabChanged);
}

void COpenCorvato::LayOutPages() {
    if (panel_ == nullptr || player_ == nullptr) return;
    const QRect page = pages_->rect().adjusted(kPageMargin, kPageMargin, -kPageMargin, -kPageMargin);
    QWidget* playerWindow = player_->GetWindow();
    if (tabs_->currentIndex() == 1) {
        panel_->hide();
        panel_->setGeometry(0, 0, 0, 0);
        if (state_.viewType == 0) return;
        const QRect area = page.adjusted(0, kPlayerMargin, 0, -kPlayerMargin);
        player_->Move(area.x(), area.y(), area.width(), area.height());
        player_->SetActive(true);
        player_->Redraw();
        player_->SetUserValue(0);
        player_->SetSharp(true);
        if (playerWindow != nullptr) {
            playerWindow->show();
            playerWindow->raise();
        }
        return;
    }
    panel_->setGeometry(page);
    panel_->show();
    panel_->raise();
    if (playerWindow != nullptr) playerWindow->hide();
    player_->SetActive(false);
    player_->Move(0, 0, 0, 0);
}

void COpenCorvato::OnTabChanged(int index) {
    LayOutPages();
    if (index == 1) PostWindowMessage(this, kUmMakePreview, 0, lensIndex_);
}

// An ordinary photograph has no panorama to look around in: its lens takes the preview page away.
void COpenCorvato::ShowPreviewTab(bool shown) {
    if (!shown && tabs_->count() > 1) {
        tabs_->removeTab(1);
    } else if (shown && tabs_->count() == 1) {
        const QSignalBlocker quiet(tabs_);
        tabs_->insertTab(1, CorvatoStrings().Text(corvato_string::kTabPanoramaPreview));
    }
    tabs_->update();
}

void COpenCorvato::RestorePlacement() {
    if (finished_) return;
    const QScreen* where = screen();
    if (where == nullptr) return;
    const QRect area = where->availableGeometry();
    const FrameRect workArea{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    const QRect frame = frameGeometry();
    const FrameRect placed = FitFrame(LoadFramePlacement(), frame.left(), frame.top(), workArea);
    // The frame's edges around the client area stay as they are.
    const int extraWidth = frame.width() - width();
    const int extraHeight = frame.height() - height();
    move(placed.left, placed.top);
    resize(placed.Width() - extraWidth, placed.Height() - extraHeight);
    show();
}

void COpenCorvato::SavePlacement() {
    if (!isVisible()) return;  // a frame never shown has no place worth keeping
    const QRect frame = frameGeometry();
    SaveFramePlacement({frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()});
}

}  // namespace corvato
