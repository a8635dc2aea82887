// SIMD input formatters for 16-bit 4:2:2 YCbCr words with 10 and 12
// significant bits, against a scalar model of their arithmetic and, where
// the two agree, against the reference class.
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "Common/InputOutPutFormater/input/reference/InputFormatterWalk.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_YUV.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_USHORT.h"
#include "Common/SimdInputTestUtil.h"
#include "Common/conformance/conformance_models.h"

using vog::inputwalk::LoadU16;

namespace simd_input_ushort_test {

using namespace vog;
using namespace vog_test;
using namespace vog_test::models::ushort;

// The expected code of each 16-bit word is Code106 of that word at the shape's depth, minus half
// that depth's range: 512 at 10 bits, 128 at 8, 2048 at 12.
TEST(SimdInputUshort, TenBitAgreesWithModelEverywhere) {
    RunWordPairFamily([] { return std::make_unique<COptDCTInputFormatter_YUV_USHORT_10_6>(); }, 2, kMidWord,
                      {10, 8, 12}, [](const PictureShape& s) -> WordCode {
                          // Only the depth is captured, by value, so the returned WordCode does
                          // not refer to the shape.
                          return [d = s.depth](const uint8_t* w, bool, unsigned, Road) {
                              return Code106(LoadU16(w), d) - (1 << (d - 1));
                          };
                      });
}

// Whole macroblocks truncate to the depth; the last, partly covered
// macroblock of the width-based entry rounds.
TEST(SimdInputUshort, TwelveBitAgreesWithModelEverywhere) {
    // The expected code depends on both the pixel position and the entry point used, so the lambda
    // also takes x and the road.
    RunWordPairFamily([] { return std::make_unique<COptDCTInputFormatter_YUV_USHORT_12_4>(); }, 2, kMidWord,
                      {12, 10, 8}, [](const PictureShape& s) -> WordCode {
                          // This is the first column of the partly covered last macroblock. For a
                          // width of 1001 it is 992, so columns 992 to 1000 form the tail. For a
                          // width of 8 it is 0, so the whole line is the tail.
                          const unsigned tailFrom = s.width / 16 * 16;
                          return [d = s.depth, tailFrom](const uint8_t* w, bool, unsigned x, Road road) {
                              // Rounding applies only when the width-based entry point is used and
                              // x lies in the tail. The index-based entry point always truncates.
                              const bool rounded = road == Road::ByWidth && x >= tailFrom;
                              return Code124(LoadU16(w), d, rounded) - (1 << (d - 1));
                          };
                      });
}

// The word generator ignores its bool argument.
uint16_t GenWord(std::mt19937& rng, bool) {
    static const uint16_t edges[] = {0x0000, 0xFFFF, 0xFFC0, 0xFFBF, 0x8000, 0x801F, 0x8020, 0xFFE0, 0x003F, 0x0010};
    const uint32_t r = rng();
    // One draw in three returns an edge word, chosen by the draw's bits from 8 upward.
    if (r % 3 == 0) return edges[(r >> 8) % 10];
    // The other draws keep bits 12 to 27 of the draw.
    return uint16_t(r >> 12);
}

enum class Kind { W106, W124 };

// This lets the status test drive both formatters through the base-class interface.
std::unique_ptr<CDCTInputFormatter> Make(Kind k) {
    if (k == Kind::W106) return std::make_unique<COptDCTInputFormatter_YUV_USHORT_10_6>();
    return std::make_unique<COptDCTInputFormatter_YUV_USHORT_12_4>();
}

// Whole macroblocks of the 10-significant-bit layout equal the reference
// class's; both read every structure's lines alike.
TEST(SimdInputUshort, TenBitMacroblocksMatchTheReference) {
    const uint32_t seed = TestSeed();
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (uint32_t structure : {64u, 1u, 4u, 8u})
            for (unsigned depth : {8u, 10u}) {
                PictureShape s;
                // Depth 8 uses order 2 and depth 10 uses order 1, so both component orders are
                // covered.
                s.structure = structure, s.width = 64, s.lines = 32, s.depth = depth, s.order = depth == 8 ? 2 : 1;
                // Each line is 4 bytes per pixel, which is 256 bytes for 64 pixels.
                Frame422<uint16_t> frame(s, 4 * s.width, seed, GenWord);
                const FormatterInfo_t info = MakeInfo(s);
                COptDCTInputFormatter_YUV_USHORT_10_6 opt;
                CBaseDCTInputFormatter_YUV_USHORT_10_6 ref;
                opt.InputDataFormatSetParameters(&info);
                ref.InputDataFormatSetParameters(&info);
                for (unsigned r = 0; r < 2; ++r) {
                    // Each buffer holds four 1024-byte macroblocks, one for each 16 pixels of the
                    // 64-pixel width.
                    GuardedBuffer<uint8_t> a(4 * 1024), b(4 * 1024);
                    InPutFormattingStruct o;
                    // Both formatters read the same source row and fill macroblocks 0 to 3. The
                    // full outputs must then match byte for byte.
                    ASSERT_EQ(0, opt.ExtractMBDataFromInterleavedData(frame.Row(0, r), a.bytes(), 0, 4, &o));
                    ASSERT_EQ(0, ref.ExtractMBDataFromInterleavedData(frame.Row(0, r), b.bytes(), 0, 4, &o));
                    ASSERT_EQ(0, std::memcmp(a.bytes(), b.bytes(), 4 * 1024)) << structure << " depth " << depth;
                }
            }
    }
}

// One repeated pair through one operation: stored Y0, Y1, Cb, Cr.
using A = std::array<int16_t, 4>;
// The formatter is reconfigured on every call. The op selects the entry point: 0 is the
// index-based macroblock entry, 1 is the width-based one, and 2 is the planar one.
A OnePair(CDCTInputFormatter& fmt, const uint16_t pair[4], unsigned depth, int op, unsigned width = 16,
          uint32_t skip = 0) {
    PictureShape s;
    s.width = width, s.lines = 16, s.depth = depth;
    const FormatterInfo_t info = MakeInfo(s);
    fmt.InputDataFormatSetParameters(&info);
    // The buffer holds 16 lines of width pixels at 4 bytes each. The loop fills it exactly with
    // width * 16 / 2 copies of the 8-byte pair.
    ExactBuffer src(size_t(width) * 16 * 4);
    for (unsigned i = 0; i < width * 16 / 2; ++i) std::memcpy(src.bytes() + 8 * i, pair, 8);
    InPutFormattingStruct o;
    o.skipLevelShift = skip;
    // One 1024-byte macroblock is allocated per 16 pixels, rounded up, so a width of 8 still gets
    // one.
    GuardedBuffer<uint8_t> dst(1024 * ((width + 15) / 16));
    if (op == 2) {
        PlaneBuffer p(width, 16);
        EXPECT_EQ(0, fmt.ExtractPlanarDataFromInterleavedData(src.bytes(), p.buf.bytes(), 0, 16, &o));
        return {p.Y(0, 0), p.Y(0, 1), p.Cb(0, 0), p.Cr(0, 0)};
    }
    const int32_t st = op == 0 ? fmt.ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &o)
                               : fmt.ExtractMBDataFromInterleavedData2(src.bytes(), dst.bytes(), width, &o);
    EXPECT_EQ(0, st);
    // Samples 0 and 1 of block 0, and sample 0 of blocks 4 and 6, give Y0, Y1, Cb and Cr.
    return {BlockSample(dst.bytes(), 1024, 0, 0, 0, 0), BlockSample(dst.bytes(), 1024, 0, 0, 0, 1),
            BlockSample(dst.bytes(), 1024, 0, 4, 0, 0), BlockSample(dst.bytes(), 1024, 0, 6, 0, 0)};
}

TEST(SimdInputUshort, WorkedValues) {
    COptDCTInputFormatter_YUV_USHORT_10_6 w10;
    // 0x8000 and 0x803F both give code 512, so they store 0 after the shift. 0xFFFF gives 1023,
    // which stores 511, and 0 stores -512.
    const uint16_t a[4] = {0x8000, 0xFFFF, 0x0000, 0x803F};  // Y0 Cb Y1 Cr
    EXPECT_EQ((A{0, -512, 511, 0}), OnePair(w10, a, 10, 0));
    const uint16_t b[4] = {0xFFFF, 0xFF80, 0x0040, 0x0080};  // codes 1023, 1022, 1, 2
    // These results fit rounding as (c + 2) >> 2, clamped to 255, then minus 128. For example,
    // 1023 becomes 127, 1 becomes -128 and 2 becomes -127.
    EXPECT_EQ((A{127, -128, 127, -127}), OnePair(w10, b, 8, 0));
    // With skipLevelShift set to 1, the planes keep the unshifted codes 512, 0, 1023 and 512. A
    // value of 2 still applies the shift.
    EXPECT_EQ((A{512, 0, 1023, 512}), OnePair(w10, a, 10, 2, 16, 1));  // planes skip the shift on 1
    EXPECT_EQ((A{0, -512, 511, 0}), OnePair(w10, a, 10, 2, 16, 2));

    COptDCTInputFormatter_YUV_USHORT_12_4 w12;
    // The top 12 bits give 2048, 2049, 4095 and 0, which store 0, 1, 2047 and -2048 after the 2048
    // shift.
    const uint16_t c[4] = {0x800F, 0xFFFF, 0x8010, 0x0000};
    EXPECT_EQ((A{0, 1, 2047, -2048}), OnePair(w12, c, 12, 0));
    const uint16_t t[4] = {0x801F, 0x8020, 0xFFE0, 0x0010};
    // Truncating keeps the top 10 bits. 0x801F and 0x8020 give 512, which stores 0. 0xFFE0 gives
    // 1023, which stores 511, and 0x0010 gives 0, which stores -512.
    EXPECT_EQ((A{0, 511, 0, -512}), OnePair(w12, t, 10, 0));     // whole macroblocks truncate
    // Rounding adds 0x20 before dropping the low 6 bits. 0x8020 becomes 513, which stores 1.
    // 0xFFE0 reaches 1024, which clamps to 1023.
    EXPECT_EQ((A{0, 511, 1, -512}), OnePair(w12, t, 10, 1, 8));  // the tail rounds (1024 clamps to 1023)
}

// Refusals write nothing, even on a partial last row.
TEST(SimdInputUshort, Statuses) {
    // lastRowPartial stays set for every call below, so none of the refusals depend on it.
    for (Kind kind : {Kind::W106, Kind::W124}) {
        auto fmt = Make(kind);
        GuardedBuffer<uint8_t> src(16 * 24 * 4), dst(1024, 0x11), planes(16 * 32 * 4, 0x11);
        InPutFormattingStruct o;
        o.lastRowPartial = 1;
        // These calls come before InputDataFormatSetParameters, so every entry point refuses with
        // -1.
        EXPECT_EQ(-1, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &o));
        EXPECT_EQ(-1, fmt->ExtractMBDataFromInterleavedData2(src.bytes(), dst.bytes(), 16, &o));
        EXPECT_EQ(-1, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &o));
        PictureShape s;
        s.width = 16, s.lines = 24;
        FormatterInfo_t info = MakeInfo(s);
        fmt->InputDataFormatSetParameters(&info);
        // A null source or destination gives -2 once the formatter is configured.
        EXPECT_EQ(-2, fmt->ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &o));
        EXPECT_EQ(-2, fmt->ExtractMBDataFromInterleavedData2(src.bytes(), nullptr, 16, &o));
        EXPECT_EQ(-2, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), nullptr, 0, 16, &o));
        // A picture structure of 16, 32, 512, 1024 or 0 gives -3 from all three entry points.
        for (uint32_t structure : {16u, 32u, 512u, 1024u, 0u}) {
            info.pictureStructure = structure;
            fmt->InputDataFormatSetParameters(&info);
            EXPECT_EQ(-3, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &o));
            EXPECT_EQ(-3, fmt->ExtractMBDataFromInterleavedData2(src.bytes(), dst.bytes(), 16, &o));
            EXPECT_EQ(-3, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &o));
        }
        info.pictureStructure = 64;
        info.modeWord = 3;
        fmt->InputDataFormatSetParameters(&info);
        // Mode word 3 is checked only on the planar entry point here, and it returns -6.
        EXPECT_EQ(-6, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &o));
        info.modeWord = 2;
        info.samplingMode = 2;
        fmt->InputDataFormatSetParameters(&info);
        // Sampling mode 2 returns 12 from all three entry points, not a negative status.
        EXPECT_EQ(12, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &o));
        EXPECT_EQ(12, fmt->ExtractMBDataFromInterleavedData2(src.bytes(), dst.bytes(), 16, &o));
        EXPECT_EQ(12, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &o));
        info.samplingMode = 1;
        // A 16-pixel line at 4 bytes per pixel needs 64 bytes. A pitch of 60 is refused with -8.
        info.srcRowBytes = 60;  // shorter than a line: the last line would end past the buffer
        fmt->InputDataFormatSetParameters(&info);
        EXPECT_EQ(-8, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &o));
        EXPECT_EQ(-8, fmt->ExtractMBDataFromInterleavedData2(src.bytes(), dst.bytes(), 16, &o));
        EXPECT_EQ(-8, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &o));
        // Both outputs were filled with 0x11 beforehand. After all the refusals, every byte and
        // both guards must be unchanged.
        for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x11, dst[i]);
        for (size_t i = 0; i < planes.size(); ++i) ASSERT_EQ(0x11, planes[i]);
        EXPECT_TRUE(dst.GuardsIntact() && planes.GuardsIntact());
    }
}

}  // namespace
