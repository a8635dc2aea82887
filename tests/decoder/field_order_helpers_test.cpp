// Field-order restore, decimation and the resolution factor.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decoder/FieldOrderHelpers.h"
#include "support/TestSupport.h"

namespace field_order_helpers_test {

using vog::SwapMBRowsRevert_Base;
using vog::SwapMBRowsRevert_SSE2;
using vog::SwapMBRowsRevertPlanar_Base;
using vog::SwapMBRowsRevertPlanar_SSE2;

// Line l (0..15) of the 8-sample column made of blocks `upper` and `lower`.
int16_t ColumnSample(const std::vector<int16_t>& mb, int upper, int lower, int l, int x) {
    return l < 8 ? mb[64 * upper + 8 * l + x] : mb[64 * lower + 8 * (l - 8) + x];
}

std::vector<int16_t> Random(size_t n, std::mt19937& rng) {
    std::vector<int16_t> v(n);
    // The cast keeps the low 16 bits of each 32-bit draw, so negative samples occur as well as
    // positive ones.
    for (auto& s : v) s = int16_t(rng());
    return v;
}

// The restore interleaves the two fields of a flagged macroblock (old line
// j to 2j, old line 8 + j to 2j + 1) in all four column pairs; only flag
// value 1 counts; both forms agree.
TEST(FieldOrder, MacroblockRestoreBothFormsAgree) {
    std::mt19937 rng(vog_test::TestSeed());
    const uint16_t n = 5;
    // Each macroblock is eight 64-sample blocks, 512 samples in all.
    const std::vector<int16_t> coded = Random(size_t(n) * 512, rng);
    // The values 2 and -1 show that only a flag of exactly 1 triggers the restore, so only
    // macroblocks 0 and 3 change.
    const _zelBool flags[n] = {1, 0, 2, 1, -1};
    std::vector<int16_t> a = coded, b = coded;
    SwapMBRowsRevert_SSE2(a.data(), n, flags);
    SwapMBRowsRevert_Base(b.data(), n, flags);
    ASSERT_EQ(a, b);
    // The blocks that stack into 16-line columns: 0 over 2, 1 over 3, 4 over 5 and 6 over 7.
    const int pairs[4][2] = {{0, 2}, {1, 3}, {4, 5}, {6, 7}};
    for (uint16_t m = 0; m < n; ++m) {
        const std::vector<int16_t> in(coded.begin() + m * 512, coded.begin() + (m + 1) * 512);
        const std::vector<int16_t> out(a.begin() + m * 512, a.begin() + (m + 1) * 512);
        if (flags[m] != 1) {
            EXPECT_EQ(in, out) << m;
            continue;
        }
        for (const auto& p : pairs)
            for (int j = 0; j < 8; ++j)
                for (int x = 0; x < 8; ++x) {
                    EXPECT_EQ(ColumnSample(out, p[0], p[1], 2 * j, x), ColumnSample(in, p[0], p[1], j, x));
                    EXPECT_EQ(ColumnSample(out, p[0], p[1], 2 * j + 1, x), ColumnSample(in, p[0], p[1], 8 + j, x));
                }
    }
    // Not its own inverse.
    std::vector<int16_t> twice = coded;
    const _zelBool all[n] = {1, 1, 1, 1, 1};
    SwapMBRowsRevert_SSE2(twice.data(), n, all);
    SwapMBRowsRevert_SSE2(twice.data(), n, all);
    EXPECT_NE(twice, coded);
}

TEST(FieldOrder, PlanarRestoreBothFormsAgree) {
    std::mt19937 rng(vog_test::TestSeed() + 1);
    const uint16_t n = 3;
    // One luma plane of 16 lines of 16n samples, followed by Cb and Cr planes of 16 lines of 8n
    // samples each.
    const size_t lumaW = 16 * n, chromaW = 8 * n;
    const std::vector<int16_t> coded = Random(16 * lumaW + 2 * 16 * chromaW, rng);
    const _zelBool flags[n] = {0, 1, 1};
    std::vector<int16_t> a = coded, b = coded;
    SwapMBRowsRevertPlanar_SSE2(a.data(), n, flags);
    SwapMBRowsRevertPlanar_Base(b.data(), n, flags);
    ASSERT_EQ(a, b);
    // Macroblock 1, luma: line 1 of its column shows what was coded as line 8.
    for (size_t x = 16; x < 32; ++x) {
        EXPECT_EQ(a[1 * lumaW + x], coded[8 * lumaW + x]);
        EXPECT_EQ(a[0 * lumaW + x], coded[0 * lumaW + x]);
        EXPECT_EQ(a[15 * lumaW + x], coded[15 * lumaW + x]);
    }
    // Macroblock 0 untouched, in every plane.
    const size_t cb = 16 * lumaW;
    for (size_t l = 0; l < 16; ++l) {
        for (size_t x = 0; x < 16; ++x) EXPECT_EQ(a[l * lumaW + x], coded[l * lumaW + x]);
        for (size_t x = 0; x < 8; ++x) EXPECT_EQ(a[cb + l * chromaW + x], coded[cb + l * chromaW + x]);
    }
    // Cr of macroblock 2: line 3 from coded line 9.
    const size_t cr = cb + 16 * chromaW;
    for (size_t x = 16; x < 24; ++x) EXPECT_EQ(a[cr + 3 * chromaW + x], coded[cr + 9 * chromaW + x]);
}

TEST(Decimation, Factor) {
    EXPECT_EQ(vog::get_downsample_factor(DF_RES_FULL), 1);
    EXPECT_EQ(vog::get_downsample_factor(DF_RES_HALF), 2);
    EXPECT_EQ(vog::get_downsample_factor(DF_RES_QUARTER), 4);
    // A value outside the three resolutions yields a factor of 0.
    EXPECT_EQ(vog::get_downsample_factor(DF_Resolution_t(3)), 0);
}

// Planes decimated in place: the layout picks the kept field's lines.
TEST(Decimation, PlanarKeepsTheLayoutsField) {
    const unsigned long w = 32;
    std::vector<int16_t> planes(16 * w + 2 * 16 * (w / 2));
    // Each value is 4 times a number below 251, so the byte (v >> 2) & 0xFF gives back i % 251.
    // That tells which sample was kept.
    for (size_t i = 0; i < planes.size(); ++i) planes[i] = int16_t(4 * (i % 251));
    for (auto layout : {DF_FIELD_2_REDUCED, DF_FIELD_1_REDUCED}) {
        for (auto res : {DF_RES_HALF, DF_RES_QUARTER}) {
            std::vector<int16_t> work = planes;
            // The int16 source and the byte output share one buffer.
            vog::DownSamplePlanarYUV(res, layout, work.data(), reinterpret_cast<unsigned char*>(work.data()), w);
            const unsigned char* out = reinterpret_cast<const unsigned char*>(work.data());
            const size_t f = res == DF_RES_HALF ? 2 : 4, q = layout == DF_FIELD_1_REDUCED ? 0 : 1;
            size_t o = 0;
            for (size_t line = q; line < 16; line += f)
                for (size_t x = 0; x < w / f; ++x) ASSERT_EQ(out[o++], (planes[line * w + x * f] >> 2) & 0xFF);
            // Only the first chroma plane (offset 16w, width w/2) is checked; its bytes follow the
            // luma bytes.
            for (size_t line = q; line < 16; line += f)
                for (size_t x = 0; x < w / 2 / f; ++x)
                    ASSERT_EQ(out[o++], (planes[16 * w + line * (w / 2) + x * f] >> 2) & 0xFF);
        }
    }
    // Full resolution leaves everything alone.
    std::vector<int16_t> work = planes;
    // At full resolution the layout has no effect and the buffer must stay the same.
    vog::DownSamplePlanarYUV(DF_RES_FULL, DF_FIELD_1_ONLY, work.data(),
                             reinterpret_cast<unsigned char*>(work.data()), w);
    EXPECT_EQ(work, planes);
}

TEST(Decimation, MacroblockPacksEachBlock) {
    std::vector<int16_t> mb(512);
    for (size_t i = 0; i < mb.size(); ++i) mb[i] = int16_t(i);
    std::vector<int16_t> half = mb;
    // At half resolution each block packs even rows and even columns into its first 16 samples as
    // 4x4; i = 1, j = 2 reads mb[64b + 16 + 4].
    vog::DownSampleMBYUV(DF_RES_HALF, DF_FIELD_1_ONLY, half.data(), nullptr, 1);
    for (int b = 0; b < 8; ++b)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_EQ(half[64 * b + 4 * i + j], mb[64 * b + 8 * (2 * i) + 2 * j]);
    std::vector<int16_t> quarter = mb;
    // With field 2 at quarter resolution, rows 1 and 5 and columns 0 and 4 pack into each block's
    // first 4 samples.
    vog::DownSampleMBYUV(DF_RES_QUARTER, DF_FIELD_2_ONLY, quarter.data(), nullptr, 1);
    for (int b = 0; b < 8; ++b)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) EXPECT_EQ(quarter[64 * b + 2 * i + j], mb[64 * b + 8 * (1 + 4 * i) + 4 * j]);
}

}  // namespace
