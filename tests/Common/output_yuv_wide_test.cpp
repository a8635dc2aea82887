// Reference float, 10.6 and signed 2.14 YCbCr 4:2:2 outputs: the family
// mappings, the shared macroblock, RGB-coded, semi-planar and planar walks,
// and the chroma pre-pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_FLOAT.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_USHORT_10_6.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"

namespace output_yuv_wide_test {

using namespace vog;
using vog_test::GuardedBuffer;

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

struct ConfiguredFormatter {
    CBaseDCTOutputFormatterYUV_USHORT_10_6 f;
    explicit ConfiguredFormatter(uint16_t black = 16, uint16_t white = 235, uint16_t chroma = 112) {
        auto info = vog_test::OutputInfo(16, 16);
        info.blackLevel = black, info.whiteLevel = white, info.chromaExcursion = chroma;
        f.OutputDataFormatSetParameters(&info);
    }
};

TEST(OutputYuvWide, FloatMappings) {
    ConfiguredFormatter c;
    const FloatYUVTraits t(c.f);
    EXPECT_EQ(Bits(1.0f / 56064), Bits(FloatYUVTraits::kY));
    EXPECT_EQ(Bits(1.0f / 57344), Bits(FloatYUVTraits::kC));
    EXPECT_EQ(0.0f, t.Luma(4096));
    EXPECT_EQ(0x3F7FFFFFu, Bits(t.Luma(60160)));
    EXPECT_EQ(0.0f, t.Chroma(32768));
    EXPECT_EQ(0.5f, t.Chroma(61440));
    EXPECT_EQ(-0.5f, t.Chroma(4096));
    EXPECT_FLOAT_EQ(-0.07305936f, t.Luma(0));
    EXPECT_FLOAT_EQ(-0.5714286f, t.Chroma(0));
    EXPECT_FLOAT_EQ(1.095819f, t.Luma(65532));
    EXPECT_FLOAT_EQ(0.5713589f, t.Chroma(65532));
    EXPECT_FLOAT_EQ(-0.49776786f, t.Chroma(128 * 33));
    EXPECT_EQ(0.5f, t.ChromaPair(61440, 61440));
}

TEST(OutputYuvWide, TenSixAndTwoFourteenMappings) {
    ConfiguredFormatter c;
    const UShort10_6YUVTraits u(c.f);
    const Signed2_14YUVTraits s(c.f);
    const struct {
        uint16_t sample;  // 14-bit macroblock sample
        uint16_t word106;
        int16_t luma214, chroma214;
    } cases[] = {
        {0x3FF0, 0xFFC0, 17936, 9343},   // 10-bit 1023
        {0x0100, 0x0400, -898, -9070},   // 10-bit 16
        {0x0400, 0x1000, -1, -8193},     // 8-bit black 16
        {0x3AC0, 0xEB00, 16383, 7826},   // 8-bit 235
        {0x2000, 0x8000, 8378, -1},      // neutral chroma
        {0x3FFF, 0xFFFC, 17953, 9361},   // low bits pass through, no clamp
        {0x0000, 0x0000, -1198, -9363},
        {0x3FFC, 0xFFF0, 17950, 9357},   // 12-bit white 4095: never wraps to 0
    };
    for (const auto& k : cases) {
        const uint32_t v = uint32_t(k.sample & 0x3FFF) * 4;
        EXPECT_EQ(k.word106, u.Luma(v)) << k.sample;
        EXPECT_EQ(k.luma214, s.Luma(v)) << k.sample;
        EXPECT_EQ(k.chroma214, s.Chroma(v)) << k.sample;
    }
    EXPECT_EQ(8191, s.Chroma(61440));
    EXPECT_EQ(32767, u.ChromaPair(65535, 0));
    EXPECT_EQ(0, s.ChromaPair(32768, 32775));  // images -1 and 0: truncated toward zero
    EXPECT_EQ(-1, s.ChromaPair(32768, 32768));
}

// Levels whose black x 2^26 or 2^37 / excursion pass 32 bits still map the
// black and white levels to 0 and 1.0 and the excursion to +-0.5, within the
// error of the truncated multipliers (a wrapped offset misses by thousands).
TEST(OutputYuvWide, CustomTwoFourteenLevelsAreComputedWide) {
    const struct {
        uint16_t black, white, chroma;
    } cases[] = {{16, 235, 112}, {64, 940, 448}, {80, 240, 24}, {0, 255, 16}, {200, 250, 127}};
    for (const auto& l : cases) {
        ConfiguredFormatter c(l.black, l.white, l.chroma);
        const Signed2_14YUVTraits s(c.f);
        EXPECT_NEAR(0, s.Luma(l.black * 256u), 20) << l.black;
        EXPECT_NEAR(16384, s.Luma(l.white * 256u), 20) << l.white;
        EXPECT_NEAR(0, s.Chroma(128 * 256u), 20) << l.chroma;
        EXPECT_NEAR(8192, s.Chroma((128u + l.chroma) * 256u), 20) << l.chroma;
    }
    // Far outside the range the image stops at the 16-bit ends instead of wrapping.
    ConfiguredFormatter c(200, 201, 1);
    const Signed2_14YUVTraits s(c.f);
    EXPECT_EQ(32767, s.Luma(65535));
    EXPECT_EQ(-32768, s.Luma(0));
}

// Every family through the same macroblock walk: each unit is the family's
// mapping of the sample at its site, rows follow the picture structure, and
// nothing outside the picture's pixels is written.
template <class Formatter, class Traits>
void CheckMacroblockPlacement() {
    using Unit = typename Traits::Unit;
    const struct {
        uint32_t structure, onePicture, order;
        uint16_t width;
        int (*row)(int l, int fieldRows);
    } cases[] = {
        {1, 1, 1, 40, [](int l, int) { return l; }},
        {1, 0, 2, 48, [](int l, int) { return 2 * l; }},
        {4, 1, 1, 24, [](int l, int f) { return l % 2 == 0 ? l / 2 : f + l / 2; }},
        {256, 1, 2, 34, [](int l, int f) { return l % 2 == 1 ? l / 2 : f + l / 2; }},
        {32, 1, 1, 32, [](int l, int) { return l % 2 == 1 ? l / 2 : -1; }},
    };
    std::mt19937 rng(vog_test::TestSeed());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "structure " << c.structure << " width " << c.width);
        const uint32_t mbCount = (c.width + 15) / 16;
        const uint32_t rowBytes = (4 * sizeof(Unit) * ((c.width + 1) / 2) + 15) / 16 * 16 + 16;
        const int lines = 32;
        Formatter f;
        auto info = vog_test::OutputInfo(c.width, uint16_t(lines), c.structure, c.order, 1, c.onePicture);
        info.dstRowBytes = rowBytes;
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        const Traits t(f);
        auto mb = vog_test::Macroblocks422(mbCount, [&](int, int, int, int) { return uint16_t(rng()); });
        GuardedBuffer<uint8_t> out(size_t(rowBytes) * lines, 0xEE);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, mbCount, &o));
        ASSERT_TRUE(out.GuardsIntact());
        std::vector<int> lineOfRow(lines, -1);
        for (int l = 0; l < 16; ++l)
            if (c.row(l, lines / 2) >= 0) lineOfRow[c.row(l, lines / 2)] = l;
        const int pos[4] = {c.order == 2 ? 1 : 0, c.order == 2 ? 0 : 1, c.order == 2 ? 3 : 2, c.order == 2 ? 2 : 3};
        for (int r = 0; r < lines; ++r) {
            const uint8_t* row = out.data() + size_t(r) * rowBytes;
            const int l = lineOfRow[r];
            const uint32_t written = l < 0 ? 0 : 4 * sizeof(Unit) * (c.width / 2);
            for (uint32_t b = written; b < rowBytes; ++b) ASSERT_EQ(0xEE, row[b]) << "row " << r << " byte " << b;
            for (uint32_t x = 0; l >= 0 && x < c.width; x += 2) {
                const uint8_t* px = row + 2 * sizeof(Unit) * x;
                const size_t m = x / 16 * 512;
                const vog_test::Site s0 = vog_test::SiteOf(l, int(x % 16)), s1 = vog_test::SiteOf(l, int(x % 16) + 1);
                auto at = [&](int block, int col) { return uint32_t(mb[m + block * 64 + s0.lumaRow * 8 + col] & 0x3FFF) * 4; };
                const Unit want[4] = {t.Luma(at(s0.lumaBlock, s0.lumaCol)), t.Chroma(at(s0.cbBlock, s0.chromaCol)),
                                      t.Luma(at(s1.lumaBlock, s1.lumaCol)), t.Chroma(at(s0.crBlock, s0.chromaCol))};
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(0, std::memcmp(&want[k], px + sizeof(Unit) * pos[k], sizeof(Unit)))
                        << "row " << r << " pixel " << x << " unit " << k;
            }
        }
    }
}

TEST(OutputYuvWide, MacroblockWalkOfEveryFamily) {
    CheckMacroblockPlacement<CBaseDCTOutputFormatterYUV_FLOAT, FloatYUVTraits>();
    CheckMacroblockPlacement<CBaseDCTOutputFormatterYUV_USHORT_10_6, UShort10_6YUVTraits>();
    CheckMacroblockPlacement<CBaseDCTOutputFormatterYUV_USHORT_2_14, Signed2_14YUVTraits>();
}

TEST(OutputYuvWide, RgbCodedPairs) {
    const struct {
        uint16_t r0, g0, b0, r1, g1, b1;
        uint16_t y0, y1, cb, cr;  // 10.6 words
        int16_t y214, cb214;
    } cases[] = {
        {0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF, 0xFFFC, 0xFFFC, 0x8000, 0x8000, 17953, -1},
        {0x3FFF, 0, 0, 0x3FFF, 0, 0, 13931, 13931, 25088, 65535, 2874, -2195},
    };
    for (const auto& c : cases) {
        auto mb = vog_test::Macroblocks444(1, [&](int, int b, int, int col) {
            const int comp = (b % 6) / 2;
            const bool odd = col % 2 == 1;
            return comp == 0 ? (odd ? c.r1 : c.r0) : comp == 1 ? (odd ? c.g1 : c.g0) : (odd ? c.b1 : c.b0);
        });
        CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6 f;
        auto info = vog_test::OutputInfo(16, 16, 64);
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        std::vector<uint16_t> out(32 * 16, 0xEEEE);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()),
                                                        reinterpret_cast<uint8_t*>(out.data()), 0, 1, &o));
        EXPECT_EQ(c.y0, out[0]);
        EXPECT_EQ(c.cb, out[1]);
        EXPECT_EQ(c.y1, out[2]);
        EXPECT_EQ(c.cr, out[3]);
        CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14 g;
        ASSERT_EQ(0, g.OutputDataFormatSetParameters(&info));
        std::vector<int16_t> out2(32 * 16, 0);
        ASSERT_EQ(0, g.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()),
                                                        reinterpret_cast<uint8_t*>(out2.data()), 0, 1, &o));
        EXPECT_EQ(c.y214, out2[0]);
        EXPECT_EQ(c.cb214, out2[1]);
    }
    CBaseDCTRGBOutputFormatter_YUV_FLOAT f;
    auto info = vog_test::OutputInfo(16, 16, 64);
    info.samplingMode = 2;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint16_t> mb(768, 0), out(64 * 16, 0xEEEE);
    OutPutFormattingStruct o;
    EXPECT_EQ(3, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()),
                                                    reinterpret_cast<uint8_t*>(out.data()), 0, 1, &o));
    EXPECT_EQ(std::vector<uint16_t>(64 * 16, 0xEEEE), out);
}

TEST(OutputYuvWide, TenBitPlanarLines) {
    CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn f;
    auto info = vog_test::OutputInfo(1920, 8, 4);
    info.interFieldGap = 32;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint16_t> y(1920 * 2, 1023), c(960 * 2, 512);
    auto* yp = reinterpret_cast<uint8_t*>(y.data());
    auto* cp = reinterpret_cast<uint8_t*>(c.data());
    const size_t N0 = 4 * 1920;  // bytes of a row
    GuardedBuffer<uint16_t> out((N0 * 8 + 32) / 2, 0xEEEE);
    // One line: the frame placement, the configured structure kept.
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(yp, cp, cp, out.bytes(), 0, 1, nullptr));
    EXPECT_EQ(0xFFC0, out[0]);
    EXPECT_EQ(0x8000, out[1]);
    EXPECT_EQ(0xFFC0, out[3838]);
    EXPECT_EQ(0xEEEE, out[3840]);
    EXPECT_EQ(4u, f.pictureStructure);
    // Two lines, fields one after the other: line 1 opens the second field.
    out.Fill(0xEEEE);
    y[1920] = 5;
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(yp, cp, cp, out.bytes(), 0, 2, nullptr));
    EXPECT_EQ(5 << 6, out[(4 * N0 + 32) / 2]);
    EXPECT_EQ(0xEEEE, out[N0 / 2]);
    EXPECT_TRUE(out.GuardsIntact());

    info.pictureStructure = 2048;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    EXPECT_EQ(-3, f.ExtractInterleavedDataFromPlanarData(yp, cp, cp, out.bytes(), 0, 2, nullptr));
}

// 4:2:0 planes: rows pair chroma lines; the mean rounds up, and the rows at
// the ends repeat the edge chroma line instead of reading outside the call.
// Chroma lines -1 and 2 lie beside a call of four rows: read unless the
// edge flag of that side says the picture ends there.
TEST(OutputYuvWide, TenBitPlanarFourTwoZero) {
    CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn f;
    auto info = vog_test::OutputInfo(4, 4, 1);
    info.samplingMode = 256;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    // Chroma line j at j x W samples: lines -1, 0, 1 and 2 hold 500, 512,
    // 514 and 530.
    std::vector<uint16_t> y(4 * 8, 100), cb = {500, 500, 0, 0, 512, 512, 0, 0, 514, 514, 0, 0, 530, 530, 0, 0},
                          cr = cb;
    const uint16_t c0 = 512 * 64, c1 = 514 * 64, m01 = 513 * 64, mBefore = 506 * 64, mAfter = 522 * 64;
    struct Case {
        bool odd, top, bottom;
        uint16_t want[4];
    };
    const Case cases[] = {
        {false, false, false, {c0, m01, c1, mAfter}}, {false, true, true, {c0, m01, c1, c1}},
        {true, false, false, {mBefore, c0, m01, c1}}, {true, true, true, {c0, c0, m01, c1}},
        {true, false, true, {mBefore, c0, m01, c1}},  {false, true, false, {c0, m01, c1, mAfter}},
    };
    for (const Case& k : cases) {
        OutPutFormattingStruct o;
        o.chromaOnOddRows = k.odd;
        o.atPictureTop = k.top, o.atPictureBottom = k.bottom;
        GuardedBuffer<uint16_t> out(8 * 4, 0xEEEE);
        ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(reinterpret_cast<uint8_t*>(y.data()),
                                                            reinterpret_cast<uint8_t*>(cb.data() + 4),
                                                            reinterpret_cast<uint8_t*>(cr.data() + 4), out.bytes(), 0,
                                                            4, &o));
        EXPECT_TRUE(out.GuardsIntact());
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(k.want[r], out[8 * r + 1]) << "odd " << k.odd << " top " << k.top << " bottom " << k.bottom
                                                 << " row " << r;
    }
}

TEST(OutputYuvWide, SemiPlanarLines) {
    CBaseDCTOutputFormatterYUV_USHORT_10_6 f;
    auto info = vog_test::OutputInfo(4, 4, 1, 2);
    info.dstRowBytes = 16;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint8_t> y(8 * 4, 235), c(8 * 4, 0);
    c[0] = 240, c[1] = 16;
    std::vector<uint16_t> out(8 * 4, 0xEEEE);
    OutPutFormattingStruct o;
    ASSERT_EQ(0, f.ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), reinterpret_cast<uint8_t*>(out.data()),
                                                             0, 1, &o));
    EXPECT_EQ(0xF000, out[0]);
    EXPECT_EQ(0xEB00, out[1]);
    EXPECT_EQ(0x1000, out[2]);
    EXPECT_EQ(0xEB00, out[3]);
    EXPECT_EQ(0xEEEE, out[8]);

    // 4:2:0, shared lines, phase 0, four rows and no edge flag: 0 and 2 copy
    // chroma lines 0 and 1, row 1 averages them, row 3 repeats line 1 (the
    // walk reads no chroma line beyond the call's). Lines are 8 units; the
    // chroma plane holds the call's two lines and no more.
    info.samplingMode = 256;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint8_t> c2(16, 0);
    c2[0] = 128, c2[8] = 129;
    ASSERT_EQ(0, f.ExtractInterleavedDataFromMixedPlanarData(y.data(), c2.data(), reinterpret_cast<uint8_t*>(out.data()),
                                                             0, 4, &o));
    const uint16_t want[4] = {128 << 8, 0x8080, 129 << 8, 129 << 8};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(want[r], out[8 * r]) << r;

    info.dstRowBytes = 0;  // no row length: nothing written
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::fill(out.begin(), out.end(), 0xEEEE);
    ASSERT_EQ(0, f.ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), reinterpret_cast<uint8_t*>(out.data()),
                                                             0, 4, &o));
    EXPECT_EQ(std::vector<uint16_t>(8 * 4, 0xEEEE), out);
}

// 2.14 words at the default levels (16, 235, 112) of an 8-bit sample b:
// floor((256b x floor(2^18 / 219) - floor(16 x 2^26 / 219)) / 2^12) for
// luma, floor((256b x floor(2^22 / 112) - floor(2^37 / 112)) / 2^17) for
// chroma (floors toward minus infinity).
int16_t Luma214Of8Bit(uint8_t b) {
    const int64_t v = int64_t(256 * b) * 1197 - 4902930;
    return int16_t(v >= 0 ? v / 4096 : -((-v + 4095) / 4096));
}
int16_t Chroma214Of8Bit(uint8_t b) {
    const int64_t v = int64_t(256 * b) * 37449 - 1227133513;
    return int16_t(v >= 0 ? v / 131072 : -((-v + 131071) / 131072));
}

// 2.14 words from 8-bit planes: a plane line holds ceil(W / 2) pairs (luma
// lines 2 x ceil(W / 2) bytes apart, chroma lines ceil(W / 2)); row i lies at
// i x P (P = row bytes, or 4W); of the row's ceil(W / 2) pairs of 8 bytes
// every byte that lies inside the row's pitch is written, none past it.
std::vector<uint8_t> TwoFourteenPlanarRows(uint32_t w, uint32_t P, uint32_t order, uint32_t lines,
                                           const std::vector<uint8_t>& y, const std::vector<uint8_t>& cb,
                                           const std::vector<uint8_t>& cr, uint8_t fill) {
    std::vector<uint8_t> out(size_t(P) * lines, fill);
    const uint32_t half = (w + 1) / 2;
    for (uint32_t i = 0; i < lines; ++i)
        for (uint32_t q = 0; q < half; ++q) {
            const int16_t y0 = Luma214Of8Bit(y[2 * half * i + 2 * q]), y1 = Luma214Of8Bit(y[2 * half * i + 2 * q + 1]);
            const int16_t b = Chroma214Of8Bit(cb[half * i + q]), r = Chroma214Of8Bit(cr[half * i + q]);
            const int16_t words[4] = {order == 2 ? b : y0, order == 2 ? y0 : b, order == 2 ? r : y1,
                                      order == 2 ? y1 : r};
            uint8_t bytes[8];
            std::memcpy(bytes, words, sizeof bytes);
            for (uint32_t j = 0; j < 8; ++j)
                if (8 * q + j < P) out[size_t(P) * i + 8 * q + j] = bytes[j];
        }
    return out;
}

TEST(OutputYuvWide, TwoFourteenEightBitPlanesOfOddWidthFillEachRowToItsPitch) {
    EXPECT_EQ(-1, Luma214Of8Bit(16));  // the model at the levels' edges
    EXPECT_EQ(16383, Luma214Of8Bit(235));
    EXPECT_EQ(-1, Chroma214Of8Bit(128));
    EXPECT_EQ(8191, Chroma214Of8Bit(240));
    EXPECT_EQ(-8193, Chroma214Of8Bit(16));
    const struct {
        uint16_t width;
        uint32_t rowBytes;  // 0: 4 x width
    } cases[] = {
        {5, 0}, {5, 20}, {5, 24}, {5, 32},  // none, exact, the whole last pair, room for one more pair
        {1, 0}, {3, 0}, {7, 30}, {6, 0},
    };
    const uint32_t lines = 3;
    constexpr uint8_t kFill = 0x55;
    for (const auto& c : cases)
        for (uint32_t order : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "width " << c.width << " row bytes " << c.rowBytes << " order "
                                            << order);
            CBaseDCTOutputFormatterYUV_USHORT_2_14 f;
            auto info = vog_test::OutputInfo(c.width, 4, 1, order);
            info.dstRowBytes = c.rowBytes;
            ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
            const uint32_t half = (c.width + 1u) / 2, P = c.rowBytes != 0 ? c.rowBytes : 4u * c.width;
            std::vector<uint8_t> y(2 * half * lines), cb(half * lines), cr(half * lines);
            for (size_t k = 0; k < y.size(); ++k) y[k] = uint8_t(16 + 11 * k);
            for (size_t k = 0; k < cb.size(); ++k) cb[k] = uint8_t(20 + 13 * k), cr[k] = uint8_t(230 - 12 * k);
            const std::vector<uint8_t> want = TwoFourteenPlanarRows(c.width, P, order, lines, y, cb, cr, kFill);
            GuardedBuffer<uint8_t> out(want.size(), kFill);
            ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), out.data(), 0, lines,
                                                                nullptr));
            EXPECT_EQ(want, out.Copy());
            EXPECT_TRUE(out.GuardsIntact()) << "written past the last row";
        }
    // By hand, width 5 in order 1 with no row bytes: rows 20 bytes apart, the
    // third pair cut after Y4 and Cb2; line 1 starts at luma 6 and chroma 3.
    const std::vector<uint8_t> y = {16, 16, 16, 16, 16, 235, 235, 235, 235, 235, 235, 235},
                               cb = {128, 128, 128, 240, 240, 240}, cr = cb;
    const std::vector<uint8_t> rows = TwoFourteenPlanarRows(5, 20, 1, 2, y, cb, cr, 0x55);
    std::vector<int16_t> words(20);
    std::memcpy(words.data(), rows.data(), rows.size());
    EXPECT_EQ((std::vector<int16_t>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                    16383, 8191, 16383, 8191, 16383, 8191, 16383, 8191, 16383, 8191}),
              words);
}

// The pre-pass writes only inside the one macroblock it is given, at every
// mode and resolution, and widens a full-scale row to 8-bit 255.
TEST(OutputYuvWide, ChromaPrePassStaysInsideTheMacroblock) {
    for (uint32_t mode : {8u, 32u}) {
        for (uint32_t res : {1u, 2u, 4u}) {
            GuardedBuffer<uint16_t> mb(512, 0x3FFF);
            uint16_t bo[20] = {0, 8, 16, 24, 32, 40, 48, 56};
            outwalk::ChromaPrePass(mb.data(), bo, mode, res, false, outwalk::ChromaPrePassRule::EightBitTruncating);
            EXPECT_TRUE(mb.GuardsIntact()) << mode << " " << res;
            for (int i = 0; i < 256; ++i) EXPECT_EQ(0x3FFF, mb[i]);  // luma untouched
            if (mode == 32 && res == 1) {
                for (int i = 384; i < 512; ++i) EXPECT_EQ(0x3FC0, mb[i]) << i;
            }
        }
    }
}

}  // namespace
