// The exported entry: what it does with the caller's record whatever the user chooses.
#include "shell_fixture.h"

#include "lens/lens_image.h"
#include "open_lens_file.h"
#include "picture/bitmap.h"
#include "record/panorama.h"

#include <QApplication>
#include <QTimer>

#include <cstring>

namespace shell_test {
namespace {

class ShellEntry : public ShellFixture {};

TEST_F(ShellEntry, NullRecordReturnsCancelWithoutADialog) {
    bool dialogSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { dialogSeen = dialogSeen || QApplication::activeModalWidget(); });
    watch.start(1);
    EXPECT_EQ(Corvato::DoModalOpenLensFile(nullptr, "", 4, nullptr, 6000, 6000, ""), 2);
    QApplication::processEvents();
    EXPECT_FALSE(dialogSeen);
    EXPECT_TRUE(messages_.isEmpty());
}

// The user cancels a dialog opened on a record that still holds the objects of an earlier call:
// the record gives them back all the same, and its lens kind stays.
TEST_F(ShellEntry, ReusedRecordReleasesItsObjectsEvenWhenTheUserCancels) {
    auto photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_NE(photo->Create(8, 8), 0);
    auto lensImage = Ref<LensImage>::Adopt(CreateLensImage(photo.get()));
    auto panorama = Ref<Panorama>::Adopt(CreatePanorama(4, 2));
    ASSERT_TRUE(lensImage && panorama);
    Corvato::COpenLensFile record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.szPathName, "/earlier/photo.jpg");
    record.pLensImage = Retained(lensImage.get());
    record.pPanorama = Retained(panorama.get());
    record.nViewType = 3;
    ASSERT_EQ(lensImage->RefCount(), 2);

    // Cancel whatever dialog comes up; the timer stops with the test.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    cancel.start(20);
    EXPECT_EQ(Corvato::DoModalOpenLensFile(nullptr, "", 4, &record, 0, 0, ""), 2);
    EXPECT_EQ(lensImage->RefCount(), 1);
    EXPECT_EQ(panorama->RefCount(), 1);
    EXPECT_EQ(record.pLensImage, nullptr);
    EXPECT_EQ(record.pLens, nullptr);
    EXPECT_EQ(record.pPanorama, nullptr);
    EXPECT_EQ(record.szPathName[0], '\0');
    EXPECT_EQ(record.nViewType, 3);
}

}  // namespace
}  // namespace shell_test
