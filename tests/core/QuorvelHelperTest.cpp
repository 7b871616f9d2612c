/*
 * Checks the stateless helpers for palettes, bit packing, powers of two and gamma correction
 * against worked values. Palettes and gamma tables are handed out by reference and shared, so
 * their addresses are compared as well as their contents. Input without a proper result raises
 * QvError.
 */
#include "uQuorvelHelper.h"

#include "QvError.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(QuorvelHelper, PalettesAreFixedAndShared)
{
    const TLedColorList &full = QuorvelHelper::GetFullColors();
    // Red is the low byte of these codes: 0x0000FF becomes the ARGB value 0xFFFF0000, with full
    // alpha added. The smaller palettes are the first three colours and the first one.
    const std::int32_t expected[] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    ASSERT_EQ(full.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(full[i], TLedColor::Create(expected[i])) << i;
    EXPECT_EQ(QuorvelHelper::GetDoubleColors(), full.mid(0, 3));
    EXPECT_EQ(QuorvelHelper::GetSingleColors(), full.mid(0, 1));
    EXPECT_EQ(full[0].Argb, 0xFFFF0000u);
    EXPECT_EQ(&QuorvelHelper::GetFullColors(), &full);
}

TEST(QuorvelHelper, RoundUpTo16)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {1024, 1024}};
    for (auto [value, expected] : cases)
        EXPECT_EQ(QuorvelHelper::RoundUpTo16(value), expected) << value;
}

TEST(QuorvelHelper, BitsToBytesPacksMostSignificantFirst)
{
    // The first bit has the value 128 and the eighth 1, so this gives 129. Twelve bits do not fill
    // whole bytes and are refused, not padded.
    EXPECT_EQ(QuorvelHelper::BitsToBytes(TBitArray{1, 0, 0, 0, 0, 0, 0, 1}), QByteArray(1, char(129)));
    EXPECT_EQ(QuorvelHelper::BitsToBytes(TBitArray{0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0}),
              QByteArray("\x40\xF0", 2));
    EXPECT_TRUE(QuorvelHelper::BitsToBytes(TBitArray{}).isEmpty());
    EXPECT_THROW(QuorvelHelper::BitsToBytes(TBitArray(12, 1)), QvError);
}

TEST(QuorvelHelper, Log2AndPow2)
{
    EXPECT_EQ(QuorvelHelper::Log2(1), 0);
    EXPECT_EQ(QuorvelHelper::Log2(32), 5);
    EXPECT_EQ(QuorvelHelper::Log2(256), 8);
    EXPECT_EQ(QuorvelHelper::Log2(1 << 30), 30);
    // Only exact powers of two have a result; other values are not rounded to one.
    for (int notAPower : {0, -8, 3, 255, 0x7FFFFFFF})
        EXPECT_THROW(QuorvelHelper::Log2(notAPower), QvError) << notAPower;

    EXPECT_EQ(QuorvelHelper::Pow2(0), 1);
    EXPECT_EQ(QuorvelHelper::Pow2(7), 128);
    // A negative exponent truncates to 0, while 2 to the 31st does not fit a signed 32-bit integer
    // and raises.
    EXPECT_EQ(QuorvelHelper::Pow2(-1), 0);
    EXPECT_THROW(QuorvelHelper::Pow2(31), QvError);
}

TEST(QuorvelHelper, GammaReviseDocumentedValues)
{
    EXPECT_EQ(QuorvelHelper::GammaRevise(255, 31, 3.0f), 31);
    // (128/255)^3 × 31 is about 3.92, cut to 3.
    EXPECT_EQ(QuorvelHelper::GammaRevise(128, 31, 3.0f), 3);
    EXPECT_EQ(QuorvelHelper::GammaRevise(0, 255, 2.2f), 0);
    // Truncated, not rounded: (200/255)^1 × 255 is exactly 200, 254/255 × 31 is 30.88.
    EXPECT_EQ(QuorvelHelper::GammaRevise(200, 255, 1.0f), 200);
    EXPECT_EQ(QuorvelHelper::GammaRevise(254, 31, 1.0f), 30);
}

// A result never depends on what was converted before: neighbouring gammas
// each get their own exact value.
TEST(QuorvelHelper, GammaReviseIsExactForEveryGamma)
{
    EXPECT_EQ(QuorvelHelper::GammaRevise(128, 255, 3.0f), 32);
    EXPECT_EQ(QuorvelHelper::GammaRevise(128, 255, 3.05f), 31);
    EXPECT_EQ(QuorvelHelper::GammaRevise(128, 255, 3.1f), 30);
    EXPECT_EQ(QuorvelHelper::GammaRevise(128, 255, 3.0f), 32);
}

TEST(QuorvelHelper, GammaTablesRunFromZeroToMaxMonotonically)
{
    for (int max : {31, 255}) {
        for (float gamma : {1.0f, 1.8f, 2.2f, 2.8f, 3.0f, 4.0f}) {
            const auto &table = QuorvelHelper::GetGammaTable(max, gamma);
            EXPECT_EQ(table[0], 0) << max << " " << gamma;
            EXPECT_EQ(table[255], max) << max << " " << gamma;
            EXPECT_TRUE(std::is_sorted(table.begin(), table.end())) << max << " " << gamma;
            EXPECT_EQ(QuorvelHelper::GammaRevise(100, max, gamma), table[100]);
        }
    }
    // The same maximum and gamma give the same table object, not an equal copy.
    EXPECT_EQ(&QuorvelHelper::GetGammaTable(31, 2.2f), &QuorvelHelper::GetGammaTable(31, 2.2f));
}

TEST(QuorvelHelper, GammaReviseRefusesValuesWithoutACode)
{
    EXPECT_THROW(QuorvelHelper::GammaRevise(10, 31, std::nanf("")), QvError);
    // Zero to a negative power is infinite, which no integer code can hold.
    EXPECT_THROW(QuorvelHelper::GammaRevise(0, 31, -1.0f), QvError);
}
