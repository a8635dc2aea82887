// SIMD input formatters for signed 2.14 YCbCr, 4:2:2 and 4:4:4, against a
// scalar model of their arithmetic: whole macroblocks round the 16-bit level
// with saturation, the partly covered macroblock of the width-based entry
// rounds a level computed with rounding term 32, the planes truncate.
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <memory>

#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/input/reference/InputFormatterWalk.h"
#include "Common/InputOutPutFormater/input/simd/OptInputFormatter_YUV_USHORT_2_14.h"
#include "Common/SimdInputTestUtil.h"
#include "Common/conformance/conformance_models.h"

namespace simd_input_s214_test {

using namespace vog;
using namespace vog_test;
using namespace vog_test::models::s214;
using vog::inputwalk::LoadS16;

bool Skip() { return !S214InputKernelsAvailable(); }

const uint8_t kZeroWord[2] = {0, 0};

TEST(SimdInputS214, FourTwoTwoAgreesWithModelEverywhere) {
    if (Skip()) GTEST_SKIP() << "no SSE4.1";
    // Written by the parameter callback and read by the model callback, so a shape's model uses
    // the same level set that was handed to the formatter; this depends on the parameter callback
    // running first for each shape.
    unsigned current = 0;
    RunWordPairFamily([] { return std::make_unique<COptInputFormatter_YUV_USHORT_2_14>(); }, 2, kZeroWord,
                      {10, 8, 12},
                      [&](const PictureShape& s) -> WordCode {
                          const LevelSet l = kLevelSets[current % 4];
                          // Start of the partly covered macroblock: width 24 gives 16, so columns
                          // 16 to 23 take the tail rounding, but only on the width-based road;
                          // width 32 gives 32 and no column is in the tail.
                          const unsigned tailFrom = s.width / 16 * 16;
                          // Depth, levels and tail start are captured by value because the
                          // returned code outlives this call and its shape reference.
                          return [d = s.depth, l, tailFrom](const uint8_t* w, bool luma, unsigned x, Road road) {
                              // The last argument is the level shift, half the depth's range: 512
                              // at 10 bits.
                              return S214Sample(LoadS16(w), luma, d, l, road, road == Road::ByWidth && x >= tailFrom,
                                                1 << (d - 1));
                          };
                      },
                      true,
                      [&](::FormatterInfo_t& info, unsigned i) {
                          // Shapes come three to a level set: shapes 0 to 2 use set 0, and shape
                          // 12 wraps back to set 0.
                          current = i / 3;
                          const LevelSet& l = kLevelSets[current % 4];
                          info.blackLevel = l.black, info.whiteLevel = l.white, info.chromaExcursion = l.chroma;
                      });
}

TEST(SimdInputS214, FourFourFourAgreesWithModelEverywhere) {
    if (Skip()) GTEST_SKIP() << "no SSE4.1";
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        unsigned i = 0;
        for (const ShapeCase& c : ShapeCases()) {
            // Depth cycles 12, 10, 8 and the level set cycles over four, both taken from the index
            // before it is incremented, so each pairing of depth and levels recurs only every
            // twelve shapes.
            PictureShape s = ShapeOf(c, (i % 3 == 0) ? 12 : (i % 3 == 1) ? 10 : 8, 64);
            const LevelSet& l = kLevelSets[i % 4];
            ++i;
            // Three 16-bit words per pixel, so a width of 16 packs into 96 bytes.
            const size_t lineBytes = 6 * s.width;
            // Tested after the increment, so the second, fourth and other even-numbered shapes get
            // a padded pitch; the rest leave rowBytes 0 and the frame is packed at lineBytes.
            const bool padded = i % 2 == 0;
            s.rowBytes = padded ? PaddedPitch(lineBytes, 10) : 0;
            ClientFrame frame(s, s.rowBytes ? s.rowBytes : lineBytes, lineBytes, padded ? 1 : 2, rng);
            COptDCTInputFormatter_YUV444_USHORT_2_14 fmt;
            FormatterInfo_t info = MakeInfo(s);
            info.samplingMode = 2;
            info.blackLevel = l.black, info.whiteLevel = l.white, info.chromaExcursion = l.chroma;
            fmt.InputDataFormatSetParameters(&info);
            const int32_t shift = 1 << (s.depth - 1);
            const std::string what = "level " + std::to_string(level);
            // The aligned entry takes a macroblock count and is checked only when the width fills
            // whole macroblocks; the width-based one below runs for every shape, so width 40 gives
            // three macroblocks with the last only partly covered.
            if (s.width % 16 == 0)
                CheckMacroblockRowsAgainst(
                    s, frame, s.width / 16, true,
                    [&](unsigned L) { return Model444(frame.Line(L), s, l, Road::Aligned, shift); },
                    [&](uint8_t* src, uint8_t* dst, InPutFormattingStruct& o) {
                        return fmt.ExtractMBDataFromInterleavedData(src, dst, 0, s.width / 16, &o);
                    },
                    what + " aligned");
            // The width-based entry skips the level shift on request.
            const uint32_t skip = i % 5 == 0 ? 1 : 0;
            // skip is taken after the increment, so the fifth, tenth and later shapes run with the
            // shift skipped, and the model is given a shift of 0 to match.
            CheckMacroblockRowsAgainst(
                s, frame, (s.width + 15) / 16, true,
                [&](unsigned L) { return Model444(frame.Line(L), s, l, Road::ByWidth, skip ? 0 : shift); },
                [&](uint8_t* src, uint8_t* dst, InPutFormattingStruct& o) {
                    o.skipLevelShift = skip;
                    return fmt.ExtractMBDataFromInterleavedData2(src, dst, s.width, &o);
                },
                what + " by width");
            // Stops at the first shape with a fatal failure rather than repeating it over the
            // remaining shapes and levels.
            if (HasFatalFailure()) return;
        }
    }
}

// The level points: luma 0.0 and 1.0, colour difference 0 and +-0.5, the
// extremes of the word, at each depth, with the default levels.
TEST(SimdInputS214, WorkedValues) {
    if (Skip()) GTEST_SKIP() << "no SSE4.1";
    COptInputFormatter_YUV_USHORT_2_14 fmt;
    for (unsigned d : {8u, 10u, 12u}) {
        PictureShape s;
        s.width = 16, s.lines = 16, s.depth = d;
        const FormatterInfo_t info = MakeInfo(s);
        fmt.InputDataFormatSetParameters(&info);
        // Pairs Y0 Cb Y1 Cr: (0, 8192, 16384, -8192), (32767, 32767, -8192, -32768), (9, 0, 37, 2) ...
        const int16_t pairs[8][4] = {{0, 8192, 16384, -8192}, {32767, 32767, -8192, -32768}, {9, 0, 37, 2},
                                     {0, 0, 0, 0},             {0, 0, 0, 0},                  {0, 0, 0, 0},
                                     {0, 0, 0, 0},             {0, 0, 0, 0}};
        std::vector<int16_t> src(16 * 16 * 2);
        // Each of the 16 lines gets the same 16 pixels: 8 pairs of 4 words fill the 32 words of a
        // line, so the picture is one macroblock whose columns repeat down the rows.
        for (unsigned y = 0; y < 16; ++y) std::memcpy(&src[y * 32], pairs, sizeof pairs);
        GuardedBuffer<uint8_t> dst(1024);
        InPutFormattingStruct o;
        ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(reinterpret_cast<uint8_t*>(src.data()), dst.bytes(), 0, 1, &o));
        // Scale from 8-bit codes: 1, 4 and 16 at depths 8, 10 and 12, so luma 0.0 reads -112 at 8
        // bits and -448 at 10.
        const int m = 1 << (d - 8);
        // Blocks 0 and 1 are luma, 4 the blue difference and 6 the red; -112 and 107 are 16 and
        // 235 less 128 at 8 bits.
        EXPECT_EQ(-112 * m, BlockSample(dst.bytes(), 1024, 0, 0, 0, 0)) << d;  // luma 0.0
        EXPECT_EQ(107 * m, BlockSample(dst.bytes(), 1024, 0, 0, 0, 1)) << d;   // luma 1.0
        EXPECT_EQ(112 * m, BlockSample(dst.bytes(), 1024, 0, 4, 0, 0)) << d;   // +0.5
        EXPECT_EQ(-112 * m, BlockSample(dst.bytes(), 1024, 0, 6, 0, 0)) << d;  // -0.5
        // Column 2 holds pair 1's Y0 of 32767 and column 3 its Y1 of -8192, which saturate at the
        // depth's extremes, 511 and -512 at 10 bits.
        EXPECT_EQ((1 << (d - 1)) - 1, BlockSample(dst.bytes(), 1024, 0, 0, 0, 2)) << d;
        EXPECT_EQ(-(1 << (d - 1)), BlockSample(dst.bytes(), 1024, 0, 0, 0, 3)) << d;
        // Pair 1's chroma, Cb 32767 and Cr -32768, lands in column 1 of blocks 4 and 6.
        EXPECT_EQ((1 << (d - 1)) - 1, BlockSample(dst.bytes(), 1024, 0, 4, 0, 1)) << d;
        EXPECT_EQ(-(1 << (d - 1)), BlockSample(dst.bytes(), 1024, 0, 6, 0, 1)) << d;
    }
    // Luma word 9 at 10 bits: 65 in whole macroblocks, 64 in the tail and the planes.
    PictureShape s;
    // Width 24 is one whole macroblock and one covering 8 columns, so the width-based entry rounds
    // the two differently.
    s.width = 24, s.lines = 16, s.depth = 10;
    const FormatterInfo_t info = MakeInfo(s);
    fmt.InputDataFormatSetParameters(&info);
    std::vector<int16_t> src(24 * 16 * 2);
    // Only the even words, the luma, are set to 9; the chroma words stay 0.
    for (size_t i = 0; i < src.size(); i += 2) src[i] = 9;
    // Room for two macroblocks of 1024 bytes.
    GuardedBuffer<uint8_t> dst(2048);
    InPutFormattingStruct o;
    ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData2(reinterpret_cast<uint8_t*>(src.data()), dst.bytes(), 24, &o));
    // Both values are read less the level shift of 512 at 10 bits.
    EXPECT_EQ(65 - 512, BlockSample(dst.bytes(), 1024, 0, 0, 0, 0));
    EXPECT_EQ(64 - 512, BlockSample(dst.bytes(), 1024, 1, 0, 0, 0));
    // Block 1 of macroblock 1 would cover columns 24 to 31.
    EXPECT_EQ(0, BlockSample(dst.bytes(), 1024, 1, 1, 0, 0));  // past the width
}

TEST(SimdInputS214, Statuses) {
    if (Skip()) GTEST_SKIP() << "no SSE4.1";
    // 16 pixels of 6 bytes over 24 lines, all zero, enough for the 4:4:4 shape set below.
    std::vector<uint8_t> src(16 * 6 * 24, 0);
    // Filled with 0x11 so the final loop can show that none of these calls, each returning a
    // nonzero status, wrote output.
    GuardedBuffer<uint8_t> dst(2 * 1536, 0x11);
    InPutFormattingStruct o;
    o.lastRowPartial = 1;
    COptDCTInputFormatter_YUV444_USHORT_2_14 f444;
    EXPECT_EQ(3, f444.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 1, &o));  // order before ready
    PictureShape s;
    s.width = 16, s.lines = 24, s.order = 64;
    FormatterInfo_t info = MakeInfo(s);
    info.componentOrder = 64;
    f444.InputDataFormatSetParameters(&info);
    // With component order 64 the planar entry answers 3, and a null source on the width entry
    // answers -2.
    EXPECT_EQ(3, f444.ExtractPlanarDataFromInterleavedData(src.data(), dst.bytes(), 0, 16, &o));
    EXPECT_EQ(-2, f444.ExtractMBDataFromInterleavedData2(nullptr, dst.bytes(), 16, &o));
    // Picture structure 16 makes both macroblock entries answer -3.
    info.pictureStructure = 16;
    f444.InputDataFormatSetParameters(&info);
    EXPECT_EQ(-3, f444.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 1, &o));
    EXPECT_EQ(-3, f444.ExtractMBDataFromInterleavedData2(src.data(), dst.bytes(), 16, &o));
    // Structure 16 is still set; with order 1 the width entry now answers 3.
    info.componentOrder = 1;
    f444.InputDataFormatSetParameters(&info);
    EXPECT_EQ(3, f444.ExtractMBDataFromInterleavedData2(src.data(), dst.bytes(), 16, &o));

    COptInputFormatter_YUV_USHORT_2_14 f422;
    // A fresh 4:2:2 formatter answers -1 before parameters, where the 4:4:4 one answered 3.
    EXPECT_EQ(-1, f422.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 1, &o));
    info = MakeInfo(s);
    info.componentOrder = 1;
    // Given sampling mode 2, the 4:2:2 formatter answers 12 on the aligned and planar entries and
    // 3 on the width-based one.
    info.samplingMode = 2;
    f422.InputDataFormatSetParameters(&info);
    EXPECT_EQ(12, f422.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 1, &o));
    EXPECT_EQ(3, f422.ExtractMBDataFromInterleavedData2(src.data(), dst.bytes(), 16, &o));
    EXPECT_EQ(12, f422.ExtractPlanarDataFromInterleavedData(src.data(), dst.bytes(), 0, 16, &o));
    for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x11, dst[i]);
}

TEST(SimdInputS214, FactoryServesBothLayouts) {
    Factory f;
    f.SetBaseline(0);
    // The component type is passed as the same raw value for both requests; only the colour space
    // and the compressed-RGB switch differ.
    std::unique_ptr<CDCTInputFormatter> a(f.NewCDCTInputFormatter(DF_ComponentType_t(0x8), DF_COLORSPACE_YCBCR_709, 0));
    ASSERT_NE(nullptr, a);
    // Without the kernels the factory may hand back another formatter, so only a non-null result
    // is required then.
    if (S214InputKernelsAvailable()) {
        EXPECT_NE(nullptr, dynamic_cast<COptInputFormatter_YUV_USHORT_2_14*>(a.get()));
    }
    f.SetCompressedRGB(1);
    std::unique_ptr<CDCTInputFormatter> b(f.NewCDCTInputFormatter(DF_ComponentType_t(0x8), DF_COLORSPACE_RGB, 0));
    ASSERT_NE(nullptr, b);
    // The 4:4:4 class is expected whether or not the kernels are present.
    EXPECT_NE(nullptr, dynamic_cast<COptDCTInputFormatter_YUV444_USHORT_2_14*>(b.get()));
}

}  // namespace
