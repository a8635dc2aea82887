/*
 * Tests the scan index helpers. ScanRowBytes gives one row's byte length: the macroblocks' coded
 * bits plus 12 header bits each, rounded up to whole 32-bit words. FillScanIndex writes at 0x170
 * each row's big-endian offset as the sum of the rows before it and returns the total.
 * PictureRowsFit tells whether the header and the rows fit in the picture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "format/ByteOrder.h"
#include "format/ScanIndex.h"

namespace scan_index_test {

struct RowCase {
    const char* name;
    std::vector<uint16_t> macroblockBits;
    uint64_t bytes;
};

class ScanRowLength : public ::testing::TestWithParam<RowCase> {};

TEST_P(ScanRowLength, CountsMacroblockHeadersAndRoundsUpToWords) {
    const RowCase& c = GetParam();
    EXPECT_EQ(vog::ScanRowBytes(c.macroblockBits.data(), uint32_t(c.macroblockBits.size())), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanRowLength,
    ::testing::Values(
        // 80 macroblocks of 500 bits: 40,000 + 80 x 12 = 40,960 bits.
        RowCase{"ExactWords", std::vector<uint16_t>(80, 500), 5120},
        // 40,010 coded bits: 40,970 bits rounded up to 40,992.
        RowCase{"RoundedUp", [] { std::vector<uint16_t> v(80, 500); v[0] += 10; return v; }(), 5124},
        RowCase{"HeadersOnly", std::vector<uint16_t>(3, 0), 8},  // 36 bits -> 64
        RowCase{"NoMacroblocks", {}, 0},
        RowCase{"LargeCostsDoNotWrap", std::vector<uint16_t>(4, 0xFFFF), (4 * (65535 + 12) + 31) / 32 * 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FillScanIndex, EntryIsTheSumOfTheRowsBeforeIt) {
    // 0xEE marks every byte, so a write before 0x170 or after the fourth entry would show.
    std::vector<unsigned char> header(0x170 + 4 * 4 + 4, 0xEE);
    const uint64_t rows[] = {5120, 5124, 8, 4};
    // The returned total is the sum of all four rows, 10,256, while the last entry holds only the
    // first three.
    EXPECT_EQ(vog::FillScanIndex(header.data(), rows, 4), 5120u + 5124 + 8 + 4);
    EXPECT_EQ(vog::LoadBE32(&header[0x170]), 0u);
    EXPECT_EQ(vog::LoadBE32(&header[0x174]), 5120u);
    EXPECT_EQ(vog::LoadBE32(&header[0x178]), 10244u);
    EXPECT_EQ(vog::LoadBE32(&header[0x17C]), 10252u);
    EXPECT_EQ(header[0x16F], 0xEE);
    EXPECT_EQ(header[0x180], 0xEE);
}

TEST(PictureRowsFit, HeaderAndRowsMayFillThePicture) {
    // A 640-byte header plus rows filling the rest of a 917,504-byte picture fits exactly; one
    // byte more does not.
    EXPECT_TRUE(vog::PictureRowsFit(640, 917504 - 640, 917504));
    EXPECT_FALSE(vog::PictureRowsFit(640, 917504 - 639, 917504));
}

}  // namespace
