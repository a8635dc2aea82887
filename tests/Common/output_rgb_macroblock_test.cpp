// Reference YCbCr-to-RGB output from decoded 4:2:2 macroblocks: colour
// arithmetic, layouts, placement for every picture structure and resolution,
// partial rows, widths that end inside a macroblock, and the chroma pre-pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_SHORT.h"
#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_USHORT_10_6.h"
#include "Common/InputOutPutFormater/output/simd/rgb/OptOutputFormatter_RGB_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"
#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/OutputRgbTestSupport.h"
#include "Common/conformance/conformance_models.h"
#include "support/TestSupport.h"

namespace output_rgb_macroblock_test {

using namespace vog;
using namespace rgb_test;

// Maps each layout to its reference 4:2:2 formatter; the default branch builds the 2.14 class for
// Ushort2_14.
std::unique_ptr<CDCTOutputFormatter> Make(Layout l) {
    switch (l) {
        case Layout::Short: return std::make_unique<CBaseDCTOutputFormatter_RGB_SHORT>();
        case Layout::Uchar: return std::make_unique<CBaseDCTOutputFormatter_RGB_UCHAR>();
        case Layout::Ushort10_6: return std::make_unique<CBaseDCTOutputFormatter_RGB_USHORT_10_6>();
        default: return std::make_unique<BaseOutputFormatter_RGB_USHORT_2_14>();
    }
}

// Decoded macroblocks of 14-bit samples in block order Y0 Y1 Y2 Y3 Cb Cb Cr Cr.
struct Macroblocks {
    // 512 samples per macroblock: eight 8x8 blocks of 64 samples.
    std::vector<uint16_t> s;
    explicit Macroblocks(std::size_t n) : s(512 * n, 0) {}
    // Bounds-checked, so a bad block index throws instead of touching the next macroblock.
    uint16_t& At(std::size_t m, int block, int row, int col) { return s.at(512 * m + 64 * block + 8 * row + col); }
    void Luma(std::size_t m, int line, int x, int code) { At(m, (line < 8 ? 0 : 2) + x / 8, line % 8, x % 8) = uint16_t(code << 4); }
    // j is the chroma column, one per pixel pair (0 to 7); by the line's half, Cb goes to block 4
    // or 5 and Cr to block 6 or 7.
    void Chroma(std::size_t m, int line, int j, int cb, int cr) {
        At(m, line < 8 ? 4 : 5, line % 8, j) = uint16_t(cb << 4);
        At(m, line < 8 ? 6 : 7, line % 8, j) = uint16_t(cr << 4);
    }
    // Gives every pixel the same luma and every pair the same chroma, so the output is a single
    // colour.
    void Fill(std::size_t m, int y, int cb, int cr) {
        for (int l = 0; l < 16; ++l)
            for (int x = 0; x < 16; ++x) Luma(m, l, x, y);
        for (int l = 0; l < 16; ++l)
            for (int j = 0; j < 8; ++j) Chroma(m, l, j, cb, cr);
    }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(s.data()); }
};

// The conversion of one pixel, straight from the formulas.
struct Rgb10 {
    int r, g, b;
};
// Clamps to the 10-bit code range 0 to 1023.
int Clamp10(int64_t v) { return v < 0 ? 0 : v > 1023 ? 1023 : int(v); }
// Divides by 16384 rounding toward minus infinity, for negative values too, by shifting the
// magnitude: -1 gives -((1 + 16383) >> 14) = -1.
int64_t Floor14(int64_t v) { return v >= 0 ? v >> 14 : -((-v + 16383) >> 14); }
// The coefficients are scaled by 16384 for the two matrices, and adding 8192 before the floor
// rounds to nearest; y 500, cb 600, cr 400 under 709 gives red 500 - 25226 * 112 / 16384 = 327.56,
// which rounds to 328.
Rgb10 Convert(int y, int cb, int cr, bool rec601) {
    const int64_t kR = rec601 ? 22458 : 25226, kGr = rec601 ? 11439 : 7499, kGb = rec601 ? 5512 : 3001,
                  kB = rec601 ? 28384 : 29724;
    return {Clamp10(Floor14(16384 * y + kR * (cr - 512) + 8192)),
            Clamp10(Floor14(16384 * y - kGr * (cr - 512) - kGb * (cb - 512) + 8192)),
            Clamp10(Floor14(16384 * y + kB * (cb - 512) + 8192))};
}

// Expects the pixel at byte offset `at` to hold rgb (alpha 0), ARGB or BGRA.
void ExpectPixel(Client& c, Layout l, std::size_t at, bool argb, const Rgb10& v, const std::string& where) {
    // With argb, alpha, red, green and blue sit in slots 0 to 3; otherwise the order is blue,
    // green, red, alpha. Alpha is expected to be 0 either way.
    const unsigned b = Bytes(l);
    const unsigned a = argb ? 0 : 3, r = argb ? 1 : 2, g = argb ? 2 : 1, bl = argb ? 3 : 0;
    EXPECT_EQ(0, c.Sample(l, at + a * b)) << where;
    EXPECT_EQ(Encode10(l, v.r), c.Sample(l, at + r * b)) << where;
    EXPECT_EQ(Encode10(l, v.g), c.Sample(l, at + g * b)) << where;
    EXPECT_EQ(Encode10(l, v.b), c.Sample(l, at + bl * b)) << where;
    // Marks the pixel's bytes as checked for the final Untouched check.
    c.Expect(at, 4 * b);
}

int32_t Extract(CDCTOutputFormatter& f, Macroblocks& mb, uint8_t* dst, unsigned long n, OutPutFormattingStruct* o) {
    return f.ExtractInterleavedDataFromMBData(mb.bytes(), dst, 0, n, o);
}

// ------------------------------------------------------------ arithmetic

TEST(OutputRgbMacroblock, WorkedPixelsInEveryLayoutAndOrder) {
    // The cases cover mid-range colours, clipped channels (cr 1023, cb 960) and greys from 0 to
    // 1023; greys 1 and 1021 check the ends of the 8-bit encoding.
    struct Case {
        int y, cb, cr;
        bool rec601;
        Rgb10 rgb;
    } cases[] = {
        {500, 600, 400, false, {328, 535, 660}},  {500, 600, 400, true, {346, 549, 652}},
        {512, 512, 1023, false, {1023, 278, 512}}, {512, 512, 1023, true, {1023, 155, 512}},
        {64, 960, 512, false, {64, 0, 877}},      {64, 960, 512, true, {64, 0, 840}},
        {64, 512, 512, false, {64, 64, 64}},      {940, 512, 512, true, {940, 940, 940}},
        {0, 512, 512, false, {0, 0, 0}},          {1, 512, 512, false, {1, 1, 1}},
        {1023, 512, 512, false, {1023, 1023, 1023}}, {1021, 512, 512, false, {1021, 1021, 1021}},
    };
    for (Layout l : kLayouts) {
        // Order 4 is checked as ARGB; orders 8 and 64 are checked as BGRA.
        for (uint32_t order : {4u, 8u, 64u}) {
            for (const Case& k : cases) {
                auto f = Make(l);
                FormatterInfo_t d = Description(16, 16, 64, order);
                // matrixSelector 1 picks the 601 coefficients and 0 the 709 ones, as Convert
                // assumes.
                d.matrixSelector = k.rec601 ? 1 : 0;
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
                Macroblocks mb(1);
                mb.Fill(0, k.y, k.cb, k.cr);
                Client c(16 * 16 * 4 * Bytes(l));
                OutPutFormattingStruct o;
                ASSERT_EQ(0, Extract(*f, mb, c.data(), 1, &o));
                const std::string where = std::string(Name(l)) + " order " + std::to_string(order) + " y " +
                                          std::to_string(k.y) + (k.rec601 ? " 601" : " 709");
                // The filled macroblock gives all 256 pixels the case's colour.
                for (std::size_t px = 0; px < 256; ++px) ExpectPixel(c, l, px * 4 * Bytes(l), order == 4, k.rgb, where);
                EXPECT_TRUE(c.Untouched()) << where;
            }
        }
    }
    // The layout encodings at the points the layouts name.
    EXPECT_EQ(16, Encode10(Layout::Uchar, 64));
    EXPECT_EQ(1, Encode10(Layout::Uchar, 1));
    EXPECT_EQ(255, Encode10(Layout::Uchar, 1021));
    EXPECT_EQ(-1, Encode10(Layout::Ushort2_14, 64));
    EXPECT_EQ(8378, Encode10(Layout::Ushort2_14, 512));
    EXPECT_EQ(16383, Encode10(Layout::Ushort2_14, 940));
    EXPECT_EQ(17936, Encode10(Layout::Ushort2_14, 1023));
    EXPECT_EQ(-1198, Encode10(Layout::Ushort2_14, 0));
}

// Random and worst-case legal samples (full-swing two-level patterns, hard
// chroma edges) against the per-pixel formulas, chroma interpolation included:
// the second pixel of a pair takes the rounded mean with the next chroma
// sample, except the last pair of each macroblock line.
TEST(OutputRgbMacroblock, RandomAndExtremeMacroblocksMatchTheFormulas) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    const int patterns = 6;
    // Patterns 0 and 4 are random; 1 to 3 alternate black and white by pairs, single samples and
    // whole blocks; 5 holds random exact 10-bit codes.
    for (int pattern = 0; pattern < patterns; ++pattern) {
        const std::size_t n = 3;
        Macroblocks mb(n);
        for (std::size_t i = 0; i < mb.s.size(); ++i) {
            uint16_t v;
            switch (pattern) {
                case 0: v = uint16_t(rng() % 16384); break;
                case 1: v = (i / 2) % 2 ? 16383 : 0; break;       // two-level, pairs
                case 2: v = i % 2 ? 16383 : 0; break;             // two-level, samples
                case 3: v = (i / 64) % 2 ? 16383 : 0; break;      // hard block edges
                case 4: v = uint16_t(rng() % 2 ? 16380 : 16); break;  // 12-bit extremes
                default: v = uint16_t((rng() % 1024) << 4); break;
            }
            mb.s[i] = v;
        }
        // A copy of the input for the model, and to show afterwards that the call left the source
        // unchanged.
        const std::vector<uint16_t> input = mb.s;
        for (Layout l : kLayouts) {
            for (bool rec601 : {false, true}) {
                auto f = Make(l);
                // Three macroblocks side by side make one 48-pixel row, written in order 4 (ARGB).
                FormatterInfo_t d = Description(48, 16, 64, 4);
                d.matrixSelector = rec601;
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
                Client c(48 * 16 * 4 * Bytes(l));
                OutPutFormattingStruct o;
                ASSERT_EQ(0, Extract(*f, mb, c.data(), n, &o));
                for (std::size_t m = 0; m < n; ++m) {
                    for (int line = 0; line < 16; ++line) {
                        // The model truncates each 14-bit sample to its 10-bit code with >> 4.
                        auto at = [&](int block, int col) { return input[512 * m + 64 * block + 8 * (line % 8) + col] >> 4; };
                        const int cbBlock = line < 8 ? 4 : 5, crBlock = line < 8 ? 6 : 7;
                        for (int x = 0; x < 16; ++x) {
                            const int y = at((line < 8 ? 0 : 2) + x / 8, x % 8);
                            // Even pixels take chroma column j alone; odd pixels average j with j
                            // + 1, except x 15 (j 7), which has no next column and repeats j. For
                            // x 5, j is 2 and nj is 3.
                            const int j = x / 2, nj = x % 2 == 0 || j == 7 ? j : j + 1;
                            // (a + b + 1) >> 1 rounds halves up: 600 and 401 give 501.
                            const int cb = (at(cbBlock, j) + at(cbBlock, nj) + 1) >> 1;
                            const int cr = (at(crBlock, j) + at(crBlock, nj) + 1) >> 1;
                            const std::size_t px = std::size_t(line) * 48 + m * 16 + x;
                            ExpectPixel(c, l, px * 4 * Bytes(l), true, Convert(y, cb, cr, rec601),
                                        std::string(Name(l)) + " pattern " + std::to_string(pattern) + " mb " +
                                            std::to_string(m) + " line " + std::to_string(line) + " x " +
                                            std::to_string(x));
                            if (HasFailure()) return;
                        }
                    }
                }
                EXPECT_TRUE(c.Untouched());
                // The whole source is compared after the call.
                EXPECT_EQ(input, mb.s) << "the 4:2:2 path must not rewrite its input";
            }
        }
    }
}

// Custom 2.14 levels: black 200 and white 201 put 8-bit 200 at 0.0 and 201
// at 1.0; the black ratio needs 34 bits, so 32-bit arithmetic gives garbage.
// Codes past +2.0 saturate rather than wrap.
TEST(OutputRgbMacroblock, CustomTwoFourteenLevelsAreExactAndSaturate) {
    struct Case {
        uint16_t black, white;
        int y;
        int32_t expect;
    } cases[] = {
        {200, 201, 800, 0}, {200, 201, 802, 8192}, {200, 201, 804, 16384}, {200, 201, 1023, 32767},
        {200, 201, 64, -32768}, {64, 128, 256, 0}, {64, 128, 512, 16384}, {16, 235, 940, 16383},
    };
    for (const Case& k : cases) {
        // A fresh formatter per case, so no case's levels carry into the next.
        BaseOutputFormatter_RGB_USHORT_2_14 f;
        FormatterInfo_t d = Description(16, 16, 64, 4);
        d.blackLevel = k.black, d.whiteLevel = k.white;
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&d));
        Macroblocks mb(1);
        // Neutral chroma makes red, green and blue all follow the luma alone.
        mb.Fill(0, k.y, 512, 512);
        Client c(16 * 16 * 8);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, Extract(f, mb, c.data(), 1, &o));
        // Order 4 writes alpha first, so components 1 to 3 are red, green and blue, at byte 2 *
        // comp with 2-byte samples.
        for (int comp = 1; comp < 4; ++comp)
            EXPECT_EQ(k.expect, c.Sample(Layout::Ushort2_14, 2 * comp)) << k.black << "/" << k.white << " y " << k.y;
    }
}

// ------------------------------------------------------------- placement

int LumaCode(std::size_t m, int line, int x) { return 64 + int((m * 16 + x) * 7 + line * 53) % 900; }

// Neutral chroma with position-dependent luma codes from 64 to 963, so a pixel taken from the
// wrong line, column or macroblock usually shows a different grey.
Macroblocks LumaPattern(std::size_t n) {
    Macroblocks mb(n);
    for (std::size_t m = 0; m < n; ++m) {
        mb.Fill(m, 0, 512, 512);
        for (int l = 0; l < 16; ++l)
            for (int x = 0; x < 16; ++x) mb.Luma(m, l, x, LumaCode(m, l, x));
    }
    return mb;
}

// Full resolution: which client row each macroblock line lands on. The
// picture is 40 pixels wide (the third macroblock ends inside it), rows carry
// 16 bytes of padding, and nothing else of the buffer may change.
TEST(OutputRgbMacroblock, PictureStructuresPlaceEveryLine) {
    // area picks the first or second field area, and row the row inside it; -1 means the line is
    // not written.
    struct Case {
        uint32_t structure, onePicture, gap;
        // area (0 first, 1 second field area) and row of line l; -1 not written
        std::function<int(int)> area, row;
    };
    auto all = [](int) { return 0; };
    // With one picture, structures 4 and 128 send even lines to the first area and odd lines to
    // the second; 8 swaps them; 16 keeps only even lines and 32 only odd ones; structure 2 writes
    // line l at row 2l, and the rest at row l.
    const Case cases[] = {
        {1, 1, 0, all, [](int l) { return l; }},
        {2, 0, 0, all, [](int l) { return 2 * l; }},
        {64, 1, 0, all, [](int l) { return l; }},
        {4, 1, 0, [](int l) { return l % 2; }, [](int l) { return l / 2; }},
        {128, 1, 48, [](int l) { return l % 2; }, [](int l) { return l / 2; }},
        {4, 0, 0, all, [](int l) { return l; }},
        {8, 1, 32, [](int l) { return 1 - l % 2; }, [](int l) { return l / 2; }},
        {256, 0, 0, all, [](int l) { return l; }},
        {16, 1, 0, all, [](int l) { return l % 2 ? -1 : l / 2; }},
        {512, 0, 0, all, [](int l) { return l; }},
        {32, 1, 0, all, [](int l) { return l % 2 ? l / 2 : -1; }},
        {1024, 0, 0, all, [](int l) { return l; }},
    };
    // At 40 pixels wide, the third macroblock contributes only its first 8 columns.
    const std::size_t n = 3, width = 40, lines = 32;
    for (Layout l : {Layout::Ushort10_6, Layout::Uchar}) {
        for (const Case& k : cases) {
            auto f = Make(l);
            // Order 8 writes BGRA, hence argb false below.
            FormatterInfo_t d = Description(uint16_t(width), uint16_t(lines), k.structure, 8, 1, k.onePicture);
            const std::size_t rowBytes = width * 4 * Bytes(l) + 16;
            d.dstRowBytes = uint32_t(rowBytes);
            d.interFieldGap = k.gap;
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
            Macroblocks mb = LumaPattern(n);
            // The buffer grows by the inter-field gap so the second area fits.
            Client c(rowBytes * lines + k.gap);
            OutPutFormattingStruct o;
            ASSERT_EQ(0, Extract(*f, mb, c.data(), n, &o));
            // The second area starts after half the rows plus the gap: for Uchar with gap 48, that
            // is 176 * 16 + 48 = 2864 bytes.
            const std::size_t area2 = rowBytes * (lines / 2) + k.gap;
            for (int line = 0; line < 16; ++line) {
                const int r = k.row(line);
                if (r < 0) continue;
                for (std::size_t x = 0; x < width; ++x) {
                    // x / 16 picks the macroblock the column falls in.
                    const int y = LumaCode(x / 16, line, int(x % 16));
                    const std::size_t at = (k.area(line) ? area2 : 0) + std::size_t(r) * rowBytes + x * 4 * Bytes(l);
                    ExpectPixel(c, l, at, false, {y, y, y},
                                std::string(Name(l)) + " structure " + std::to_string(k.structure) + " one " +
                                    std::to_string(k.onePicture) + " line " + std::to_string(line));
                }
            }
            EXPECT_TRUE(c.Untouched()) << Name(l) << " structure " << k.structure << " one " << k.onePicture;
            if (HasFailure()) return;
        }
    }
}

// Half and quarter resolution (one field, 512/1024): blocks hold rows of four
// or two samples. One picture per frame gives 8 (4) rows of the reduced
// macroblock; two field pictures a second pass that reads four rows further
// into each block and fills the rows between.
TEST(OutputRgbMacroblock, ReducedResolutionFieldsPlaceEveryRow) {
    for (uint32_t res : {2u, 4u}) {
        for (uint32_t structure : {512u, 1024u, 16u}) {
            for (uint32_t one : {1u, 0u}) {
                const int perRow = 8 / int(res);        // samples per block row
                const int half = res == 2 ? 4 : 2;      // reduced rows per half and pass
                // At res 2, 30 pixels give 15 reduced pixels; at res 4, 28 give 7; either way the
                // picture ends one reduced pixel short of the second macroblock.
                const std::size_t n = 2, width = 16 * n - res;  // the last reduced pixel is cut off
                // One picture yields 8 rows at half and 4 at quarter resolution; two field
                // pictures double that.
                const std::size_t pixels = width / res, rows = one ? 2 * half : 4 * half;
                Macroblocks mb(n);
                // Luma codes vary by macroblock, block and index between 100 and 899; the chroma
                // blocks stay at neutral 512.
                auto code = [](std::size_t m, int block, int i) { return 100 + int(m * 300 + block * 37 + i * 3) % 800; };
                for (std::size_t m = 0; m < n; ++m)
                    for (int b = 0; b < 8; ++b)
                        for (int i = 0; i < 64; ++i) mb.s[512 * m + 64 * b + i] = uint16_t((b < 4 ? code(m, b, i) : 512) << 4);
                CBaseDCTOutputFormatter_RGB_USHORT_10_6 f;
                FormatterInfo_t d = Description(uint16_t(width), 64, structure, 8, res, one);
                ASSERT_EQ(0, f.OutputDataFormatSetParameters(&d));
                // No row padding: each pixel is four 2-byte samples.
                const std::size_t rowBytes = pixels * 8;
                // The 8 bytes after the last row cover exactly one pixel.
                Client c(rowBytes * rows + 8);  // the cut-off pixel's place is the only slack
                OutPutFormattingStruct o;
                ASSERT_EQ(0, Extract(f, mb, c.data(), n, &o));
                for (std::size_t r = 0; r < rows; ++r) {
                    // Row r: half, source row in the block (pass p reads four rows further).
                    int srcRow;
                    bool bottom;
                    // With one picture, the first half of the rows comes from the top blocks, and
                    // row r reads block row r % half.
                    if (one) {
                        bottom = r >= std::size_t(half), srcRow = int(r) % half;
                    } else {
                        bottom = r >= std::size_t(2 * half);
                        const int i = (int(r) % (2 * half)) / 2, p = int(r) % 2;
                        srcRow = i + 4 * p;
                    }
                    for (std::size_t x = 0; x < pixels; ++x) {
                        const std::size_t m = x / (16 / res), xi = x % (16 / res);
                        // Blocks 0 and 1 are the top ones, 2 and 3 the bottom ones; xi at or past
                        // perRow falls in the right block.
                        const int block = (bottom ? 2 : 0) + (xi >= std::size_t(perRow) ? 1 : 0);
                        const int y = code(m, block, srcRow * perRow + int(xi) % perRow);
                        ExpectPixel(c, Layout::Ushort10_6, r * rowBytes + x * 8, false, {y, y, y},
                                    "res " + std::to_string(res) + " structure " + std::to_string(structure) +
                                        " one " + std::to_string(one) + " row " + std::to_string(r) + " x " +
                                        std::to_string(x));
                        if (HasFailure()) return;
                    }
                }
                EXPECT_TRUE(c.Untouched()) << "res " << res << " one " << one;
            }
        }
    }
}

// A partial last row writes only the lines inside the picture; a count of
// lines beyond the picture of 16 or more writes nothing (and terminates).
TEST(OutputRgbMacroblock, PartialLastRowWritesOnlyPictureLines) {
    // lines is how many picture lines must be written and flag is the lastRowPartial value; 16 or
    // more lines beyond write nothing, and flag 2 with 4 lines beyond still writes all 16 lines.
    const struct {
        uint16_t beyond;
        int lines;
        uint32_t flag;
    } cases[] = {{0, 16, 1}, {4, 12, 1}, {8, 8, 1}, {10, 6, 1}, {15, 1, 1}, {16, 0, 1}, {40, 0, 1}, {4, 16, 2}};
    for (Layout l : kLayouts) {
        for (const auto& k : cases) {
            auto f = Make(l);
            // Two macroblocks, written in order 4.
            FormatterInfo_t d = Description(32, 16, 64, 4);
            d.paddingLines = k.beyond;
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
            Macroblocks mb = LumaPattern(2);
            const std::size_t rowBytes = 32 * 4 * Bytes(l);
            Client c(rowBytes * 16);
            OutPutFormattingStruct o;
            o.lastRowPartial = k.flag;
            ASSERT_EQ(0, Extract(*f, mb, c.data(), 2, &o));
            // Lines from k.lines on are left to the Untouched check.
            for (int line = 0; line < k.lines; ++line)
                for (std::size_t x = 0; x < 32; ++x) {
                    const int y = LumaCode(x / 16, line, int(x % 16));
                    ExpectPixel(c, l, line * rowBytes + x * 4 * Bytes(l), true, {y, y, y},
                                std::string(Name(l)) + " beyond " + std::to_string(k.beyond));
                }
            EXPECT_TRUE(c.Untouched()) << Name(l) << " beyond " << k.beyond;
        }
    }
}

// Without row bytes the pitch is the picture width; with row bytes the
// padding between rows stays untouched, and a row never runs into the next;
// row bytes can change between calls.
TEST(OutputRgbMacroblock, RowBytesZeroUsesTheWidthAndCanChangeBetweenCalls) {
    CBaseDCTOutputFormatter_RGB_UCHAR f;
    FormatterInfo_t d = Description(24, 16, 64, 4);
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&d));
    Macroblocks mb = LumaPattern(2);
    // Row bytes shorter than the picture line: each row stops at its pitch.
    for (uint32_t rowBytes : {0u, 24u * 4 + 32, 20u * 4}) {
        // The pitch changes on the configured formatter without a new SetParameters call.
        f.SetRowBytes(rowBytes);
        // 0 falls back to the 96-byte line of 24 ARGB pixels; 128 leaves 32 padding bytes per row;
        // 80 cuts each row to 20 pixels.
        const std::size_t pitch = rowBytes != 0 ? rowBytes : 24 * 4;
        Client c(pitch * 16);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, Extract(f, mb, c.data(), 2, &o));
        for (int line = 0; line < 16; ++line)
            for (std::size_t x = 0; x < std::min<std::size_t>(24, pitch / 4); ++x) {
                const int y = LumaCode(x / 16, line, int(x % 16));
                ExpectPixel(c, Layout::Uchar, line * pitch + x * 4, true, {y, y, y}, "row bytes " + std::to_string(rowBytes));
            }
        EXPECT_TRUE(c.Untouched()) << rowBytes;
    }
}

// ----------------------------------------------------------- status codes

TEST(OutputRgbMacroblock, StatusCodes) {
    for (Layout l : kLayouts) {
        auto f = Make(l);
        Macroblocks mb(1);
        uint8_t out[16] = {};
        OutPutFormattingStruct o;
        // Without parameters, the call returns -1.
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromMBData(nullptr, nullptr, 0, 1, &o)) << Name(l);
        FormatterInfo_t d = Description(16, 16, 64, 4);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMBData(nullptr, out, 0, 1, &o));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMBData(mb.bytes(), nullptr, 0, 1, &o));
        EXPECT_EQ(-8, f->ExtractInterleavedDataFromMBData2(mb.bytes(), out, 16, &o));
        // In this family the planar entry point returns 0.
        EXPECT_EQ(0, f->ExtractPlanarDataFromMBData(mb.bytes(), out, 0, 1, &o));
        // Set beforehand to show that the call clears it.
        o.twoPlaneLayout = 1;
        Client c(64);
        // With zero macroblocks the call returns 0 and writes nothing, yet still clears the flag.
        EXPECT_EQ(0, Extract(*f, mb, c.data(), 0, &o));
        EXPECT_EQ(0, o.twoPlaneLayout) << "the call clears the split-layout flag";
        EXPECT_TRUE(c.Untouched());
    }
}

// --------------------------------------------------------- chroma pre-pass

// Modes 32 and 8 widen or heighten the first macroblock's chroma in place,
// by the reference classes' 8-bit rule (its model beside the conformance
// models); no write reaches the next macroblock (whose first blocks follow
// the Cr bottom block), and the 10.6 layout has no pre-pass at all.
TEST(OutputRgbMacroblock, ChromaPrePassStaysInsideTheFirstMacroblock) {
    std::mt19937 rng(vog_test::TestSeed());
    for (uint32_t mode : {32u, 8u}) {
        for (uint32_t res : {1u, 2u, 4u}) {
            for (Layout l : kLayouts) {
                for (bool edge : {false, true}) {
                    Macroblocks mb(2);
                    for (auto& v : mb.s) v = uint16_t(rng() % 16384);
                    const std::vector<uint16_t> before = mb.s;
                    auto f = Make(l);
                    // Full resolution uses structure 64 and the reduced ones 512; the last
                    // argument is the pre-pass mode.
                    FormatterInfo_t d = Description(32, 16, res == 1 ? 64 : 512, 4, res, 1, mode);
                    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
                    Client c(32 * 16 * 4 * 2);
                    OutPutFormattingStruct o;
                    // splitChromaHalves is the edge flag, which the model receives as well.
                    o.splitChromaHalves = edge ? 1 : 0;
                    ASSERT_EQ(0, Extract(*f, mb, c.data(), 2, &o));
                    const std::string where = std::string(Name(l)) + " mode " + std::to_string(mode) + " res " +
                                              std::to_string(res) + " edge " + std::to_string(edge);
                    // The model applies the same pre-pass to a copy; for 10.6 the input is
                    // expected unchanged.
                    std::vector<uint16_t> want = before;
                    if (l != Layout::Ushort10_6)
                        vog_test::models::prepass::EightBitPrePassModel(want.data(), d.blockLayoutType, mode,
                                                                     res, edge);
                    // Both macroblocks are compared, so any write into the second one fails.
                    EXPECT_EQ(want, mb.s) << where;
                }
            }
        }
    }
    // Nothing to pre-process when the call holds no macroblock.
    CBaseDCTOutputFormatter_RGB_UCHAR f;
    // Mode 32, then a call with a macroblock count of zero.
    FormatterInfo_t d = Description(16, 16, 64, 4, 1, 1, 32);
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&d));
    uint8_t dst[8] = {};
    // A marker byte that must survive the call.
    uint8_t none[1] = {0x77};
    OutPutFormattingStruct o;
    EXPECT_EQ(0, f.ExtractInterleavedDataFromMBData(none, dst, 0, 0, &o));
    EXPECT_EQ(0x77, none[0]);
}

// The free pair converters: the first pixel takes the co-sited chroma, the
// second the rounded mean with the chroma `step` samples on.
TEST(OutputRgbMacroblock, PairConvertersFollowTheMacroblockArithmetic) {
    // Each table gives the slots of alpha, red, green and blue: argb keeps them in order, and bgra
    // puts alpha in slot 3 and blue in slot 0.
    const unsigned short argb[4] = {0, 1, 2, 3}, bgra[4] = {3, 2, 1, 0};
    // 14-bit samples of codes 500 and 512.
    const unsigned short y[2] = {500 << 4, 512 << 4};
    // With step 2, pixel 1 averages entries 0 and 2: cb (600 + 400 + 1) >> 1 = 500 and cr (400 +
    // 1000 + 1) >> 1 = 700, the second pixel's chroma in Convert; entry 1 is skipped.
    const unsigned short cb[3] = {600 << 4, 0, 400 << 4}, cr[3] = {400 << 4, 0, 1000 << 4};
    for (bool rec601 : {false, true}) {
        const Rgb10 first = Convert(500, 600, 400, rec601), second = Convert(512, 500, 700, rec601);
        uint16_t out16[8];
        uint8_t out8[8];
        for (const unsigned short* order : {argb, bgra}) {
            // 2.14 samples are read as signed 16-bit, since their codes can be negative.
            auto check = [&](Layout l, auto* out) {
                for (int p = 0; p < 2; ++p) {
                    const Rgb10& v = p == 0 ? first : second;
                    EXPECT_EQ(0, int32_t(out[4 * p + order[0]])) << Name(l);
                    EXPECT_EQ(Encode10(l, v.r), l == Layout::Ushort2_14 ? int32_t(int16_t(out[4 * p + order[1]]))
                                                                        : int32_t(out[4 * p + order[1]]))
                        << Name(l);
                    EXPECT_EQ(Encode10(l, v.b), l == Layout::Ushort2_14 ? int32_t(int16_t(out[4 * p + order[3]]))
                                                                        : int32_t(out[4 * p + order[3]]))
                        << Name(l);
                }
            };
            // Each converter writes its two pixels into the shared buffer, which is checked before
            // the next converter overwrites it.
            YUVtoRGB_SHORT(out16, order, y, cb, cr, 2, rec601);
            check(Layout::Short, out16);
            YUVtoRGB_USHORT_10_6(out16, order, y, cb, cr, 2, rec601);
            check(Layout::Ushort10_6, out16);
            YUVtoRGB8(out8, order, y, cb, cr, 2, rec601);
            check(Layout::Uchar, out8);
            // The 2.14 converter takes two more arguments; its expected values are still the
            // Encode10 ones.
            YUVtoRGBA_USHORT_S214(out16, order, y, cb, cr, 2, rec601, 1197, 4902930);
            check(Layout::Ushort2_14, out16);
        }
    }
}

// --------------------------------------------------------------- factory

TEST(OutputRgbMacroblock, FactoryBuildsTheReferenceClassesAndTheSimdOnes) {
    Factory f;
    const struct {
        uint32_t type;
        const std::type_info& reference;
        const std::type_info& simd;  // clamped (colour volume 2) at SIMD level 3
    } cases[] = {
        {DF_COMPONENT_8BIT, typeid(CBaseDCTOutputFormatter_RGB_UCHAR), typeid(COptDCTOutputFormatter_RGB_UCHAR<true>)},
        {DF_COMPONENT_16BIT_10_6, typeid(CBaseDCTOutputFormatter_RGB_USHORT_10_6),
         typeid(COptDCTOutputFormatter_RGB_USHORT_10_6<kClipSSE2>)},
        {DF_COMPONENT_S2_14, typeid(BaseOutputFormatter_RGB_USHORT_2_14),
         typeid(OptOutputFormatter_RGB_USHORT_2_14<true>)},
        {DF_COMPONENT_S16, typeid(CBaseDCTOutputFormatter_RGB_SHORT), typeid(COptDCTOutputFormatter_RGB_SHORT<kClipSSE2>)},
    };
    // The same factory is used with baseline 1 first, then 0.
    for (_zelBool baseline : {1, 0}) {
        f.SetBaseline(baseline);
        for (const auto& k : cases) {
            std::unique_ptr<CDCTOutputFormatter> o(f.NewCDCTOutputFormatter(
                DF_ComponentType_t(k.type), DF_RES_FULL, 0, DF_COLORSPACE_RGB, ColorVolume(2), 3));
            ASSERT_NE(nullptr, o) << k.type << " baseline " << baseline;
            // DynamicType compares the object's most-derived class with the case's expected class.
            EXPECT_TRUE(vog_test::DynamicType(*o) == (baseline != 0 ? k.reference : k.simd)) << k.type;
        }
    }
}

}  // namespace
