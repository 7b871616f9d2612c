#include "HugePages.h"

#include <gtest/gtest.h>

#include <algorithm>

// Sizes on both sides of the point where huge pages are asked for, one of
// them not a whole number of pages.
TEST(HugePages, ZeroFilledArraysHoldOnlyZeros)
{
    for (const qsizetype size : {qsizetype(0), qsizetype(1), HugePages::MinimumSize - 1, HugePages::MinimumSize,
                                 3 * HugePages::MinimumSize + 12345}) {
        {
            // Freed memory the allocator may hand out again.
            QByteArray dirty(size, '\xA5');
        }
        QByteArray bytes = HugePages::zeroFilled(size);
        ASSERT_EQ(bytes.size(), size);
        EXPECT_TRUE(std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c == 0; })) << size;
    }
}
