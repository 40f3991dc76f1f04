// A viewer window on the offscreen platform, with pictures made the way cameras and phones make them.
#pragma once

#include "viewer_window.h"

#include "event_pump.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>


// A plain equirectangular picture of the whole sphere, as a camera lays it out: red in the centre
// column (forward), green a quarter in from the left (90° to the left), blue a quarter in from the
// right; grey elsewhere, darker towards the bottom.
inline QImage MarkedSphere(int width = 1024, int height = 512) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(120, 120, 200 - y * 100 / height));
    struct Mark { int column; QRgb colour; };
    for (const Mark& m : {Mark{width / 2, qRgb(255, 0, 0)}, Mark{width / 4, qRgb(0, 255, 0)},
                          Mark{3 * width / 4, qRgb(0, 0, 255)}})
        for (int y = 0; y < height; ++y)
            for (int x = m.column - width / 32; x < m.column + width / 32; ++x) image.setPixel(x, y, m.colour);
    return image;
}

// Answers the next message box (with its default button) and keeps its text.
class MessageBoxAnswer : public QObject {
public:
    QString text;
    MessageBoxAnswer() {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
                timer->stop();
            }
        });
        timer->start(10);
    }
};

// Near a mark's colour (bilinear drawing and JPEG move a colour by a few levels).
inline bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
}

class ViewerTest : public ::testing::Test {
protected:
    static constexpr int kPlayerWidth = 480;
    static constexpr int kPlayerHeight = 320;

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        window_ = std::make_unique<ViewerWindow>();
        ASSERT_NE(window_->GetPlayer(), nullptr);
        window_->show();
        window_->ResizePlayer(kPlayerWidth, kPlayerHeight);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override { window_.reset(); }

    QString PathOf(const QString& name) const { return dir_.filePath(name); }
    QString SavedPicture(const QString& name, const QImage& image) {
        const QString path = PathOf(name);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }
    Player::CPlayer& Player() { return *window_->GetPlayer(); }
    QSize ViewSize() const { return window_->ViewSize(); }
    // Opens `path` and waits until the player shows it.
    void OpenAndWait(const QString& path) {
        MessageBoxAnswer refusal;  // a refusal fails the test rather than wait for a person
        ASSERT_TRUE(window_->OpenFile(path)) << path.toStdString() << ": " << refusal.text.toStdString();
        ASSERT_TRUE(PumpUntil([this] { return Player().GetZoomRatio() != 0; }));
        PumpFor(100);
    }
    // What the player shows now, as the screen would.
    QImage Shown() { return Player().GetWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The view area's middle pixel.
    QRgb MiddleOfView() {
        const QImage shown = Shown();
        return shown.pixel((shown.width() - 96) / 2, shown.height() / 2);
    }

    QTemporaryDir dir_;
    std::unique_ptr<ViewerWindow> window_;
};
