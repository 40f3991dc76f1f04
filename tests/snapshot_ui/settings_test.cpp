// The dialog's settings: written when it closes, read back when it opens again, and the window's
// place restored or maximised.
#include "snapshot_fixture.h"

#include "registry_key.h"
#include "snapshot_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <chrono>
#include <cstdint>
#include <string>

namespace snapshot_test {
namespace {

using namespace snapshot;

// Open runs the dialog on a panorama and closes it with the close link, which writes the settings;
// Dword and String then read them back.
class SettingsTest : public SnapshotUiTest {
protected:
    void Open(std::function<void(SnapshotDialog&)> body) {
        ModalScript script;
        // Capturing by reference works because Run does not return until the dialog has closed
        // inside this call.
        script.Then(OnDialog([&](SnapshotDialog& dialog) {
            body(dialog);
            ClickControl(&dialog, kCloseLinkId);
        }));
        SnapshotSource source;
        source.panorama = panorama_.get();
        EXPECT_EQ(Run(source), kEndClosed);
        EXPECT_TRUE(script.Finished());
    }

    // Starts as all ones, so a missing key or value fails any equality check against a stored
    // number.
    std::uint32_t Dword(const char* name) {
        CRegistryKey key;
        std::uint32_t value = 0xFFFFFFFFu;
        if (key.Open(kSnapshotKey, CRegistryKey::kRead) != 0) key.QueryDword(name, value);
        return value;
    }

    // Empty when the key or the value is missing.
    std::string String(const char* name) {
        CRegistryKey key;
        const char* text = nullptr;
        if (key.Open(kSnapshotKey, CRegistryKey::kRead) != 0 && key.QueryString(name, text) != 0) return text;
        return {};
    }

    Ref<Panorama> panorama_ = MakePanorama(512, 256, "/photos/panorama.jpg");
};

// Emits activated by hand, as a user's choice would, since setCurrentIndex does not.
void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

TEST_F(SettingsTest, WhatTheUserChoseIsWrittenOnCloseAndShownNextTime) {
    Open([](SnapshotDialog& dialog) {
        // SetUp gives every test a fresh settings folder, so nothing is stored and the dialog
        // opens maximised.
        EXPECT_TRUE(dialog.isMaximized());  // nothing stored yet
        Choose(dialog.findChild<QComboBox*>(QString::number(kPaperComboId)), 3);
        ClickControl(&dialog, kPortraitRadioId);
        // Index 2 of the resolution combo is 150, as checked below.
        Choose(dialog.findChild<QComboBox*>(QString::number(kResolutionComboId)), 2);
        Choose(dialog.findChild<QComboBox*>(QString::number(kUnitComboId)), 1);
        dialog.findChild<QCheckBox*>(QString::number(kSharpenCheckId))->setChecked(true);
        dialog.findChild<QCheckBox*>(QString::number(kWideViewCheckId))->setChecked(true);
        dialog.setWindowState(Qt::WindowNoState);
        // Inside the offscreen screen (800 x 600) and above the dialog's smallest size.
        dialog.setGeometry(40, 30, 740, 520);
    });
    EXPECT_EQ(Dword("PaperInfo"), 3u);
    EXPECT_EQ(String("PaperDirection"), "portrait");
    EXPECT_EQ(Dword("ScreenResolution"), 150u);
    EXPECT_EQ(Dword("DislpayUnit"), 1u);
    EXPECT_EQ(Dword("Sharpness"), 1u);
    EXPECT_EQ(Dword("WideView"), 1u);
    EXPECT_EQ(Dword("FrameZoomed"), 0u);
    EXPECT_EQ(Dword("FrameLeft"), 40u);
    EXPECT_EQ(Dword("FrameTop"), 30u);
    EXPECT_EQ(Dword("FrameRight"), 780u);
    EXPECT_EQ(Dword("FrameBottom"), 550u);

    // A second open on the same settings folder shows what the first one wrote.
    Open([](SnapshotDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox*>(QString::number(kPaperComboId))->currentIndex(), 3);
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(QString::number(kPortraitRadioId))->isChecked());
        EXPECT_EQ(dialog.findChild<QComboBox*>(QString::number(kResolutionComboId))->currentText(), "150");
        EXPECT_EQ(dialog.findChild<QComboBox*>(QString::number(kUnitComboId))->currentIndex(), 1);
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QString::number(kSharpenCheckId))->isChecked());
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QString::number(kWideViewCheckId))->isChecked());
        EXPECT_FALSE(dialog.isMaximized());
        EXPECT_EQ(dialog.geometry(), QRect(40, 30, 740, 520));
        // Maximised at close, so FrameZoomed is 1 while the last normal edges stay as they were.
        dialog.setWindowState(Qt::WindowMaximized);
    });
    // Maximised: said so, and the last normal rectangle stays as it was.
    EXPECT_EQ(Dword("FrameZoomed"), 1u);
    EXPECT_EQ(Dword("FrameLeft"), 40u);
}

TEST_F(SettingsTest, AStoredPaperOutsideTheTableOpensOnA3) {
    {
        // Create and SetDword return nonzero on success; the key is closed at the end of the
        // block, before the dialog reads it.
        CRegistryKey key;
        ASSERT_NE(key.Create(kSnapshotKey), 0);
        ASSERT_NE(key.SetDword("PaperInfo", 99), 0);
    }
    Open([](SnapshotDialog& dialog) {
        // 99 is outside the paper table, so the first entry (index 0) is chosen, and closing
        // writes 0 back.
        EXPECT_EQ(dialog.findChild<QComboBox*>(QString::number(kPaperComboId))->currentIndex(), 0);
        TimedLock lock(dialog.Job().mutex, std::chrono::milliseconds(1000));
        EXPECT_EQ(dialog.Job().layout.paperIndex, 0);
    });
    EXPECT_EQ(Dword("PaperInfo"), 0u);
}

}  // namespace
}  // namespace snapshot_test
