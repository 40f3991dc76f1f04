// The image comparison window, driven through its list and button under the offscreen platform.
#include "image_compare_dialog.h"

#include "corvato_strings.h"
#include "dialog_messages.h"
#include "dib_image.h"
#include "filter_step.h"
#include "filter_view.h"
#include "kestrin_profiles.h"
#include "window_message.h"

#include "event_pump.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <chrono>
#include <vector>

namespace {

// Stands in for the settings panel: keeps every profile number it is sent.
class ProfileReceiver : public QObject {
public:
    // Each kPmSelectProfile message's wParam is appended in arrival order; tests compare the whole
    // vector, so an extra or duplicated message makes them fail.
    std::vector<int> received;  // the values as sent, still encoded

protected:
    // Consumes only window messages whose id is kPmSelectProfile and records their wParam. Other
    // message ids, and events for which MessageOf gives null, go on to QObject::event unchanged.
    bool event(QEvent* e) override {
        if (const WindowMessage* m = MessageOf(e); m != nullptr && m->id == corvato::kPmSelectProfile) {
            received.push_back(static_cast<int>(m->wParam));
            e->accept();
            return true;
        }
        return QObject::event(e);
    }
};

// Builds a w × h 24-bit picture with a different gradient in each channel, so scaling or filtering
// changes show up in comparisons. Each pixel is three bytes at x * 3 in its row; for x = 50, y =
// 10 the bytes are 20 + 250 % 200 = 70, 10 + 30 = 40 and 60.
Ref<Bitmap24> Picture(int w, int h) {
    auto p = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_EQ(p->Create(w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = p->GetRows()[y] + x * 3;
            px[0] = static_cast<std::uint8_t>(20 + (x * 5) % 200);
            px[1] = static_cast<std::uint8_t>(10 + (y * 3) % 230);
            px[2] = static_cast<std::uint8_t>((x + y) % 256);
        }
    return p;
}

// The list's item for `profile`, or null.
QListWidgetItem* ItemOf(const corvato::ImageCompareDialog& d, int profile) {
    // Scans the items in order and matches the profile stored under Qt::UserRole + 1, not the row,
    // so it does not depend on list order. The first match is returned.
    for (int i = 0; i < d.List()->count(); ++i)
        if (d.List()->item(i)->data(Qt::UserRole + 1).toInt() == profile) return d.List()->item(i);
    return nullptr;
}

// Pumps events until the list has one item per profile and the dialog reports its thumbnail work
// done. Returns false if PumpUntil gives up first.
bool AllThumbnails(const corvato::ImageCompareDialog& d) {
    return PumpUntil([&] { return d.List()->count() == corvato::kKestrinProfileCount && d.ThumbnailsDone(); });
}

// Thumbnails fit within 150 × 150 and keep the aspect ratio: 300 × 200 scales by 0.5 to 150 × 100,
// and 40 × 30 is enlarged to 150 × 112 (30 · 150 / 40 = 112.5, truncated). When a side would come
// out non-positive (1000 × 3 gives 0.45) or the input has a zero or negative side, the result is
// the full 150 × 150 square.
TEST(CompareDialog, ThumbnailSizes) {
    struct Case {
        int w, h;
        QSize expected;
    };
    const Case cases[] = {
        {300, 200, {150, 100}},  {200, 300, {100, 150}}, {1024, 683, {150, 100}},
        {150, 150, {150, 150}},  {40, 30, {150, 112}},    {1000, 3, {150, 150}},  // 0.45 high: not positive
        {0, 100, {150, 150}},    {-5, -5, {150, 150}},
    };
    for (const Case& c : cases) EXPECT_EQ(corvato::CompareThumbnailSize(c.w, c.h), c.expected) << c.w << "×" << c.h;
}

// Each list item's image is compared for exact equality with a reference the test builds itself:
// the picture scaled into 150 × 100, then filtered by that profile, with profile 0 left
// unfiltered.
TEST(CompareDialog, EveryProfileArrivesAsTheScaledPictureFilteredDirectly) {
    QWidget owner;
    ProfileReceiver receiver;
    const auto picture = Picture(300, 200);
    // The same measured params feed both the dialog and the references, so any mismatch comes from
    // the dialog's own pipeline.
    const FilterParams params = corvato::MeasureFilterArea(*picture, {});
    // The last argument, 6, is the profile in use; it is expected to be the current item once the
    // thumbnails are in.
    corvato::ImageCompareDialog d(&owner, &receiver, picture, params, 6);
    EXPECT_TRUE(d.List()->isHidden());  // until the first thumbnail arrives
    d.show();
    ASSERT_TRUE(AllThumbnails(d));
    EXPECT_FALSE(d.List()->isHidden());

    for (int profile = 0; profile < corvato::kKestrinProfileCount; ++profile) {
        QListWidgetItem* item = d.List()->item(profile);
        ASSERT_NE(item, nullptr) << profile;
        EXPECT_EQ(item->data(Qt::UserRole + 1).toInt(), profile);
        // Profile 0 is labelled as the original picture; every other profile is labelled with its
        // number.
        EXPECT_EQ(item->text(), profile == 0 ? QString::fromUtf8("元画像") : QString::number(profile));

        auto expected = Ref<Bitmap24>::Adopt(CreateBitmap24());
        ASSERT_EQ(expected->Create(150, 100), 1);
        corvato::DrawScaled(*expected, *picture);
        // Each profile starts from a fresh copy of params, so nothing written into p while
        // filtering one profile carries over to the next.
        FilterParams p = params;
        if (profile != 0) {
            ASSERT_TRUE(corvato::ApplyFilterProfile(*expected, profile, p));
        }
        QImage expectedImage;
        // The list holds top-down RGB32 QImages, so the reference is converted the same way before
        // the == comparison.
        CopyTopDownRgb32(*expected, expectedImage);
        const QImage got = item->data(Qt::UserRole).value<QImage>();
        EXPECT_EQ(got.size(), QSize(150, 100)) << profile;
        EXPECT_TRUE(got == expectedImage) << "profile " << profile;
    }
    // The profile in use is marked, without telling the panel anything.
    EXPECT_EQ(d.List()->currentItem(), d.List()->item(6));
    // Pumping briefly lets any queued message arrive before the test checks that marking the
    // initial item sent nothing.
    PumpFor(20);
    EXPECT_TRUE(receiver.received.empty());
}

// Choosing an item sends the panel kPmSelectProfile with the profile encoded as (profile + 13) mod
// 17. For example, profile 16 gives 29 mod 17 = 12 and profile 0 gives 13. Choosing also updates
// ShownProfile.
TEST(CompareDialog, ChoosingAThumbnailTellsThePanelInItsEncoding) {
    QWidget owner;
    ProfileReceiver receiver;
    const auto picture = Picture(120, 90);
    corvato::ImageCompareDialog d(&owner, &receiver, picture, corvato::MeasureFilterArea(*picture, {}), 0);
    d.resize(600, 500);
    d.show();
    ASSERT_TRUE(AllThumbnails(d));
    struct Case {
        int profile;
        int sent;  // (profile + 13) mod 17
    };
    const Case cases[] = {{4, 0}, {5, 1}, {16, 12}, {0, 13}, {3, 16}};
    for (const Case& c : cases) {
        receiver.received.clear();
        d.List()->setCurrentItem(ItemOf(d, c.profile));
        // The message may be delivered through the event loop, so the test waits for it instead of
        // checking straight away.
        ASSERT_TRUE(PumpUntil([&] { return !receiver.received.empty(); })) << c.profile;
        EXPECT_EQ(receiver.received, std::vector<int>{c.sent}) << c.profile;
        EXPECT_EQ(d.ShownProfile(), c.profile);
    }
    // 了解 keeps the last choice: nothing more is sent.
    receiver.received.clear();
    // Clicking 了解 hides the dialog and re-enables the owner without sending the chosen profile
    // again.
    d.OkButton()->click();
    PumpFor(20);
    EXPECT_TRUE(receiver.received.empty());
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(owner.isEnabled());
}

// After profile 2 is chosen, closing by the frame or destroying the dialog sends the in-use
// profile 7 after the choice, restoring it. A double-click counts as 了解 and sends only the choice.
TEST(CompareDialog, ClosingOtherwisePutsBackTheProfileInUseAndFreesTheOwner) {
    enum class Way { kClose, kDestroy, kDoubleClick };
    struct Case {
        const char* what;
        Way way;
        bool putsBack;
    };
    const Case cases[] = {
        {"closed by the frame", Way::kClose, true},
        {"destroyed", Way::kDestroy, true},
        {"double-click is 了解", Way::kDoubleClick, false},
    };
    for (const Case& c : cases) {
        QWidget owner;
        owner.show();
        ProfileReceiver receiver;
        const auto picture = Picture(80, 60);
        // The dialog is on the heap so the kDestroy case can delete it partway through. Owner and
        // receiver are fresh for each case.
        auto d = std::make_unique<corvato::ImageCompareDialog>(&owner, &receiver, picture,
                                                               corvato::MeasureFilterArea(*picture, {}), 7);
        d->show();
        // Showing the dialog disables its owner.
        EXPECT_FALSE(owner.isEnabled()) << c.what;
        EXPECT_TRUE(d->isEnabled()) << c.what;  // not dragged down with its disabled owner
        ASSERT_TRUE(AllThumbnails(*d)) << c.what;
        d->List()->setCurrentItem(ItemOf(*d, 2));
        switch (c.way) {
            case Way::kClose: d->close(); break;
            case Way::kDestroy: d.reset(); break;
            case Way::kDoubleClick: emit d->List()->itemDoubleClicked(ItemOf(*d, 2)); break;
        }
        PumpFor(20);
        const int chosen = corvato::EncodeProfileNumber(2), inUse = corvato::EncodeProfileNumber(7);
        const std::vector<int> expected = c.putsBack ? std::vector<int>{chosen, inUse} : std::vector<int>{chosen};
        EXPECT_EQ(receiver.received, expected) << c.what;
        EXPECT_TRUE(owner.isEnabled()) << c.what;
        // After reset d is null, so this visibility check only runs for the close and double-click
        // cases.
        if (d) {
            EXPECT_FALSE(d->isVisible()) << c.what;
        }
    }
}

// The list sits 15 px from each side, is 185 px tall and ends 35 px above the bottom. The 了解
// button's top is 30 px above the bottom and the button is centred horizontally. The picture is
// fitted at 4:1 into the area above.
TEST(CompareDialog, LayoutFollowsTheWindowSize) {
    QWidget owner;
    const auto picture = Picture(400, 100);
    // No receiver and default params: these layout checks send and receive no messages.
    corvato::ImageCompareDialog d(&owner, nullptr, picture, FilterParams{}, 0);
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("画像比較"));
    EXPECT_EQ(d.minimumSize(), QSize(500, 400));
    EXPECT_TRUE(d.isWindow());
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{500, 400}, Case{900, 700}, Case{1400, 500}}) {
        d.resize(c.w, c.h);
        d.show();
        PumpFor(10);
        ASSERT_EQ(d.size(), QSize(c.w, c.h));
        EXPECT_EQ(d.List()->geometry(), QRect(15, c.h - 220, c.w - 30, 185));
        const QRect button = d.OkButton()->geometry();
        EXPECT_EQ(button.top(), c.h - 30);
        // Centred to within a pixel: for a button from left to right, 2 · centre + 1 is about left
        // + right + 1, which equals the window width when both gaps are equal.
        EXPECT_LE(std::abs(button.center().x() * 2 + 1 - c.w), 1);
        EXPECT_EQ(d.OkButton()->text(), QString::fromUtf8("了解"));
        // The large picture: 4:1 into (w − 31) × (h − 240), centred; its pixels on the window.
        const QImage shot = d.grab().toImage();
        const int areaW = c.w - 31, areaH = c.h - 240;
        // For 500 × 400 the area is 469 × 160, so pw = min(469, 640) = 469 and ph = 117. For 1400
        // × 500 the area is 1369 × 260; the height limits, so pw = 1040 and ph = 260.
        const int pw = std::min(areaW, areaH * 4), ph = pw / 4;
        const QPoint middle(15 + areaW / 2, 15 + areaH / 2);
        EXPECT_NE(shot.pixelColor(middle), d.palette().button().color());
        // Two pixels above the picture's top edge must be plain background in the button colour.
        EXPECT_EQ(shot.pixelColor(middle.x(), 15 + (areaH - ph) / 2 - 2), d.palette().button().color());
        const int left = 15 + (areaW - pw) / 2;
        EXPECT_NE(shot.pixelColor(left + 2, middle.y()), d.palette().button().color());
        // When the picture fills the whole width (left == 15, as at 500 × 400) there is no side
        // gap to check.
        if (left > 15) {
            EXPECT_EQ(shot.pixelColor(left - 2, middle.y()), d.palette().button().color());
        }
    }
}

// A 3000 × 2000 picture keeps the worker busy. Destroying the dialog after 0, 5 or 30 ms of
// pumping must return within 3 s and re-enable the owner.
TEST(CompareDialog, DestroyingWhileTheWorkerRunsEndsQuickly) {
    QWidget owner;
    ProfileReceiver receiver;
    const auto picture = Picture(3000, 2000);  // each thumbnail reads six million pixels
    const FilterParams params = corvato::MeasureFilterArea(*picture, {});
    for (int delayMs : {0, 5, 30}) {
        auto d = std::make_unique<corvato::ImageCompareDialog>(&owner, &receiver, picture, params, 1);
        d->show();
        PumpFor(delayMs);
        const auto start = std::chrono::steady_clock::now();
        // Only the destruction is timed, so the limit bounds how long tearing down waits for the
        // worker.
        d.reset();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(3)) << delayMs;
        EXPECT_TRUE(owner.isEnabled());
        PumpFor(10);  // nothing may arrive for the window that is gone
    }
}

// With no picture, OpenImageCompare reports the message through the hook and returns null, leaving
// the owner enabled. With a picture, it opens maximised and disables the owner.
TEST(CompareDialog, OpeningFromThePanel) {
    QWidget owner;
    owner.show();
    ProfileReceiver receiver;
    std::vector<QString> messages;
    // The hook collects message-box text instead of showing a box; the previous hook is put back
    // at the end.
    const auto previous = corvato::SetMessageBoxHook(
        [&](QWidget*, const QString& text, corvato::MessageIcon) { messages.push_back(text); });

    EXPECT_EQ(corvato::OpenImageCompare(&owner, &receiver, {}, FilterParams{}, 0), nullptr);
    EXPECT_EQ(messages, std::vector<QString>{QString::fromUtf8("画像ファイルを選択してください")});
    EXPECT_TRUE(owner.isEnabled());

    const auto picture = Picture(64, 48);
    QPointer<corvato::ImageCompareDialog> first = corvato::OpenImageCompare(&owner, &receiver, picture, FilterParams{}, 3);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(owner.isEnabled());
    // Opening a second time closes and deletes the first dialog (its QPointer turns null). The
    // owner stays disabled on behalf of the second dialog until that one closes.
    QPointer<corvato::ImageCompareDialog> second = corvato::OpenImageCompare(&owner, &receiver, picture, FilterParams{}, 3);
    ASSERT_TRUE(second);
    EXPECT_TRUE(PumpUntil([&] { return first.isNull(); }));  // the first one closed and went
    EXPECT_FALSE(owner.isEnabled());                         // the second one still holds it
    EXPECT_TRUE(second->isVisible());
    second->close();
    EXPECT_TRUE(PumpUntil([&] { return second.isNull(); }));
    EXPECT_TRUE(owner.isEnabled());
    corvato::SetMessageBoxHook(previous);
}

}  // namespace
