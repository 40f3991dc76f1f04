// The per-lens placements the dialog keeps between runs.
#include "lens_settings_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

namespace {

// A lens.ini beside the lens file supplies the defaults. Stored settings override them, and the
// last stored lens name is remembered.
TEST(LensSettingsStore, StoredSettingsOverlayTheDefaultsFileAndTheLastLensIsRemembered) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string ivl = folder.filePath("lens.ivl").toStdString();
    // The defaults file shares the lens file's base name and uses section LensLock.
    std::ofstream(folder.filePath("lens.ini").toStdString()) << "[LensLock]\nLensCenterX=0.25\nLensORadius=0.8\n";
    LensInfo lens;
    lens.path = ivl;
    lens.name = "魚眼テスト";
    EXPECT_DOUBLE_EQ(corvato::LoadLensSettingsFor(lens).centerX, 0.25);  // nothing stored yet

    LensSettings stored;
    stored.centerX = 0.4;
    stored.outerRadius = 0.9;
    // Storing under the lens name both overrides the ini values on reading and makes it the stored
    // lens type.
    ASSERT_TRUE(corvato::StoreLensSettings(lens.name, &stored));
    const LensSettings read = corvato::LoadLensSettingsFor(lens);
    EXPECT_DOUBLE_EQ(read.centerX, 0.4);
    EXPECT_DOUBLE_EQ(read.outerRadius, 0.9);
    EXPECT_EQ(corvato::StoredLensType(), lens.name);

    // Choosing a lens without settings keeps the other lens's value.
    ASSERT_TRUE(corvato::StoreLensSettings("標準レンズ", nullptr));
    // Passing nullptr still changes the remembered lens type.
    EXPECT_EQ(corvato::StoredLensType(), "標準レンズ");
    EXPECT_DOUBLE_EQ(corvato::LoadLensSettingsFor(lens).centerX, 0.4);
}

}  // namespace
