// Reference input formatters for RGB sources of YCbCr-coded profiles, and
// their pair converters.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_RGB.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_RGB.h"
#include "Common/InputTestUtil.h"
#include "Common/SimdInputModel.h"

namespace input_rgb_test {

using namespace vog;
using namespace vog_test;

// The four source sample families: Uchar stores one byte per component and the other three store
// two-byte words, with Short read as plain 16-bit, Ushort106 as 10.6 and S214 as signed 2.14.
enum class Kind { Uchar, Short, Ushort106, S214 };

// Pairs a family with the label used in traces and failure messages, and builds its reference
// formatter so a test can loop over every family.
struct Family {
    Kind kind;
    const char* name;
    size_t compBytes() const { return kind == Kind::Uchar ? 1 : 2; }
    std::unique_ptr<CDCTInputFormatter> Make() const {
        switch (kind) {
            case Kind::Uchar: return std::make_unique<CBaseDCTInputFormatter_RGB_UCHAR>();
            case Kind::Short: return std::make_unique<CBaseDCTInputFormatter_RGB_SHORT>();
            case Kind::Ushort106: return std::make_unique<CBaseDCTInputFormatter_RGB_USHORT_10_6>();
            // The default branch is the S214 family, the only kind not named above.
            default: return std::make_unique<CBaseDCTInputFormatter_RGB_USHORT_2_14>();
        }
    }
};
// Every family-wide test walks this table, so a family added here is checked by all of them.
const Family kFamilies[] = {{Kind::Uchar, "UCHAR"}, {Kind::Short, "SHORT"}, {Kind::Ushort106, "10_6"}, {Kind::S214, "2_14"}};

// A component brought to b bits: 8-bit samples shifted up; 16-bit ones
// rounded to b bits, 10.6 planar words after losing their low six bits and
// 2.14 words after scaling to 16 bits limited to 0..65535.
int32_t Reduce(Kind kind, uint16_t c, unsigned b, bool planar) {
    // r is half of the step dropped when a 16-bit word is cut to b bits. At b = 10 it is 32, so (c
    // + 32) >> 6 rounds to nearest. The Uchar branch needs b >= 8; for example 200 at b = 10
    // becomes 800.
    const int32_t r = 1 << (15 - b);
    switch (kind) {
        case Kind::Uchar: return int32_t(c) << (b - 8);
        case Kind::Short: return (int32_t(c) + r) >> (16 - b);
        // Planar 10.6 words lose their low six bits before rounding and macroblock words do not.
        // 0x803F at 10 bits gives (32831 + 32) >> 6 = 513 from the whole word, but 0x8000 rounds
        // to 512.
        case Kind::Ushort106: return (int32_t(planar ? (c & 0xFFC0) : c) + r) >> (16 - b);
        default: {
            // A 2.14 word is read as signed and scaled so 1.0 maps to 65535. 16384 gives
            // (16384*65535 + 8192) >> 14 = 65535, and 8192 gives 32768.
            int64_t t = (int64_t(int16_t(c)) * 65535 + 8192) >> 14;
            // Negative values and values above 1.0 are limited to the 16-bit range before the
            // common rounding.
            t = std::min<int64_t>(std::max<int64_t>(t, 0), 65535);
            return int32_t((t + r) >> (16 - b));
        }
    }
}

// One pixel's Y, Cb and Cr codes before any clamping.
struct YCC {
    int32_t y, cb, cr;
};
// Fixed point with 14 fraction bits: each luma row sums to 16384 and each chroma row to 0, so a
// grey gives Y equal to the grey and chroma at the midpoint. For pure red at 8 bits (Rec. 709), Y
// = (3483*255 + 8192) >> 14 = 54 and Cr = (8379*255 + 2^21 + 8192) >> 14 = 258, which is left
// unclamped.
YCC Matrix(int32_t R, int32_t G, int32_t B, unsigned b, bool rec601) {
    const int32_t k709[9] = {3483, 11718, 1183, -1920, -6459, 8379, 8379, -7611, -768};
    const int32_t k601[9] = {4899, 9617, 1868, -2828, -5551, 8379, 8379, -7016, -1363};
    const int32_t* k = rec601 ? k601 : k709;
    // o is 2^(b-1) in 14-bit fixed point, the chroma midpoint; 8192 is the rounding half.
    const int64_t o = int64_t(1) << (b + 13);
    return {int32_t((k[0] * int64_t(R) + k[1] * int64_t(G) + k[2] * int64_t(B) + 8192) >> 14),
            int32_t((k[3] * int64_t(R) + k[4] * int64_t(G) + k[5] * int64_t(B) + o + 8192) >> 14),
            int32_t((k[6] * int64_t(R) + k[7] * int64_t(G) + k[8] * int64_t(B) + o + 8192) >> 14)};
}

// An RGB client frame: four components per pixel (R, G, B, alpha), laid
// out by the component order (4: A R G B; any other: B G R A).
class RGBFrame {
public:
    // pitch falls back to four components times compBytes per pixel when rowBytes is 0. rgba keeps
    // the logical R, G, B, A per pixel whatever the stored order, while buf holds the bytes in
    // stored order at the line offsets StoredLine gives.
    RGBFrame(const PictureShape& s, size_t compBytes, uint32_t seed, bool s214)
        : shape(s), compBytes_(compBytes), pitch(s.rowBytes != 0 ? s.rowBytes : s.width * 4 * compBytes),
          rgba(size_t(s.lines) * s.width * 4), buf(FrameBytes(s, pitch)) {
        std::mt19937 rng(seed);
        // pos[c] is the stored slot of logical component c. For order 4 R, G, B, A go to slots 1,
        // 2, 3, 0; for any other order they go to 2, 1, 0, 3.
        const int pos[4] = {s.order == 4 ? 1 : 2, s.order == 4 ? 2 : 1, s.order == 4 ? 3 : 0, s.order == 4 ? 0 : 3};
        for (unsigned L = 0; L < s.lines; ++L)
            for (unsigned x = 0; x < s.width; ++x)
                for (int c = 0; c < 4; ++c) {
                    // One draw per component; its low three bits pick an edge value one time in
                    // eight each, so the extremes are always exercised.
                    const uint32_t r = rng();
                    uint16_t v;
                    if (compBytes == 1) {
                        // 8-bit components are 0, 255 or bits 8 to 15 of the draw.
                        v = (r & 7) == 0 ? 0 : (r & 7) == 1 ? 255 : uint16_t((r >> 8) & 255);
                    } else if (s214) {
                        // 2.14 components are 0, 16384 (1.0), 0x8000 (the most negative word) or
                        // values from -1500 to 18499. This makes sure both the clamp below zero
                        // and the clamp above 1.0 are reached.
                        v = (r & 7) == 0 ? 0 : (r & 7) == 1 ? 16384 : (r & 7) == 2 ? 0x8000 : uint16_t(int16_t((r >> 8) % 20000) - 1500);
                    } else {
                        // 16-bit components are 0, 65535 or bits 8 to 23 of the draw.
                        v = (r & 7) == 0 ? 0 : (r & 7) == 1 ? 0xFFFF : uint16_t(r >> 8);
                    }
                    rgba[(size_t(L) * s.width + x) * 4 + c] = v;
                    // Byte address of the component in the client buffer: the stored line start
                    // plus the pixel's four slots of compBytes each.
                    uint8_t* at = buf.bytes() + StoredLine(s, pitch, L) + (size_t(x) * 4 + pos[c]) * compBytes;
                    if (compBytes == 1) {
                        *at = uint8_t(v);
                    } else {
                        // Words are copied in host byte order through memcpy, so the store does
                        // not depend on alignment.
                        std::memcpy(at, &v, 2);
                    }
                }
    }
    // Logical component c of a pixel: 0 is R, 1 is G, 2 is B and 3 is alpha, which no expectation
    // reads.
    uint16_t At(unsigned L, unsigned x, int c) const { return rgba[(size_t(L) * shape.width + x) * 4 + c]; }
    // Reference codes of one pixel at b bits, unclamped: each primary goes through Reduce and then
    // through Matrix, with Rec. 709 coefficients unless rec601 is set.
    YCC Converted(Kind kind, unsigned L, unsigned x, unsigned b, bool planar, bool rec601 = false) const {
        return Matrix(Reduce(kind, At(L, x, 0), b, planar), Reduce(kind, At(L, x, 1), b, planar),
                      Reduce(kind, At(L, x, 2), b, planar), b, rec601);
    }
    // Start of macroblock row r of the given field inside the client buffer, as RowStart computes
    // it for this pitch.
    uint8_t* Row(unsigned field, unsigned r) { return buf.bytes() + RowStart(shape, pitch, field, r); }

    PictureShape shape;
    size_t compBytes_;
    size_t pitch;
    // Logical copy of every component, indexed by (line * width + x) * 4 + component.
    std::vector<uint16_t> rgba;
    ExactBuffer buf;
};

// Limits a code to 0 through 2^depth - 1; at depth 8 a Cr of 258 becomes 255.
int32_t Clamp(int32_t v, unsigned depth) { return std::min<int32_t>(std::max<int32_t>(v, 0), (1 << depth) - 1); }

// Builds a random frame for one family and shape, configures the formatter, and then checks every
// macroblock row and every planar row against the reference codes.
void CheckFamily(const Family& fam, const PictureShape& s, uint32_t seed) {
    SCOPED_TRACE(fam.name);
    RGBFrame frame(s, fam.compBytes(), seed, fam.kind == Kind::S214);
    auto fmt = fam.Make();
    const FormatterInfo_t info = MakeInfo(s);
    ASSERT_EQ(0, fmt->InputDataFormatSetParameters(&info));
    // nMB rounds the width up to whole macroblocks: a width of 40 or 34 gives 3. shift is the
    // level shift, 2^(b-1), for example 512 at 10 bits.
    const unsigned b = s.depth, nMB = (s.width + 15) / 16;
    const int32_t shift = 1 << (b - 1);
    // Without the chroma filter a pair's chroma is its first pixel's.
    auto code = [&](bool planar) -> CodeFn {
        // planar is captured by value because it is a parameter of the outer lambda and would be
        // gone by the time the returned function runs. The frame, family and b are captured by
        // reference and live for the whole of CheckFamily.
        return [&, planar](int c, unsigned L, unsigned x) {
            const YCC v = frame.Converted(fam.kind, L, x, b, planar);
            // The clamped code of component c: 0 is Y, 1 is Cb and 2 is Cr. The same pixel's
            // conversion serves all three.
            return Clamp(c == 0 ? v.y : c == 1 ? v.cb : v.cr, b);
        };
    };
    // The macroblock path covers macroblocks 0 through nMB - 1 of each row and uses the whole-word
    // rounding of the 10.6 family.
    CheckMacroblockRows(s, nMB, Expect422{s.width - 1, shift, shift - 1}, code(false),
                        [&](unsigned f, unsigned r, InPutFormattingStruct& o, uint8_t* dst) {
                            return fmt->ExtractMBDataFromInterleavedData(frame.Row(f, r), dst, 0, nMB, &o);
                        });
    // The planar path uses the planar rounding, where 10.6 words lose their low six bits first.
    CheckPlanarRows(s, shift, code(true),
                    [&](unsigned f, unsigned r, unsigned a, unsigned e, InPutFormattingStruct& o, uint8_t* p) {
                        return fmt->ExtractPlanarDataFromInterleavedData(frame.Row(f, r), p, a, e, &o);
                    });
}

// A picture handed to the RGB input classes: its structure, whether one
// picture or fields, size, coded depth and component order.
struct PictureCase {
    uint32_t structure;
    bool one;
    unsigned width, lines, depth;
    uint32_t order;
};

// Every family is run against every case, including widths that are not multiples of 16 (48, 40,
// 34, 24), 1080-line pictures whose last macroblock row has 8 lines, and order 2048, which is read
// as B G R A.
TEST(InputRGB, EveryPictureStructureWidthAndPartialRow) {
    const uint32_t seed = TestSeed();
    const PictureCase cases[] = {
        {64, true, 48, 32, 8, 4},   {1, false, 48, 64, 10, 8},   {4, true, 32, 64, 12, 4},  {128, false, 32, 64, 10, 8},
        {8, true, 32, 64, 10, 2048}, {256, false, 32, 64, 8, 4}, {64, true, 40, 1080, 10, 8}, {1, false, 24, 1080, 8, 4},
        {64, true, 34, 20, 12, 8},
    };
    for (const Family& fam : kFamilies)
        for (const PictureCase& c : cases) {
            PictureShape s;
            s.structure = c.structure, s.onePicture = c.one, s.width = c.width, s.lines = c.lines, s.depth = c.depth;
            // A 32-byte gap is set only for structures 4 and 8.
            s.order = c.order, s.gap = (c.structure == 4 || c.structure == 8) ? 32 : 0;
            // The seed is offset by the lines and width so that different cases get different
            // pixels.
            CheckFamily(fam, s, seed + c.lines + c.width);
            // The test stops at the first fatal failure instead of running the remaining cases on
            // broken state.
            if (HasFatalFailure()) return;
        }
}

// The pair converters, unclamped, with the worked examples.
TEST(InputRGB, PairConverters) {
    // Index tables giving the byte slot of A, R, G and B in turn: argb for pixels stored A R G B,
    // bgra for pixels stored B G R A.
    const signed char argb[4] = {0, 1, 2, 3};
    const signed char bgra[4] = {3, 2, 1, 0};
    struct Case8 {
        std::array<uint8_t, 3> rgb;
        bool rec601;
        std::array<int16_t, 3> ycc;
    };
    // The expected codes are unclamped, so the 258 for red shows that the pair converters do not
    // clamp.
    const Case8 cases8[] = {
        {{255, 255, 255}, false, {255, 128, 128}}, {{0, 0, 0}, false, {0, 128, 128}},
        {{235, 16, 16}, false, {63, 102, 240}},    {{235, 16, 16}, true, {81, 90, 240}},
        {{255, 0, 0}, false, {54, 98, 258}},       {{16, 16, 16}, true, {16, 128, 128}},
    };
    for (const Case8& c : cases8) {
        // Two pixels: the case's, then its components in reverse.
        const uint8_t px[8] = {0, c.rgb[0], c.rgb[1], c.rgb[2], 0, c.rgb[2], c.rgb[1], c.rgb[0]};
        // The -1 sentinels show which outputs a call left unwritten.
        int16_t Y[2] = {-1, -1}, Cb[2] = {-1, -1}, Cr[2] = {-1, -1};
        // With the last argument false, only the first pixel's chroma is written, so Cb[1] keeps
        // its sentinel.
        RGBTOYUV(px, argb, Y, Cb, Cr, c.rec601 ? 1 : 0, 8, false);
        EXPECT_EQ(c.ycc, (std::array<int16_t, 3>{Y[0], Cb[0], Cr[0]}))
            << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]) << " rec601 " << c.rec601;
        EXPECT_EQ(-1, Cb[1]) << "second chroma only when asked";
        // The second pixel holds the first pixel's components in reverse order, so its expected
        // codes come from Matrix with R and B swapped.
        const YCC second = Matrix(c.rgb[2], c.rgb[1], c.rgb[0], 8, c.rec601);
        EXPECT_EQ(second.y, Y[1]);
        // With the last argument true, the second pixel's chroma is written as well.
        RGBTOYUV(px, argb, Y, Cb, Cr, c.rec601 ? 1 : 0, 8, true);
        EXPECT_EQ(second.cb, Cb[1]);
        EXPECT_EQ(second.cr, Cr[1]);
        // The same pixel in B G R A order through the other index table.
        const uint8_t swapped[8] = {c.rgb[2], c.rgb[1], c.rgb[0], 0, c.rgb[2], c.rgb[1], c.rgb[0], 0};
        RGBTOYUV(swapped, bgra, Y, Cb, Cr, c.rec601 ? 1 : 0, 8, false);
        EXPECT_EQ(c.ycc, (std::array<int16_t, 3>{Y[0], Cb[0], Cr[0]}));
    }
    // 16-bit: 65535 reduces to 2^b; 2.14: 1.0 to 2^b, 0.5 to the middle,
    // below 0 to 0, above 1.0 to 2^b.
    const uint16_t white16[8] = {0, 65535, 65535, 65535, 0, 65535, 65535, 65535};
    int16_t Y[2], Cb[2], Cr[2];
    // White in 16-bit words at 8 bits: (65535 + 128) >> 8 = 256, one above the 8-bit range.
    RGBTOYUV(white16, argb, Y, Cb, Cr, 0, 8, false);
    EXPECT_EQ(256, Y[0]);
    // First pixel 1.0 and second pixel 0.5 in 2.14. At 10 bits these become 65535 → (65535 + 32)
    // >> 6 = 1024 and 32768 → 512, and the grey's chroma is the midpoint, 512.
    const int16_t s214[8] = {0, 16384, 16384, 16384, 0, 8192, 8192, 8192};
    // The signed words are passed with their bits unchanged as the unsigned words the converter
    // takes.
    RGBS214TOYUV(reinterpret_cast<const uint16_t*>(s214), argb, Y, Cb, Cr, 0, 10, true);
    EXPECT_EQ(1024, Y[0]);
    EXPECT_EQ(512, Y[1]);
    EXPECT_EQ(512, Cb[1]);
    // -100 is below zero and is limited to 0; 24576 is 1.5 and is limited to 65535.
    EXPECT_EQ(0, S214ComponentTo16(-100));
    EXPECT_EQ(65535, S214ComponentTo16(24576));
    EXPECT_EQ(65535, S214ComponentTo16(16384));
    EXPECT_EQ(32768, S214ComponentTo16(8192));
}

// Stored samples of a frame of one repeated pixel: Y, Cb, Cr.
std::array<int16_t, 3> FormatPixel(CDCTInputFormatter& fmt, const std::array<uint16_t, 4>& px, size_t compBytes,
                                   unsigned depth, uint32_t order, bool planar, uint32_t skip = 0) {
    PictureShape s;
    s.width = 16, s.lines = 16, s.depth = depth, s.order = order;
    FormatterInfo_t info = MakeInfo(s);
    info.blackLevel = 64, info.whiteLevel = 940, info.chromaExcursion = 448;  // not read by these classes
    fmt.InputDataFormatSetParameters(&info);
    ExactBuffer src(16 * 16 * 4 * compBytes);
    // Component i of the buffer is px[i % 4], so every pixel repeats the same four stored slots.
    for (size_t i = 0; i < 16 * 16 * 4; ++i) {
        if (compBytes == 1) {
            src.bytes()[i] = uint8_t(px[i % 4]);
        } else {
            std::memcpy(src.bytes() + 2 * i, &px[i % 4], 2);
        }
    }
    InPutFormattingStruct opts;
    opts.skipLevelShift = skip;
    if (!planar) {
        // 1024 bytes hold one eight-block macroblock of 64 two-byte samples per block.
        GuardedBuffer<uint8_t> dst(1024);
        EXPECT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts));
        return {BlockSample(dst.bytes(), 1024, 0, 3, 7, 7), BlockSample(dst.bytes(), 1024, 0, 5, 7, 7),
                BlockSample(dst.bytes(), 1024, 0, 7, 7, 7)};
    }
    PlaneBuffer planes(16, 16);
    EXPECT_EQ(0, fmt.ExtractPlanarDataFromInterleavedData(src.bytes(), planes.buf.bytes(), 0, 16, &opts));
    // The chroma planes are half the luma width, so column 7 is their last column at a width of
    // 16.
    return {planes.Y(15, 15), planes.Cb(15, 7), planes.Cr(15, 7)};
}

TEST(InputRGB, ClampOrderAndLevelShift) {
    using A = std::array<int16_t, 3>;
    CBaseDCTInputFormatter_RGB_UCHAR u8;
    CBaseDCTInputFormatter_RGB_SHORT s16;
    CBaseDCTInputFormatter_RGB_USHORT_10_6 u106;
    CBaseDCTInputFormatter_RGB_USHORT_2_14 s214;
    // A R G B
    EXPECT_EQ((A{127, 0, 0}), FormatPixel(u8, {0, 255, 255, 255}, 1, 8, 4, false));
    // Black: 0 - 128 = -128.
    EXPECT_EQ((A{-128, 0, 0}), FormatPixel(u8, {0, 0, 0, 0}, 1, 8, 4, false));
    EXPECT_EQ((A{54 - 128, 98 - 128, 127}), FormatPixel(u8, {0, 255, 0, 0}, 1, 8, 4, false));  // Cr 258 -> 255
    // B G R A, for order 8 and every order but 4.
    for (uint32_t order : {8u, 2048u, 1u})
        EXPECT_EQ((A{54 - 128, 98 - 128, 127}), FormatPixel(u8, {0, 0, 255, 0}, 1, 8, order, false)) << order;
    EXPECT_EQ((A{127, 0, 0}), FormatPixel(s16, {0, 65535, 65535, 65535}, 2, 8, 4, false));  // Y 256 -> 255
    // 1.0 in 2.14 at 10 bits gives 1024, which is clamped to 1023 and shifted to 511.
    EXPECT_EQ((A{511, 0, 0}), FormatPixel(s214, {0, 16384, 16384, 16384}, 2, 10, 4, false));
    // 1.5 in planes is first limited to 65535, so it lands on the same 511.
    EXPECT_EQ((A{511, 0, 0}), FormatPixel(s214, {0, 24576, 24576, 24576}, 2, 10, 4, true));
    // 0xFF9C read as signed is -100, which is limited to 0 and shifted to -512.
    EXPECT_EQ((A{-512, 0, 0}), FormatPixel(s214, {0, 0xFF9C, 0xFF9C, 0xFF9C}, 2, 10, 4, false));  // -100

    // The 10.6 class rounds from the whole word in macroblocks, from the top
    // ten bits in planes: 0x803F is 513 against 512 at 10 bits.
    EXPECT_EQ((A{1, 0, 0}), FormatPixel(u106, {0, 0x803F, 0x803F, 0x803F}, 2, 10, 4, false));
    // Planes drop the low six bits first: 0x8000 gives 512, and 512 - 512 = 0.
    EXPECT_EQ((A{0, 0, 0}), FormatPixel(u106, {0, 0x803F, 0x803F, 0x803F}, 2, 10, 4, true));

    // No-level-shift flag 2: skipped in macroblocks by all but the 10.6
    // class; applied in planes by all (they skip it for exactly 1).
    const std::array<uint16_t, 4> grey8 = {0, 200, 200, 200}, grey16 = {0, 51200, 51200, 51200},
                                  grey214 = {0, 12800, 12800, 12800};
    EXPECT_EQ((A{200, 128, 128}), FormatPixel(u8, grey8, 1, 8, 4, false, 2));
    EXPECT_EQ((A{200, 128, 128}), FormatPixel(s16, grey16, 2, 8, 4, false, 2));
    EXPECT_EQ((A{200, 128, 128}), FormatPixel(s214, grey214, 2, 8, 4, false, 2));
    // The 10.6 class still shifts in macroblocks with flag 2: 200 - 128 = 72.
    EXPECT_EQ((A{72, 0, 0}), FormatPixel(u106, grey16, 2, 8, 4, false, 2));
    // For every class, planes with flag 2 give shifted codes and planes with flag 1 give the
    // unshifted 200, 128, 128.
    for (CDCTInputFormatter* fmt : std::initializer_list<CDCTInputFormatter*>{&u8, &s16, &u106, &s214}) {
        const auto& px = fmt == &u8 ? grey8 : fmt == &s214 ? grey214 : grey16;
        const size_t bytes = fmt == &u8 ? 1 : 2;
        EXPECT_EQ((A{72, 0, 0}), FormatPixel(*fmt, px, bytes, 8, 4, true, 2));
        EXPECT_EQ((A{200, 128, 128}), FormatPixel(*fmt, px, bytes, 8, 4, true, 1));
    }
}

// The [1 2 1] chroma filter before decimation: macroblock lines start
// afresh at every macroblock, plane lines carry the filter along the line.
TEST(InputRGB, ChromaFilter) {
    PictureShape s;
    // A width of 32 is two macroblocks, so the macroblock reset can be seen at pair 8. Depth 10
    // turns the 8-bit source into codes shifted up by two.
    s.width = 32, s.lines = 16, s.depth = 10, s.order = 4;
    RGBFrame frame(s, 1, TestSeed(), false);
    CBaseDCTInputFormatter_RGB_UCHAR fmt;
    FormatterInfo_t info = MakeInfo(s);
    // Setting flag 1 turns on the chroma filter this test checks; elsewhere it is left at the
    // MakeInfo value, where each pair takes its first pixel's chroma.
    info.flag = 1;
    fmt.InputDataFormatSetParameters(&info);
    GuardedBuffer<uint8_t> dst(2 * 1024);
    InPutFormattingStruct opts;
    ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(frame.Row(0, 0), dst.bytes(), 0, 2, &opts));
    PlaneBuffer planes(32, 16);
    ASSERT_EQ(0, fmt.ExtractPlanarDataFromInterleavedData(frame.Row(0, 0), planes.buf.bytes(), 0, 16, &opts));
    auto cb = [&](unsigned L, unsigned x) { return Clamp(frame.Converted(Kind::Uchar, L, x, 10, false).cb, 10); };
    auto cr = [&](unsigned L, unsigned x) { return Clamp(frame.Converted(Kind::Uchar, L, x, 10, false).cr, 10); };
    for (unsigned L = 0; L < 16; ++L)
        for (unsigned p = 0; p < 16; ++p) {
            // x is the even, first pixel of chroma pair p. Its right neighbour x + 1 stays inside
            // the 32-pixel width for every p.
            const unsigned x = 2 * p;
            // A macroblock spans 8 pairs, so at pairs 0 and 8 the missing left neighbour is
            // replaced by the centre pixel.
            const bool mbStart = p % 8 == 0;
            // The sum is truncated by / 4 before the level shift. For example, neighbours 100 and
            // 110 around a centre of 104 give 418 / 4 = 104, and the stored value is 104 - 512.
            const int32_t mbCb = ((mbStart ? cb(L, x) : cb(L, x - 1)) + 2 * cb(L, x) + cb(L, x + 1)) / 4 - 512;
            const int32_t mbCr = ((mbStart ? cr(L, x) : cr(L, x - 1)) + 2 * cr(L, x) + cr(L, x + 1)) / 4 - 512;
            // Planes repeat the centre only at the picture's first pair, so pair 8 uses pixel 15
            // from the first macroblock.
            const int32_t plCb = ((p == 0 ? cb(L, x) : cb(L, x - 1)) + 2 * cb(L, x) + cb(L, x + 1)) / 4 - 512;
            const unsigned block = L < 8 ? 4 : 5;
            ASSERT_EQ(mbCb, BlockSample(dst.bytes(), 1024, p / 8, block, L % 8, p % 8)) << L << " " << p;
            ASSERT_EQ(mbCr, BlockSample(dst.bytes(), 1024, p / 8, block + 2, L % 8, p % 8)) << L << " " << p;
            ASSERT_EQ(plCb, planes.Cb(L, p)) << L << " " << p;
        }
}

// Block layouts 2 and 8: four-block macroblocks 512 bytes apart holding the
// upper 8 lines of the row (luma left and right, then Cr and Cb for layout
// 2, Cb and Cr for layout 8), so a row fills exactly nMB x 512 bytes; lines
// below the picture hold the partial last row's fill.
TEST(InputRGB, FourBlockMacroblocksFillExactlyTheirRow) {
    const uint32_t seed = TestSeed();
    // Whole rows, a last row of 4 lines (only 4 upper lines read), one of 12
    // lines, and two fields.
    const PictureCase cases[] = {{64, true, 48, 32, 8, 4}, {64, true, 40, 20, 10, 8}, {8, true, 48, 44, 8, 8},
                          {1, false, 32, 56, 10, 4}};
    for (const Family& fam : kFamilies)
        for (uint32_t layout : {2u, 8u})
            for (const PictureCase& c : cases) {
                PictureShape s;
                s.structure = c.structure, s.onePicture = c.one, s.width = c.width, s.lines = c.lines;
                s.depth = c.depth, s.order = c.order, s.gap = c.structure == 8 ? 32 : 0;
                const std::string what = std::string(fam.name) + " layout " + std::to_string(layout) + " " +
                                         Describe(s) + " seed " + std::to_string(seed);
                RGBFrame frame(s, fam.compBytes(), seed + c.lines, fam.kind == Kind::S214);
                auto fmt = fam.Make();
                FormatterInfo_t info = MakeInfo(s);
                info.blockLayoutType = layout;
                ASSERT_EQ(0, fmt->InputDataFormatSetParameters(&info));
                const unsigned b = s.depth, nMB = (s.width + 15) / 16, rows = MacroblockRows(s);
                const int32_t shift = 1 << (b - 1);
                const CodeFn code = [&](int comp, unsigned L, unsigned x) {
                    const YCC v = frame.Converted(fam.kind, L, x, b, false);
                    return Clamp(comp == 0 ? v.y : comp == 1 ? v.cb : v.cr, b);
                };
                // The 8-block model's block at each of the four places.
                const unsigned modelBlock[4] = {0, 1, layout == 2 ? 6u : 4u, layout == 2 ? 4u : 6u};
                for (unsigned f = 0; f < (s.onePicture ? 1u : 2u); ++f)
                    for (unsigned r = 0; r < rows; ++r) {
                        // The destination is exactly nMB * 512 bytes between guards, so any write
                        // past the row shows up as a damaged guard.
                        GuardedBuffer<uint8_t> dst(size_t(nMB) * 512, 0x5A);
                        InPutFormattingStruct opts;
                        // The last row of every shape is flagged partial, including shapes whose
                        // rows are all whole.
                        opts.lastRowPartial = r + 1 == rows ? 1 : 0;
                        ASSERT_EQ(0, fmt->ExtractMBDataFromInterleavedData(frame.Row(f, r), dst.bytes(), 0, nMB, &opts))
                            << what;
                        ASSERT_TRUE(dst.GuardsIntact()) << what << " field " << f << " row " << r;
                        for (unsigned k = 0; k < nMB; ++k)
                            for (unsigned p = 0; p < 4; ++p)
                                for (unsigned i = 0; i < 8; ++i)
                                    for (unsigned x = 0; x < 8; ++x) {
                                        // The expected value comes from the eight-block model at
                                        // the matching block, while the sample is read with a
                                        // 512-byte macroblock stride.
                                        const int32_t want = Expected422(s, Expect422{s.width - 1, shift, shift - 1},
                                                                         code, f, r, k, modelBlock[p], i, x);
                                        const int16_t got = BlockSample(dst.bytes(), 512, k, p, i, x);
                                        // FAIL ends the whole test at the first mismatch, so one
                                        // bad sample is reported instead of thousands.
                                        if (got != want)
                                            FAIL() << what << " field " << f << " row " << r << " mb " << k
                                                   << " block " << p << " (" << i << "," << x << "): got " << got
                                                   << " want " << want;
                                    }
                    }
            }
    // A block-offset table that points past the macroblock still leaves the
    // row's bytes as the only ones written.
    for (const Family& fam : kFamilies) {
        PictureShape s;
        s.width = 32, s.lines = 16;
        RGBFrame frame(s, fam.compBytes(), seed, fam.kind == Kind::S214);
        auto fmt = fam.Make();
        FormatterInfo_t info = MakeInfo(s);
        info.blockLayoutType = 2;
        ASSERT_EQ(0, fmt->InputDataFormatSetParameters(&info));
        // Entries 4 and 6 of the public offset table are overwritten with 200 and 0xFFFF. With
        // layout 2 the guards around the two 512-byte macroblocks must still be intact.
        fmt->blockOffsets[4] = 200, fmt->blockOffsets[6] = 0xFFFF;
        GuardedBuffer<uint8_t> dst(2 * 512, 0x5A);
        InPutFormattingStruct opts;
        ASSERT_EQ(0, fmt->ExtractMBDataFromInterleavedData(frame.Row(0, 0), dst.bytes(), 0, 2, &opts)) << fam.name;
        EXPECT_TRUE(dst.GuardsIntact()) << fam.name;
    }
}

// Where both arithmetics give the same codes (8-bit primaries, white, black
// and greys at 8 bits; greys of 8-bit and 10.6 sources at 8 and 10 bits,
// chroma filter off), whole rows in the eight- and four-block layouts are
// byte for byte those of the SIMD class, at every SIMD level.
TEST(InputRGB, AgreesWithTheSimdClassOnSharedCodes) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    struct Case {
        Kind kind;
        unsigned depth;
        bool colours;  // primaries, white and black besides greys
    };
    const Case cases[] = {{Kind::Uchar, 8, true}, {Kind::Uchar, 10, false}, {Kind::Ushort106, 8, false},
                          {Kind::Ushort106, 10, false}};
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (const Case& c : cases)
            for (uint32_t structure : {64u, 1u})
                for (uint32_t layout : {7u, 2u, 8u}) {
                    PictureShape s;
                    s.structure = structure, s.onePicture = structure == 64, s.width = 48, s.lines = 64;
                    // Layout 8 runs with order 4 and the other layouts with order 8, so both
                    // stored orders are compared.
                    s.depth = c.depth, s.order = layout == 8 ? 4 : 8;
                    const size_t compBytes = c.kind == Kind::Uchar ? 1 : 2, pitch = s.width * 4 * compBytes;
                    ExactBuffer src(pitch * s.lines);
                    // Stored slots of R, G and B for this order; alpha takes slot 0 for order 4
                    // and slot 3 otherwise.
                    const int rgbAt[3] = {s.order == 4 ? 1 : 2, s.order == 4 ? 2 : 1, s.order == 4 ? 3 : 0};
                    for (size_t px = 0; px < size_t(s.width) * s.lines; ++px) {
                        uint16_t rgb[3];
                        // The grey uses 8 random bits for 8-bit sources and 16 bits for 10.6
                        // sources.
                        const uint16_t grey = c.kind == Kind::Uchar ? uint16_t(rng() & 0xFF) : uint16_t(rng());
                        // Picks 0 to 2 make that primary 255, 3 is white, 4 is black and 5 is the
                        // grey. Without colours, every pixel is grey.
                        const unsigned pick = c.colours ? rng() % 6 : 5;
                        for (int k = 0; k < 3; ++k) {
                            const uint16_t primary = k == int(pick) ? 255 : 0;
                            rgb[k] = pick < 3 ? primary : pick == 3 ? 255 : pick == 4 ? 0 : grey;
                        }
                        for (int k = 0; k < 4; ++k) {
                            const uint16_t v = k < 3 ? rgb[k] : uint16_t(rng());  // alpha is never read
                            const int at = k < 3 ? rgbAt[k] : (s.order == 4 ? 0 : 3);
                            uint8_t* p = src.bytes() + (px * 4 + size_t(at)) * compBytes;
                            if (compBytes == 1) {
                                *p = uint8_t(v);
                            } else {
                                std::memcpy(p, &v, 2);
                            }
                        }
                    }
                    auto make = [&](bool simd) -> std::unique_ptr<CDCTInputFormatter> {
                        if (c.kind == Kind::Uchar) {
                            if (simd) return std::make_unique<COptDCTInputFormatter_RGB_UCHAR>();
                            return std::make_unique<CBaseDCTInputFormatter_RGB_UCHAR>();
                        }
                        if (simd) return std::make_unique<COptDCTInputFormatter_RGB_USHORT_10_6>();
                        return std::make_unique<CBaseDCTInputFormatter_RGB_USHORT_10_6>();
                    };
                    FormatterInfo_t info = MakeInfo(s);
                    info.blockLayoutType = layout;
                    // Layout 7 holds eight-block macroblocks of 1024 bytes; layouts 2 and 8 hold
                    // four-block ones of 512 bytes.
                    const size_t mbBytes = layout == 7 ? 1024 : 512;
                    // A width of 48 is exactly three macroblocks, so no row is partial across its
                    // width.
                    const unsigned nMB = s.width / 16;
                    const std::string what = "level " + std::to_string(level) + " depth " + std::to_string(c.depth) +
                                             " structure " + std::to_string(structure) + " layout " +
                                             std::to_string(layout) + " seed " + std::to_string(seed);
                    for (unsigned f = 0; f < (s.onePicture ? 1u : 2u); ++f)
                        for (unsigned r = 0; r < MacroblockRows(s); ++r) {
                            GuardedBuffer<uint8_t> out[2] = {GuardedBuffer<uint8_t>(nMB * mbBytes, 0x5A),
                                                             GuardedBuffer<uint8_t>(nMB * mbBytes, 0x5A)};
                            for (int simd = 0; simd < 2; ++simd) {
                                // A fresh formatter is set up for each class and each row, so no
                                // state carries over from the previous row.
                                auto fmt = make(simd != 0);
                                ASSERT_EQ(0, fmt->InputDataFormatSetParameters(&info));
                                InPutFormattingStruct opts;
                                ASSERT_EQ(0, fmt->ExtractMBDataFromInterleavedData(
                                                 src.bytes() + RowStart(s, pitch, f, r), out[simd].bytes(), 0, nMB,
                                                 &opts))
                                    << what;
                                ASSERT_TRUE(out[simd].GuardsIntact()) << what << (simd ? " SIMD" : " reference");
                            }
                            // Both rows must match byte for byte across the whole row, not only
                            // where the guards are.
                            ASSERT_EQ(0, std::memcmp(out[0].bytes(), out[1].bytes(), nMB * mbBytes))
                                << what << " field " << f << " row " << r;
                        }
                }
    }
}

TEST(InputRGB, StatusCodes) {
    for (const Family& fam : kFamilies) {
        SCOPED_TRACE(fam.name);
        auto fmt = fam.Make();
        GuardedBuffer<uint8_t> src(16 * 24 * 8), dst(1024, 0x11), planes(16 * 32 * 4, 0x11);
        InPutFormattingStruct opts;
        // Before InputDataFormatSetParameters is called, both paths return -1.
        EXPECT_EQ(-1, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts));
        EXPECT_EQ(-1, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &opts));
        PictureShape s;
        s.width = 16, s.lines = 24, s.order = 4;
        FormatterInfo_t info = MakeInfo(s);
        fmt->InputDataFormatSetParameters(&info);
        // From here on the last row is flagged partial; a null source or a null destination
        // returns -2.
        opts.lastRowPartial = 1;
        EXPECT_EQ(-2, fmt->ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &opts));
        EXPECT_EQ(-2, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), nullptr, 0, 16, &opts));
        // ExtractMBDataFromInterleavedData2 returns -8 for every family.
        EXPECT_EQ(-8, fmt->ExtractMBDataFromInterleavedData2(src.bytes(), dst.bytes(), 16, &opts));
        // Picture structure 32 is rejected with -3 on both paths.
        info.pictureStructure = 32;
        fmt->InputDataFormatSetParameters(&info);
        EXPECT_EQ(-3, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts));
        EXPECT_EQ(-3, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &opts));
        info.pictureStructure = 64;
        // Each of sampling modes 2 through 32 is rejected with -8 on both paths.
        for (uint32_t mode : {2u, 4u, 8u, 16u, 32u}) {
            info.samplingMode = mode;
            fmt->InputDataFormatSetParameters(&info);
            EXPECT_EQ(-8, fmt->ExtractMBDataFromInterleavedData(src.bytes(), dst.bytes(), 0, 1, &opts)) << mode;
            EXPECT_EQ(-8, fmt->ExtractPlanarDataFromInterleavedData(src.bytes(), planes.bytes(), 0, 16, &opts));
        }
        // No failing call wrote a byte of either output buffer.
        for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x11, dst[i]);
        for (size_t i = 0; i < planes.size(); ++i) ASSERT_EQ(0x11, planes[i]);
    }
}

}  // namespace
