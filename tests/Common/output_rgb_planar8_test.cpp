// Reference RGB output from 8-bit YCbCr planes (three planes) and
// semi-planar data (a luma plane plus interleaved Cb/Cr pairs), in the 8-bit
// and signed 2.14 layouts.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"
#include "Common/OutputRgbTestSupport.h"

namespace output_rgb_planar8_test {

using namespace vog;
using namespace rgb_test;

// Both layouts are run through every test below; Layout::Uchar writes one byte per component and
// the 2.14 layout writes two (Bytes(l)).
constexpr Layout kPlanarLayouts[] = {Layout::Uchar, Layout::Ushort2_14};

// Only Layout::Uchar gets the UCHAR formatter; any other layout gets the signed 2.14 formatter.
std::unique_ptr<CDCTOutputFormatter> Make(Layout l) {
    if (l == Layout::Uchar) return std::make_unique<CBaseDCTOutputFormatter_RGB_UCHAR>();
    return std::make_unique<BaseOutputFormatter_RGB_USHORT_2_14>();
}

// Rounds toward minus infinity for b > 0, where C++ division truncates toward zero: FloorDiv(-18,
// 4096) is -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int32_t Clamp255(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : int32_t(v); }

// An 8-bit component in the layout (2.14 with the default levels).
int32_t Encode8(Layout l, int32_t x) {
    // For 2.14 the 8-bit value is scaled by 256, then by 1197/4096, less the black offset. For x =
    // 235: (60160 * 1197 - 4902930) / 4096 = 16383.93, floored to 16383. For x = 16: -18 / 4096
    // floors to -1. For x = 0: -1198.
    return l == Layout::Uchar ? x : int32_t(FloorDiv(int64_t(x << 8) * 1197 - 4902930, 4096));
}

using Px = std::array<int32_t, 3>;

// Reference conversion with coefficients scaled by 16384; the luma takes no black offset. The 8192
// added to Y rounds the final floor division. For example, y 128, cr 150 with rec601: 2105344 +
// 22458 * 22 = 2599420, and / 16384 gives R = 158.
Px Planar(Layout l, int64_t y, int64_t cb, int64_t cr, bool rec601) {
    const int64_t kR = rec601 ? 22458 : 25226, kGr = rec601 ? 11439 : 7499, kGb = rec601 ? 5512 : 3001,
                  kB = rec601 ? 28384 : 29724;
    const int64_t Y = 16384 * y + 8192;
    return {Encode8(l, Clamp255(FloorDiv(Y + kR * (cr - 128), 16384))),
            Encode8(l, Clamp255(FloorDiv(Y - kGb * (cb - 128) - kGr * (cr - 128), 16384))),
            Encode8(l, Clamp255(FloorDiv(Y + kB * (cb - 128), 16384)))};
}

void ExpectPixel(Client& c, Layout l, std::size_t at, bool argb, const Px& v, const std::string& where) {
    const unsigned b = Bytes(l);
    // Byte slots of R, G, B and alpha: with argb, alpha comes first (A R G B); otherwise the order
    // is B G R A.
    const unsigned pos[4] = {argb ? 1u : 2u, argb ? 2u : 1u, argb ? 3u : 0u, argb ? 0u : 3u};  // R G B A
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], c.Sample(l, at + pos[i] * b)) << where << " component " << i;
    // The alpha slot must hold 0 in both layouts.
    EXPECT_EQ(0, c.Sample(l, at + pos[3] * b)) << where << " alpha";
    c.Expect(at, 4 * b);
}

// ------------------------------------------------------------- planar

TEST(OutputRgbPlanar8, WorkedValuesAndOrders) {
    const struct {
        uint8_t y;
        int32_t uchar, s214;
    } cases[] = {{235, 235, 16383}, {16, 16, -1}, {128, 128, 8378}, {255, 255, 17880}, {0, 0, -1198}};
    for (Layout l : kPlanarLayouts) {
        // Order 8 is checked as B G R A; orders 4 and 64 are checked as A R G B.
        for (uint32_t order : {8u, 4u, 64u}) {
            for (const auto& k : cases) {
                auto f = Make(l);
                FormatterInfo_t d = Description(16, 1, 64, order);
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
                // 16 luma samples share 8 Cb and 8 Cr samples, one chroma pair per two pixels.
                std::vector<uint8_t> y(16, k.y), cb(8, 128), cr(8, 128);
                Client c(16 * 4 * Bytes(l));
                ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), c.data(), 5, 1,
                                                                      nullptr));
                const int32_t v = l == Layout::Uchar ? k.uchar : k.s214;
                for (std::size_t x = 0; x < 16; ++x)
                    ExpectPixel(c, l, x * 4 * Bytes(l), order != 8, {v, v, v}, Name(l));
                // Nothing outside the 16 checked pixels may be written.
                EXPECT_TRUE(c.Untouched());
            }
        }
    }
}

// Random and full-swing planes against the formulas, for widths made of
// 32-pixel groups, tails and both: chroma is interpolated for the second
// pixel of a pair except at pixel 15 of each 16 and at the line's last pixel.
TEST(OutputRgbPlanar8, LinesMatchTheFormulas) {
    std::mt19937 rng(vog_test::TestSeed());
    for (std::size_t W : {40u, 32u, 2u, 78u, 16u}) {
        for (int pattern = 0; pattern < 3; ++pattern) {
            const std::size_t lines = 3;
            // Exactly sized: a read past a plane is an address error.
            std::vector<uint8_t> y(W * lines), cb(W / 2 * lines), cr(W / 2 * lines);
            auto gen = [&](std::size_t i) -> uint8_t {
                // Pattern 0 is random, pattern 1 alternates 0 and 255, and pattern 2 alternates 1
                // and 254 in runs of three. The last two exercise clamping at both ends.
                return pattern == 0 ? uint8_t(rng()) : pattern == 1 ? (i % 2 ? 255 : 0) : ((i / 3) % 2 ? 254 : 1);
            };
            for (std::size_t i = 0; i < y.size(); ++i) y[i] = gen(i);
            // Cb is taken one index ahead of Cr, so the two planes differ even under the fixed
            // patterns.
            for (std::size_t i = 0; i < cb.size(); ++i) cb[i] = gen(i + 1), cr[i] = gen(i);
            for (Layout l : kPlanarLayouts) {
                for (bool rec601 : {false, true}) {
                    auto f = Make(l);
                    FormatterInfo_t d = Description(uint16_t(W), 8, 64, 4);
                    // Each destination row has 32 spare bytes, and Untouched checks that the
                    // formatter leaves them alone.
                    const std::size_t P = W * 4 * Bytes(l) + 32;
                    d.dstRowBytes = uint32_t(P);
                    d.matrixSelector = rec601;
                    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
                    Client c(P * lines);
                    ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), c.data(), 0,
                                                                          lines, nullptr));
                    for (std::size_t i = 0; i < lines; ++i) {
                        const uint8_t* Y = &y[i * W];
                        const uint8_t* Cb = &cb[i * W / 2];
                        const uint8_t* Cr = &cr[i * W / 2];
                        for (std::size_t x = 0; x < W; ++x) {
                            const std::size_t j = x / 2;
                            // Even pixels, pixel 15 of each 16 and the last pixel use their pair's
                            // own chroma. For the last pixel, index j + 1 would lie past the
                            // plane's line.
                            const bool own = x % 2 == 0 || x % 16 == 15 || x == W - 1;
                            // The mean rounds up on a half: 10 and 13 give 12.
                            const int cbv = own ? Cb[j] : (Cb[j] + Cb[j + 1] + 1) >> 1;
                            const int crv = own ? Cr[j] : (Cr[j] + Cr[j + 1] + 1) >> 1;
                            ExpectPixel(c, l, i * P + x * 4 * Bytes(l), true, Planar(l, Y[x], cbv, crv, rec601),
                                        std::string(Name(l)) + " W " + std::to_string(W) + " line " +
                                            std::to_string(i) + " x " + std::to_string(x));
                            if (HasFailure()) return;
                        }
                    }
                    EXPECT_TRUE(c.Untouched());
                    if (l == Layout::Uchar) {
                        // For the 8-bit layout, the formatter's pitch is the packed width (W * 4),
                        // not the padded dstRowBytes.
                        EXPECT_EQ(W * 4, f->pitch);
                    }
                }
            }
        }
    }
}

TEST(OutputRgbPlanar8, ShortRowBytesStopEachRow) {
    const std::size_t W = 16, lines = 3, keep = 6;
    for (Layout l : kPlanarLayouts) {
        auto f = Make(l);
        FormatterInfo_t d = Description(uint16_t(W), 8, 64, 8);
        // Rows hold only 6 of the 16 pixels. Each row must stop there, and the next row starts
        // rowBytes later.
        const std::size_t rowBytes = keep * 4 * Bytes(l);
        d.dstRowBytes = uint32_t(rowBytes);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
        std::vector<uint8_t> y(W * lines, 200), cb(W / 2 * lines, 128), cr(W / 2 * lines, 128);
        Client c(rowBytes * lines);
        ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), c.data(), 0, lines,
                                                              nullptr));
        for (std::size_t r = 0; r < lines; ++r)
            for (std::size_t x = 0; x < keep; ++x)
                ExpectPixel(c, l, r * rowBytes + x * 4 * Bytes(l), false, Planar(l, 200, 128, 128, false), Name(l));
        EXPECT_TRUE(c.Untouched()) << Name(l);
    }
}

TEST(OutputRgbPlanar8, StatusCodes) {
    for (Layout l : kPlanarLayouts) {
        auto f = Make(l);
        std::vector<uint8_t> y(32), cb(16), cr(16);
        Client c(32 * 8);
        // Before any parameters are set, the call returns -1.
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromPlanarData(nullptr, nullptr, nullptr, nullptr, 0, 1, nullptr));
        FormatterInfo_t d = Description(16, 2, 64, 4);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
        // A null plane gives -2 once parameters are set.
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), nullptr, c.data(), 0, 1, nullptr));
        // Zero lines succeed without writing anything.
        EXPECT_EQ(0, f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), c.data(), 0, 0, nullptr));
        d.width = 15;  // the last pixel would have no chroma sample
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
        // An odd width is refused with -5.
        EXPECT_EQ(-5, f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), c.data(), 0, 1, nullptr));
        EXPECT_TRUE(c.Untouched());
    }
}

// --------------------------------------------------------- semi-planar

// The 16.16 matrices at pixels of known value.
TEST(OutputRgbMixedPlanar8, MatricesAtKnownPixels) {
    const struct {
        uint16_t matrix;
        uint8_t y, cb, cr;
        Px rgb;
    } cases[] = {
        {0, 128, 128, 150, {167, 116, 128}}, {8, 128, 128, 150, {158, 113, 128}},
        {4, 100, 200, 128, {100, 73, 246}},  {1, 235, 128, 128, {235, 235, 235}},
        {1, 235, 128, 240, {255, 184, 235}},
    };
    for (Layout l : kPlanarLayouts) {
        // Here order 4 is checked as A R G B, and order 8 as B G R A.
        for (uint32_t order : {4u, 8u}) {
            for (const auto& k : cases) {
                auto f = Make(l);
                const std::size_t Q = 8, rowBytes = Q * 4 * Bytes(l);
                FormatterInfo_t d = Description(8, 1, 64, order);
                d.dstRowBytes = uint32_t(rowBytes);
                d.matrixIndex = k.matrix;
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
                // Q / 2 interleaved Cb, Cr pairs fill one chroma line of Q bytes.
                std::vector<uint8_t> y(2 * Q, k.y), cbcr(Q);
                for (std::size_t j = 0; j < Q / 2; ++j) cbcr[2 * j] = k.cb, cbcr[2 * j + 1] = k.cr;
                OutPutFormattingStruct o;
                o.rowSpacing = 1;
                Client c(rowBytes);
                ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), c.data(), 0, 1, &o));
                // Encode8 maps each 8-bit expectation into the layout under test.
                const Px v = {Encode8(l, k.rgb[0]), Encode8(l, k.rgb[1]), Encode8(l, k.rgb[2])};
                for (std::size_t x = 0; x < Q; ++x)
                    ExpectPixel(c, l, x * 4 * Bytes(l), order == 4, v,
                                std::string(Name(l)) + " matrix " + std::to_string(k.matrix));
                EXPECT_TRUE(c.Untouched());
            }
        }
    }
}

// Rows and their chroma lines in both sampling modes; the second pixel of
// every pair uses the halved products of the sums with the next pair, the
// row's last pair its own (the chroma plane ends there).
TEST(OutputRgbMixedPlanar8, RowsTakeTheirChromaLines) {
    // mode is the sampling mode, everyRow and odd are the record's chroma flags, and n is the
    // number of lines passed. chroma lists, for each written row, the two chroma lines whose
    // samples are averaged.
    struct Case {
        uint32_t mode, everyRow, odd;
        long n;
        std::vector<std::array<long, 2>> chroma;  // per written row: chroma lines averaged
    };
    // The cases with an empty chroma list expect nothing written at all, so only Untouched is
    // checked for them.
    const Case cases[] = {
        {1, 0, 1, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {256, 1, 0, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {256, 1, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {2, 2}}},
        {256, 1, 1, 1, {{0, 0}}},
        {256, 0, 0, 4, {{0, 0}, {0, 2}, {2, 2}, {2, 2}}},
        {256, 0, 0, 5, {{0, 0}, {0, 2}, {2, 2}, {2, 2}}},
        {256, 0, 1, 4, {{0, 0}, {0, 0}, {0, 2}, {2, 2}}},
        {256, 0, 0, 1, {}},
        {2, 1, 0, 3, {}},
    };
    std::mt19937 rng(vog_test::TestSeed());
    for (Layout l : kPlanarLayouts) {
        for (uint16_t matrix : {0, 2, 7}) {
            for (const Case& k : cases) {
                const std::size_t Q = 12, rowBytes = Q * 4 * Bytes(l), spacing = 2;
                // Mode 1 spaces chroma lines two lines' worth apart; the other modes space them
                // one chroma line apart.
                const std::size_t chromaPitch = k.mode == 1 ? 2 * Q : Q;
                // The planes end exactly after the last line read. Luma lines are 2Q apart, and
                // the last one needs only Q bytes.
                std::vector<uint8_t> y(2 * Q * std::size_t(k.n - 1) + Q), cbcr(chromaPitch * std::size_t(k.n - 1) + Q);
                for (auto& v : y) v = uint8_t(rng());
                for (auto& v : cbcr) v = uint8_t(rng());
                auto f = Make(l);
                FormatterInfo_t d = Description(16, 8, 64, 8, 1, 1, k.mode);
                d.dstRowBytes = uint32_t(rowBytes);
                d.matrixIndex = matrix;
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
                OutPutFormattingStruct o;
                o.chromaEveryRow = k.everyRow, o.chromaOnOddRows = k.odd, o.rowSpacing = uint8_t(spacing);
                Client c(rowBytes * spacing * 5);
                ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), c.data(), 0,
                                                                           std::size_t(k.n), &o));
                // Nine 16.16 coefficients per matrix: the rows give R, G and B, each built from Y,
                // Cb and Cr.
                const int32_t* m = YUVToRGBCoefficientMatrix[matrix];
                for (std::size_t r = 0; r < k.chroma.size(); ++r) {
                    const uint8_t* a = &cbcr[std::size_t(k.chroma[r][0]) * chromaPitch];
                    const uint8_t* b = &cbcr[std::size_t(k.chroma[r][1]) * chromaPitch];
                    // The average of the two chroma lines truncates: 3 and 4 give 3.
                    auto ch = [&](std::size_t j, int comp) { return int64_t((a[2 * j + comp] + b[2 * j + comp]) >> 1); };
                    for (std::size_t x = 0; x < Q; ++x) {
                        // The last pair has no next pair, so it uses its own chroma twice.
                        const std::size_t j = x / 2, n = j + 1 < Q / 2 ? j + 1 : j;
                        const int64_t Y = y[r * 2 * Q + x];
                        // The second pixel: halved product of the sum, truncated toward zero.
                        auto term = [&](int64_t coef, int comp) {
                            if (x % 2 == 0) return coef * (ch(j, comp) - 128);
                            // Division truncates toward zero: for a coefficient of 1, a sum offset
                            // of -3 gives -1, not -2.
                            return coef * (ch(j, comp) + ch(n, comp) - 256) / 2;
                        };
                        const Px v = {
                            Encode8(l, Clamp255(FloorDiv(m[0] * Y + term(m[1], 0) + term(m[2], 1) + 32768, 65536))),
                            Encode8(l, Clamp255(FloorDiv(m[3] * Y - term(m[4], 0) - term(m[5], 1) + 32768, 65536))),
                            Encode8(l, Clamp255(FloorDiv(m[6] * Y + term(m[7], 0) + term(m[8], 1) + 32768, 65536)))};
                        // Written rows lie rowSpacing rows apart in the destination.
                        ExpectPixel(c, l, r * spacing * rowBytes + x * 4 * Bytes(l), false, v,
                                    std::string(Name(l)) + " mode " + std::to_string(k.mode) + " n " +
                                        std::to_string(k.n) + " row " + std::to_string(r) + " x " + std::to_string(x));
                        if (HasFailure()) return;
                    }
                }
                EXPECT_TRUE(c.Untouched()) << Name(l) << " mode " << k.mode << " n " << k.n;
            }
        }
    }
}

TEST(OutputRgbMixedPlanar8, RefusesWhatItCannotConvert) {
    for (Layout l : kPlanarLayouts) {
        auto f = Make(l);
        std::vector<uint8_t> y(64, 100), cbcr(64, 128);
        OutPutFormattingStruct o;
        o.rowSpacing = 1;
        Client c(64 * 8);
        // Without parameters the mixed-planar call returns -1.
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), c.data(), 0, 1, &o));
        FormatterInfo_t d = Description(8, 1, 64, 4);
        d.dstRowBytes = 8 * 4 * Bytes(l);
        // Matrix index 9 is accepted by OutputDataFormatSetParameters, but the conversion call
        // rejects it with -8. Index 8 is then accepted.
        d.matrixIndex = 9;
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
        EXPECT_EQ(-8, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), c.data(), 0, 1, &o));
        d.matrixIndex = 8;
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), nullptr, c.data(), 0, 1, &o));
        // A null chroma plane and a null formatting record both give -2.
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), c.data(), 0, 1, nullptr));
        f->SetRowBytes(0);  // no row length: nothing to convert
        EXPECT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), c.data(), 0, 1, &o));
        EXPECT_TRUE(c.Untouched());
    }
}

}  // namespace
