// A paper preview inside a stand-in dialog that records the messages the preview posts to it, with
// a job holding a panorama (or an ordinary picture) laid out as a fresh dialog lays it out.
#pragma once

#include "layout_rules.h"
#include "paper_preview.h"
#include "snapshot_job_types.h"
#include "source_preparation.h"
#include "timed_mutex.h"
#include "window_message.h"

#include "event_pump.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace snapshot_test {

// Records the messages posted to the dialog.
class RecordingDialog : public QWidget {
public:
    std::vector<unsigned> messages;

    bool event(QEvent* event) override {
        if (const WindowMessage* m = MessageOf(event)) {
            messages.push_back(m->id);
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    std::size_t Count(unsigned id) const {
        return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), id));
    }
};

// A full-sphere panorama with a colour ramp and a checker, so that every direction looks different.
inline Panorama* MakeTestPanorama(int width = 512, int height = 256) {
    Panorama* panorama = CreatePanorama(width, height);
    if (panorama == nullptr) return nullptr;
    Bitmap24* picture = panorama->GetPicture();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->GetRows()[y];
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = static_cast<std::uint8_t>(x * 255 / width);
            row[x * 3 + 1] = static_cast<std::uint8_t>(y * 255 / height);
            row[x * 3 + 2] = static_cast<std::uint8_t>(((x / 16 + y / 16) % 2) * 200 + 40);
        }
    }
    return panorama;
}

// Sends a mouse move as the window system would, with the buttons held and keys pressed (the
// test library's own move carries neither).
inline void MoveMouse(QWidget* widget, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton, buttons,
                     modifiers);
    QApplication::sendEvent(widget, &move);
}

class PreviewTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 700;

    void SetUp() override {
        dialog_ = std::make_unique<RecordingDialog>();
        dialog_->resize(kWidth, kHeight);
        job_ = std::make_unique<snapshot::SnapshotJob>();
        job_->layout = snapshot::DefaultLayout();
    }

    void TearDown() override {
        preview_ = nullptr;
        dialog_.reset();  // deletes the preview (its child) before the job goes
        job_.reset();
    }

    // Prepares the job from a test panorama (or, with `plain`, an ordinary picture) and opens the
    // preview over the whole dialog at 96 dpi.
    void Open(bool plain = false) {
        if (plain) {
            Ref<Panorama> source = Ref<Panorama>::Adopt(MakeTestPanorama(640, 480));
            ASSERT_TRUE(source);
            ASSERT_TRUE(snapshot::PrepareFromPlainPicture(*job_, source->GetPicture()));
        } else {
            Ref<Panorama> panorama = Ref<Panorama>::Adopt(MakeTestPanorama());
            ASSERT_TRUE(panorama);
            ASSERT_TRUE(snapshot::PrepareFromPanorama(*job_, panorama.get()));
        }
        preview_ = new snapshot::CPaperPreview(*job_, dialog_.get());
        preview_->setGeometry(0, 0, kWidth, kHeight);
        preview_->SetScreenDpi(96, 96);
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        preview_->Relayout();
    }

    snapshot::PixelRect Frame() const { return preview_->ShownFrame(); }
    // The centre of a handle square of the current frame.
    QPoint HandleCentre(int handle) const {
        const snapshot::PixelRect r = snapshot::HandleRectangle(Frame(), handle);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    QPoint FrameCentre() const {
        const snapshot::PixelRect f = Frame();
        return QPoint((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    }

    // The live view's zoom, read under the job's mutex.
    double LiveZoom() const {
        TimedLock lock(job_->mutex, std::chrono::milliseconds(1000));
        return job_->liveView ? job_->liveView->GetZoom() : 0.0;
    }
    snapshot::LayoutSettings Layout() const {
        TimedLock lock(job_->mutex, std::chrono::milliseconds(1000));
        return job_->layout;
    }

    std::unique_ptr<RecordingDialog> dialog_;
    std::unique_ptr<snapshot::SnapshotJob> job_;
    snapshot::CPaperPreview* preview_ = nullptr;
};

}  // namespace snapshot_test
