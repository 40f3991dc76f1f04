// The road from "open" to the lens-file dialog: the first opening on an account starts in the
// sample folder, later ones (also after a restart) do not; the record's objects are given back.
#include "app_test_support.h"
#include "oskerra_settings.h"
#include "record/panorama.h"

#include <QWidget>

namespace {

using OpenRoadTest = CleanSettingsTest;

const QString kProgramFolder = "/opt/ombrina/bin";
// The sample folder is the program folder with a fixed two-level subfolder appended. A first
// opening on a clean account is expected to start there.
const QString kSampleFolder = "/opt/ombrina/bin/サンプル素材/サンプル画像";

// Passes the parent and the file name through unchanged, together with fixed flags and size
// limits. On a clean account, the initial folder is the sample folder.
TEST_F(OpenRoadTest, TheDialogIsCalledWithTheFixedFlagsAndLimits) {
    FakeLensDialog dialog;
    oskerra::LensFileOpener opener(kProgramFolder, dialog.Function());
    QWidget parent;
    opener.Open(&parent, "/photos/ring.jpg");
    ASSERT_EQ(dialog.calls.size(), 1u);
    const DialogCall& call = dialog.calls[0];
    EXPECT_EQ(call.parent, &parent);
    EXPECT_EQ(call.fileName, "/photos/ring.jpg");
    EXPECT_EQ(call.flags, 4u);
    EXPECT_EQ(call.maxFisheyeSize, 6000);
    EXPECT_EQ(call.maxRoundWidth, 6000);
    EXPECT_EQ(call.initialDir, kSampleFolder);
}

// A cancel (answer 2) does not count as an opening, so the first two calls both start in the
// sample folder. The accepted second call is remembered in the settings, so the third call, and
// one from a new opener, get an empty folder.
TEST_F(OpenRoadTest, OnlyTheFirstAcceptedOpeningStartsInTheSampleFolderEvenAcrossRestarts) {
    FakeLensDialog dialog;
    dialog.fill = [](Corvato::COpenLensFile& record) { record.nViewType = 3; };
    {
        oskerra::LensFileOpener opener(kProgramFolder, dialog.Function());
        dialog.answer = 2;  // cancelled: still the first time
        EXPECT_FALSE(opener.Open(nullptr, ""));
        dialog.answer = 1;
        EXPECT_TRUE(opener.Open(nullptr, ""));
        EXPECT_TRUE(opener.Open(nullptr, ""));
    }
    oskerra::LensFileOpener restarted(kProgramFolder, dialog.Function());
    restarted.Open(nullptr, "");
    ASSERT_EQ(dialog.calls.size(), 4u);
    EXPECT_EQ(dialog.calls[0].initialDir, kSampleFolder);
    EXPECT_EQ(dialog.calls[1].initialDir, kSampleFolder);
    EXPECT_EQ(dialog.calls[2].initialDir, "");
    EXPECT_EQ(dialog.calls[3].initialDir, "");
    EXPECT_TRUE(oskerra::HasOpenedBefore());
}

// One row: the dialog's return value, the kind it reports, whether Open should accept, and whether
// the conversion-failure message should appear.
struct LensKindCase {
    int answer;
    int viewType;
    bool accepted;
    bool failureShown;
};

TEST_F(OpenRoadTest, OnlyAnAcceptedRecordOfAKnownKindReachesTheDocument) {
    // With answer 1, kinds 0 to 3 are accepted, while -1 and 4 are refused with the failure
    // message. Answers 2 and 0 are refused silently even for a valid kind.
    const LensKindCase cases[] = {
        {1, 0, true, false}, {1, 1, true, false}, {1, 2, true, false}, {1, 3, true, false},
        {1, -1, false, true}, {1, 4, false, true}, {2, 3, false, false}, {0, 3, false, false},
    };
    for (const LensKindCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << " kind " << c.viewType);
        // Settings are wiped for each case, so every case starts as a first opening.
        QDir(SettingsFolder()).removeRecursively();
        FakeLensDialog dialog;
        dialog.answer = c.answer;
        dialog.fill = [&c](Corvato::COpenLensFile& record) { record.nViewType = c.viewType; };
        oskerra::LensFileOpener opener(kProgramFolder, dialog.Function());
        int handedOver = 0;
        // The hook stands in for the document: it counts hand-overs and checks the kind it
        // receives.
        opener.SetAcceptedHook([&](const Corvato::COpenLensFile& record) {
            ++handedOver;
            EXPECT_EQ(record.nViewType, c.viewType);
        });
        MessageRecorder messages;
        EXPECT_EQ(opener.Open(nullptr, ""), c.accepted);
        EXPECT_EQ(handedOver, c.accepted ? 1 : 0);
        EXPECT_EQ(oskerra::HasOpenedBefore(), c.accepted);
        // An accepted opening clears the initial folder; otherwise the sample folder stays.
        EXPECT_EQ(opener.InitialFolder().isEmpty(), c.accepted);
        if (c.failureShown) {
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_EQ(messages.texts[0], "パノラマ変換に失敗しました。");
        } else {
            EXPECT_TRUE(messages.texts.empty());
        }
    }
}

TEST_F(OpenRoadTest, TheRecordsObjectsAreReleasedWhetherOrNotTheResultWasTaken) {
    // The panorama has the test's reference plus the one the fill adds for the record. After Open
    // it must be back at 1 for every answer and kind, so the opener always released the record's
    // reference. On acceptance the hook sees 2: the test's reference and the record's.
    for (int answer : {1, 2}) {
        for (int viewType : {3, 7}) {
            SCOPED_TRACE(testing::Message() << "answer " << answer << " kind " << viewType);
            Panorama* panorama = CreatePanorama(4, 2);
            ASSERT_NE(panorama, nullptr);
            FakeLensDialog dialog;
            dialog.answer = answer;
            dialog.fill = [&](Corvato::COpenLensFile& record) {
                panorama->AddRef();  // the record's reference for the caller
                record.pPanorama = panorama;
                record.nViewType = viewType;
            };
            oskerra::LensFileOpener opener(kProgramFolder, dialog.Function());
            int countSeenByDocument = 0;
            opener.SetAcceptedHook([&](const Corvato::COpenLensFile& record) {
                countSeenByDocument = record.pPanorama->RefCount();
            });
            MessageRecorder messages;
            opener.Open(nullptr, "");
            EXPECT_EQ(panorama->RefCount(), 1);
            if (answer == 1 && viewType == 3) {
                EXPECT_EQ(countSeenByDocument, 2);
            }
            // Drops the reference the test took at creation.
            panorama->Release();
        }
    }
}

}  // namespace
