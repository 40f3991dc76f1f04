// The frame-info texts and the string table's formats.
#include "frame_info.h"
#include "snapshot_strings.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace snapshot {
namespace {

// The angles below are built from π so that 45°, 180° and the exact half-tenth cases land where
// the rounding rule is tested.
constexpr double kPi = std::numbers::pi;

TEST(FrameInfo, AnglesAreRoundedHalfUpToTenthsOfADegree) {
    struct Case {
        double angle;
        bool direction;
        const char* text;
    };
    // Each text is six characters wide, right-aligned, with one decimal. With direction set, an
    // angle above π is shown as angle − 2π: π + 0.01 rad is 180.573°, less 360 gives −179.427,
    // shown as "-179.4". Rounding is half up, so −0.05° gives 0.0, and 2π − 1e-9 becomes a tiny
    // negative that also shows "   0.0".
    const Case cases[] = {
        {0, false, "   0.0"},
        {kPi / 4, false, "  45.0"},
        {0.5235987755982989, false, "  30.0"},
        {2.2689280275926285, false, " 130.0"},
        {0.5, true, "  28.6"},
        {kPi / 3600, false, "   0.1"},    // exactly 0.05°: half up
        {-kPi / 3600, true, "   0.0"},    // −0.05°: half up, not away from zero
        {-0.1, true, "  -5.7"},
        {kPi, true, " 180.0"},            // π itself is not above π
        {kPi + 0.01, true, "-179.4"},     // above π: shown as the direction − 2π
        {kPi + 0.01, false, " 180.6"},    // a field of view is never turned round
        {2 * kPi - 1e-9, true, "   0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(AngleText(c.angle, c.direction), QString::fromUtf8(c.text));
    }
}

TEST(FrameInfo, FillsTheTwoInfoTexts) {
    // The horizontal direction 2π − 0.5 is above π, so it shows as −0.5 rad, −28.6°. Each line is
    // a label, ": " and the six-character angle text, followed by a degree sign.
    EXPECT_EQ(DirectionInfoText(2 * kPi - 0.5, 0.1, kPi / 4),
              QString::fromUtf8("水平方角　:  -28.6°\n垂直方角　:    5.7°\n水平視野角:   45.0°"));
    EXPECT_EQ(FieldOfViewInfoText(kPi / 2, kPi / 3), QString::fromUtf8("水平視野角:   90.0°\n垂直視野角:   60.0°"));
}

TEST(FrameInfo, UndefinedAnglesStillGiveAText) {
    // NaN, infinity and 1e300 have no sensible degree value; the only promise is that some text
    // comes back.
    EXPECT_FALSE(AngleText(std::nan(""), true).isEmpty());
    EXPECT_FALSE(AngleText(INFINITY, false).isEmpty());
    EXPECT_FALSE(AngleText(1e300, true).isEmpty());
}

TEST(SnapshotStringTable, HoldsEveryTextTheLibraryShows) {
    const int ids[] = {101,   102,   103,   104,   105,   106,   107,   108,   109,   110,   201,
                       301,   302,   303,   304,   305,   306,   307,   401,   402,   501,   503,
                       601,   602,   1001,  1002,  1003,  10001, 10002, 10003, 10004, 10005, 10006,
                       10007, 10008, 10009, 10010, 10011, 10016, 10017, 10018};
    // Each listed id is one the library asks for; an id not in the table, such as 999, gives an
    // empty text.
    for (int id : ids) EXPECT_FALSE(SnapshotText(id).isEmpty()) << id;
    EXPECT_TRUE(SnapshotText(999).isEmpty());
}

TEST(SnapshotStringTable, FormatsTakeTheArgumentsTheirCallersGive) {
    // The print error format takes one integer, here 4105, through the C-style asprintf, so the
    // stored text has to stay a printf format.
    EXPECT_EQ(QString::asprintf(SnapshotText(snapshot_string::kPrintDialogError).toUtf8().constData(), 4105),
              QString::fromUtf8("印刷画面の表示処理でエラー(4105)が発生しました。\n"
                                "プリンタが正しく設定されてることを確認してください。"));
    EXPECT_EQ(SnapshotText(snapshot_string::kDirectionInfo).count("%s"), 3);
    EXPECT_EQ(SnapshotText(snapshot_string::kFieldOfViewInfo).count("%s"), 2);
    EXPECT_EQ(SnapshotText(snapshot_string::kLoadingFile).count("%s"), 1);
    EXPECT_EQ(SnapshotText(snapshot_string::kPrintDocumentName), QString::fromUtf8("%s - パノラマ印刷"));
    EXPECT_EQ(SnapshotText(snapshot_string::kPictureReduced),
              QString::fromUtf8("最大サイズを越えたため、画像が縮小されました。"));
    // The save filter: label and patterns alternate, the list ends with a separator.
    const QStringList filter = SnapshotText(snapshot_string::kSaveFilter).split('|');
    // Five parts: two label-and-pattern pairs, then the empty piece after the closing separator.
    ASSERT_EQ(filter.size(), 5);
    EXPECT_EQ(filter[1], "*.bmp");
    EXPECT_EQ(filter[3], "*.jpg;*.jpeg");
    EXPECT_TRUE(filter[4].isEmpty());
}

}  // namespace
}  // namespace snapshot
