// SIMD input formatter for 8-bit YCbCr 4:2:2: every entry against a scalar
// model over random and extreme samples, every picture structure, partial
// last rows, odd and wide widths, misaligned rows; statuses and examples.
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_UCHAR.h"
#include "Common/SimdInputModel.h"
#include "Common/conformance/conformance_models.h"

namespace simd_input_yuv_uchar_test {

using namespace vog;
using namespace vog_test;
using vog_test::models::yuv8::YuvModel;

struct Entry {
    const char* name;
    int kind;  // 0 aligned macroblocks, 1 by width, 2 planar
};

TEST(SimdInputYuvUchar, AgreesWithModelEverywhere) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (const ShapeCase& c : ShapeCases())
            for (auto depthOrder : {std::make_pair(8u, 1u), std::make_pair(10u, 2u)}) {
                PictureShape s = ShapeOf(c, depthOrder.first, depthOrder.second);
                // Interleaved 4:2:2 takes two bytes a pixel, so a 40-pixel line is 80 bytes.
                const size_t lineBytes = 2 * s.width;
                // Widths leaving remainder 1 mod 3 get an explicit row pitch from PaddedPitch; the
                // others pass 0 as row bytes, and the frame is then packed at the line length.
                const bool padded = c.width % 3 == 1;
                s.rowBytes = padded ? PaddedPitch(lineBytes, 6) : 0;
                ClientFrame frame(s, s.rowBytes ? s.rowBytes : lineBytes, lineBytes, padded ? 3 : 1, rng);
                COptDCTInputFormatter_YUV_UCHAR fmt;
                const FormatterInfo_t info = MakeInfo(s);
                fmt.InputDataFormatSetParameters(&info);
                fmt.SetRowBytes(s.rowBytes);
                fmt.SetInterFieldGap(s.gap);
                // The model closes over the frame and shape by reference and gives the expected
                // components of line L for every entry below.
                const LineModelFn model = [&](unsigned L) { return YuvModel(frame.Line(L), s); };
                const std::string what = "level " + std::to_string(level);
                // The aligned entry takes a macroblock count, so it is checked only when the width
                // divides by 16; for example, width 48 gives 3 macroblocks.
                if (s.width % 16 == 0)
                    CheckMacroblockRowsAgainst(s, frame, s.width / 16, false, model,
                                               [&](uint8_t* src, uint8_t* dst, InPutFormattingStruct& o) {
                                                   return fmt.ExtractMBDataFromInterleavedData(src, dst, 0,
                                                                                               s.width / 16, &o);
                                               },
                                               what + " aligned");
                // The width-based entry takes the pixel width, and the check covers (width + 15) /
                // 16 macroblocks; width 40 gives 3, the last one partly outside the picture.
                CheckMacroblockRowsAgainst(s, frame, (s.width + 15) / 16, false, model,
                                           [&](uint8_t* src, uint8_t* dst, InPutFormattingStruct& o) {
                                               return fmt.ExtractMBDataFromInterleavedData2(src, dst, s.width, &o);
                                           },
                                           what + " by width");
                CheckPlanarRowsAgainst(s, frame, model,
                                       [&](uint8_t* src, uint8_t* p, unsigned first, unsigned end,
                                           InPutFormattingStruct& o) {
                                           return fmt.ExtractPlanarDataFromInterleavedData(src, p, first, end, &o);
                                       },
                                       what + " planar");
                // A fatal failure ends the whole sweep rather than repeating it for every later
                // level and shape.
                if (HasFatalFailure()) return;
            }
    }
}

// 8-bit samples take a byte road when the clamp limits fit a byte and the
// level shift is the usual one; any other limits or a skipped shift take the
// word road. Both must clamp as signed 16-bit values (maximum first) and then
// shift, in either component order, on full-swing samples.
TEST(SimdInputYuvUchar, ClampLimitsOnEitherRoad) {
    struct LimitCase {
        uint16_t lumaLo, lumaHi, chromaLo, chromaHi;
    };
    // The cases cover full swing, studio limits, inverted limits (minimum above maximum), limits
    // above a byte (256, 300, 400), and values whose signed 16-bit reading is negative (0xFFF0 is
    // -16, 0x8000 is -32768).
    const LimitCase cases[] = {
        {0, 255, 0, 255},     {1, 254, 1, 254},   {16, 235, 16, 240}, {255, 255, 0, 0},
        {200, 100, 128, 127}, {0, 300, 0, 256},   {256, 400, 0, 255}, {0xFFF0, 254, 1, 0x8000},
    };
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (const LimitCase& lc : cases)
            for (uint32_t order : {1u, 2u})
                for (bool skip : {false, true}) {
                    PictureShape s;
                    // 48 pixels give three macroblocks a row, and 96 bytes is one line of two
                    // bytes a pixel.
                    s.width = 48, s.lines = 40, s.order = order;
                    ClientFrame frame(s, 96, 96, 1, rng);
                    COptDCTInputFormatter_YUV_UCHAR fmt;
                    FormatterInfo_t info = MakeInfo(s);
                    // The info stores each maximum before its minimum: index 0 is the luma
                    // maximum, 1 the luma minimum, 2 the chroma maximum, 3 the chroma minimum.
                    info.clipLimits[0] = lc.lumaHi, info.clipLimits[1] = lc.lumaLo;
                    info.clipLimits[2] = lc.chromaHi, info.clipLimits[3] = lc.chromaLo;
                    fmt.InputDataFormatSetParameters(&info);
                    // The minimum is applied first and the maximum last, so inverted limits always
                    // give the maximum: with 200..100, every sample becomes 100, then -28 after
                    // the shift. With a chroma maximum of 0x8000, every chroma value is -32768,
                    // and subtracting 128 wraps in 16 bits to 32640.
                    auto clamp = [&](int32_t v, uint16_t lo, uint16_t hi) {
                        const int32_t c = std::min<int32_t>(std::max<int32_t>(v, int16_t(lo)), int16_t(hi));
                        return int32_t(int16_t(uint16_t(c - (skip ? 0 : 128))));
                    };
                    const LineModelFn model = [&](unsigned L) {
                        ModelLine m = YuvModel(frame.Line(L), s);
                        // The model's values already carry the level shift, so adding 128 restores
                        // the raw byte before the clamp.
                        for (int32_t& v : m.comp[0]) v = clamp(v + 128, lc.lumaLo, lc.lumaHi);
                        for (int c = 1; c < 3; ++c)
                            for (int32_t& v : m.comp[c]) v = clamp(v + 128, lc.chromaLo, lc.chromaHi);
                        return m;
                    };
                    CheckMacroblockRowsAgainst(s, frame, 3, false, model,
                                               [&](uint8_t* src, uint8_t* dst, InPutFormattingStruct& o) {
                                                   // The skip option is set on the record handed to
                                                   // each call, so the same formatter serves both the
                                                   // shifted and the unshifted runs.
                                                   o.skipLevelShift = skip ? 1 : 0;
                                                   return fmt.ExtractMBDataFromInterleavedData(src, dst, 0, 3, &o);
                                               },
                                               "level " + std::to_string(level) + " limits " +
                                                   std::to_string(lc.lumaLo) + ".." + std::to_string(lc.lumaHi) +
                                                   (skip ? " unshifted" : ""));
                    if (HasFatalFailure()) return;
                }
    }
}

// The two-macroblock example: luma ramps and chroma ramps land where the
// block layout puts them, at 8 and 10 bits.
TEST(SimdInputYuvUchar, WorkedExample) {
    for (unsigned depth : {8u, 10u}) {
        PictureShape s;
        s.width = 32, s.lines = 16, s.depth = depth, s.order = 1;
        // The source is 32 pixels of two bytes by 16 lines, 64 bytes a line; each 4-byte group j
        // holds pixels 2j and 2j + 1.
        std::vector<uint8_t> src(32 * 2 * 16);
        for (unsigned y = 0; y < 16; ++y)
            for (unsigned j = 0; j < 16; ++j) {
                uint8_t* p = &src[y * 64 + 4 * j];
                // Luma bytes 0 and 2 hold 16·y plus the pixel's column, so each line is a ramp and
                // each line starts 16 higher than the one before.
                p[0] = uint8_t(16 * y + 2 * j), p[2] = uint8_t(16 * y + 2 * j + 1);
                // Chroma byte 1 climbs and byte 3 falls along a line, repeating every 8 groups,
                // and each line moves 8 from the one before.
                p[1] = uint8_t(100 + 8 * y + j % 8), p[3] = uint8_t(200 - 8 * y - j % 8);
            }
        COptDCTInputFormatter_YUV_UCHAR fmt;
        const FormatterInfo_t info = MakeInfo(s);
        fmt.InputDataFormatSetParameters(&info);
        // 2048 bytes is room for two macroblocks of 1024 bytes.
        GuardedBuffer<uint8_t> dst(2048);
        InPutFormattingStruct opts;
        ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 2, &opts));
        const int m = depth == 8 ? 1 : 4, sh = depth == 8 ? 128 : 512;
        for (unsigned c = 0; c < 8; ++c) {
            EXPECT_EQ((16 + int(c)) * m - sh, BlockSample(dst.bytes(), 1024, 1, 0, 0, c));
            EXPECT_EQ((16 * 15 + 16 + int(c)) % 256 * m - sh, BlockSample(dst.bytes(), 1024, 1, 2, 7, c));
            EXPECT_EQ((100 + int(c)) * m - sh, BlockSample(dst.bytes(), 1024, 1, 4, 0, c));
            EXPECT_EQ((200 - int(c)) * m - sh, BlockSample(dst.bytes(), 1024, 1, 6, 0, c));
        }
    }
}

// Refusals come before anything is written: not configured, null buffers,
// a picture structure without a line table (also for the width-based entry
// and the planar one).
TEST(SimdInputYuvUchar, RefusalsWriteNothing) {
    PictureShape s;
    s.width = 32, s.lines = 32;
    std::vector<uint8_t> src(64 * 32, 0x40);
    GuardedBuffer<uint8_t> dst(4096, 0x5A);
    InPutFormattingStruct opts;
    opts.lastRowPartial = 1;
    COptDCTInputFormatter_YUV_UCHAR fmt;
    // Every entry returns -1 before the parameters are set.
    EXPECT_EQ(-1, fmt.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 2, &opts));
    EXPECT_EQ(-1, fmt.ExtractMBDataFromInterleavedData2(src.data(), dst.bytes(), 32, &opts));
    EXPECT_EQ(-1, fmt.ExtractPlanarDataFromInterleavedData(src.data(), dst.bytes(), 0, 16, &opts));
    FormatterInfo_t info = MakeInfo(s);
    fmt.InputDataFormatSetParameters(&info);
    // Once configured, a null source or destination returns -2.
    EXPECT_EQ(-2, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 2, &opts));
    EXPECT_EQ(-2, fmt.ExtractMBDataFromInterleavedData2(src.data(), nullptr, 32, &opts));
    EXPECT_EQ(-2, fmt.ExtractPlanarDataFromInterleavedData(nullptr, dst.bytes(), 0, 16, &opts));
    // Each of these structures, with 4 padding lines, makes all three entries return -3.
    for (uint32_t structure : {16u, 32u, 512u, 1024u, 0u}) {
        s.structure = structure;
        info = MakeInfo(s);
        info.paddingLines = 4;
        fmt.InputDataFormatSetParameters(&info);
        EXPECT_EQ(-3, fmt.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 2, &opts));
        // The width-based entry is also refused at an odd width of 31.
        EXPECT_EQ(-3, fmt.ExtractMBDataFromInterleavedData2(src.data(), dst.bytes(), 31, &opts));
        EXPECT_EQ(-3, fmt.ExtractPlanarDataFromInterleavedData(src.data(), dst.bytes(), 0, 16, &opts));
        // The pitch, 2 · 32 bytes, holds through every refused configuration.
        EXPECT_EQ(64u, fmt.pitch);
    }
    // Every byte still 0x5A and intact guards show that no refused call wrote.
    for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x5A, dst[i]) << "written at " << i;
    EXPECT_TRUE(dst.GuardsIntact());
}

// A count or width beyond the configured picture reads nothing past the
// line (the buffer ends with the picture; ASan catches a read beyond) and
// gets macroblocks of zeros.
TEST(SimdInputYuvUchar, RequestsBeyondThePictureReadOnlyTheLine) {
    PictureShape s;
    s.width = 40, s.lines = 16;
    // The source is exactly 40 pixels by 16 lines of two bytes, so any read past the picture's
    // last byte leaves the allocation.
    ExactBuffer src(80 * 16, 0xC0);
    COptDCTInputFormatter_YUV_UCHAR fmt;
    const FormatterInfo_t info = MakeInfo(s);
    fmt.InputDataFormatSetParameters(&info);
    InPutFormattingStruct opts;
    // Both macroblock entries are asked for 4 macroblocks, 64 pixels, where the picture has 40,
    // that is two and a half macroblocks.
    for (int entry = 0; entry < 2; ++entry) {
        GuardedBuffer<uint8_t> dst(4 * 1024, 0x5A);
        const int32_t status = entry == 0 ? fmt.ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 4, &opts)
                                          : fmt.ExtractMBDataFromInterleavedData2(src.bytes(), dst.bytes(), 64, &opts);
        ASSERT_EQ(0, status);
        EXPECT_TRUE(dst.GuardsIntact());
        // Macroblock 2, block 0, row 7, column 7 is pixel 32 + 7, the last pixel of the picture,
        // and its 0xC0 comes out as 64.
        EXPECT_EQ(0xC0 - 128, BlockSample(dst.bytes(), 1024, 2, 0, 7, 7));  // pixel 39
        EXPECT_EQ(0, BlockSample(dst.bytes(), 1024, 2, 1, 0, 0));           // pixel 40
        // Macroblock 3 covers pixels 48..63, wholly outside the picture, so all eight of its
        // blocks must be zeros.
        for (unsigned b = 0; b < 8; ++b)
            for (unsigned i = 0; i < 64; ++i) ASSERT_EQ(0, BlockSample(dst.bytes(), 1024, 3, b, i / 8, i % 8));
    }
}

// Where the picture fills every macroblock, the SIMD class codes exactly
// what the reference class codes, so encoders built either way agree.
TEST(SimdInputYuvUchar, EqualsTheReferenceInsideThePicture) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    for (uint32_t structure : {64u, 1u, 4u, 8u})
        for (bool one : {true, false})
            for (auto depthOrder : {std::make_pair(8u, 1u), std::make_pair(10u, 2u)}) {
                PictureShape s;
                s.structure = structure, s.onePicture = one, s.width = 64, s.lines = 64;
                s.depth = depthOrder.first, s.order = depthOrder.second;
                // The frame is packed at 128 bytes a line, 2 · 64 pixels.
                ClientFrame frame(s, 128, 128, 0, rng);
                COptDCTInputFormatter_YUV_UCHAR simd;
                CBaseDCTInputFormatter_YUV_UCHAR reference;
                const FormatterInfo_t info = MakeInfo(s);
                simd.InputDataFormatSetParameters(&info);
                reference.InputDataFormatSetParameters(&info);
                // A picture given as two parts (one false) is walked part by part, each with its
                // own macroblock rows.
                for (unsigned f = 0; f < (one ? 1u : 2u); ++f)
                    for (unsigned r = 0; r < MacroblockRows(s); ++r) {
                        uint8_t* src = frame.Base() + RowStart(s, 128, f, r);
                        // Four macroblocks of 1024 bytes cover the 64-pixel row; the planar
                        // buffers are sized 64 · 64 · 4 bytes.
                        std::vector<uint8_t> a(4 * 1024), b(4 * 1024), pa(64 * 64 * 4), pb(64 * 64 * 4);
                        InPutFormattingStruct opts;
                        // The partial-row option is set only on a picture's last macroblock row,
                        // the same for both classes.
                        opts.lastRowPartial = r + 1 == MacroblockRows(s) ? 1 : 0;
                        ASSERT_EQ(0, simd.ExtractMBDataFromInterleavedData(src, a.data(), 0, 4, &opts));
                        ASSERT_EQ(0, reference.ExtractMBDataFromInterleavedData(src, b.data(), 0, 4, &opts));
                        ASSERT_EQ(a, b) << Describe(s) << " row " << r;
                        // The planar entry is compared only for structure 64 with one picture.
                        if (structure == 64 && one) {
                            ASSERT_EQ(0, simd.ExtractPlanarDataFromInterleavedData(src, pa.data(), 0, 16, &opts));
                            ASSERT_EQ(0, reference.ExtractPlanarDataFromInterleavedData(src, pb.data(), 0, 16, &opts));
                            ASSERT_EQ(pa, pb) << Describe(s) << " planar row " << r;
                        }
                    }
            }
}

TEST(SimdInputYuvUchar, FactoryBuildsItWithoutBaseline) {
    Factory f;
    // With the baseline off, the factory must pick the SIMD class for 8-bit YCbCr 709 input.
    f.SetBaseline(0);
    std::unique_ptr<CDCTInputFormatter> fmt(f.NewCDCTInputFormatter(DF_COMPONENT_8BIT, DF_COLORSPACE_YCBCR_709, 0));
    ASSERT_NE(nullptr, fmt);
    EXPECT_NE(nullptr, dynamic_cast<COptDCTInputFormatter_YUV_UCHAR*>(fmt.get()));
    // The SIMD class also casts to the reference class, so it serves wherever the reference class
    // is expected.
    EXPECT_NE(nullptr, dynamic_cast<CBaseDCTInputFormatter_YUV_UCHAR*>(fmt.get()));
}

}  // namespace
