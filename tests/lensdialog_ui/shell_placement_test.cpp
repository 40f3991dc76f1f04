// Where the dialog's frame goes and what the dialog keeps for the next time it opens.
#include "shell_fixture.h"

#include "event_pump.h"
#include "file_browser.h"
#include "frame_placement.h"
#include "lens/lens_model.h"
#include "lens_settings_store.h"
#include "dialog_messages.h"
#include "registry_key.h"
#include "settings_panel.h"
#include "window_message.h"

#include <QPushButton>

namespace shell_test {
namespace {

using corvato::FitFrame;
using corvato::FrameRect;

// One fitting case: a saved frame, or none, and the rectangle FitFrame must give for it.
struct FitCase {
    const char* label;
    std::optional<FrameRect> saved;
    FrameRect expected;
};

TEST(ShellFramePlacement, SavedFrameIsFittedIntoTheWorkArea) {
    const FrameRect area{0, 0, 1280, 1000};
    const int left = 30, top = 40;  // where the frame stands before it is placed
    // With nothing usable saved, the default frame is 600 × 740 and starts at (30, 40). A saved
    // frame that fits is kept as it is. A frame past an edge is moved back inside at its own size;
    // for example, 1000..1500 becomes 780..1280. A frame larger than the area is cut to the area's
    // edges.
    const FitCase cases[] = {
        {"nothing saved", std::nullopt, {30, 40, 630, 780}},
        {"right not past left", FrameRect{200, 100, 200, 500}, {30, 40, 630, 780}},
        {"right before left", FrameRect{300, 100, 100, 500}, {30, 40, 630, 780}},
        {"bottom before top", FrameRect{100, 500, 400, 100}, {30, 40, 630, 780}},
        {"fits as it is", FrameRect{100, 50, 700, 650}, {100, 50, 700, 650}},
        {"past the right edge", FrameRect{1000, 50, 1500, 450}, {780, 50, 1280, 450}},
        {"past the bottom edge", FrameRect{10, 900, 410, 1300}, {10, 600, 410, 1000}},
        {"wider than the area", FrameRect{100, 0, 1500, 400}, {0, 0, 1280, 400}},
        {"higher than the area", FrameRect{10, 20, 410, 1220}, {10, 0, 410, 1000}},
        {"left of and above the area", FrameRect{-50, -20, 350, 380}, {0, 0, 400, 400}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.label);
        const FrameRect got = FitFrame(c.saved, left, top, area);
        // Streams the four edges so that a failure shows the rectangle that came back.
        EXPECT_EQ(got, c.expected) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
    // The default height would run past the bottom: the frame starts at the top.
    EXPECT_EQ(FitFrame(std::nullopt, 30, 400, area), (FrameRect{30, 0, 630, 740}));
}

class ShellPlacement : public ShellFixture {};

// FrameLeft equals FrameRight (both 300), so the stored frame has no width and the dialog must
// fall back to the default size.
TEST_F(ShellPlacement, SavedFrameWithRightNotPastLeftOpensAtTheDefaultSize) {
    {
        // The key goes out of scope before the dialog opens, so the values are written before the
        // dialog reads them.
        CRegistryKey key;
        ASSERT_NE(key.Create(corvato::kCorvatoKey), 0);
        ASSERT_NE(key.SetDword("FrameLeft", 300), 0);
        ASSERT_NE(key.SetDword("FrameRight", 300), 0);
        ASSERT_NE(key.SetDword("FrameTop", 0), 0);
        ASSERT_NE(key.SetDword("FrameBottom", 500), 0);
    }
    auto dialog = OpenDialog(Setup());
    ASSERT_FALSE(dialog->SetUpFailed());
    // The placement is reached only by handling events, so the test pumps until the width matches
    // instead of reading it at once.
    ASSERT_TRUE(PumpUntil([&] { return dialog->frameGeometry().width() == corvato::kDefaultFrameWidth; }));
    EXPECT_EQ(dialog->frameGeometry().size(), QSize(corvato::kDefaultFrameWidth, corvato::kDefaultFrameHeight));
}

TEST_F(ShellPlacement, ClosingKeepsTheFrameAndTheNextDialogOpensThere) {
    QRect closedAt;
    {
        auto dialog = OpenDialog(Setup());
        ASSERT_FALSE(dialog->SetUpFailed());
        PumpFor(50);
        dialog->move(40, 30);
        dialog->resize(520, 610);
        PumpFor(20);
        closedAt = dialog->frameGeometry();
        // Closing through Cancel is enough to store the frame.
        dialog->CancelButton()->click();
    }
    const std::optional<FrameRect> saved = corvato::LoadFramePlacement();
    ASSERT_TRUE(saved.has_value());
    // The stored right and bottom edges are left + width and top + height, one past the last
    // pixel.
    EXPECT_EQ(*saved, (FrameRect{closedAt.left(), closedAt.top(), closedAt.left() + closedAt.width(),
                                 closedAt.top() + closedAt.height()}));
    auto again = OpenDialog(Setup());
    // Only the size is compared, because the reopened frame is fitted into the work area and may
    // move.
    ASSERT_TRUE(PumpUntil([&] { return again->frameGeometry().size() == closedAt.size(); }));
}

// A circle moved by the user is kept for its lens and placed again on the next photograph.
TEST_F(ShellPlacement, ChangedLensCircleIsStoredAndRestoredOnReopening) {
    const ShippedLens& fisheye = ShippedLensFile("fisheye-180.ivl");
    // Makes the fisheye the stored lens type, so each dialog opened afterwards starts with that
    // lens.
    ASSERT_TRUE(corvato::StoreLensSettings(fisheye.name, nullptr));
    const std::string photo = WritePhoto("circle.jpg", 320, 240, 3);
    {
        auto dialog = OpenDialog(Setup(photo));
        ASSERT_TRUE(WaitTakenIn(*dialog, photo));
        LensModel& lens = *dialog->State().lens;
        // Checks that 100 is not already the center, so a matching value after reopening shows
        // that it was restored.
        EXPECT_NE(lens.ptCenter.x, 100);
        lens.ptCenter.x = 100;
        lens.ptCenter.y = 90;
        lens.nRadiusOuter = 80;
        // Cancel rather than accept, so the circle is stored even when the user cancels.
        dialog->CancelButton()->click();
    }
    auto dialog = OpenDialog(Setup(photo));
    ASSERT_TRUE(WaitTakenIn(*dialog, photo));
    ASSERT_EQ(dialog->CurrentLens()->name, fisheye.name);
    const LensModel& lens = *dialog->State().lens;
    EXPECT_EQ(lens.ptCenter.x, 100);
    EXPECT_EQ(lens.ptCenter.y, 90);
    EXPECT_EQ(lens.nRadiusOuter, 80);
}

// Choosing another lens keeps the circle of the lens that was in use and takes the photograph in
// again under the new one.
TEST_F(ShellPlacement, LensChangeKeepsTheCircleOfTheLensInUse) {
    const ShippedLens& fisheye = ShippedLensFile("fisheye-180.ivl");
    const ShippedLens& round = ShippedLensFile("round-360.ivl");
    ASSERT_TRUE(corvato::StoreLensSettings(fisheye.name, nullptr));
    const std::string photo = WritePhoto("switch.jpg", 320, 240, 8);
    auto dialog = OpenDialog(Setup(photo));
    ASSERT_TRUE(WaitTakenIn(*dialog, photo));
    dialog->State().lens->ptCenter.x = 120;
    int roundIndex = -1;
    const auto& lenses = dialog->Panel()->Lenses();
    for (int i = 0; i < static_cast<int>(lenses.size()); ++i)
        if (lenses[i].name == round.name) roundIndex = i;
    ASSERT_GE(roundIndex, 0);
    // The new lens is given by its index in the panel's list, passed as the message's lParam.
    PostWindowMessage(dialog.get(), corvato::kUmLensChanged, 0, roundIndex);
    ASSERT_TRUE(PumpUntil([&] { return dialog->State().lensInfo.name == round.name; }));
    EXPECT_EQ(dialog->State().viewType, 3);
    EXPECT_EQ(dialog->State().photoPath, photo);
    // The stored lens type is still the fisheye right after the switch.
    EXPECT_EQ(corvato::StoredLensType(), fisheye.name);
    LensInfo fisheyeInfo;
    fisheyeInfo.path = LensFolder() + "/" + fisheye.file;
    fisheyeInfo.name = fisheye.name;
    // The center is stored as a fraction of the photograph's width: 120 / 320 = 0.375.
    EXPECT_DOUBLE_EQ(corvato::LoadLensSettingsFor(fisheyeInfo).centerX, 120.0 / 320.0);
}

}  // namespace
}  // namespace shell_test
