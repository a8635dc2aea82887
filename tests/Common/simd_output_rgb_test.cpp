// SIMD output of YCbCr-coded macroblock rows into the RGB layouts: the Q14
// kernel (words and rounded bytes) against its scalar twin in its three
// input forms, at full-swing edges and for every chroma code, the worked values
// of each layout, the four-component orders (also of the reference classes
// on both of their roads), half and quarter resolution of the 8-bit class,
// unaligned destinations and row bytes, rows of many macroblocks (walked in
// chunks) against one macroblock at a time, and the side-by-side flag. Whole
// rows against the scalar model run in the conformance test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/output/reference/ReferenceOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbPixelWriters_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/YCbCrToRgbQ14_simd.h"
#include "OutputTestUtil.h"
#include "threads/CpuDetect.h"
#include "support/TestSupport.h"

namespace simd_output_rgb_test {

using namespace vog;
using Formatter = std::unique_ptr<CDCTOutputFormatter>;

// ---- the kernel ---------------------------------------------------------------

void ExpectSameAsTwin(const outkit::YCbCr16Group& v, const outkit::YCbCr16Scalar& s, bool rec601, const char* form) {
    const outkit::Q14Weights& k = outkit::Q14WeightsFor(rec601);
    const outkit::Rgb16 got = outkit::YCbCrToRgbQ14(v, outkit::Q14Vectors(k));
    uint16_t r[16], g[16], b[16];
    outkit::YCbCrToRgbQ14Scalar(s, k, r, g, b);
    uint16_t lanes[6][8];
    const __m128i vs[6] = {got.r0, got.g0, got.b0, got.r1, got.g1, got.b1};
    for (int i = 0; i < 6; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[i]), vs[i]);
    for (unsigned x = 0; x < 2 * s.pairs; ++x) {
        const int h = x < 8 ? 0 : 3;
        ASSERT_EQ(r[x], lanes[h][x % 8]) << form << " R pixel " << x;
        ASSERT_EQ(g[x], lanes[h + 1][x % 8]) << form << " G pixel " << x;
        ASSERT_EQ(b[x], lanes[h + 2][x % 8]) << form << " B pixel " << x;
    }
    // The byte form: the twin's values rounded by the 8-bit finaliser.
    const outkit::Rgb8 bytes = outkit::YCbCrToRgbQ14Bytes(v, outkit::Q14Vectors(k));
    uint8_t rb[16], gb[16], bb[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rb), bytes.r);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(gb), bytes.g);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bb), bytes.b);
    const outkit::FinishUchar<false> fin;
    for (unsigned x = 0; x < 2 * s.pairs; ++x) {
        ASSERT_EQ(fin.S(r[x]), rb[x]) << form << " R byte " << x << " from " << r[x];
        ASSERT_EQ(fin.S(g[x]), gb[x]) << form << " G byte " << x << " from " << g[x];
        ASSERT_EQ(fin.S(b[x]), bb[x]) << form << " B byte " << x << " from " << b[x];
    }
}

TEST(RgbQ14Kernel, MatchesItsScalarTwinInEveryInputForm) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    static const uint16_t k14[] = {0, 1, 3, 4, 16383, 16380, 8192, 8191, 1024, 15040};
    static const uint16_t k10[] = {0, 1023, 512, 64, 940, 0xFFFF, 0xFC00, 1020};
    auto pick14 = [&]() { return rng() % 3 == 0 ? k14[rng() % 10] : uint16_t(rng() % 16384); };
    auto pick10 = [&]() { return rng() % 3 == 0 ? k10[rng() % 8] : uint16_t(rng()); };
    for (int trial = 0; trial < 4000; ++trial) {
        const bool rec601 = trial % 2 == 1;
        // Macroblock rows at 8, 4 and 2 samples a block row.
        for (int n : {8, 4, 2}) {
            uint16_t yl[8], yr[8], cb[8], cr[8];
            for (int i = 0; i < 8; ++i) yl[i] = pick14(), yr[i] = pick14(), cb[i] = pick14(), cr[i] = pick14();
            outkit::YCbCr16Scalar s;
            s.pairs = unsigned(n);
            for (int j = 0; j < n; ++j) {
                const uint16_t y0 = j < n / 2 ? yl[2 * j] : yr[2 * j - n], y1 = j < n / 2 ? yl[2 * j + 1] : yr[2 * j + 1 - n];
                outkit::PutMacroblockPairScalar(s, unsigned(j), y0, y1, cb[j], cr[j]);
            }
            const outkit::YCbCr16Group v = n == 8   ? outkit::FromMacroblockRows<8>(yl, yr, cb, cr)
                                      : n == 4 ? outkit::FromMacroblockRows<4>(yl, yr, cb, cr)
                                               : outkit::FromMacroblockRows<2>(yl, yr, cb, cr);
            ExpectSameAsTwin(v, s, rec601, "macroblock rows");
            if (HasFatalFailure()) break;
        }
        uint8_t y8[16], cb8[8], cr8[8];
        uint16_t y10[16], cb10[8], cr10[8];
        outkit::YCbCr16Scalar s8, s10;
        for (int i = 0; i < 16; ++i) y8[i] = uint8_t(rng() % 4 == 0 ? (rng() % 2) * 255 : rng()), y10[i] = pick10();
        for (int j = 0; j < 8; ++j) {
            cb8[j] = uint8_t(rng() % 4 == 0 ? (rng() % 2) * 255 : rng()), cr8[j] = uint8_t(rng());
            cb10[j] = pick10(), cr10[j] = pick10();
            outkit::PutPlanes8PairScalar(s8, unsigned(j), y8[2 * j], y8[2 * j + 1], cb8[j], cr8[j]);
            outkit::PutWords10PairScalar(s10, unsigned(j), y10[2 * j], y10[2 * j + 1], cb10[j], cr10[j]);
        }
        ExpectSameAsTwin(outkit::FromPlanes8(y8, cb8, cr8), s8, rec601, "8-bit planes");
        ExpectSameAsTwin(outkit::FromWords10(y10, cb10, cr10), s10, rec601, "10-bit words");
        if (HasFatalFailure()) {
            ADD_FAILURE() << "seed " << seed;
            return;
        }
    }
}

// Hard edges at full swing: every pair of extreme chroma levels alternating
// pair by pair under black, white and alternating luma, where the 32-bit
// sums of neighbouring terms are largest.
TEST(RgbQ14Kernel, FullSwingEdgesMatchTheTwin) {
    static const uint16_t kLevels[] = {0, 16383, 8192, 4, 16380};
    for (bool rec601 : {false, true})
        for (uint16_t cb0 : kLevels)
            for (uint16_t cr0 : kLevels)
                for (uint16_t cb1 : kLevels)
                    for (uint16_t cr1 : kLevels)
                        for (int luma = 0; luma < 3; ++luma) {
                            uint16_t yl[8], yr[8], cb[8], cr[8];
                            outkit::YCbCr16Scalar s;
                            for (int i = 0; i < 8; ++i) {
                                const uint16_t y = luma == 0 ? 0 : luma == 1 ? 16383 : (i % 2 ? 16383 : 0);
                                yl[i] = y, yr[i] = uint16_t(16383 - y);
                                cb[i] = i % 2 ? cb1 : cb0, cr[i] = i % 2 ? cr1 : cr0;
                            }
                            for (unsigned j = 0; j < 8; ++j) {
                                const uint16_t* ys = j < 4 ? yl : yr;
                                outkit::PutMacroblockPairScalar(s, j, ys[2 * (j % 4)], ys[2 * (j % 4) + 1], cb[j], cr[j]);
                            }
                            ExpectSameAsTwin(outkit::FromMacroblockRows<8>(yl, yr, cb, cr), s, rec601, "full swing");
                            if (HasFatalFailure()) return;
                        }
}

// Every 14-bit chroma code in every pair, as Cb and as Cr, beside a
// neighbour that walks the whole range at another pace: the byte kernel
// takes only the high parts of the chroma terms, and the rounding carried
// out of the low part must match the 32-bit terms for every product.
TEST(RgbQ14Kernel, EveryChromaCodeMatchesTheTwin) {
    for (bool rec601 : {false, true})
        for (uint32_t v = 0; v < 16384; ++v) {
            uint16_t yl[8], yr[8], cb[8], cr[8];
            for (uint32_t i = 0; i < 8; ++i) {
                cb[i] = uint16_t(i % 2 == 0 ? v : (v * 7 + 1361 * i) % 16384);
                cr[i] = uint16_t(i % 2 == 1 ? v : (v * 5 + 977 * i) % 16384);
                yl[i] = uint16_t((v * 3 + 2053 * i) % 16384), yr[i] = uint16_t((v * 11 + 4099 * i) % 16384);
            }
            outkit::YCbCr16Scalar s;
            for (unsigned j = 0; j < 8; ++j) {
                const uint16_t* ys = j < 4 ? yl : yr;
                outkit::PutMacroblockPairScalar(s, j, ys[2 * (j % 4)], ys[2 * (j % 4) + 1], cb[j], cr[j]);
            }
            ExpectSameAsTwin(outkit::FromMacroblockRows<8>(yl, yr, cb, cr), s, rec601, "every chroma code");
            if (HasFatalFailure()) {
                ADD_FAILURE() << "code " << v << (rec601 ? " (601)" : " (709)");
                return;
            }
        }
}

// Worst-case sums: full-swing chroma against black and white luma saturate
// instead of wrapping; the last pair is its own neighbour.
TEST(RgbQ14Kernel, SaturatesAndKeepsChromaInsideTheGroup) {
    outkit::YCbCr16Scalar s;
    for (unsigned j = 0; j < 8; ++j) outkit::PutWords10PairScalar(s, j, j % 2 ? 1023 : 0, 1023, 1023, j % 2 ? 0 : 1023);
    uint16_t r[16], g[16], b[16];
    outkit::YCbCrToRgbQ14Scalar(s, outkit::kQ14Rec709, r, g, b);
    EXPECT_EQ(65535, b[1]);  // white luma, Cb at its top
    EXPECT_EQ(0, g[0]);      // black luma, both chroma high
    // Pixel 15 takes pair 7 alone: the same terms as pixel 14.
    outkit::YCbCr16Scalar t = s;
    t.y[14] = t.y[15];
    uint16_t r2[16], g2[16], b2[16];
    outkit::YCbCrToRgbQ14Scalar(t, outkit::kQ14Rec709, r2, g2, b2);
    EXPECT_EQ(r2[14], r2[15]);
    EXPECT_EQ(b2[14], b2[15]);
}

// ---- the group stores ---------------------------------------------------------

// Every byte count of a group lands whole at an odd address and not one byte
// beyond, in the straight-line and the counted form alike.
TEST(RgbPixelWriters, StoresWriteExactlyTheirBytes) {
    __m128i v[4];
    uint8_t src[64];
    for (int i = 0; i < 64; ++i) src[i] = uint8_t(i + 1);
    std::memcpy(v, src, 64);
    auto check = [&](int n, const std::vector<uint8_t>& buf) {
        for (int i = 0; i < 80; ++i) {
            const uint8_t want = i >= 3 && i < 3 + n ? src[i - 3] : 0xEE;
            ASSERT_EQ(want, buf[size_t(i)]) << n << " bytes, byte " << i;
        }
    };
    for (int n = 4; n <= 64; n += 4) {
        std::vector<uint8_t> buf(80, 0xEE);
        outkit::StoreRgbBytes(buf.data() + 3, v, n);
        check(n, buf);
        if (n <= 32) {
            std::vector<uint8_t> b32(80, 0xEE);
            outkit::StoreRgbBytes<32>(b32.data() + 3, v, n);
            check(n, b32);
        }
    }
    std::vector<uint8_t> b16(80, 0xEE), b64(80, 0xEE);
    outkit::StoreRgbBytesN<16>(b16.data() + 3, v);
    outkit::StoreRgbBytesN<64>(b64.data() + 3, v);
    check(16, b16);
    check(64, b64);
}

// ---- the classes --------------------------------------------------------------

// A one-picture progressive description of one macroblock row.
FormatterInfo_t Info(uint16_t width, uint32_t order, uint32_t resolution = 1, uint16_t lines = 16) {
    auto info = vog_test::OutputInfo(width, lines, resolution == 1 ? 64 : 512, order, resolution, 1);
    return info;
}

// Grey macroblocks: luma y, chroma centred (14-bit samples).
std::vector<uint16_t> Grey(uint32_t mbCount, uint16_t y) {
    return vog_test::Macroblocks422(mbCount, [y](int, int b, int, int) -> uint16_t { return b < 4 ? y : 8192; });
}

struct Made {
    const char* name;
    Formatter (*make)(bool clip);
    int bytes;
};
const Made kSimd[] = {
    {"short", [](bool c) { return Formatter(createOptDCTOutputFormatter_RGB_SHORT(3, c)); }, 2},
    {"uchar", [](bool c) { return Formatter(createOptDCTOutputFormatter_RGB_UCHAR(c)); }, 1},
    {"10_6", [](bool c) { return Formatter(createOptDCTOutputFormatter_RGB_USHORT_10_6(3, c)); }, 2},
    {"2_14", [](bool c) { return Formatter(createOptOutputFormatter_RGB_USHORT_2_14(3, c)); }, 2},
};

uint16_t Component(const std::vector<uint8_t>& out, int bytes, size_t pixel, int k) {
    const uint8_t* p = out.data() + (pixel * 4 + size_t(k)) * size_t(bytes);
    return bytes == 1 ? p[0] : uint16_t(p[0] | p[1] << 8);
}

// Grey levels through each layout's word, clamped and not.
TEST(SimdRgbOutput, GreyLevelsOfEachLayout) {
    struct Row {
        int layout;  // index into kSimd
        uint16_t sample;
        uint16_t plain, clamped;
    };
    const Row rows[] = {
        {0, 64 * 16, 4112, 4112},           {0, 1016 * 16, 1016 * 64 + 254, 65024}, {0, 1020 * 16, 65535, 65024},
        {0, 0, 0, 256},                     {0, 4 * 16, 257, 257},                   {0, 512 * 16, 32896, 32896},
        {1, 1024, 16, 16},                  {1, 15040, 235, 235},                    {1, 0, 0, 1},
        {1, 16383, 255, 254},               {1, 1184, 19, 19},                       {1, 1183, 18, 18},
        {2, 1024, 64 * 64, 64 * 64},        {2, 0, 0, 0x0100},                       {2, 16383, 0xFFC0, 0xFE00},
        {3, 15040, 16384, 16384},           {3, 1024, 0, 0},                         {3, 16383, 17954, 17805},
    };
    for (const Row& r : rows)
        for (bool clip : {false, true}) {
            const Made& m = kSimd[r.layout];
            Formatter f = m.make(clip);
            auto info = Info(16, 8);
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            auto mb = Grey(1, r.sample);
            std::vector<uint8_t> out(16 * 16 * 4 * size_t(m.bytes), 0);
            OutPutFormattingStruct o;
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
            const uint16_t want = clip ? r.clamped : r.plain;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(want, Component(out, m.bytes, 5, k)) << m.name << " sample " << r.sample;
            EXPECT_EQ(m.bytes == 1 ? 255 : r.layout == 3 ? 0x4000 : 0xFFFF, Component(out, m.bytes, 5, 3)) << m.name;
        }
}

// The worked example of the 10.6 layout: pixels 0 and 1 of macroblock line 0.
TEST(SimdRgbOutput, WorkedExampleOf10_6) {
    for (int rec601 : {0, 1}) {
        Formatter f = kSimd[2].make(true);
        auto info = Info(16, 8);
        info.matrixSelector = uint16_t(rec601);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        auto mb = Grey(1, 8192);
        mb[0] = 500 * 16, mb[1] = 510 * 16;
        mb[4 * 64] = 600 * 16, mb[4 * 64 + 1] = 620 * 16;
        mb[6 * 64] = 400 * 16, mb[6 * 64 + 1] = 420 * 16;
        std::vector<uint8_t> out(16 * 16 * 8, 0);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
        const uint16_t want709[8] = {659, 535, 327, 0, 687, 538, 352, 0};
        const uint16_t want601[8] = {652, 548, 346, 0, 679, 548, 370, 0};
        const uint16_t* want = rec601 ? want601 : want709;
        for (int i = 0; i < 8; ++i) {
            const uint16_t w = Component(out, 2, size_t(i / 4), i % 4);
            EXPECT_EQ(i % 4 == 3 ? 0xFFFF : want[i] * 64, w) << "rec601 " << rec601 << " word " << i;
        }
    }
}

// Orders 0x800 (R G B A) and 0x1000 (A B G R) against 4 (A R G B) and 8
// (B G R A), for the SIMD classes and for the reference classes on the
// macroblock road: the same pixel, only its components moved.
TEST(SimdRgbOutput, EveryFourComponentOrderInItsLayout) {
    struct OrderCase {
        uint32_t order;
        int pos[4];  // memory slot of A, R, G, B
    };
    const OrderCase orders[] = {{4, {0, 1, 2, 3}}, {8, {3, 2, 1, 0}}, {0x800, {3, 0, 1, 2}}, {0x1000, {0, 3, 2, 1}}};
    std::vector<std::pair<const char*, std::function<Formatter()>>> makers;
    for (const Made& m : kSimd) makers.push_back({m.name, [&m]() { return m.make(false); }});
    makers.push_back({"reference short", []() { return Formatter(createBaseDCTOutputFormatter_RGB_SHORT()); }});
    makers.push_back({"reference uchar", []() { return Formatter(createBaseDCTOutputFormatter_RGB_UCHAR()); }});
    makers.push_back({"reference 10_6", []() { return Formatter(createBaseDCTOutputFormatter_RGB_USHORT_10_6()); }});
    makers.push_back({"reference 2_14", []() { return Formatter(createBaseOutputFormatter_RGB_USHORT_2_14()); }});
    // A saturated colour: R, G and B all differ.
    auto mb = vog_test::Macroblocks422(1, [](int, int b, int, int) -> uint16_t {
        return b < 4 ? 8000 : b < 6 ? 4000 : 13000;
    });
    for (const auto& mk : makers) {
        const int bytes = std::strstr(mk.first, "uchar") != nullptr ? 1 : 2;
        std::vector<uint16_t> argb;
        for (const OrderCase& oc : orders) {
            Formatter f = mk.second();
            auto info = Info(16, oc.order);
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            std::vector<uint8_t> out(16 * 16 * 4 * size_t(bytes), 0x5A);
            OutPutFormattingStruct o;
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o))
                << mk.first;
            std::vector<uint16_t> v(4);  // A R G B of pixel 3
            for (int k = 0; k < 4; ++k) v[size_t(k)] = Component(out, bytes, 3, oc.pos[k]);
            if (argb.empty()) {
                argb = v;
                EXPECT_NE(argb[1], argb[2]) << mk.first;
                EXPECT_NE(argb[2], argb[3]) << mk.first;
            }
            EXPECT_EQ(argb, v) << mk.first << " order " << oc.order;
        }
    }
}

// The reference classes of the resampled road write the four orders too.
TEST(SimdRgbOutput, ReferencePlanarLinesWriteEveryFourComponentOrder) {
    const uint32_t orders[] = {4, 8, 0x800, 0x1000};
    const int pos[4][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {3, 0, 1, 2}, {0, 3, 2, 1}};  // slots of A R G B
    std::vector<uint16_t> y(16, 600), cb(8, 300), cr(8, 800);
    std::vector<uint16_t> first;
    for (int i = 0; i < 4; ++i) {
        Formatter f(createBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn());
        auto info = vog_test::OutputInfo(16, 1, 64, orders[i], 1, 1);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        std::vector<uint8_t> out(16 * 8, 0x5A);
        ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(reinterpret_cast<uint8_t*>(y.data()),
                                                             reinterpret_cast<uint8_t*>(cb.data()),
                                                             reinterpret_cast<uint8_t*>(cr.data()), out.data(), 0, 1,
                                                             nullptr));
        std::vector<uint16_t> v(4);
        for (int k = 0; k < 4; ++k) v[size_t(k)] = Component(out, 2, 2, pos[i][k]);
        if (first.empty()) first = v;
        EXPECT_EQ(first, v) << "order " << orders[i];
    }
    EXPECT_NE(first[1], first[3]);
}

// Half and quarter resolution of the 8-bit class write the reduced picture
// (8 or 4 pixels and lines a macroblock), not nothing.
TEST(SimdRgbOutput, UcharWritesHalfAndQuarterResolution) {
    for (uint32_t res : {2u, 4u}) {
        Formatter f(createOptDCTOutputFormatter_RGB_UCHAR(false));
        auto info = Info(32, 8, res);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        auto mb = Grey(2, 15040);
        const size_t rowBytes = 32 / res * 4, lines = 16 / res;
        std::vector<uint8_t> out(rowBytes * (lines + 2), 0x5A);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 2, &o));
        for (size_t i = 0; i < out.size(); ++i) {
            const bool inside = i < rowBytes * lines;
            EXPECT_EQ(inside ? (i % 4 == 3 ? 255 : 235) : 0x5A, out[i]) << "res " << res << " byte " << i;
            if (HasFailure()) return;
        }
    }
}

// Destinations and row bytes at any alignment: the same bytes as an aligned
// call, shifted, and nothing outside the rows' pixels.
TEST(SimdRgbOutput, UnalignedDestinationAndRowBytes) {
    std::mt19937 rng(vog_test::TestSeed());
    auto mb = vog_test::Macroblocks422(3, [&](int, int, int, int) { return uint16_t(rng() % 16384); });
    for (const Made& m : kSimd) {
        const uint32_t line = 40 * 4 * uint32_t(m.bytes);
        std::vector<uint8_t> aligned;
        for (uint32_t shift : {0u, 4u, 8u, 12u}) {
            Formatter f = m.make(true);
            auto info = Info(40, 8);
            info.dstRowBytes = line + 4;  // not a multiple of 16
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            std::vector<uint8_t> buf(info.dstRowBytes * 16 + 64, 0x5A);
            OutPutFormattingStruct o;
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), buf.data() + shift, 0,
                                                             3, &o));
            std::vector<uint8_t> rows(buf.begin() + shift, buf.begin() + shift + info.dstRowBytes * 16);
            if (shift == 0) aligned = rows;
            EXPECT_EQ(aligned, rows) << m.name << " shift " << shift;
            for (uint32_t l = 0; l < 16; ++l)
                for (uint32_t b = line; b < info.dstRowBytes; ++b)
                    ASSERT_EQ(0x5A, buf[shift + l * info.dstRowBytes + b]) << m.name << " line " << l;
            for (uint32_t b = 0; b < shift; ++b) ASSERT_EQ(0x5A, buf[b]) << m.name;
        }
    }
}

// Rows are walked in chunks of macroblocks: a whole row writes what its
// macroblocks write one call each, at every resolution and for row lengths
// around the chunk size; the width entry writes the same bytes up to its
// width (a last macroblock cut short at a chunk's start or inside it) and
// nothing beyond.
TEST(SimdRgbOutput, LongRowsMatchOneMacroblockAtATime) {
    const uint32_t seed = vog_test::TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int level : {3, 4}) {
        vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(level));
        for (const Made& m : kSimd)
            for (uint32_t res : {1u, 2u, 4u})
                for (uint32_t mbCount : {7u, 8u, 9u, 16u, 17u, 63u}) {
                    const std::string at = std::string(m.name) + " level " + std::to_string(level) + " res " +
                                            std::to_string(res) + " macroblocks " + std::to_string(mbCount);
                    auto mb = vog_test::Macroblocks422(mbCount, [&](int, int, int, int) { return uint16_t(rng() % 16384); });
                    const uint16_t width = uint16_t(16 * mbCount);
                    const size_t pixelBytes = 4 * size_t(m.bytes), mbBytes = 16 / res * pixelBytes;
                    const size_t pitch = width / res * pixelBytes, lines = 16 / res;
                    Formatter f = m.make(res == 1);
                    auto info = Info(width, 8, res);
                    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info)) << at;
                    OutPutFormattingStruct o;
                    std::vector<uint8_t> row(pitch * lines, 0x5A), each(pitch * lines, 0x5A);
                    uint8_t* samples = reinterpret_cast<uint8_t*>(mb.data());
                    ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(samples, row.data(), 0, mbCount, &o)) << at;
                    for (uint32_t i = 0; i < mbCount; ++i)
                        ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(samples + 1024 * size_t(i),
                                                                         each.data() + mbBytes * i, 0, 1, &o))
                            << at;
                    ASSERT_EQ(each, row) << at;
                    for (uint32_t cut : {8u, 2u, 16u}) {
                        if (16 * mbCount <= cut) continue;
                        const uint32_t pixels = 16 * mbCount - cut;
                        std::vector<uint8_t> part(pitch * lines, 0x5A);
                        ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData2(samples, part.data(), pixels, &o)) << at;
                        const size_t written = pixels / res * pixelBytes;
                        for (size_t i = 0; i < part.size(); ++i)
                            ASSERT_EQ(i % pitch < written ? row[i] : 0x5A, part[i])
                                << at << " width " << pixels << " byte " << i;
                    }
                }
    }
}

// The side-by-side flag would put the lower lines into the next macroblock's
// pixels; it is read as 0.
TEST(SimdRgbOutput, SideBySideFlagReadAsZero) {
    std::mt19937 rng(vog_test::TestSeed());
    auto mb = vog_test::Macroblocks422(2, [&](int, int, int, int) { return uint16_t(rng() % 16384); });
    for (const Made& m : kSimd) {
        std::vector<uint8_t> outs[2];
        for (int side : {0, 1}) {
            Formatter f = m.make(false);
            auto info = Info(32, 4);
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            outs[side].assign(32 * 4 * size_t(m.bytes) * 16, 0x5A);
            OutPutFormattingStruct o;
            o.sideBySide = uint8_t(side);
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), outs[side].data(), 0,
                                                             2, &o));
        }
        EXPECT_EQ(outs[0], outs[1]) << m.name;
    }
}

TEST(SimdRgbOutput, StatusesBeforeAnythingIsWritten) {
    for (const Made& m : kSimd) {
        Formatter f = m.make(false);
        uint8_t byte = 0x5A;
        OutPutFormattingStruct o;
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromMBData(nullptr, nullptr, 0, 1, &o)) << m.name;
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromMBData2(nullptr, nullptr, 16, &o)) << m.name;
        auto info = Info(16, 4);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMBData(nullptr, &byte, 0, 1, &o)) << m.name;
        EXPECT_EQ(0, f->ExtractPlanarDataFromMBData(nullptr, nullptr, 0, 0, &o)) << m.name;
    }
    // The 2.14 class refuses orders it has no layout for, before the stepping.
    Formatter f(createOptOutputFormatter_RGB_USHORT_2_14(0, true));
    auto info = Info(16, 1);
    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
    auto mb = Grey(1, 8000);
    std::vector<uint8_t> out(16 * 16 * 8, 0x5A);
    OutPutFormattingStruct o;
    o.twoPlaneLayout = 1;
    EXPECT_EQ(3, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
    EXPECT_EQ(1, o.twoPlaneLayout);
    info.componentOrder = 64;
    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
    EXPECT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
    EXPECT_EQ(std::vector<uint8_t>(out.size(), 0x5A), out);
}

// ---- the planar classes of the resampled road -----------------------------------

const Made kPlanar[] = {
    {"short", [](bool c) { return Formatter(createOptDCTOutputFormatter_RGB_SHORT_10BitIn(3, c)); }, 2},
    {"uchar", [](bool c) { return Formatter(createOptDCTOutputFormatter_RGB_UCHAR_10BitIn(c)); }, 1},
    {"10_6", [](bool c) { return Formatter(createOptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn(3, c)); }, 2},
    {"2_14", [](bool c) { return Formatter(createOptOutputFormatter_RGB_USHORT_2_14_10BitIn(3, c)); }, 2},
};

// One planar line of 16 alike pixels through a class: the A R G B words of pixel 3.
std::vector<uint16_t> PlanarPixel(const Made& m, bool clip, uint16_t y, uint16_t cb, uint16_t cr, int rec601 = 0) {
    Formatter f = m.make(clip);
    auto info = vog_test::OutputInfo(16, 1, 64, 4, 1, 1);
    info.matrixSelector = uint16_t(rec601);
    EXPECT_EQ(0, f->OutputDataFormatSetParameters(&info));
    std::vector<uint16_t> ys(16, y), cbs(8, cb), crs(8, cr);
    std::vector<uint8_t> out(16 * 4 * size_t(m.bytes), 0x5A);
    EXPECT_EQ(0, f->ExtractInterleavedDataFromPlanarData(reinterpret_cast<uint8_t*>(ys.data()),
                                                         reinterpret_cast<uint8_t*>(cbs.data()),
                                                         reinterpret_cast<uint8_t*>(crs.data()), out.data(), 0, 1,
                                                         nullptr));
    std::vector<uint16_t> v;
    for (int k = 0; k < 4; ++k) v.push_back(Component(out, m.bytes, 3, k));
    return v;
}

// The worked values of the planar classes (A R G B, Rec.709 unless stated).
TEST(SimdRgbPlanar, WorkedValues) {
    using V = std::vector<uint16_t>;
    EXPECT_EQ(V({0xFFFF, 57994, 25269, 32768}), PlanarPixel(kPlanar[0], false, 512, 512, 768));
    EXPECT_EQ(V({0xFFFF, 55226, 21329, 32768}), PlanarPixel(kPlanar[0], true, 512, 512, 768, 1));
    EXPECT_EQ(V({0xFFFF, 65472, 65472, 65472}), PlanarPixel(kPlanar[0], false, 1023, 512, 512));
    EXPECT_EQ(V({0xFFFF, 65024, 65024, 65024}), PlanarPixel(kPlanar[0], true, 1023, 512, 512));
    EXPECT_EQ(V({0xFFFF, 43398, 256, 256}), PlanarPixel(kPlanar[0], true, 64, 64, 960, 1));
    EXPECT_EQ(V({0xFFFF, 0xE280, 0x6280, 0x8000}), PlanarPixel(kPlanar[2], true, 512, 512, 768));
    EXPECT_EQ(V({0xFFFF, 0xD780, 0x5340, 0x8000}), PlanarPixel(kPlanar[2], false, 512, 512, 768, 1));
    // Bits above the tenth are dropped.
    EXPECT_EQ(PlanarPixel(kPlanar[2], false, 512, 512, 768), PlanarPixel(kPlanar[2], false, 512 | 0xFC00, 512, 768));
    EXPECT_EQ(V({0x4000, 0x4000, 0x4000, 0x4000}), PlanarPixel(kPlanar[3], true, 940, 512, 512));
    EXPECT_EQ(V({0x4000, 0x2000, 0x2000, 0x2000}), PlanarPixel(kPlanar[3], false, 502, 512, 512));
    EXPECT_EQ(V({0x4000, 0x458D, 0x458D, 0x458D}), PlanarPixel(kPlanar[3], true, 1023, 512, 512));
    EXPECT_EQ(V({0x4000, 0x4610, 0x4610, 0x4610}), PlanarPixel(kPlanar[3], false, 1023, 512, 512));
    EXPECT_EQ(V({0x4000, 0xFB9E, 0xFB9E, 0xFB9E}), PlanarPixel(kPlanar[3], true, 0, 512, 512));
    EXPECT_EQ(V({0x4000, 0xFB53, 0xFB53, 0xFB53}), PlanarPixel(kPlanar[3], false, 0, 512, 512));
    EXPECT_EQ(V({0x4000, 0x3FFB, 0xFFFC, 0xFFF0}), PlanarPixel(kPlanar[3], true, 250, 409, 960));
    EXPECT_EQ(V({0x4000, 0x3A74, 0xFB9E, 0x008D}), PlanarPixel(kPlanar[3], true, 250, 409, 960, 1));
    EXPECT_EQ(V({0x4000, 0x3A74, 0xFB53, 0x008D}), PlanarPixel(kPlanar[3], false, 250, 409, 960, 1));
    EXPECT_EQ(V({255, 235, 235, 235}), PlanarPixel(kPlanar[1], false, 940, 512, 512));
    EXPECT_EQ(V({255, 254, 254, 254}), PlanarPixel(kPlanar[1], true, 1023, 512, 512));
}

// The 4:2:0 rows: luma line 2r, chroma of the row's own line or the mean of
// two (the 8-bit class keeps the half step of the mean), the edge flags, the
// row spacing, and no chroma line outside the call read.
TEST(SimdRgbPlanar, Rows420) {
    const uint32_t W = 16;
    // Luma plane lines 0..7: 500 + 10 x line (row r reads line 2r); chroma
    // lines 0 and 1 hold Cr 601 and 700, the lines after them 1023.
    std::vector<uint16_t> y(8 * W), cb(4 * W / 2, 512), cr(4 * W / 2, 0x3FF);
    for (uint32_t l = 0; l < 8; ++l)
        for (uint32_t x = 0; x < W; ++x) y[l * W + x] = uint16_t(500 + 10 * l);
    for (uint32_t k = 0; k < W / 2; ++k) cr[0 * W / 2 + k] = 601, cr[2 * W / 2 + k] = 700;
    struct Row420 {
        uint32_t siting, topEdge, bottomEdge;
        uint16_t cr[4];  // the chroma of output rows 0..3 as 10-bit values (0: mean of 601 and 700)
    };
    const Row420 cases[] = {{0, 0, 1, {601, 0, 700, 700}}, {1, 1, 0, {601, 601, 0, 700}}};
    for (const Made& m : kPlanar)
        for (const Row420& c : cases) {
            Formatter f = m.make(false);
            auto info = vog_test::OutputInfo(W, 8, 64, 4, 1, 1);
            info.samplingMode = 256;
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            const size_t rowBytes = W * 4 * size_t(m.bytes);
            std::vector<uint8_t> out(rowBytes * 2 * 4, 0x5A);
            OutPutFormattingStruct o;
            o.chromaOnOddRows = c.siting, o.atPictureTop = c.topEdge, o.atPictureBottom = c.bottomEdge;
            o.rowSpacing = 2;
            ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(reinterpret_cast<uint8_t*>(y.data()),
                                                                 reinterpret_cast<uint8_t*>(cb.data()),
                                                                 reinterpret_cast<uint8_t*>(cr.data()), out.data(),
                                                                 9, 4, &o))
                << m.name;
            for (uint32_t r = 0; r < 4; ++r) {
                // Every row from luma line 2r, the chroma as the table says, through a one-line call.
                const uint16_t luma = uint16_t(500 + 20 * r);
                std::vector<uint16_t> want;
                if (c.cr[r] != 0) {
                    want = PlanarPixel(m, false, luma, 512, c.cr[r]);
                } else {
                    // The mean: 32 x (601 + 700) on the 16-bit scale for the 8-bit class,
                    // (601 + 700 + 1) >> 1 = 651 before the shift for the others.
                    const bool halfStep = std::strcmp(m.name, "uchar") == 0;
                    if (!halfStep) want = PlanarPixel(m, false, luma, 512, 651);
                    else {
                        // Not a 10-bit code: compare with the neighbours' bounds instead.
                        const auto lo = PlanarPixel(m, false, luma, 512, 650), hi = PlanarPixel(m, false, luma, 512, 651);
                        for (int k = 1; k < 4; ++k) {
                            const uint16_t v = Component(out, m.bytes, size_t(2 * r * W + 3), k);
                            EXPECT_GE(v, std::min(lo[size_t(k)], hi[size_t(k)])) << m.name << " row " << r;
                            EXPECT_LE(v, std::max(lo[size_t(k)], hi[size_t(k)])) << m.name << " row " << r;
                        }
                        continue;
                    }
                }
                std::vector<uint16_t> got;
                for (int k = 0; k < 4; ++k) got.push_back(Component(out, m.bytes, size_t(2 * r * W + 3), k));
                EXPECT_EQ(want, got) << m.name << " siting " << c.siting << " row " << r;
                // The rows between are left alone (row spacing 2).
                EXPECT_EQ(0x5A, out[(2 * r + 1) * rowBytes]) << m.name << " row " << r;
            }
        }
}

// The creation rules: ClippingControl families refuse clamping below SIMD
// level 3; the clamp-flag families exist at every level.
TEST(SimdRgbOutput, CreationRules) {
    for (int level : {0, 2, 5}) {
        EXPECT_EQ(nullptr, Formatter(createOptDCTOutputFormatter_RGB_SHORT(level, true)));
        EXPECT_EQ(nullptr, Formatter(createOptDCTOutputFormatter_RGB_USHORT_10_6(level, true)));
        EXPECT_NE(nullptr, Formatter(createOptDCTOutputFormatter_RGB_SHORT(level, false)));
        EXPECT_NE(nullptr, Formatter(createOptOutputFormatter_RGB_USHORT_2_14(level, true)));
    }
    EXPECT_NE(nullptr, Formatter(createOptDCTOutputFormatter_RGB_UCHAR(true)));
    EXPECT_EQ(nullptr, Formatter(createOptDCTOutputFormatter_RGB_SHORT_10BitIn(0, true)));
    EXPECT_EQ(nullptr, Formatter(createOptOutputFormatter_RGB_USHORT_2_14_10BitIn(2, true)));
    EXPECT_NE(nullptr, Formatter(createOptDCTOutputFormatter_RGB_UCHAR_10BitIn(true)));
}

}  // namespace
