// A player inside a parent window that records what the player tells it, with a panorama to show.
#pragma once

#include "dropped_files.h"
#include "record/panorama.h"
#include "player.h"
#include "player_impl.h"
#include "window_message.h"

#include "event_pump.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// Records the notices the player sends (and the files it passes on).
class RecordingParent : public QWidget {
public:
    std::vector<unsigned> notices;
    QStringList droppedPaths;
    // Called for each notice as it is handled, on the window thread.
    std::function<void(unsigned)> onNotice;

    bool event(QEvent* event) override {
        if (const WindowMessage* m = MessageOf(event)) {
            notices.push_back(m->id);
            if (onNotice) onNotice(m->id);
            if (m->id == Player::kNotifyFilesDropped) droppedPaths = DroppedFilesFromHandle(m->wParam)->paths;
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    std::size_t Count(unsigned id) const { return static_cast<std::size_t>(std::count(notices.begin(), notices.end(), id)); }
};


// A full-sphere panorama (the reset record) with a colour ramp, so that every direction looks different.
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

class PlayerTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    void SetUp() override {
        parent_ = std::make_unique<RecordingParent>();
        parent_->resize(kWidth + 40, kHeight + 40);
        parent_->show();
        player_ = Player::CreatePlayer(parent_.get(), 0, 0, kWidth, kHeight);
        ASSERT_NE(player_, nullptr);
        impl_ = static_cast<PlayerImpl*>(player_);
        ASSERT_TRUE(PumpUntil([this] { return impl_->WorkerRunning(); }));
        panorama_ = Ref<Panorama>::Adopt(MakeTestPanorama());
        ASSERT_TRUE(panorama_);
    }

    void TearDown() override {
        Player::DestroyPlayer(player_);
        player_ = nullptr;
        parent_.reset();
    }

    // Shows the test panorama and waits until the worker has taken it over.
    void ShowPanorama(int option = 1) {
        player_->SetPanorama(panorama_.get(), option);
        ASSERT_TRUE(PumpUntil([this] { return player_->GetZoomRatio() != 0; }));
        PumpFor(50);
    }

    QWidget* Window() { return player_->GetWindow(); }

    std::unique_ptr<RecordingParent> parent_;
    Player::CPlayer* player_ = nullptr;
    PlayerImpl* impl_ = nullptr;
    Ref<Panorama> panorama_;
};
