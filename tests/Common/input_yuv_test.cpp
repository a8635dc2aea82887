// Reference input formatters of 8-bit, 16-bit (10.6) and float 4:2:2 YCbCr.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_YUV.h"
#include "Common/InputTestUtil.h"

namespace input_yuv_test {

using namespace vog;
using namespace vog_test;

// Limits v to the range 0 through the top code of depth bits, which is 4095 at 12 bits.
int32_t Clamp(int32_t v, unsigned depth) { return std::min<int32_t>(std::max<int32_t>(v, 0), (1 << depth) - 1); }
// Widening shifts left. Narrowing adds half of the dropped step before shifting right, so 0x7FE0
// from 16 to 10 bits gives (32736 + 32) >> 6 = 512.
int32_t Round(int64_t v, unsigned from, unsigned to) {
    return to >= from ? int32_t(v << (to - from)) : int32_t((v + (int64_t(1) << (from - to - 1))) >> (from - to));
}

enum class Kind { Uchar, Ushort106, Float };

// compBytes is the size of one stored component. Make builds the formatter for kind, with Float as
// the default case.
struct Family {
    Kind kind;
    size_t compBytes;
    std::unique_ptr<CDCTInputFormatter> Make() const {
        switch (kind) {
            case Kind::Uchar: return std::make_unique<CBaseDCTInputFormatter_YUV_UCHAR>();
            case Kind::Ushort106: return std::make_unique<CBaseDCTInputFormatter_YUV_USHORT_10_6>();
            default: return std::make_unique<CBaseDCTInputFormatter_YUV_FLOAT>();
        }
    }
    const char* Name() const { return kind == Kind::Uchar ? "UCHAR" : kind == Kind::Ushort106 ? "10_6" : "FLOAT"; }
};

// Samples of every width of component, biased toward the extremes.
uint8_t Gen8(std::mt19937& rng, bool) {
    const uint32_t r = rng();
    return (r & 7) == 0 ? 0 : (r & 7) == 1 ? 255 : uint8_t(r >> 8);
}
// 0xFFC0 is 1023 << 6, the top code with the low six bits clear; 0xFFFF also sets those bits.
uint16_t Gen16(std::mt19937& rng, bool) {
    const uint32_t r = rng();
    return (r & 7) == 0 ? 0 : (r & 7) == 1 ? 0xFFFF : (r & 7) == 2 ? 0xFFC0 : uint16_t(r >> 8);
}
float GenFloat(std::mt19937& rng, bool luma) {
    const uint32_t r = rng();
    if ((r & 7) == 0) return luma ? 0.0f : -0.5f;
    if ((r & 7) == 1) return luma ? 1.0f : 0.5f;
    if ((r & 7) == 2) return luma ? 1.5f : -0.9f;  // out of range: limited to 16 bits first
    // r >> 8 keeps 24 bits, so u lies in [0, 1). Luma then spans -0.2 to 1.2 and chroma -0.7 to
    // 0.7, past the nominal ranges.
    const float u = float(r >> 8) / float(1u << 24);
    return luma ? u * 1.4f - 0.2f : u * 1.4f - 0.7f;
}

// A float sample in 16-bit codes: luma 0..1 on 4096..60160, chroma
// -0.5..0.5 on 4096..61440, limited to 0..65535.
int32_t Float16(float v, bool luma) {
    // The added 0.5 makes the truncation below round. Luma 1.0 gives 60160.5, stored as 60160, and
    // chroma 0.5 gives 61440.5, stored as 61440.
    const float t = luma ? v * 56064.0f + 4096.5f : v * 57344.0f + 32768.5f;
    return t <= 0.0f ? 0 : t >= 65535.0f ? 65535 : int32_t(t);
}

// Runs one family over one picture shape through both paths.
void CheckFamily(const Family& fam, const PictureShape& s, uint32_t seed) {
    SCOPED_TRACE(fam.Name());
    // Two components per pixel, so width 48 in float takes 48 * 2 * 4 = 384 bytes.
    const size_t defaultPitch = size_t(s.width) * 2 * fam.compBytes;
    auto fmt = fam.Make();
    const FormatterInfo_t info = MakeInfo(s);
    ASSERT_EQ(0, fmt->InputDataFormatSetParameters(&info));
    const int32_t shift = 1 << (s.depth - 1);
    // The first field is the last pixel of the last whole pair.
    const Expect422 e{(s.width / 2) * 2 - 1, shift, shift - 1};
    const unsigned nMB = (s.width + 15) / 16;

    // The lambda is generic, so one body serves all three frame types; codeMB checks the
    // macroblock path and codePlanar the planar path.
    auto run = [&](auto& frame, const auto& codeMB, const auto& codePlanar) {
        CheckMacroblockRows(s, nMB, e, codeMB, [&](unsigned f, unsigned r, InPutFormattingStruct& o, uint8_t* dst) {
            return fmt->ExtractMBDataFromInterleavedData(frame.Row(f, r), dst, 0, nMB, &o);
        });
        CheckPlanarRows(s, shift, codePlanar,
                        [&](unsigned f, unsigned r, unsigned a, unsigned b, InPutFormattingStruct& o, uint8_t* p) {
                            return fmt->ExtractPlanarDataFromInterleavedData(frame.Row(f, r), p, a, b, &o);
                        });
    };
    const unsigned b = s.depth;
    switch (fam.kind) {
        case Kind::Uchar: {
            Frame422<uint8_t> frame(s, defaultPitch, seed, Gen8);
            // 8-bit samples shift left to the target depth, so 255 at 12 bits gives 4080.
            const CodeFn code = [&](int c, unsigned L, unsigned x) { return Clamp(frame.At(c, L, x) << (b - 8), b); };
            run(frame, code, code);
            break;
        }
        case Kind::Ushort106: {
            Frame422<uint16_t> frame(s, defaultPitch, seed, Gen16);
            // The macroblock path drops the six low bits first and rounds from 10 bits, while the
            // planar path rounds from all 16 bits; 0x7FE0 gives 511 and 512 respectively at 10
            // bits.
            const CodeFn mb = [&](int c, unsigned L, unsigned x) { return Clamp(Round(frame.At(c, L, x) >> 6, 10, b), b); };
            const CodeFn planar = [&](int c, unsigned L, unsigned x) { return Clamp(Round(frame.At(c, L, x), 16, b), b); };
            run(frame, mb, planar);
            break;
        }
        case Kind::Float: {
            Frame422<float> frame(s, defaultPitch, seed, GenFloat);
            // Floats become 16-bit codes through Float16, then round to the depth; luma 1.0 gives
            // 60160, which rounds to 940 at 10 bits.
            const CodeFn code = [&](int c, unsigned L, unsigned x) {
                return Clamp(Round(Float16(frame.At(c, L, x), c == 0), 16, b), b);
            };
            run(frame, code, code);
            break;
        }
    }
}

// compBytes of 1, 2 and 4 match the three component types.
const Family kFamilies[] = {{Kind::Uchar, 1}, {Kind::Ushort106, 2}, {Kind::Float, 4}};

// Every picture structure, both codings, both component orders: each
// macroblock line and plane row comes from the right client line.
TEST(InputYUV, EveryPictureStructureAndCoding) {
    const uint32_t seed = TestSeed();
    for (const Family& fam : kFamilies)
        for (uint32_t structure : {64u, 1u, 2u, 4u, 128u, 8u, 256u})
            for (bool one : {true, false})
                for (unsigned depth : {8u, 10u, 12u}) {
                    PictureShape s;
                    s.structure = structure, s.onePicture = one, s.width = 48, s.lines = 64, s.depth = depth;
                    // Component order 2 is tried only with structure 1; structures 4 and 8 get a
                    // 96-byte gap.
                    s.order = structure == 1 ? 2 : 1;
                    s.gap = (structure == 4 || structure == 8) ? 96 : 0;
                    // Each structure gets its own seed offset, and the return stops the loops on
                    // the first fatal failure.
                    CheckFamily(fam, s, seed + structure);
                    if (HasFatalFailure()) return;
                }
}

// Partial last rows (1080 lines: 8 lines of the last row in a frame, 12
// per field), widths that are not whole macroblocks, padded pitches. The
// frame buffer ends right after its last line and its last pixel.
TEST(InputYUV, PartialRowsAndWidths) {
    const uint32_t seed = TestSeed();
    struct Case {
        uint32_t structure;
        bool one;
        unsigned width, lines, depth;
        uint32_t rowBytesPad;
    };
    const Case cases[] = {
        {64, true, 32, 1080, 8, 0},  {1, false, 32, 1080, 10, 0}, {4, false, 32, 1080, 10, 0},
        {8, true, 32, 1080, 8, 0},   {64, true, 40, 40, 8, 0},    {64, true, 24, 20, 10, 0},
        {4, true, 40, 50, 10, 0},    {1, false, 8, 36, 8, 0},     {64, true, 40, 33 * 2, 8, 64},
        {256, true, 2, 18, 10, 0},
    };
    for (const Family& fam : kFamilies)
        for (const Case& c : cases) {
            PictureShape s;
            s.structure = c.structure, s.onePicture = c.one, s.width = c.width, s.lines = c.lines, s.depth = c.depth;
            // A padded case sets rowBytes to the default pitch plus the pad, so float at width 40
            // gives 40 * 2 * 4 + 64 = 384; 0 keeps the default pitch.
            s.rowBytes = c.rowBytesPad ? uint32_t(c.width * 2 * fam.compBytes + c.rowBytesPad) : 0;
            CheckFamily(fam, s, seed + c.lines);
            if (HasFatalFailure()) return;
        }
}

// A one-macroblock frame of one repeated pixel pair; answers the stored
// Y0 (block 0 sample 0), Y1, Cb, Cr of the macroblock path or the planes.
template <class Raw>
std::array<int16_t, 4> FormatPair(CDCTInputFormatter& fmt, const Raw pair[4], unsigned depth, uint32_t order,
                                  bool planar, uint32_t skip = 0) {
    PictureShape s;
    s.width = 16, s.lines = 16, s.depth = depth, s.order = order;
    const FormatterInfo_t info = MakeInfo(s);
    fmt.InputDataFormatSetParameters(&info);
    // The source is sized for exactly 16 lines of 8 pairs, and each pair holds the four raw
    // components in the given order.
    ExactBuffer src(16 * 16 * 2 * sizeof(Raw));
    for (unsigned i = 0; i < 16 * 8; ++i) std::memcpy(src.bytes() + i * 4 * sizeof(Raw), pair, 4 * sizeof(Raw));
    InPutFormattingStruct opts;
    opts.skipLevelShift = skip;
    // Macroblock path: Y0 and Y1 are samples 0 and 1 of block 0, and Cb and Cr are taken from
    // blocks 4 and 6.
    if (!planar) {
        GuardedBuffer<uint8_t> dst(1024);
        EXPECT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts));
        return {BlockSample(dst.bytes(), 1024, 0, 0, 0, 0), BlockSample(dst.bytes(), 1024, 0, 0, 0, 1),
                BlockSample(dst.bytes(), 1024, 0, 4, 0, 0), BlockSample(dst.bytes(), 1024, 0, 6, 0, 0)};
    }
    PlaneBuffer planes(16, 16);
    // Planar path: the same four samples are read from plane row 0.
    EXPECT_EQ(0, fmt.ExtractPlanarDataFromInterleavedData(src.bytes(), planes.buf.bytes(), 0, 16, &opts));
    return {planes.Y(0, 0), planes.Y(0, 1), planes.Cb(0, 0), planes.Cr(0, 0)};
}

TEST(InputYUV, WorkedExamples) {
    using A = std::array<int16_t, 4>;
    CBaseDCTInputFormatter_YUV_UCHAR u8;
    const uint8_t y235[4] = {235, 128, 235, 128};
    // With order 1 the components read Y0 Cb Y1 Cr, so 235 - 128 = 107 at 8 bits; at 10 bits 235
    // << 2 = 940, which is stored as 428.
    EXPECT_EQ((A{107, 107, 0, 0}), FormatPair(u8, y235, 8, 1, false));
    EXPECT_EQ((A{428, 428, 0, 0}), FormatPair(u8, y235, 10, 1, false));
    const uint8_t cbFirst[4] = {0x80, 0x10, 0x80, 0xEB};  // Cb Y0 Cr Y1
    // With order 2 the bytes read Cb Y0 Cr Y1, so Y0 = 16 stores -112 and Y1 = 235 stores 107, and
    // both paths agree.
    EXPECT_EQ((A{-112, 107, 0, 0}), FormatPair(u8, cbFirst, 8, 2, false));
    EXPECT_EQ((A{-112, 107, 0, 0}), FormatPair(u8, cbFirst, 8, 2, true));

    CBaseDCTInputFormatter_YUV_USHORT_10_6 u16;
    const uint16_t top[4] = {0xFFC0, 0x0000, 0xFFFF, 0x8000};
    // Cb 0 stores -128, and Cr 0x8000, which is 512 in 10 bits, rounds to 128 and stores 0.
    EXPECT_EQ((A{127, 127, -128, 0}), FormatPair(u16, top, 8, 1, false));  // (1023 + 2) >> 2 = 256 -> 255
    const uint16_t mid[4] = {0x7FE0, 0x7FE0, 0x7FE0, 0x7FE0};
    EXPECT_EQ((A{-1, -1, -1, -1}), FormatPair(u16, mid, 10, 1, false));  // low bits dropped: 511
    EXPECT_EQ((A{0, 0, 0, 0}), FormatPair(u16, mid, 10, 1, true));       // rounded from 16 bits: 512

    CBaseDCTInputFormatter_YUV_FLOAT fl;
    const float levels[4] = {0.0f, 0.0f, 1.0f, 0.5f};
    // Y0 0.0 becomes 4096, Y1 1.0 becomes 60160, Cb 0.0 becomes 32768 and Cr 0.5 becomes 61440; at
    // 10 bits they round to 64, 940, 512 and 960 before the shift.
    EXPECT_EQ((A{64 - 512, 940 - 512, 0, 960 - 512}), FormatPair(fl, levels, 10, 1, false));
    const float outside[4] = {-0.1f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 7.0f};
    // The test expects luma below 0 and NaN luma at the lowest code, Cb -0.5 at 64, and Cr 7.0
    // capped at 1023 and stored as 511.
    EXPECT_EQ((A{-512, -512, 64 - 512, 511}), FormatPair(fl, outside, 10, 1, false));
    EXPECT_EQ((A{-512, -512, 64 - 512, 511}), FormatPair(fl, outside, 10, 1, true));
}

// The no-level-shift flag: any non-zero value skips the shift in the 8-bit
// class's macroblocks; the planes skip it only for exactly 1; the 16-bit and
// float classes always shift in macroblocks.
TEST(InputYUV, LevelShiftFlag) {
    using A = std::array<int16_t, 4>;
    const uint8_t p8[4] = {16, 128, 235, 240};
    // Each value is a 10-bit code in the top bits, so at depth 10 they read back as 64, 512, 940
    // and 960.
    const uint16_t p16[4] = {64 << 6, 512 << 6, 940 << 6, 960 << 6};
    const float pf[4] = {0.0f, 0.0f, 1.0f, 0.5f};
    CBaseDCTInputFormatter_YUV_UCHAR u8;
    CBaseDCTInputFormatter_YUV_USHORT_10_6 u16;
    CBaseDCTInputFormatter_YUV_FLOAT fl;
    EXPECT_EQ((A{16, 235, 128, 240}), FormatPair(u8, p8, 8, 1, false, 2));
    EXPECT_EQ((A{16 - 128, 235 - 128, 0, 240 - 128}), FormatPair(u8, p8, 8, 1, true, 2));
    EXPECT_EQ((A{16, 235, 128, 240}), FormatPair(u8, p8, 8, 1, true, 1));
    EXPECT_EQ((A{64 - 512, 940 - 512, 0, 960 - 512}), FormatPair(u16, p16, 10, 1, false, 1));
    EXPECT_EQ((A{64, 940, 512, 960}), FormatPair(u16, p16, 10, 1, true, 1));
    EXPECT_EQ((A{64 - 512, 940 - 512, 0, 960 - 512}), FormatPair(fl, pf, 10, 1, false, 3));
}

// Status codes, and nothing written when a call is refused.
TEST(InputYUV, StatusCodes) {
    for (const Family& fam : kFamilies) {
        SCOPED_TRACE(fam.Name());
        auto fmt = fam.Make();
        // src holds 8192 bytes, which is more than a 16x16 source of 4-byte components needs; dst
        // and planes start filled with 0x11 so that any write shows.
        GuardedBuffer<uint8_t> src(16 * 16 * 8 * 4), dst(1024 * 2, 0x11), planes(16 * 32 * 4, 0x11);
        InPutFormattingStruct opts;
        // Before InputDataFormatSetParameters is called, each path returns -1.
        EXPECT_EQ(-1, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts));
        EXPECT_EQ(-1, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &opts));

        PictureShape s;
        s.width = 16, s.lines = 24;  // a partial last row: refusals must not pre-fill it
        FormatterInfo_t info = MakeInfo(s);
        ASSERT_EQ(0, fmt->InputDataFormatSetParameters(&info));
        opts.lastRowPartial = 1;
        // A null source or destination on either path returns -2.
        EXPECT_EQ(-2, fmt->ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &opts));
        EXPECT_EQ(-2, fmt->ExtractMBDataFromInterleavedData(src.bytes(), nullptr, 0, 1, &opts));
        EXPECT_EQ(-2, fmt->ExtractPlanarDataFromInterleavedData(nullptr, planes.bytes(), 0, 16, &opts));
        EXPECT_EQ(-2, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), nullptr, 0, 16, &opts));
        // These classes return -8 from the second macroblock operation.
        EXPECT_EQ(-8, fmt->ExtractMBDataFromInterleavedData2(src.bytes(), dst.bytes(), 16, &opts));

        // Structure 3 is refused here, along with 0 and the single-bit values.
        for (uint32_t structure : {16u, 32u, 512u, 1024u, 0u, 3u}) {
            info.pictureStructure = structure;
            fmt->InputDataFormatSetParameters(&info);
            EXPECT_EQ(-3, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts)) << structure;
            EXPECT_EQ(-3, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &opts));
        }
        info.pictureStructure = 64;
        for (uint32_t mode : {2u, 4u, 8u, 32u}) {
            info.samplingMode = mode;
            fmt->InputDataFormatSetParameters(&info);
            EXPECT_EQ(-8, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts)) << mode;
            EXPECT_EQ(-8, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &opts));
        }
        info.samplingMode = 1;
        info.modeWord = 1;  // 8-bit plane stride: the 16-bit samples would overrun it
        fmt->InputDataFormatSetParameters(&info);
        EXPECT_EQ(-8, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &opts));
        // Every refused call has left dst and planes at their 0x11 fill.
        for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x11, dst[i]);
        for (size_t i = 0; i < planes.size(); ++i) ASSERT_EQ(0x11, planes[i]);
    }
}

// The thin-raster road reads whole pictures through the planar path too:
// one call from the buffer start with absolute line numbers writes the same
// rows as the per-row calls.
TEST(InputYUV, PlanarAbsoluteLines) {
    const uint32_t seed = TestSeed();
    for (uint32_t structure : {64u, 4u, 8u}) {
        PictureShape s;
        s.structure = structure, s.width = 32, s.lines = 48, s.depth = 10, s.gap = structure == 64 ? 0 : 32;
        // A pitch of 64 is exactly 32 pixels of two 1-byte components, so the lines are packed
        // without padding.
        Frame422<uint8_t> frame(s, 64, seed, Gen8);
        CBaseDCTInputFormatter_YUV_UCHAR fmt;
        const FormatterInfo_t info = MakeInfo(s);
        fmt.InputDataFormatSetParameters(&info);
        PlaneBuffer planes(s.width, s.lines);
        InPutFormattingStruct opts;
        // One call from the start of the buffer fills plane rows 16 up to, but not including, 40,
        // reading each row from its absolute line.
        ASSERT_EQ(0, fmt.ExtractPlanarDataFromInterleavedData(frame.buf.bytes(), planes.buf.bytes(), 16, 40, &opts));
        // At depth 10, each 8-bit sample is expected shifted left by 2.
        const CodeFn code = [&](int c, unsigned L, unsigned x) { return int32_t(frame.At(c, L, x)) << 2; };
        // The identity row map checks each plane row against the client line of the same number.
        CheckPlaneRows(s, planes, 16, 40, 512, code, [](unsigned row) { return row; }, Describe(s));
        // Rows outside the range stay untouched.
        EXPECT_EQ(0x5A5A, uint16_t(planes.Y(15, 0)));
        EXPECT_EQ(0x5A5A, uint16_t(planes.Y(40, 0)));
        EXPECT_TRUE(planes.buf.GuardsIntact());
        // An end past the planes' rows stops at their last row.
        ASSERT_EQ(0, fmt.ExtractPlanarDataFromInterleavedData(frame.buf.bytes(), planes.buf.bytes(), 32, 200, &opts));
        // Rows 32 to 47 are checked; the call stopped at the last of the planes' 48 rows.
        CheckPlaneRows(s, planes, 32, 48, 512, code, [](unsigned row) { return row; }, Describe(s));
        EXPECT_TRUE(planes.buf.GuardsIntact());
    }
}

}  // namespace
