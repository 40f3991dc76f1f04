// The snapshot library is bound when the view is created: found, its three entry points are known;
// missing, a message says so once and the view works all the same.
#include "app_test_support.h"
#include "document/oskerra_doc.h"
#include "document_pictures.h"
#include "event_pump.h"
#include "main_frame.h"
#include "snapshot_binding.h"

#include <QTemporaryDir>

#include <memory>

namespace {

using oskerra::CMainFrame;
using oskerra::SnapShotBinding;

// Each frame gets the snapshot folders from the test through ViewOptions, so the lookup searches
// only those folders. The lens-file opener uses the fake dialog and a fixed program folder.
class SnapShotBindingTest : public CleanSettingsTest {
protected:
    std::unique_ptr<CMainFrame> MakeFrame(std::vector<std::string> folders) {
        oskerra::ViewOptions options;
        options.snapshotFolders = std::move(folders);
        return std::make_unique<CMainFrame>(std::make_unique<oskerra::LensFileOpener>("/opt/ombrina/bin", dialog.Function()),
                                            nullptr, std::move(options));
    }
    FakeLensDialog dialog;
    // A folder that exists but holds no library, used as a folder where the search misses.
    QTemporaryDir empty;
};

TEST_F(SnapShotBindingTest, WithoutTheLibraryTheMessageShowsOnceAndTheViewStillWorks) {
    MessageRecorder messages;
    // Both folders lack the library, yet exactly one message appears. A missed folder therefore
    // produces no message of its own.
    auto frame = MakeFrame({empty.path().toStdString(), empty.path().toStdString() + "/../lib"});
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], QStringLiteral("SnapShot.dllがロードできませんでした。"));
    const SnapShotBinding& binding = frame->View()->SnapShot();
    EXPECT_FALSE(binding.IsLoaded());
    EXPECT_EQ(binding.Entries().fromLensImage, nullptr);
    EXPECT_EQ(binding.Entries().fromPanoramaView, nullptr);
    EXPECT_EQ(binding.Entries().fromRegularImage, nullptr);

    // After the failed binding, the view still opens a photograph and turns it.
    frame->show();
    frame->ClientArea()->setFixedSize(200, 150);
    QCoreApplication::processEvents();
    dialog.answer = 1;
    dialog.fill = [](Corvato::COpenLensFile& record) { FillAcceptedRecord(record, 3); };
    ASSERT_TRUE(frame->ControlBar()->OpenLensPhotograph(""));
    // Pan is read while the view's lock for document changes is held, the same guard the view
    // offers around document changes.
    const auto pan = [&] {
        const auto hold = frame->View()->LockForDocumentChange();
        return frame->Document().Pan();
    };
    const double before = pan();
    frame->View()->SetHorizontalSpeed(20, true);
    // Waits until the pan moves away from its starting value. That change proves that the speed
    // set above is being applied frame after frame.
    EXPECT_TRUE(PumpUntil([&] { return pan() != before; }, 20'000));
    frame->View()->StopAllSpeeds();
    EXPECT_EQ(messages.texts.size(), 1u);  // nothing more was said
}

// The first folder misses and the stub folder holds the library, so no message is shown and all
// three entries resolve.
TEST_F(SnapShotBindingTest, TheEntryPointsAreFoundInTheFirstFolderThatHoldsTheLibrary) {
    // The program's own folder lacks it here; the next folder has it.
    MessageRecorder messages;
    auto frame = MakeFrame({empty.path().toStdString(), SNAPSHOT_STUB_FOLDER});
    EXPECT_TRUE(messages.texts.empty());
    const SnapShotBinding& binding = frame->View()->SnapShot();
    ASSERT_TRUE(binding.IsLoaded());
    ASSERT_NE(binding.Entries().fromLensImage, nullptr);
    ASSERT_NE(binding.Entries().fromPanoramaView, nullptr);
    ASSERT_NE(binding.Entries().fromRegularImage, nullptr);
    // The stub answers 101, 102 and 103 from its three entries in turn, so a binding that mixed up
    // two entry points would fail here.
    EXPECT_EQ(binding.Entries().fromLensImage(nullptr, nullptr), 101);
    EXPECT_EQ(binding.Entries().fromPanoramaView(nullptr, nullptr), 102);
    EXPECT_EQ(binding.Entries().fromRegularImage(nullptr, nullptr), 103);
    // The library stays loaded after the view that bound it is gone.
    const auto entry = binding.Entries().fromRegularImage;
    frame.reset();
    EXPECT_EQ(entry(nullptr, nullptr), 103);
}

// The search order is the program folder, then its "/../lib" sibling, then an empty entry last.
// With an empty program folder only the empty entry remains, and no "/../lib" path is built.
TEST(SnapShotSearchFolders, TheProgramFolderThenItsLibFolderThenTheLoadersSearch) {
    const std::vector<std::string> expected{"/opt/ombrina/bin", "/opt/ombrina/bin/../lib", ""};
    EXPECT_EQ(oskerra::SnapShotSearchFolders("/opt/ombrina/bin"), expected);
    EXPECT_EQ(oskerra::SnapShotSearchFolders(""), std::vector<std::string>{""});
}

}  // namespace
