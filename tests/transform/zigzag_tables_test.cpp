/*
 * Checks the scan-order tables against the JPEG zig-zag, checks that the natural table undoes the
 * scan table, and checks that the working layout table IZigZag88 is a permutation of 0..63 with a
 * few known positions.
 */
#include <gtest/gtest.h>

#include "transform/ZigZagTables.h"

namespace zigzag_tables_test {

using namespace vog;

TEST(ZigZagTables, NaturalToScanIsTheJpegScan) {
    const uint16_t expected[64] = {0,  1,  5,  6,  14, 15, 27, 28, 2,  4,  7,  13, 16, 26, 29, 42,
                                   3,  8,  12, 17, 25, 30, 41, 43, 9,  11, 18, 24, 31, 40, 44, 53,
                                   10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38, 46, 51, 55, 60,
                                   21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63};
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(ZigZagShort[i], expected[i]) << i;
        EXPECT_EQ(DCT_ZigZag1[i], expected[i]);
        EXPECT_EQ(ZigZagOrder88[i], expected[i]);
        // Holds only if ZigZagNatural is the inverse of ZigZagShort, mapping each scan position
        // back to its natural index.
        EXPECT_EQ(ZigZagNatural[ZigZagShort[i]], i);
    }
}

TEST(ZigZagTables, WorkingLayout) {
    // Horizontal frequency v and vertical frequency u sit at 8 x R(v) + R(u).
    EXPECT_EQ(BitReversal[0], 0);
    EXPECT_EQ(BitReversal[1], 32);  // (0,1): R(1) = 4
    EXPECT_EQ(BitReversal[8], 4);   // (1,0)
    // Natural index 8a + b goes to 8 R(b) + R(a); for 30, a = 3 and b = 6 give 8 x R(6) + R(3) = 8
    // x 3 + 6 = 30, a fixed point.
    EXPECT_EQ(BitReversal[8 * 3 + 6], 8 * 3 + 6);
    EXPECT_EQ(IZigZag88[0], 0);
    EXPECT_EQ(IZigZag88[1], 32);
    EXPECT_EQ(IZigZag88[2], 4);
    EXPECT_EQ(IZigZag88[63], 63);
    bool seen[64] = {};
    for (int z = 0; z < 64; ++z) {
        // ASSERT ends the test on a bad entry, so seen is never indexed past 63.
        ASSERT_LT(IZigZag88[z], 64);
        EXPECT_FALSE(seen[IZigZag88[z]]);
        seen[IZigZag88[z]] = true;
    }
}

}  // namespace
