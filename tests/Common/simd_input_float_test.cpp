// SIMD input formatter for 32-bit float 4:2:2 YCbCr, against a scalar model
// of its rounding (to nearest, ties to even, which the reference class does
// not share).
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_FLOAT.h"
#include "Common/SimdInputTestUtil.h"
#include "Common/conformance/conformance_models.h"

namespace simd_input_float_test {

using namespace vog;
using namespace vog_test;
using namespace vog_test::models::flt;

// Random bytes: NaNs, infinities, denormals and huge values among them.
TEST(SimdInputFloat, AgreesWithModelOnAnyBytes) {
    // Each 4-byte word is a float; the expected code is FloatCode less half the depth's range, for
    // example 512 at 10 bits.
    RunWordPairFamily([] { return std::make_unique<COptDCTInputFormatter_YUV_FLOAT>(); }, 4, kMidFloat, {10, 8, 12},
                      [](const PictureShape& s) -> WordCode {
                          return [d = s.depth](const uint8_t* w, bool luma, unsigned, Road) {
                              return FloatCode(LoadFloat(w), luma, d) - (1 << (d - 1));
                          };
                      },
                      false);
}

// Samples across and just outside the nominal ranges.
float GenFloat(std::mt19937& rng, bool luma) {
    // The low three bits of r choose the case. Two of eight land exactly on the nominal ends, one
    // on small multiples of 1/56064, and five spread uniformly. The uniform case covers [-0.2,
    // 1.2) for luma or [-0.7, 0.7) for chroma, because (r >> 8) / 2^24 lies in [0, 1) and is
    // scaled by 1.4.
    const uint32_t r = rng();
    switch (r & 7) {
        case 0: return luma ? 0.0f : -0.5f;
        case 1: return luma ? 1.0f : 0.5f;
        case 2: return float(int(r >> 16) % 2000) / 56064.0f;  // whole and half steps of the 16-bit level
        default: return float(r >> 8) / float(1u << 24) * 1.4f - (luma ? 0.2f : 0.7f);
    }
}

TEST(SimdInputFloat, AgreesWithModelInRange) {
    const uint32_t seed = TestSeed();
    // Each SIMD level runs two structures, three depths and widths 16 and 1920 through both the
    // macroblock and the planar entries. The second structure adds a 32-byte field gap.
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (uint32_t structure : {64u, 4u})
            for (unsigned depth : {8u, 10u, 12u})
                for (unsigned width : {16u, 1920u}) {
                    PictureShape s;
                    s.structure = structure, s.width = width, s.lines = 24, s.depth = depth;
                    s.order = depth == 10 ? 2 : 1, s.gap = structure == 4 ? 32 : 0;
                    // Two floats per 4:2:2 pixel give a pitch of 8 bytes per pixel. The seed is
                    // offset by the depth so each depth draws different samples.
                    Frame422<float> frame(s, 8 * s.width, seed + depth, GenFloat);
                    COptDCTInputFormatter_YUV_FLOAT fmt;
                    const FormatterInfo_t info = MakeInfo(s);
                    fmt.InputDataFormatSetParameters(&info);
                    const CodeFn code = [&](int c, unsigned L, unsigned x) {
                        return FloatCode(frame.At(c, L, x), c == 0, depth);
                    };
                    // The level shift is half the code range: 128, 512 or 2048.
                    const int32_t shift = 1 << (depth - 1);
                    CheckMacroblockRows(s, width / 16, Expect422{width - 1, shift, 0}, code,
                                        [&](unsigned f, unsigned r, InPutFormattingStruct& o, uint8_t* dst) {
                                            return fmt.ExtractMBDataFromInterleavedData(frame.Row(f, r), dst, 0,
                                                                                        width / 16, &o);
                                        });
                    CheckPlanarRows(s, shift, code,
                                    [&](unsigned f, unsigned r, unsigned a, unsigned b, InPutFormattingStruct& o,
                                        uint8_t* p) {
                                        return fmt.ExtractPlanarDataFromInterleavedData(frame.Row(f, r), p, a, b, &o);
                                    });
                    if (HasFatalFailure()) return;
                }
    }
}

// An unconfigured formatter answers -1. Once configured, the by-width entry answers -8. Neither
// status may write the 1024-byte output, which is 8 blocks of 64 two-byte samples.
TEST(SimdInputFloat, WorkedValuesAndStatuses) {
    COptDCTInputFormatter_YUV_FLOAT fmt;
    PictureShape s;
    s.width = 16, s.lines = 16, s.depth = 10;
    FormatterInfo_t info = MakeInfo(s);
    std::vector<float> src(16 * 16 * 2);
    GuardedBuffer<uint8_t> dst(1024, 0x11);
    InPutFormattingStruct o;
    EXPECT_EQ(-1, fmt.ExtractMBDataFromInterleavedData(reinterpret_cast<uint8_t*>(src.data()), dst.bytes(), 0, 1, &o));
    fmt.InputDataFormatSetParameters(&info);
    EXPECT_EQ(-8, fmt.ExtractMBDataFromInterleavedData2(reinterpret_cast<uint8_t*>(src.data()), dst.bytes(), 16, &o));
    for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x11, dst[i]);

    // Y 0.0, Cb +0.5, Y 1.0, Cr 0.0: 64, 960, 940, 512 at 10 bits; the level
    // 4096 + 0.25 rounds up to 4097; NaN and 2.0 limit to 0 and 65535.
    const float pair[4] = {0.0f, 0.5f, 1.0f, 0.0f};
    // Each of the 128 pairs is Y Cb Y Cr, filling all 256 pixels of the macroblock.
    for (unsigned i = 0; i < 16 * 8; ++i) std::memcpy(&src[4 * i], pair, sizeof pair);
    ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(reinterpret_cast<uint8_t*>(src.data()), dst.bytes(), 0, 1, &o));
    // Blocks 4 and 6 hold Cb and Cr; column 1 of block 0 is the pair's second Y.
    EXPECT_EQ(64 - 512, BlockSample(dst.bytes(), 1024, 0, 0, 0, 0));
    EXPECT_EQ(940 - 512, BlockSample(dst.bytes(), 1024, 0, 0, 0, 1));
    EXPECT_EQ(960 - 512, BlockSample(dst.bytes(), 1024, 0, 4, 0, 0));
    EXPECT_EQ(0, BlockSample(dst.bytes(), 1024, 0, 6, 0, 0));
    // The 10-bit code is the 16-bit level shifted right by 6.
    EXPECT_EQ(4097 >> 6, FloatCode(0.25f / 56064.0f, true, 10));
    const float odd[4] = {std::numeric_limits<float>::quiet_NaN(), 2.0f, 1e30f, -1e30f};
    for (unsigned i = 0; i < 16 * 8; ++i) std::memcpy(&src[4 * i], odd, sizeof odd);
    // The upper luma and chroma limits are raised to 4095 along with the depth, so the top of the
    // 12-bit range stores 4095 - 2048 = 2047.
    info.bitDepth = 12;
    info.clipLimits[0] = info.clipLimits[2] = 4095;
    fmt.InputDataFormatSetParameters(&info);
    ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(reinterpret_cast<uint8_t*>(src.data()), dst.bytes(), 0, 1, &o));
    // Y of the pair is NaN, and it stores the bottom code.
    EXPECT_EQ(-2048, BlockSample(dst.bytes(), 1024, 0, 0, 0, 0));  // 12 bits: x >> 4, less 2048
    // The pair's second Y is 1e30, and it stores the top code.
    EXPECT_EQ(2047, BlockSample(dst.bytes(), 1024, 0, 0, 0, 1));
    // Cb is 2.0, which limits to 65535 and stores 2047.
    EXPECT_EQ(2047, BlockSample(dst.bytes(), 1024, 0, 4, 0, 0));
    // Cr is -1e30, which limits to 0 and stores -2048.
    EXPECT_EQ(-2048, BlockSample(dst.bytes(), 1024, 0, 6, 0, 0));
}

}  // namespace
