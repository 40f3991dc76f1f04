// A folder of lens information files and small photographs for driving the lens-file dialog, with
// every message it shows collected instead of shown.
#pragma once

#include "corvato_strings.h"
#include "open_corvato.h"
#include "shipped_lenses.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace shell_test {

inline const ShippedLens& ShippedLensFile(const char* file) {
    for (const ShippedLens& lens : kShippedLenses)
        if (std::string(lens.file) == file) return lens;
    throw std::runtime_error(std::string("no shipped lens ") + file);
}

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A JPEG photograph of `width` × `height` with a pattern of its own for each `seed`.
    std::string WritePhoto(const std::string& name, int width, int height, int seed);
    std::string PhotoFolder() const { return root_.filePath("photos").toStdString(); }
    std::string LensFolder() const { return root_.filePath("lenses").toStdString(); }

    corvato::DialogSetup Setup(const std::string& photo = {}) const;
    // A dialog shown (not modal) over the test folders.
    std::unique_ptr<corvato::COpenCorvato> OpenDialog(corvato::DialogSetup setup);
    // Pumps until the dialog has taken in the photograph at `path`.
    static bool WaitTakenIn(corvato::COpenCorvato& dialog, const std::string& path, int timeoutMs = 8000);

    QStringList messages_;
    QTemporaryDir root_;

private:
    corvato::MessageBoxHook previousHook_;
};

// The text of string `id` as the dialog shows it.
inline QString StringText(int id) { return CorvatoStrings().Text(id); }

}  // namespace shell_test
