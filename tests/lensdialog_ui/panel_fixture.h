// What the settings panel's tests share: the shipped lens information files in a folder of the
// test's own, photographs taken in under them, and mouse events sent to a widget.
#pragma once

#include "photo_conversion.h"
#include "shipped_lenses.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace panel_test {

struct ShippedFolder {
    std::filesystem::path dir;
    ShippedFolder() {
        char pattern[] = "/tmp/ombrina-panel-XXXXXX";
        dir = mkdtemp(pattern);
        for (const ShippedLens& lens : kShippedLenses) {
            const std::string ivl = (dir / lens.file).string();
            EXPECT_TRUE(WriteLensInformationFile(lens, ivl));
            EXPECT_TRUE(WriteLensDefaultsFile(lens, ivl.substr(0, ivl.size() - 4) + ".ini"));
        }
    }
    ~ShippedFolder() { std::filesystem::remove_all(dir); }
    LensInfo Lens(const char* file) const {
        LensInfo info;
        std::string error;
        EXPECT_TRUE(ReadLensInfo((dir / file).string(), info, error)) << error;
        return info;
    }
};

// A width × height photograph of gentle gradients, taken in under `file` with the lens circle at
// `placement`.
inline std::unique_ptr<corvato::LensPhotoState> TakeIn(const ShippedFolder& folder, const char* file, int width,
                                                       int height, const LensPlacement& placement) {
    auto photo = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_EQ(photo->Create(width, height), 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            photo->GetRows()[y][x] = static_cast<std::uint8_t>(40 + ((x / 3 + 2 * y) & 0x7F));
    auto state = std::make_unique<corvato::LensPhotoState>();
    std::string error;
    EXPECT_TRUE(corvato::TakePhotoIn(photo.get(), folder.Lens(file), placement, {}, *state, error)) << error;
    return state;
}

// Sends a mouse event straight to `widget` (a press or release changes `button`; a move carries
// `held`).
inline void SendMouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* w, QPointF at) { SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
inline void DragTo(QWidget* w, QPointF at) { SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
inline void Hover(QWidget* w, QPointF at) { SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
inline void Release(QWidget* w, QPointF at) { SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

}  // namespace panel_test
