// Reference RGB output from the resampler's 16-bit planar lines: 4:2:2 lines
// placed by the picture structure, and 4:2:0 rows with vertical chroma
// interpolation.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_SHORT_10BitIn.h"
#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_UCHAR_10BitIn.h"
#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn.h"
#include "Common/InputOutPutFormater/output/simd/rgb/OptOutputFormatter_RGB_USHORT_2_14_10BitIn.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB_10BitIn.h"
#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/OutputRgbTestSupport.h"
#include "support/TestSupport.h"

namespace output_rgb_10bitin_test {

using namespace vog;
using namespace rgb_test;

// Make builds the reference class for a layout. Any layout value other than the first three gets
// the USHORT 2.14 class.
std::unique_ptr<CDCTOutputFormatter> Make(Layout l) {
    switch (l) {
        case Layout::Short: return std::make_unique<CBaseDCTOutputFormatter_RGB_SHORT_10BitIn>();
        case Layout::Uchar: return std::make_unique<CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn>();
        case Layout::Ushort10_6: return std::make_unique<CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn>();
        default: return std::make_unique<BaseOutputFormatter_RGB_USHORT_2_14_10BitIn>();
    }
}

// FloorDiv rounds toward minus infinity for positive b, where C++ division truncates toward zero.
// For example, FloorDiv(-3, 4) = -((3 + 3) / 4) = -1, while -3 / 4 is 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Clamp compares in 64 bits before narrowing, so a value beyond the int32 range cannot wrap.
int32_t Clamp(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : int32_t(v); }

// K holds the colour-difference coefficients in units of 1/16384, the divisor the formulas below
// use: r scales Cr into red, gb and gr scale Cb and Cr out of green, and b scales Cb into blue.
struct K {
    int64_t r, gr, gb, b;
};
K Coefficients(bool rec601) {
    // The first set is chosen when rec601 is true and the second otherwise. Mode256 always takes
    // the second.
    return rec601 ? K{22458, 11439, 5512, 28384} : K{25226, 7499, 3001, 29724};
}

using Px = std::array<int32_t, 3>;  // R G B as stored

// 16-bit scale: chroma given as the two samples whose exact mean is used.
Px Sixteen(int64_t y16, int64_t cb1, int64_t cb2, int64_t cr1, int64_t cr2, const K& k) {
    // term averages the two products. The / 2 truncates toward zero rather than flooring, so a
    // negative odd sum rounds up.
    auto term = [](int64_t kk, int64_t a, int64_t b) { return (kk * (a - 32768) + kk * (b - 32768)) / 2; };
    // The 8192 offset is half of 16384, so the floored division by 16384 rounds Y plus chroma to
    // the nearest code.
    const int64_t Y = 16384 * y16 + 8192;
    return {Clamp(FloorDiv(Y + term(k.r, cr1, cr2), 16384), 0, 65535),
            Clamp(FloorDiv(Y - term(k.gb, cb1, cb2) - term(k.gr, cr1, cr2), 16384), 0, 65535),
            Clamp(FloorDiv(Y + term(k.b, cb1, cb2), 16384), 0, 65535)};
}

// Code10 uses the 10-bit domain: chroma is centred on 512, each component is clamped to 0..1023,
// and Encode10 then stores it in the layout's form. Example: y = 940 with cb = cr = 512 gives
// FloorDiv(16384 * 940 + 8192, 16384) = 940 on all three components.
Px Code10(Layout l, int64_t y, int64_t cb, int64_t cr, const K& k) {
    const int64_t Y = 16384 * y + 8192;
    return {Encode10(l, Clamp(FloorDiv(Y + k.r * (cr - 512), 16384), 0, 1023)),
            Encode10(l, Clamp(FloorDiv(Y - k.gb * (cb - 512) - k.gr * (cr - 512), 16384), 0, 1023)),
            Encode10(l, Clamp(FloorDiv(Y + k.b * (cb - 512), 16384), 0, 1023))};
}

// Pixel x of a 4:2:2 line: the second pixel of a pair takes the mean with the
// next chroma sample except at the end of a 16-pixel group or of the line.
Px Mode1(Layout l, const uint16_t* Y, const uint16_t* Cb, const uint16_t* Cr, std::size_t W, std::size_t x,
         bool rec601) {
    const K k = Coefficients(rec601);
    const std::size_t j = x / 2;
    // n is the chroma sample the pixel is averaged with. For x = 5, j = 2 and n = 3. For x = 15, j
    // = 7 ends a 16-pixel group, so n = 7. With W = 40 and x = 39, j = 19 is the last pair, so n =
    // 19.
    const std::size_t n = x % 2 == 0 || j % 8 == 7 || j + 1 == W / 2 ? j : j + 1;
    // The 16-bit layout keeps only the low 10 bits of each word and shifts them up by 6. Bits
    // above the 10-bit code never reach its result.
    if (l == Layout::Short)
        return Sixteen(int64_t(Y[x] & 0x3FF) << 6, int64_t(Cb[j] & 0x3FF) << 6, int64_t(Cb[n] & 0x3FF) << 6,
                       int64_t(Cr[j] & 0x3FF) << 6, int64_t(Cr[n] & 0x3FF) << 6, k);
    // The 8-bit layout rounds the horizontal chroma mean half up. The other layouts add nothing,
    // so a negative odd sum truncates toward zero.
    const int rnd = l == Layout::Uchar ? 1 : 0;
    // In the non-16-bit layouts the whole word is read as signed 16-bit. A word with high bits set
    // becomes negative and is then clamped in Code10.
    auto s = [](uint16_t v) { return int64_t(int16_t(v)); };
    if (x % 2 == 0) return Code10(l, s(Y[x]), s(Cb[j]), s(Cr[j]), k);
    return Code10(l, s(Y[x]), (s(Cb[j]) + s(Cb[n]) + rnd) / 2, (s(Cr[j]) + s(Cr[n]) + rnd) / 2, k);
}

// Pixel x of a 4:2:0 row whose chroma is the vertical mean of lines a and b.
Px Mode256(Layout l, const uint16_t* Y, const uint16_t* cbA, const uint16_t* cbB, const uint16_t* crA,
           const uint16_t* crB, std::size_t W, std::size_t x) {
    const K k = Coefficients(false);
    // Unlike Mode1, this mode has no break at 16-pixel groups. Only the last pair of the line
    // takes its own chroma.
    const std::size_t j = x / 2, n = x % 2 == 0 || j + 1 == W / 2 ? j : j + 1;
    if (l == Layout::Short) {
        // Summing two 10-bit codes and multiplying by 32 gives the exact vertical mean on the
        // 16-bit scale, with no rounding. Sixteen then averages horizontally between j and n.
        auto c = [](const uint16_t* a, const uint16_t* b, std::size_t i) { return int64_t((a[i] & 0x3FF) + (b[i] & 0x3FF)) * 32; };
        return Sixteen(int64_t(Y[x] & 0x3FF) << 6, c(cbA, cbB, j), c(cbA, cbB, n), c(crA, crB, j), c(crA, crB, n), k);
    }
    const bool eight = l == Layout::Uchar;
    // reduce takes a 10-bit value to 8 bits with rounding and clamps it to 1..255. For example,
    // 940 gives FloorDiv(942, 4) = 235, 1023 gives 256 clamped to 255, and 0 is raised to 1.
    auto reduce = [](int64_t v) { return int64_t(Clamp(FloorDiv(v + 2, 4), 1, 255)); };
    auto mean = [](const uint16_t* a, const uint16_t* b, std::size_t i) {
        // mean is the vertical mean of two signed words, rounded half up by flooring (a + b + 1) /
        // 2.
        return FloorDiv(int64_t(int16_t(a[i])) + int16_t(b[i]) + 1, 2);
    };
    // Both paths bring chroma to one scale, with neutral at 0: an 8-bit 128 gives 64 * 128 - 8192
    // = 0, and a 10-bit 512 gives 16 * 512 - 8192 = 0.
    auto chroma = [&](int64_t c) { return eight ? 64 * reduce(c) - 8192 : 16 * c - 8192; };
    auto products = [&](std::size_t i) {
        const int64_t cb = chroma(mean(cbA, cbB, i)), cr = chroma(mean(crA, crB, i));
        return std::array<int64_t, 3>{FloorDiv(k.r * cr, 65536), FloorDiv(k.gb * cb + k.gr * cr, 65536),
                                      FloorDiv(k.b * cb, 65536)};
    };
    std::array<int64_t, 3> p = products(j);
    // Odd pixels average the two pixels' finished products, rounded half up, rather than averaging
    // the chroma first.
    if (x % 2 == 1) {
        const auto q = products(n);
        for (int i = 0; i < 3; ++i) p[i] = FloorDiv(p[i] + q[i] + 1, 2);
    }
    const int64_t y = int16_t(Y[x]);
    // Luma ends up on the same four-times scale as the products. After the final division by 4, a
    // 10-bit y returns as y. In the 8-bit layout, y = 940 gives 16 * 235 / 4 = 940.
    const int64_t ys = eight ? 16 * reduce(y) : 4 * y;
    return {Encode10(l, Clamp(FloorDiv(ys + p[0], 4), 0, 1023)), Encode10(l, Clamp(FloorDiv(ys - p[1], 4), 0, 1023)),
            Encode10(l, Clamp(FloorDiv(ys + p[2], 4), 0, 1023))};
}

// ExpectPixel checks one four-component pixel of b bytes per component. With bgra false, R, G, B
// and A sit at component offsets 1, 2, 3 and 0. With bgra true they sit at 2, 1, 0 and 3. Alpha
// must be 0 in both cases.
void ExpectPixel(Client& c, Layout l, std::size_t at, bool bgra, const Px& v, const std::string& where) {
    const unsigned b = Bytes(l);
    const unsigned pos[4] = {bgra ? 2u : 1u, bgra ? 1u : 2u, bgra ? 0u : 3u, bgra ? 3u : 0u};  // R G B A
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], c.Sample(l, at + pos[i] * b)) << where << " component " << i;
    EXPECT_EQ(0, c.Sample(l, at + pos[3] * b)) << where << " alpha";
    c.Expect(at, 4 * b);
}

// Planes sized exactly, so any read past them is an address error.
struct Planes {
    std::vector<uint16_t> y, cb, cr;
    Planes(std::size_t W, std::size_t lumaLines, std::size_t chromaLines)
        : y(W * lumaLines), cb(W / 2 * chromaLines), cr(W / 2 * chromaLines) {}
    uint8_t* Y() { return reinterpret_cast<uint8_t*>(y.data()); }
    uint8_t* Cb() { return reinterpret_cast<uint8_t*>(cb.data()); }
    uint8_t* Cr() { return reinterpret_cast<uint8_t*>(cr.data()); }
};

// Constant luma with neutral chroma (512) must give an equal value on R, G and B at every pixel.
// This is checked for every layout and for orders 4, 8 and 64. Order 8 is the one read back in B G
// R A component order.
TEST(OutputRgb10BitIn, WorkedValuesAndOrders) {
    const struct {
        uint16_t y;
        int32_t expect[4];  // SHORT UCHAR 10.6 2.14
    } cases[] = {{940, {60160, 235, 60160, 16383}}, {64, {4096, 16, 4096, -1}}, {0, {0, 1, 0, -1198}}};
    for (int li = 0; li < 4; ++li) {
        const Layout l = kLayouts[li];
        for (uint32_t order : {4u, 8u, 64u}) {
            for (const auto& k : cases) {
                auto f = Make(l);
                FormatterInfo_t d = Description(16, 2, 64, order);
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
                Planes p(16, 1, 1);
                std::fill(p.y.begin(), p.y.end(), k.y);
                std::fill(p.cb.begin(), p.cb.end(), 512);
                std::fill(p.cr.begin(), p.cr.end(), 512);
                Client c(16 * 4 * Bytes(l));
                ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), c.data(), 0, 1, nullptr));
                for (std::size_t x = 0; x < 16; ++x)
                    ExpectPixel(c, l, x * 4 * Bytes(l), order == 8, {k.expect[li], k.expect[li], k.expect[li]},
                                std::string(Name(l)) + " y " + std::to_string(k.y));
                EXPECT_TRUE(c.Untouched());
            }
        }
    }
}

// Random and worst-case words against the formulas: full-swing patterns,
// words with bits above the 10-bit code, negative words; widths that are not
// a multiple of 16; both matrices.
TEST(OutputRgb10BitIn, FourTwoTwoLinesMatchTheFormulas) {
    std::mt19937 rng(vog_test::TestSeed());
    // Widths cover one 16-pixel group (16), a width that is not a multiple of 16 (40), a single
    // pixel pair (2) and a longer line (208).
    for (std::size_t W : {16u, 40u, 2u, 208u}) {
        // Pattern 0 is random 10-bit codes, 1 alternates 0 and 1023, and 2 alternates runs of
        // three 4s and three 1016s. Pattern 3 is 10-bit codes with the six high bits set, and 4 is
        // any 16-bit word, negative ones included.
        for (int pattern = 0; pattern < 5; ++pattern) {
            const std::size_t lines = 3;
            Planes p(W, lines, lines);
            auto gen = [&](std::size_t i) -> uint16_t {
                switch (pattern) {
                    case 0: return uint16_t(rng() % 1024);
                    case 1: return i % 2 ? 1023 : 0;
                    case 2: return (i / 3) % 2 ? 1016 : 4;
                    case 3: return uint16_t(0xFC00 | (rng() % 1024));  // bits above the code
                    default: return uint16_t(rng());
                }
            };
            for (std::size_t i = 0; i < p.y.size(); ++i) p.y[i] = gen(i);
            // Cr is generated from the index plus 7, so in the fixed patterns Cb and Cr differ at
            // the same position.
            for (std::size_t i = 0; i < p.cb.size(); ++i) p.cb[i] = gen(i), p.cr[i] = gen(i + 7);
            for (Layout l : kLayouts) {
                for (bool rec601 : {false, true}) {
                    auto f = Make(l);
                    FormatterInfo_t d = Description(uint16_t(W), 8, 64, 4);
                    d.matrixSelector = rec601;
                    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
                    // P is one destination line with no padding: W pixels of four components, each
                    // Bytes(l) wide.
                    const std::size_t P = W * 4 * Bytes(l);
                    Client c(P * lines);
                    ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), c.data(), 0, lines,
                                                                          nullptr));
                    for (std::size_t i = 0; i < lines; ++i)
                        for (std::size_t x = 0; x < W; ++x) {
                            ExpectPixel(c, l, i * P + x * 4 * Bytes(l),
                                        false, Mode1(l, &p.y[i * W], &p.cb[i * W / 2], &p.cr[i * W / 2], W, x, rec601),
                                        std::string(Name(l)) + " W " + std::to_string(W) + " pattern " +
                                            std::to_string(pattern) + " line " + std::to_string(i) + " x " +
                                            std::to_string(x));
                            // The test stops at the first mismatch, so one error does not repeat
                            // for every later pixel and line.
                            if (HasFailure()) return;
                        }
                    EXPECT_TRUE(c.Untouched());
                }
            }
        }
    }
}

// Placement of sampling mode 1 by picture structure; a call of one line is
// placed as a frame without changing the configured structure.
TEST(OutputRgb10BitIn, PlacementByPictureStructure) {
    const std::size_t W = 16, height = 8;
    struct Case {
        uint32_t structure;
        unsigned long firstLine, nLines;
        uint32_t gap;
        std::vector<std::size_t> rows;  // client row (of P bytes) of each input line; gap added to area B rows
        std::vector<bool> areaB;
        int32_t status;
    };
    const Case cases[] = {
        {64, 0, 3, 0, {0, 1, 2}, {false, false, false}, 0},
        {1, 2, 3, 0, {2, 3, 4}, {false, false, false}, 0},
        {512, 1, 2, 0, {1, 2}, {false, false}, 0},
        {4, 0, 4, 0, {0, 0, 1, 1}, {false, true, false, true}, 0},  // area B at row height / 2
        {128, 2, 4, 32, {1, 1, 2, 2}, {false, true, false, true}, 0},
        {8, 0, 4, 16, {0, 0, 1, 1}, {true, false, true, false}, 0},
        {4, 3, 1, 0, {3}, {false}, 0},  // one line: frame placement
        {4, 0, 0, 0, {}, {}, 0},
        {3, 0, 2, 0, {}, {}, -3},
        {3, 1, 1, 0, {1}, {false}, 0},
    };
    for (Layout l : kLayouts) {
        for (const Case& k : cases) {
            auto f = Make(l);
            // Each destination row is padded by 16 bytes beyond its pixels. Placement must
            // therefore step by the configured dstRowBytes, not by the pixel width.
            const std::size_t P = W * 4 * Bytes(l) + 16;
            FormatterInfo_t d = Description(uint16_t(W), uint16_t(height), k.structure, 4);
            d.dstRowBytes = uint32_t(P);
            d.interFieldGap = k.gap;
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
            // The planes hold at least one line, so the zero-line case still passes valid
            // pointers.
            Planes p(W, std::max<std::size_t>(k.nLines, 1), std::max<std::size_t>(k.nLines, 1));
            for (std::size_t i = 0; i < p.y.size(); ++i) p.y[i] = uint16_t(64 + (i * 13) % 900);
            std::fill(p.cb.begin(), p.cb.end(), 512);
            std::fill(p.cr.begin(), p.cr.end(), 512);
            Client c(P * (height + 4) + k.gap);
            const std::string where = std::string(Name(l)) + " structure " + std::to_string(k.structure) +
                                      " first " + std::to_string(k.firstLine) + " n " + std::to_string(k.nLines);
            ASSERT_EQ(k.status, f->ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), c.data(), k.firstLine,
                                                                         k.nLines, nullptr))
                << where;
            // The call leaves pictureStructure as configured, even when it returns an error.
            EXPECT_EQ(k.structure, f->pictureStructure) << where;
            if (k.status != 0) {
                // After a failed call, the formatter's pitch holds the pixel bytes of a line, W *
                // 4 * Bytes(l), not the padded P.
                EXPECT_EQ(W * 4 * Bytes(l), f->pitch) << where;
            }
            for (std::size_t i = 0; i < k.rows.size(); ++i) {
                // Area B rows begin height / 2 rows down, plus the inter-field gap in bytes.
                const std::size_t at = (k.areaB[i] ? height / 2 * P + k.gap : 0) + k.rows[i] * P;
                for (std::size_t x = 0; x < W; ++x) {
                    const int32_t y = p.y[i * W + x];
                    // With chroma at 512, each expected pixel is Code10 of its own luma under the
                    // second coefficient set.
                    ExpectPixel(c, l, at + x * 4 * Bytes(l), false, Code10(l, y, 512, 512, Coefficients(false)), where);
                }
            }
            EXPECT_TRUE(c.Untouched()) << where;
        }
    }
}

// Sampling mode 4:2:0: which chroma lines each row averages, at the picture
// edges and where the call's own lines end (the missing line is never read:
// planes are sized exactly).
TEST(OutputRgb10BitIn, FourTwoZeroRowsTakeTheirChromaLines) {
    struct Case {
        uint32_t odd, top, bottom;
        unsigned long n;
        std::vector<std::array<long, 2>> chroma;  // per written row: lines averaged
    };
    const Case cases[] = {
        {0, 0, 1, 4, {{0, 0}, {0, 2}, {2, 2}, {2, 2}}},
        {0, 0, 0, 5, {{0, 0}, {0, 2}, {2, 2}, {2, 4}}},
        {0, 0, 0, 4, {{0, 0}, {0, 2}, {2, 2}, {2, 2}}},
        {1, 1, 0, 4, {{0, 0}, {0, 0}, {0, 2}, {2, 2}}},
        {1, 0, 0, 4, {{0, 0}, {0, 0}, {0, 2}, {2, 2}}},
        {1, 0, 0, 6, {{0, 0}, {0, 0}, {0, 2}, {2, 2}, {2, 4}, {4, 4}}},
        {0, 0, 0, 1, {}},
        {0, 0, 0, 0, {}},
    };
    std::mt19937 rng(vog_test::TestSeed());
    const std::size_t W = 24;
    for (Layout l : kLayouts) {
        for (const Case& k : cases) {
            for (uint8_t spacing : {1, 2}) {
                const std::size_t rows = k.chroma.size();
                // The planes are sized exactly: 2 * rows - 1 luma lines and n chroma lines (at
                // least one). Reading a chroma line at or beyond n is therefore outside the
                // vector.
                Planes p(W, rows ? 2 * rows - 1 : 1, std::max<unsigned long>(k.n, 1));
                for (auto& v : p.y) v = uint16_t(rng() % 1024);
                for (std::size_t i = 0; i < p.cb.size(); ++i) p.cb[i] = uint16_t(rng() % 1024), p.cr[i] = uint16_t(rng() % 1024);
                auto f = Make(l);
                const std::size_t rowBytes = W * 4 * Bytes(l) + 16;
                FormatterInfo_t d = Description(uint16_t(W), 16, 64, 8, 1, 1, 256);
                d.dstRowBytes = uint32_t(rowBytes);
                d.matrixSelector = 1;  // ignored: this mode is always BT.709
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
                OutPutFormattingStruct o;
                o.chromaOnOddRows = k.odd, o.atPictureTop = k.top, o.atPictureBottom = k.bottom;
                // With a spacing of 2 the rows land on every other destination row. The untouched
                // check then also covers the skipped rows.
                o.rowSpacing = spacing;
                Client c(rowBytes * spacing * 6);
                ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), c.data(), 0, k.n, &o));
                for (std::size_t r = 0; r < rows; ++r) {
                    // Chroma line numbers become sample offsets at W / 2 samples per line.
                    const std::size_t a = std::size_t(k.chroma[r][0]) * W / 2, b = std::size_t(k.chroma[r][1]) * W / 2;
                    for (std::size_t x = 0; x < W; ++x) {
                        ExpectPixel(c, l, r * spacing * rowBytes + x * 4 * Bytes(l), true,
                                    Mode256(l, &p.y[2 * r * W], &p.cb[a], &p.cb[b], &p.cr[a], &p.cr[b], W, x),
                                    std::string(Name(l)) + " n " + std::to_string(k.n) + " odd " + std::to_string(k.odd) +
                                        " row " + std::to_string(r) + " x " + std::to_string(x));
                        if (HasFailure()) return;
                    }
                }
                EXPECT_TRUE(c.Untouched());
            }
        }
    }
}

// Row bytes shorter than the picture line: rows stop at their pitch instead
// of running into the next row (and past the buffer on the last).
TEST(OutputRgb10BitIn, ShortRowBytesStopEachRow) {
    const std::size_t W = 16, lines = 3, keep = 10;
    for (Layout l : kLayouts) {
        for (uint32_t mode : {1u, 256u}) {
            auto f = Make(l);
            FormatterInfo_t d = Description(uint16_t(W), 8, 64, 4, 1, 1, mode);
            // The row bytes hold only 10 of the 16 pixels, so each row must stop there. A row
            // running to the full width would overwrite the next row or run past the buffer.
            const std::size_t rowBytes = keep * 4 * Bytes(l);
            d.dstRowBytes = uint32_t(rowBytes);
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
            // Sampling mode 256 reads two luma lines per output row, so the luma plane has twice
            // as many lines as the chroma planes.
            Planes p(W, 2 * lines, lines);
            std::fill(p.y.begin(), p.y.end(), 500);
            std::fill(p.cb.begin(), p.cb.end(), 512);
            std::fill(p.cr.begin(), p.cr.end(), 512);
            OutPutFormattingStruct o;
            o.rowSpacing = 1;
            Client c(rowBytes * lines);
            ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), c.data(), 0, lines, &o));
            // Mode 1 writes one row per input line. Mode 256 writes 2 rows from the 3 lines.
            const std::size_t rows = mode == 1 ? lines : 2;
            for (std::size_t r = 0; r < rows; ++r)
                for (std::size_t x = 0; x < keep; ++x)
                    ExpectPixel(c, l, r * rowBytes + x * 4 * Bytes(l), false, {Encode10(l, 500), Encode10(l, 500), Encode10(l, 500)},
                                std::string(Name(l)) + " mode " + std::to_string(mode));
            EXPECT_TRUE(c.Untouched()) << Name(l) << " mode " << mode;
        }
    }
}

TEST(OutputRgb10BitIn, StatusCodes) {
    for (Layout l : kLayouts) {
        auto f = Make(l);
        Planes p(16, 2, 2);
        Client c(16 * 8 * 2);
        // With no parameters set and null buffers, the call returns -1.
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromPlanarData(nullptr, nullptr, nullptr, nullptr, 0, 1, nullptr));
        FormatterInfo_t d = Description(16, 2, 64, 4, 1, 1, 2);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
        // With parameters set, a null Cb plane returns -2.
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromPlanarData(p.Y(), nullptr, p.Cr(), c.data(), 0, 1, nullptr));
        // Sampling mode 2 is accepted and returns 0 without writing a byte, which the final
        // untouched check confirms.
        EXPECT_EQ(0, f->ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), c.data(), 0, 2, nullptr))
            << "sampling mode 2 writes nothing";
        d.samplingMode = 256;
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
        // Mode 256 with no formatting struct returns -2.
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), c.data(), 0, 2, nullptr));
        d = Description(15, 2, 64, 4);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
        // An odd width (15) is accepted by the set-up, but the conversion then returns -5.
        EXPECT_EQ(-5, f->ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), c.data(), 0, 1, nullptr));
        EXPECT_TRUE(c.Untouched());
    }
}

TEST(OutputRgb10BitIn, FactoryBuildsThemForResampledFullResolution) {
    Factory f;
    const struct {
        uint32_t type;
        const std::type_info& reference;
        const std::type_info& simd;  // clamped (colour volume 2) at SIMD level 3
    } cases[] = {
        {DF_COMPONENT_8BIT, typeid(CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn),
         typeid(COptDCTOutputFormatter_RGB_UCHAR_10BitIn<true>)},
        {DF_COMPONENT_16BIT_10_6, typeid(CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn),
         typeid(COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn<kClipSSE2>)},
        {DF_COMPONENT_S2_14, typeid(BaseOutputFormatter_RGB_USHORT_2_14_10BitIn),
         typeid(OptOutputFormatter_RGB_USHORT_2_14_10BitIn<kClipSSE2>)},
        {DF_COMPONENT_S16, typeid(CBaseDCTOutputFormatter_RGB_SHORT_10BitIn),
         typeid(COptDCTOutputFormatter_RGB_SHORT_10BitIn<kClipSSE2>)},
    };
    // Baseline 1 expects each reference class, and baseline 0 expects the SIMD class listed beside
    // it.
    for (_zelBool baseline : {1, 0}) {
        f.SetBaseline(baseline);
        for (const auto& k : cases) {
            std::unique_ptr<CDCTOutputFormatter> o(f.NewCDCTOutputFormatter(
                DF_ComponentType_t(k.type), DF_RES_FULL, 1, DF_COLORSPACE_RGB, ColorVolume(2), 3));
            ASSERT_NE(nullptr, o) << k.type;
            EXPECT_TRUE(vog_test::DynamicType(*o) == (baseline != 0 ? k.reference : k.simd)) << k.type;
        }
    }
}

}  // namespace
