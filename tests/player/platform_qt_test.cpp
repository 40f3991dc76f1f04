/*
 * Exercises the Qt-based platform layer under the player: a settable event with manual or
 * automatic reset, a mutex with timed locking, a per-thread message queue filtered by id range,
 * window messages posted and sent through the Qt event loop, a string table that cuts text to a
 * buffer size, and conversions between bottom-up pictures and QImage. Several tests start a second
 * std::thread, and the test thread must pump QCoreApplication::processEvents itself for messages
 * to be delivered. Recorder stands in for a window: it keeps each delivered message and answers it
 * with a value derived from its id, so a test can tell which message was handled.
 */
#include "picture/bitmap.h"
#include "dib_image.h"
#include "string_table.h"
#include "sync_event.h"
#include "thread_message_queue.h"
#include "timed_mutex.h"
#include "window_message.h"

#include <QCoreApplication>
#include <QObject>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Records every message it is given and answers sent ones with id + 1.
class Recorder : public QObject {
public:
    // Filled in delivery order, and only with events that MessageOf recognises as messages.
    std::vector<WindowMessage> received;
    bool event(QEvent* event) override {
        // Other events give null here and fall through to QObject::event; the static_cast below
        // relies on a non-null result.
        if (auto* m = MessageOf(event)) {
            received.push_back(*m);
            // The id + 1 answer lets the send tests check who replied: id 0x10 comes back as 0x11.
            static_cast<MessageEvent*>(event)->SetResult(static_cast<std::intptr_t>(m->id) + 1);
            return true;
        }
        return QObject::event(event);
    }
};

}  // namespace

TEST(SyncEvent, ManualResetStaysSetAutoResetWakesOneWaiter) {
    // Wait(10) on an unset event runs out and returns false; once Set, a manual event stays set
    // through any number of waits until Reset.
    SyncEvent manual(SyncEvent::ResetMode::kManual);
    EXPECT_FALSE(manual.Wait(10));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());

    // Constructed already set: the first Wait(0) consumes that state, so the second finds it
    // clear.
    SyncEvent automatic(SyncEvent::ResetMode::kAuto, true);
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));

    std::thread setter([&] {
        // The 20 ms sleep lets the Wait below block before Set arrives; the 5000 ms bound only
        // keeps a broken event from hanging the test.
        std::this_thread::sleep_for(20ms);
        automatic.Set();
    });
    EXPECT_TRUE(automatic.Wait(5000));
    setter.join();
}

TEST(TimedMutex, WaitRunsOutWhileHeldAndSucceedsWhenReleased) {
    TimedMutex mutex;
    std::atomic<bool> held{false};
    SyncEvent release(SyncEvent::ResetMode::kManual);
    std::thread holder([&] {
        mutex.Lock();
        // Set only after Lock returns, so the main thread probes the mutex only once it is really
        // held.
        held = true;
        release.Wait(-1);
        mutex.Unlock();
    });
    while (!held) std::this_thread::yield();
    EXPECT_FALSE(mutex.TryLock());
    const auto start = std::chrono::steady_clock::now();
    {
        TimedLock lock(mutex, 50ms);
        EXPECT_FALSE(lock.Owns());
    }
    // 45 ms rather than 50 leaves room for timer granularity while still proving the TimedLock
    // waited.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);
    // The holder now unlocks, so the next TimedLock gets the mutex and releases it again when its
    // scope ends.
    release.Set();
    {
        TimedLock lock(mutex, 5000ms);
        EXPECT_TRUE(lock.Owns());
    }
    holder.join();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

TEST(ThreadMessageQueue, TakesMessagesInOrderWithinTheRange) {
    ThreadMessageQueue queue;
    // Three messages, wParam 1, 2 and 3. Peek in 0x8000–0x8FFF finds the second, and its false
    // argument leaves it queued (size stays 3); Get in 0x402–0x402 removes the third past the
    // older first; an unfiltered Get then takes the oldest left, 0x401.
    queue.Post(0x401, 1);
    queue.Post(0x8001, 2);
    queue.Post(0x402, 3);
    WindowMessage m;
    ASSERT_TRUE(queue.Peek(m, 0x8000, 0x8FFF, false));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_EQ(queue.Size(), 3u);
    ASSERT_TRUE(queue.Get(m, 0x402, 0x402));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(queue.Peek(m, 0x500, 0x600));
    ASSERT_TRUE(queue.Get(m));
    EXPECT_EQ(m.id, 0x401u);
    EXPECT_EQ(queue.GetFor(m, 1ms, 0x900, 0x9FF), ThreadMessageQueue::Wait::kTimeout);

    // A quit message is taken whatever the range, and ends Get with false.
    queue.PostQuit(7);
    // The quit fills m with its wParam 7 though 0x900–0x9FF does not cover it, and leaves the
    // 0x8001 message queued.
    EXPECT_FALSE(queue.Get(m, 0x900, 0x9FF));
    EXPECT_EQ(m.wParam, 7u);
    ASSERT_TRUE(queue.Get(m));
    EXPECT_EQ(m.id, 0x8001u);
}

TEST(ThreadMessageQueue, GetWaitsForAMessageFromAnotherThread) {
    ThreadMessageQueue queue;
    std::thread poster([&] {
        std::this_thread::sleep_for(10ms);
        queue.Post(0x500, 42);
    });
    WindowMessage m;
    // The queue is empty when GetFor starts, so it must block until the post 10 ms later and
    // report kMessage.
    EXPECT_EQ(queue.GetFor(m, 5s), ThreadMessageQueue::Wait::kMessage);
    EXPECT_EQ(m.wParam, 42u);
    poster.join();
}

TEST(WindowMessage, PostedMessagesArriveInOrderThroughTheEventLoop) {
    Recorder receiver;
    EXPECT_FALSE(PostWindowMessage(nullptr, 1));
    ASSERT_TRUE(PostWindowMessage(&receiver, 0x8002, 5, -6));
    ASSERT_TRUE(PostWindowMessage(&receiver, 0x8003));
    // Posting only queues: nothing reaches the receiver until this thread runs its event loop.
    EXPECT_TRUE(receiver.received.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.received.size(), 2u);
    EXPECT_EQ(receiver.received[0].id, 0x8002u);
    EXPECT_EQ(receiver.received[0].wParam, 5u);
    // lParam is signed, so −6 arrives unchanged.
    EXPECT_EQ(receiver.received[0].lParam, -6);
    EXPECT_EQ(receiver.received[1].id, 0x8003u);
}

TEST(WindowMessage, SendFromAnotherThreadWaitsForTheAnswer) {
    Recorder receiver;
    std::intptr_t sameThreadAnswer = 0;
    // On the receiver's own thread the answer is there on return, with no processEvents call in
    // between.
    EXPECT_TRUE(SendWindowMessage(&receiver, {0x10, 0, 0}, &sameThreadAnswer));
    EXPECT_EQ(sameThreadAnswer, 0x11);

    std::atomic<bool> done{false};
    std::intptr_t answer = 0;
    bool handled = false;
    std::thread sender([&] {
        handled = SendWindowMessage(&receiver, {0x20, 0, 0}, &answer);
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The sender blocks until this thread's event loop handles its message; the deadline keeps a
    // failing send from hanging the test.
    while (!done && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    sender.join();
    EXPECT_TRUE(handled);
    EXPECT_EQ(answer, 0x21);
    EXPECT_EQ(receiver.received.size(), 2u);
}

TEST(WindowMessage, AbortedSendReturnsAndIsNeverDelivered) {
    Recorder receiver;
    SyncEvent abort(SyncEvent::ResetMode::kManual);
    bool handled = true;
    std::thread sender([&] { handled = SendWindowMessage(&receiver, {0x30, 0, 0}, nullptr, &abort); });
    std::this_thread::sleep_for(20ms);
    // The abort makes the blocked send return false; the processEvents below shows the message was
    // withdrawn, not merely late.
    abort.Set();
    sender.join();  // returns although this thread never ran its event loop
    EXPECT_FALSE(handled);
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.received.empty());
}

TEST(WindowMessage, AQueuedSendEndsUnhandledWhenItsReceiverIsDeleted) {
    auto* receiver = new Recorder;
    std::shared_ptr<SendReply> reply;
    std::thread queuer([&] { reply = QueueSentMessage(receiver, {0x40, 0, 0}); });
    queuer.join();
    ASSERT_NE(reply, nullptr);
    // The receiver is deleted before any event loop runs, so the reply ends unhandled and
    // AwaitSentMessage returns false with no abort event; a null receiver gets no reply at all.
    delete receiver;  // takes its queued message with it
    std::atomic<bool> handled{true};
    std::thread waiter([&] { handled = AwaitSentMessage(*reply); });
    waiter.join();  // no abort event: the answer came with the deletion
    EXPECT_FALSE(handled);
    EXPECT_EQ(QueueSentMessage(nullptr, {0x40, 0, 0}), nullptr);
}

TEST(StringTable, LoadCutsToTheBufferWithoutSplittingCharacters) {
    const StringTable table{{1, "標準"}, {2, "abc\xF0\x9F\x98\x80"}};
    EXPECT_EQ(table.Text(1), QString::fromUtf8("標準"));
    EXPECT_TRUE(table.Text(9).isEmpty());
    EXPECT_EQ(table.Load(1, 16), QString::fromUtf8("標準"));
    // The results fit the size minus one: two units give one character, one unit gives none.
    EXPECT_EQ(table.Load(1, 2), QString::fromUtf8("標"));
    EXPECT_TRUE(table.Load(1, 1).isEmpty());
    // The emoji takes two UTF-16 units: a buffer with room for only one of them drops it whole.
    EXPECT_EQ(table.Load(2, 5), QString("abc"));
    EXPECT_EQ(table.Load(2, 6).size(), 5);
}

TEST(DibImage, ViewsShareMemoryAndCopiesTurnRowsTheRightWayUp) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    ASSERT_TRUE(picture->Create(3, 2));
    // Memory row 0 is the bottom line: make it red, the top line blue.
    for (int x = 0; x < 3; ++x) {
        // Bytes run blue, green, red, so index x*3 + 2 is red and x*3 is blue.
        picture->GetRows()[0][x * 3 + 2] = 255;
        picture->GetRows()[1][x * 3 + 0] = 255;
    }
    QImage view = MemoryOrderImage(*picture);
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view.constBits(), picture->GetBits());
    EXPECT_EQ(view.pixelColor(0, 0), QColor(255, 0, 0));  // memory order: the bottom line first

    QImage copy;
    CopyTopDownRgb32(*picture, copy);
    EXPECT_EQ(copy.pixelColor(1, 0), QColor(0, 0, 255));
    EXPECT_EQ(copy.pixelColor(1, 1), QColor(255, 0, 0));

    QImage painted(3, 2, QImage::Format_RGB32);
    painted.fill(Qt::black);
    {
        QPainter painter(&painted);
        PaintBottomUp(painter, QPoint(0, 0), *picture);
    }
    EXPECT_EQ(painted.pixelColor(2, 0), QColor(0, 0, 255));
    EXPECT_EQ(painted.pixelColor(2, 1), QColor(255, 0, 0));

    // And back: an image turned into a picture keeps its top line in the last memory row.
    Ref<Bitmap24> back = Ref<Bitmap24>::Adopt(Bitmap24FromImage(copy));
    ASSERT_TRUE(back);
    // 9 bytes are one row of three 3-byte pixels: the round trip keeps both rows byte for byte.
    EXPECT_EQ(std::memcmp(back->GetRows()[0], picture->GetRows()[0], 9), 0);
    EXPECT_EQ(std::memcmp(back->GetRows()[1], picture->GetRows()[1], 9), 0);

    QImage withAlpha(1, 2, QImage::Format_ARGB32);
    withAlpha.setPixelColor(0, 0, QColor(10, 20, 30, 40));
    withAlpha.setPixelColor(0, 1, QColor(1, 2, 3, 255));
    Ref<Bitmap32> overlay = Ref<Bitmap32>::Adopt(Bitmap32FromImage(withAlpha));
    ASSERT_TRUE(overlay);
    // The image's top line (10, 20, 30, 40) lands in memory row 1 as blue, green, red, alpha: 30,
    // 20, 10, 40.
    const std::uint8_t* top = overlay->GetRows()[1];
    EXPECT_EQ(top[0], 30);
    EXPECT_EQ(top[1], 20);
    EXPECT_EQ(top[2], 10);
    EXPECT_EQ(top[3], 40);
}
