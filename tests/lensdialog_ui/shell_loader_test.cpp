// The dialog's loader thread: only the newest of quick selections is decoded, stale pictures are
// given back, and closing the dialog while a photograph decodes ends in bounded time.
#include "shell_fixture.h"

#include "event_pump.h"
#include "file_browser.h"
#include "loader_thread.h"
#include "dialog_messages.h"
#include "sync_event.h"
#include "window_message.h"

#include <QCoreApplication>
#include <QPushButton>

#include <chrono>
#include <mutex>
#include <vector>

namespace shell_test {
namespace {

using Clock = std::chrono::steady_clock;

// Wraps the real decoding: notes each path it is asked for, keeps a reference to each picture made
// (so that the test sees who still holds it), and holds the first decode until the gate opens.
struct DecodeLog {
    std::mutex mutex;
    std::vector<std::string> paths;
    std::vector<Ref<Bitmap24>> pictures;
    SyncEvent started{SyncEvent::ResetMode::kManual, false};
    SyncEvent gate{SyncEvent::ResetMode::kManual, true};
    std::chrono::milliseconds delay{0};

    corvato::PhotoDecoder Decoder() {
        return [this](const std::string& path) {
            bool first = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                first = paths.empty();
                paths.push_back(path);
            }
            started.Set();
            if (first) gate.Wait(10000);
            std::this_thread::sleep_for(delay);
            Ref<Bitmap24> picture = corvato::DecodePhoto(path);
            std::lock_guard<std::mutex> lock(mutex);
            pictures.push_back(picture);
            return picture;
        };
    }
    std::vector<std::string> Paths() {
        std::lock_guard<std::mutex> lock(mutex);
        return paths;
    }
};

class ShellLoader : public ShellFixture {};

// Stands in for the dialog: keeps every picture posted to it.
class PhotoReceiver : public QObject {
public:
    std::vector<Ref<Bitmap24>> received;
    std::vector<std::intptr_t> lensIndexes;
    bool event(QEvent* event) override {
        const WindowMessage* message = MessageOf(event);
        if (message == nullptr || message->id != corvato::kUmPhotoLoaded) return QObject::event(event);
        received.push_back(Ref<Bitmap24>::Adopt(reinterpret_cast<Bitmap24*>(message->wParam)));
        lensIndexes.push_back(message->lParam);
        event->accept();
        return true;
    }
};

// A picture finished while a newer request waits is given back by the thread itself; only the
// newest one is posted, with the lens index of its time.
TEST_F(ShellLoader, PictureOvertakenByANewerRequestIsNotPosted) {
    std::vector<std::string> photos;
    for (int i = 0; i < 3; ++i) photos.push_back(WritePhoto("q" + std::to_string(i) + ".jpg", 64, 48, i));
    DecodeLog log;
    log.gate.Reset();
    PhotoReceiver receiver;
    {
        corvato::LoaderThread loader(&receiver, log.Decoder());
        loader.SetLensIndex(2);
        ASSERT_TRUE(loader.Request(photos[0]));
        ASSERT_TRUE(log.started.Wait(5000));
        EXPECT_FALSE(loader.WaitIdle(std::chrono::milliseconds(0)));
        ASSERT_TRUE(loader.Request(photos[1]));
        ASSERT_TRUE(loader.Request(photos[2]));
        log.gate.Set();
        ASSERT_TRUE(loader.WaitIdle(std::chrono::milliseconds(5000)));
        QCoreApplication::sendPostedEvents(&receiver, MessageEvent::kType);
    }
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_STREQ(receiver.received[0]->GetFileName(), photos[2].c_str());
    EXPECT_EQ(receiver.lensIndexes[0], 2);
    EXPECT_EQ(log.Paths(), (std::vector<std::string>{photos[0], photos[2]}));
    std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_EQ(log.pictures.size(), 2u);
    EXPECT_EQ(log.pictures[0]->RefCount(), 1);
}

TEST_F(ShellLoader, QuickSelectionsDecodeOnlyTheNewestAndGiveTheStalePictureBack) {
    std::vector<std::string> photos;
    for (int i = 0; i < 4; ++i) photos.push_back(WritePhoto("p" + std::to_string(i) + ".jpg", 160, 120, i));
    DecodeLog log;
    log.gate.Reset();
    corvato::DialogSetup setup = Setup();
    setup.decoder = log.Decoder();
    auto dialog = OpenDialog(setup);
    ASSERT_FALSE(dialog->SetUpFailed());
    dialog->Browser()->SelectFile(QString::fromStdString(photos[0]));
    ASSERT_TRUE(log.started.Wait(5000));
    // While the first decodes, three more selections arrive; only the last of them counts.
    for (int i = 1; i < 4; ++i) dialog->Browser()->SelectFile(QString::fromStdString(photos[i]));
    log.gate.Set();
    ASSERT_TRUE(WaitTakenIn(*dialog, photos[3]));
    PumpFor(100);
    EXPECT_EQ(log.Paths(), (std::vector<std::string>{photos[0], photos[3]}));
    std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_EQ(log.pictures.size(), 2u);
    // The first picture was overtaken by a newer request: nobody but this test holds it.
    EXPECT_EQ(log.pictures[0]->RefCount(), 1);
    EXPECT_GT(log.pictures[1]->RefCount(), 1);
    EXPECT_EQ(dialog->State().photo.get(), log.pictures[1].get());
}

// The selection that goes before its picture arrives must not take it in, and neither may a
// picture still queued when the dialog goes.
struct ClosingCase {
    const char* label;
    int decodeMs;
    bool waitForPost;  // let the picture reach the dialog's queue before the dialog is destroyed
};

TEST_F(ShellLoader, DestroyingTheDialogWhileAPhotographDecodesEndsInBoundedTimeAndReleasesIt) {
    const ClosingCase cases[] = {
        {"still decoding", 1500, false},
        {"picture queued, not yet taken in", 0, true},
    };
    const std::string photo = WritePhoto("slow.jpg", 320, 240, 5);
    for (const ClosingCase& c : cases) {
        SCOPED_TRACE(c.label);
        DecodeLog log;
        log.delay = std::chrono::milliseconds(c.decodeMs);
        corvato::DialogSetup setup = Setup();
        setup.decoder = log.Decoder();
        auto dialog = OpenDialog(setup);
        ASSERT_FALSE(dialog->SetUpFailed());
        dialog->Browser()->SelectFile(QString::fromStdString(photo));
        ASSERT_TRUE(log.started.Wait(5000));
        if (c.waitForPost) {
            // Without handling events, so that the picture stays in the dialog's queue.
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            for (;;) {
                {
                    std::lock_guard<std::mutex> lock(log.mutex);
                    if (!log.pictures.empty()) break;
                }
                ASSERT_LT(Clock::now(), deadline);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the post follows the decode
        }
        const auto start = Clock::now();
        dialog.reset();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        EXPECT_LT(took.count(), corvato::LoaderThread::kStopWait.count() + 500);
        std::lock_guard<std::mutex> lock(log.mutex);
        ASSERT_EQ(log.pictures.size(), 1u);
        EXPECT_EQ(log.pictures[0]->RefCount(), 1) << "the dialog kept or lost a reference to the picture";
    }
}

TEST_F(ShellLoader, AcceptanceRightAfterASelectionWaitsForItsPicture) {
    const std::string photo = WritePhoto("late.jpg", 320, 240, 6);
    DecodeLog log;
    log.delay = std::chrono::milliseconds(400);
    corvato::DialogSetup setup = Setup();
    setup.decoder = log.Decoder();
    auto dialog = OpenDialog(setup);
    ASSERT_FALSE(dialog->SetUpFailed());
    PumpFor(50);
    dialog->Browser()->SelectFile(QString::fromStdString(photo));
    dialog->AcceptButton()->click();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->PathName(), photo);
    EXPECT_EQ(log.Paths().size(), 1u) << "the picture being decoded must be waited for, not decoded again";
}

}  // namespace
}  // namespace shell_test
