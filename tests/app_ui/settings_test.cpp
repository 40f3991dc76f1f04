// The program's settings: defaults for missing or unusable values, and writes that fail quietly.
#include "app_test_support.h"
#include "oskerra_settings.h"
#include "registry_key.h"

#include <QFile>

#include <cstdint>

namespace {

using SettingsTest = CleanSettingsTest;

// With an empty store, each read falls back to its default: no earlier opening, a resolution of 96
// and an empty last-check text.
TEST_F(SettingsTest, NothingStoredGivesTheDefaults) {
    EXPECT_FALSE(oskerra::HasOpenedBefore());
    EXPECT_EQ(oskerra::ReadResolution(), 96);
    EXPECT_EQ(oskerra::ReadLastUpdateCheck(), "");
}

// One stored Resolution value per case. When asText is set, the value is written as a string and
// number is not used; expected is what ReadResolution should then return.
struct StoredResolution {
    const char* what;
    bool asText;
    std::uint32_t number;
    int expected;
};

// Only 72, 96, 150 and 300 survive a read. 100, 0 and the largest 32-bit number all read as 96. A
// text value reads as 96 too, even when its text is one of the kept numbers, because only a DWORD
// value is taken.
TEST_F(SettingsTest, ResolutionKeepsOnlyTheFourKnownValues) {
    const StoredResolution cases[] = {
        {"72", false, 72, 72},      {"96", false, 96, 96},     {"150", false, 150, 150},
        {"300", false, 300, 300},   {"100", false, 100, 96},   {"0", false, 0, 96},
        {"huge", false, 4294967295u, 96}, {"text", true, 0, 96},
    };
    for (const StoredResolution& c : cases) {
        SCOPED_TRACE(c.what);
        CRegistryKey key;
        ASSERT_NE(key.Create(oskerra::kSettingsKey), 0);
        // The text "150" would be kept if it were read as a number, so a result of 96 shows that
        // the string value is not accepted.
        if (c.asText)
            ASSERT_NE(key.SetString("Resolution", "150"), 0);
        else
            ASSERT_NE(key.SetDword("Resolution", c.number), 0);
        EXPECT_EQ(oskerra::ReadResolution(), c.expected);
    }
}

// A refused write returns false and does not touch the store, so 300 from the accepted first write
// is still read after each refusal, including negative values and values above the list.
TEST_F(SettingsTest, WritingAResolutionOutsideTheListIsRefusedAndLeavesTheOldOne) {
    ASSERT_TRUE(oskerra::WriteResolution(300));
    for (int refused : {0, -96, 100, 600}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(oskerra::WriteResolution(refused));
        EXPECT_EQ(oskerra::ReadResolution(), 300);
    }
}

// HasOpenedBefore looks only at whether Boot exists, so a stored 0 still counts. RecordOpened then
// writes the number 1.
TEST_F(SettingsTest, BootCountsByPresenceWhateverItsNumber) {
    CRegistryKey key;
    ASSERT_NE(key.Create(oskerra::kSettingsKey), 0);
    ASSERT_NE(key.SetDword("Boot", 0), 0);
    EXPECT_TRUE(oskerra::HasOpenedBefore());
    ASSERT_NE(key.DeleteValue("Boot"), 0);
    EXPECT_FALSE(oskerra::HasOpenedBefore());
    ASSERT_TRUE(oskerra::RecordOpened());
    std::uint32_t stored = 0;
    ASSERT_NE(key.QueryDword("Boot", stored), 0);
    EXPECT_EQ(stored, 1u);
}

// The values are written normally first, then the backing file is overwritten with junk. Both
// reads then give their defaults instead of the earlier values.
TEST_F(SettingsTest, ADamagedStoreReadsAsDefaults) {
    ASSERT_TRUE(oskerra::WriteResolution(150));
    ASSERT_TRUE(oskerra::RecordOpened());
    QFile values(OskerraValuesFile());
    ASSERT_TRUE(values.open(QIODevice::WriteOnly | QIODevice::Truncate));
    values.write("not a settings file\n\x01\x02");
    values.close();
    EXPECT_EQ(oskerra::ReadResolution(), 96);
    EXPECT_FALSE(oskerra::HasOpenedBefore());
}

// Every write returns false and no read finds anything, so the defaults stay in effect.
TEST_F(SettingsTest, AStoreThatCannotBeWrittenFailsQuietlyAndKeepsDefaults) {
    // A plain file where the key's folder should be: nothing can be created below it.
    ASSERT_TRUE(QDir().mkpath(SettingsFolder()));
    QFile blocker(SettingsFolder() + "/Oskerra");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(oskerra::RecordOpened());
    EXPECT_FALSE(oskerra::WriteResolution(72));
    EXPECT_FALSE(oskerra::WriteLastUpdateCheck("12/13/2026"));
    EXPECT_FALSE(oskerra::HasOpenedBefore());
    EXPECT_EQ(oskerra::ReadResolution(), 96);
    EXPECT_EQ(oskerra::ReadLastUpdateCheck(), "");
}

TEST_F(SettingsTest, LastUpdateCheckKeepsItsText) {
    ASSERT_TRUE(oskerra::WriteLastUpdateCheck("02/29/2028"));
    EXPECT_EQ(oskerra::ReadLastUpdateCheck(), "02/29/2028");
}

}  // namespace
