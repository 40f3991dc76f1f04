/*
 * Checks when the open dialog's first folder is the samples folder beside the program. That
 * happens only while the settings store lacks a numeric boot value, and a successful opening
 * writes one. The fixture points XDG_CONFIG_HOME at a test folder for each case and puts the old
 * setting back afterwards.
 */
#include "initial_folder.h"
#include "oskerra_doc.h"
#include "test_pictures.h"

#include "registry_key.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each case starts with an empty settings store of its own.
class InitialFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The old value is kept so that TearDown can restore it, or unset the variable if there
        // was none, leaving later tests' environment as it was.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("XDG_CONFIG_HOME", MakeTestFolder("initial_folder_config").c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    bool hadOld_ = false;
    std::string old_;
};

TEST_F(InitialFolder, TheFirstOpeningStartsInTheSamplesAndLaterOnesDoNot) {
    const std::string program = "/opt/ombrina/bin/oskerra";
    // The samples path hangs off the program's folder, so "/opt/ombrina/bin/oskerra" gives
    // "/opt/ombrina/bin/サンプル素材/サンプル画像".
    EXPECT_EQ(InitialFolderAtStart(program), "/opt/ombrina/bin/サンプル素材/サンプル画像");

    COskerraDoc doc;
    doc.SetInitialFolder(InitialFolderAtStart(program));
    EXPECT_FALSE(doc.InitialFolder().empty());
    // A successful opening empties the document's folder and records the boot value, so later
    // starts no longer pick the samples.
    doc.NoteSuccessfulOpening();
    EXPECT_TRUE(doc.InitialFolder().empty());

    // After a restart.
    EXPECT_EQ(InitialFolderAtStart(program), "");
    // The boot value is written as a 32-bit number equal to 1.
    CRegistryKey key;
    std::uint32_t boot = 0;
    ASSERT_TRUE(key.Open(kOskerraSettingsKey, CRegistryKey::kRead));
    ASSERT_TRUE(key.QueryDword(kBootValueName, boot));
    EXPECT_EQ(boot, 1u);
}

TEST_F(InitialFolder, BootOfAnyValueCountsButAnotherTypeDoesNot) {
    CRegistryKey key;
    ASSERT_TRUE(key.Create(kOskerraSettingsKey));
    // A text value under the boot name is ignored, so the samples folder is still chosen.
    ASSERT_TRUE(key.SetString(kBootValueName, "1"));
    EXPECT_EQ(InitialFolderAtStart("/x/oskerra"), "/x/サンプル素材/サンプル画像");
    ASSERT_TRUE(key.DeleteValue(kBootValueName));
    // Any numeric boot value counts, even 0; only its type matters.
    ASSERT_TRUE(key.SetDword(kBootValueName, 0));
    EXPECT_EQ(InitialFolderAtStart("/x/oskerra"), "");
}

}  // namespace
