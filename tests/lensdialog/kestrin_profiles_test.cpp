#include "kestrin_profiles.h"

#include <gtest/gtest.h>

namespace {

TEST(ProfileNumberEncoding, KnobPositionsRoundTrip) {
    // Profile 0 sits at position 13, profile 4 wraps to position 0, profile 16 to 12.
    EXPECT_EQ(corvato::EncodeProfileNumber(0), 13);
    EXPECT_EQ(corvato::EncodeProfileNumber(4), 0);
    EXPECT_EQ(corvato::EncodeProfileNumber(16), 12);
    EXPECT_EQ(corvato::DecodeProfileNumber(13), 0);
    EXPECT_EQ(corvato::DecodeProfileNumber(0), 4);
    for (int p = 0; p < corvato::kKestrinProfileCount; ++p)
        EXPECT_EQ(corvato::DecodeProfileNumber(corvato::EncodeProfileNumber(p)), p);
    // Stray values still name a profile.
    EXPECT_EQ(corvato::DecodeProfileNumber(-5), 16);
    EXPECT_EQ(corvato::DecodeProfileNumber(0x7fffffff), (0x7fffffffLL + 4) % 17);
}

}  // namespace
