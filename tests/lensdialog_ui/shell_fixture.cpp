/*
 * Builds each test's surroundings: a temporary root with a photos and a lenses folder, and the
 * three shipped lens files written there, each with a defaults file beside it. It also installs a
 * message-box hook that appends every text to messages_ instead of showing it. Tests then write
 * pattern photographs, build a DialogSetup over these folders, open a non-modal dialog and pump
 * events until a photograph is taken in. TearDown puts back the hook that SetUp replaced, so the
 * two must run as a pair.
 */
#include "shell_fixture.h"

#include "event_pump.h"
#include "lens_settings_store.h"
#include "picture/bitmap.h"

namespace shell_test {

void ShellFixture::SetUp() {
    ASSERT_TRUE(root_.isValid());
    ASSERT_TRUE(QDir(root_.path()).mkpath("photos"));
    ASSERT_TRUE(QDir(root_.path()).mkpath("lenses"));
    for (const char* file : {"round-360.ivl", "fisheye-180.ivl", "standard.ivl"}) {
        const ShippedLens& lens = ShippedLensFile(file);
        const std::string path = LensFolder() + "/" + file;
        ASSERT_TRUE(WriteLensInformationFile(lens, path));
        // Drops the four characters of ".ivl", so "lenses/standard.ivl" gets "lenses/standard.ini"
        // beside it.
        ASSERT_TRUE(WriteLensDefaultsFile(lens, path.substr(0, path.size() - 4) + ".ini"));
    }
    // Keeps the hook that was in place so that TearDown can put it back.
    previousHook_ = corvato::SetMessageBoxHook(
        [this](QWidget*, const QString& text, corvato::MessageIcon) { messages_.append(text); });
}

void ShellFixture::TearDown() { corvato::SetMessageBoxHook(previousHook_); }

std::string ShellFixture::WritePhoto(const std::string& name, int width, int height, int seed) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    EXPECT_NE(picture->Create(width, height), 0);
    for (int y = 0; y < height; ++y) {
        // Each row starts at y × Stride() bytes from the first, and each pixel takes three bytes.
        std::uint8_t* row = picture->GetBits() + static_cast<std::size_t>(y) * picture->Stride();
        for (int x = 0; x < width; ++x) {
            // The casts wrap modulo 256; for example, x = 100 with seed 2 gives 300 + 80 = 380,
            // which is stored as 124.
            row[3 * x] = static_cast<std::uint8_t>(x * 3 + seed * 40);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 5 + seed * 7);
            row[3 * x + 2] = static_cast<std::uint8_t>((x ^ y) + seed);
        }
    }
    const std::string path = PhotoFolder() + "/" + name;
    picture->SetFileName(path.c_str());
    EXPECT_EQ(picture->Save(), 0) << path;
    return path;
}

corvato::DialogSetup ShellFixture::Setup(const std::string& photo) const {
    corvato::DialogSetup setup;
    setup.fileName = photo;
    setup.initialDir = PhotoFolder();
    setup.lensFolder = LensFolder();
    setup.limits = {400, 400};
    return setup;
}

std::unique_ptr<corvato::COpenCorvato> ShellFixture::OpenDialog(corvato::DialogSetup setup) {
    auto dialog = std::make_unique<corvato::COpenCorvato>(nullptr, std::move(setup));
    // The dialog is shown only when its setup succeeded; callers check SetUpFailed themselves.
    if (!dialog->SetUpFailed()) dialog->show();
    return dialog;
}

bool ShellFixture::WaitTakenIn(corvato::COpenCorvato& dialog, const std::string& path, int timeoutMs) {
    // Both conditions must hold, so an image left over from an earlier photograph does not count
    // as this one taken in.
    return PumpUntil([&] { return dialog.State().lensImage && dialog.State().photoPath == path; }, timeoutMs);
}

}  // namespace shell_test
