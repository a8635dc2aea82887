// The SIMD float 4:2:2 output family beyond its conformance rows: worked
// values, reduced pictures, semi-planar lines, sampling mode 256 on wide
// lines, the failed allocation of its 4:2:0 row and rows at any byte address.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_FLOAT.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"

namespace simd_output_float_test {

using namespace vog;
using Fmt = std::unique_ptr<CDCTOutputFormatter>;

// _mm_rcp_ss gives only an approximate reciprocal, not 1/v. The expected values below go through
// this same approximation, because the checks compare with exact equality.
float Rcp(float v) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(v))); }
// Maps 16-bit limited-range luma to float: 4096 gives 0, and 60160 gives 56064 × Rcp(56064), which
// is about 1.0. Values outside that range are not clamped: 0 gives a small negative value.
float Luma16(int v) { return float(v - 4096) * Rcp(56064.0f); }
// Chroma zero sits at 32768 and the span is 57344. For example, 61440 gives 28672 × Rcp(57344),
// which is about 0.5.
float Chroma16(int v) { return float(v - 32768) * Rcp(57344.0f); }

// Fails the test, but still returns the formatter, if the parameters are not accepted with status
// 0. The returned pointer takes ownership of f.
Fmt Configured(CDCTOutputFormatter* f, const FormatterInfo_t& info) {
    EXPECT_EQ(0, f->OutputDataFormatSetParameters(&info));
    return Fmt(f);
}

TEST(SimdOutputFloat, MacroblockWorkedValues) {
    // Black, white, the chroma zero and top, and the unclamped extremes.
    struct Case {
        // Macroblock samples are 14-bit and expected values are built from them times 4. For
        // example, 1024 × 4 = 4096 is black, and 15360 × 4 = 61440 is chroma 0.5.
        uint16_t luma, chroma;
        float y, c;
    } cases[] = {{1024, 8192, 0.0f, 0.0f}, {15040, 15360, Luma16(60160), Chroma16(61440)},
                 {0, 0, Luma16(0), Chroma16(0)}, {16383, 16383, Luma16(65532), Chroma16(65532)}};
    for (const Case& c : cases) {
        auto info = vog_test::OutputInfo(16, 16, 64, 2);
        Fmt f = Configured(createOptDCTOutputFormatter_YUV_FLOAT(), info);
        // Blocks 0-3 hold luma and the other blocks hold chroma, so every luma sample gets c.luma
        // and every chroma sample gets c.chroma.
        auto mb = vog_test::Macroblocks422(1, [&](int, int b, int, int) { return b < 4 ? c.luma : c.chroma; });
        // 16 rows × 16 pixels × 2 floats = 512 floats. The 4 extra floats prefilled with 7 reveal
        // any write past the macroblock.
        std::vector<float> out(16 * 32 + 4, 7.0f);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()),
                                                         reinterpret_cast<uint8_t*>(out.data()), 0, 1, &o));
        // Order 2 writes Cb Y0 Cr Y1, so even indices carry chroma and odd indices carry luma.
        for (size_t i = 0; i < 16 * 32; ++i) ASSERT_EQ(i % 2 ? c.y : c.c, out[i]) << c.luma << " at " << i;
        EXPECT_EQ(7.0f, out[16 * 32]);
    }
    EXPECT_NEAR(1.0f, Luma16(60160), 1e-3f);
    EXPECT_NEAR(0.5f, Chroma16(61440), 1e-3f);
}

// A reduced picture would take full macroblock spans: nothing is written.
TEST(SimdOutputFloat, ReducedPicturesWriteNothing) {
    for (auto create : {createOptDCTOutputFormatter_YUV_FLOAT, createOptDCTRGBOutputFormatter_YUV_FLOAT})
        for (uint32_t res : {2u, 4u}) {
            auto info = vog_test::OutputInfo(32, 32, 512, 2, res);
            Fmt f = Configured(create(), info);
            // The input samples all hold 9000. Status 3 at these resolutions must leave every
            // prefilled float in the output untouched.
            std::vector<uint16_t> mb(2 * 768, 9000);
            std::vector<float> out(32 * 16 * 4, 7.0f);
            OutPutFormattingStruct o;
            EXPECT_EQ(3, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()),
                                                             reinterpret_cast<uint8_t*>(out.data()), 0, 2, &o));
            for (float v : out) ASSERT_EQ(7.0f, v);
        }
}

TEST(SimdOutputFloat, RgbCodedGreyAndFirstPixelChroma) {
    auto info = vog_test::OutputInfo(16, 16, 64, 1);
    Fmt f = Configured(createOptDCTRGBOutputFormatter_YUV_FLOAT(), info);
    // Pixel 0 pure red, every other pixel grey 5000.
    auto mb = vog_test::Macroblocks444(1, [](int, int b, int, int c) {
        const bool r = b == 0 || b == 6;
        // Component 0 takes 16383 only in blocks 0 and 6; every other sample is 5000. Scaled by 4,
        // 5000 becomes the 20000 checked below.
        return uint16_t(c == 0 ? (r ? 16383 : 0) : 5000);
    });
    std::vector<float> out(16 * 32, 7.0f);
    OutPutFormattingStruct o;
    ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()),
                                                     reinterpret_cast<uint8_t*>(out.data()), 0, 1, &o));
    // Y0 Cb0 Y1 Cr0: Cr of the red pixel (Rec.709) 66282 limited to 65535.
    EXPECT_EQ(Chroma16(65535), out[3]);
    // In order 1, out[2] is Y1 of the first pair and out[4] is Y0 of the second pair.
    EXPECT_EQ(Luma16(20000), out[2]);
    EXPECT_EQ(Luma16(20000), out[4]);  // grey: Y = 4s
    EXPECT_EQ(0.0f, out[5]);           // grey chroma
    EXPECT_EQ(0.0f, out[7]);
}

TEST(SimdOutputFloat, SemiPlanarLinesWholeSpansWithTheirStride) {
    // Whole 16-pixel spans are written: 40 pixels give two spans, which is 32 pixels.
    const uint16_t W = 40;  // two spans: pixels 32..39 not written
    auto info = vog_test::OutputInfo(W, 16, 1, 64);
    info.dstRowBytes = 1000;
    Fmt f = Configured(createOptDCTOutputFormatter_YUV_FLOAT(), info);
    // Three input lines of 64 8-bit samples each. Luma runs over 16..235 and chroma over 128..227,
    // so the test exercises varied values.
    std::vector<uint8_t> y(64 * 3), c(64 * 3);
    for (size_t i = 0; i < y.size(); ++i) y[i] = uint8_t(16 + i % 220), c[i] = uint8_t(128 + i % 100);
    // Each output line is checked 1984 bytes after the previous one. The spare 1024 bytes and the
    // 0x77 fill expose writes beyond the spans.
    std::vector<uint8_t> out(3 * 1984 + 1024, 0x77);
    OutPutFormattingStruct o;
    o.rowSpacing = 2;
    // Luma comes from one plane, and chroma from a second plane holding Cb and Cr alternately, so
    // c[2p] is Cb and c[2p + 1] is Cr of pair p.
    ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), out.data(), 0, 3, &o));
    for (uint32_t line = 0; line < 3; ++line) {
        const float* d = reinterpret_cast<const float*>(out.data() + line * 1984);
        for (uint32_t p = 0; p < 16; ++p) {
            // Order 64 writes Cb Y0 Cr Y1.
            ASSERT_EQ(Chroma16(c[line * 64 + 2 * p] << 8), d[4 * p]) << line << " " << p;
            ASSERT_EQ(Luma16(y[line * 64 + 2 * p] << 8), d[4 * p + 1]);
            ASSERT_EQ(Chroma16(c[line * 64 + 2 * p + 1] << 8), d[4 * p + 2]);
        }
        // 32 written pixels × 8 bytes = 256, so byte 256 is the first byte after the last span and
        // must keep its fill.
        EXPECT_EQ(0x77, out[line * 1984 + 256]);
    }
    EXPECT_EQ(0.0f, Luma16(16 << 8));
}

// Sampling mode 256 of the 10-bit lines, on a line wider than any fixed
// scratch, with the correction: each row's chroma averaged first, then the
// row corrected once.
TEST(SimdOutputFloat, TenBitMode256AveragesThenCorrectsWideLines) {
    // 4000 pixels, so the chroma averaging and correction must handle a line of 2000 pairs.
    const uint16_t W = 4000;
    auto info = vog_test::OutputInfo(W, 16, 1, 2);
    info.samplingMode = 256;
    info.colorConversion = 1;
    info.colorSpace = 4;
    // Each pair is 4 floats, so a row is 8 bytes per pixel and the rows are packed with no gap.
    info.dstRowBytes = 8 * W;
    Fmt f = Configured(createOptDCTOutputFormatter_YUV_FLOAT_10BitIn(), info);
    std::mt19937 rng(vog_test::TestSeed());
    const unsigned long n = 4;
    // Output row r reads its luma from input offset 2rW. The three chroma rows are enough because
    // the last output row averages chroma rows 1 and 2.
    std::vector<uint16_t> y(2 * n * W), cb(3 * W), cr(3 * W);
    for (auto* v : {&y, &cb, &cr})
        for (auto& x : *v) x = uint16_t(64 + rng() % 896);
    std::vector<float> out(n * 2 * W, 7.0f);
    OutPutFormattingStruct o;
    o.rowSpacing = 1;
    ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(reinterpret_cast<uint8_t*>(y.data()),
                                                         reinterpret_cast<uint8_t*>(cb.data()),
                                                         reinterpret_cast<uint8_t*>(cr.data()),
                                                         reinterpret_cast<uint8_t*>(out.data()), 0, n, &o));
    OptColorConversion conv;
    conv.SetParameters(&info);
    for (uint32_t r = 0; r < n; ++r) {
        // Even rows use chroma row r / 2 on its own, and odd rows average rows r / 2 and r / 2 +
        // 1: r = 0 → (0, 0), 1 → (0, 1), 2 → (1, 1), 3 → (1, 2).
        const uint32_t a = r / 2, b = r / 2 + (r & 1);
        std::vector<uint16_t> ly(y.begin() + 2 * r * W, y.begin() + (2 * r + 1) * W), lb(W / 2), lr(W / 2);
        for (uint32_t i = 0; i < W / 2; ++i) {
            // The mean is rounded up: (500 + 503 + 1) >> 1 = 502.
            lb[i] = uint16_t((cb[a * W + i] + cb[b * W + i] + 1) >> 1);
            lr[i] = uint16_t((cr[a * W + i] + cr[b * W + i] + 1) >> 1);
        }
        // The reference conversion runs on the averaged row in place. This matches the order named
        // above: first average, then correct once.
        conv.PerformPlanarColorConversion_10Bit(ly.data(), lb.data(), lr.data(), ly.data(), lb.data(), lr.data());
        for (uint32_t p = 0; p < W / 2; ++p) {
            const float* d = out.data() + r * 2 * W + 4 * p;
            // 10-bit samples move to 16 bits with << 6.
            ASSERT_EQ(Chroma16(lb[p] << 6), d[0]) << r << " " << p;
            ASSERT_EQ(Luma16(ly[2 * p] << 6), d[1]) << r << " " << p;
            ASSERT_EQ(Chroma16(lr[p] << 6), d[2]) << r << " " << p;
        }
    }
}

// A realloc hook that always fails, so the line allocation needed by mode 256 cannot succeed.
void* FailingRealloc(void*, std::size_t) { return nullptr; }

TEST(SimdOutputFloat, FailedRowAllocationAnswersMinus4WhereTheRowIsNeeded) {
    auto info = vog_test::OutputInfo(64, 16, 1, 2);
    info.samplingMode = 256;
    Fmt f(createOptDCTOutputFormatter_YUV_FLOAT_10BitIn());
    // The hook is set only around configuration and is restored before any assertion, so later
    // tests allocate normally.
    const auto previous = CDCTOutputFormatter::SetLineReallocForTest(FailingRealloc);
    const int32_t configured = f->OutputDataFormatSetParameters(&info);
    CDCTOutputFormatter::SetLineReallocForTest(previous);
    EXPECT_EQ(-4, configured);
    std::vector<uint16_t> l(4 * 64, 500);
    std::vector<float> out(4 * 128, 7.0f);
    uint8_t* p = reinterpret_cast<uint8_t*>(l.data());
    OutPutFormattingStruct o;
    // With no row allocated, the call reports -4 instead of converting, and every float in the
    // output keeps its 7.
    EXPECT_EQ(-4, f->ExtractInterleavedDataFromPlanarData(p, p, p, reinterpret_cast<uint8_t*>(out.data()), 0, 2, &o));
    for (float v : out) ASSERT_EQ(7.0f, v);
}

// The float read back from any byte address.
float FloatAt(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A direct call may hand a destination or row bytes that are not multiples
// of 4, so rows start at any byte address: every pair, the whole groups and
// the pairs after them, lands in place, and the bytes between rows and
// around the buffer stay as they were. Under the sanitizer a misaligned
// float store stops the test.
TEST(SimdOutputFloat, RowsAtAnyByteAddressHoldEveryPair) {
    constexpr uint8_t kFill = 0x77;
    std::mt19937 rng(vog_test::TestSeed());
    // Each available SIMD level is forced in turn, so every code path writes to the same unaligned
    // rows.
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(vog_test::CapsForLevel(level));
        Factory factory;
        factory.SetBaseline(0);
        for (uint32_t order : {1u, 2u}) {
            // The resampler's 10-bit lines: 36 pixels (16 pairs as a group, 2
            // after it) on rows of 294 bytes, so rows 1 and 2 start 2 bytes
            // off a float boundary.
            {
                const uint16_t W = 36;
                // 18 pairs × 16 bytes = 288 bytes of pixels, plus 6 spare bytes per row, give 294.
                const uint32_t C = W / 2, rowBytes = 8 * W + 6, n = 3;
                auto info = vog_test::OutputInfo(W, 16, 1, order);
                info.dstRowBytes = rowBytes;
                std::unique_ptr<CDCTOutputFormatter> f(factory.NewCDCTOutputFormatter(
                    DF_COMPONENT_FLOAT, DF_RES_FULL, 1, DF_COLORSPACE_YCBCR_709, 0, level));
                ASSERT_NE(nullptr, f);
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                std::vector<uint16_t> y(n * W), cb(n * C), cr(n * C);
                for (auto* v : {&y, &cb, &cr})
                    for (auto& s : *v) s = uint16_t(rng() % 1024);
                vog_test::GuardedBuffer<uint8_t> out(n * rowBytes, kFill);
                OutPutFormattingStruct o;
                ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(
                                 reinterpret_cast<uint8_t*>(y.data()), reinterpret_cast<uint8_t*>(cb.data()),
                                 reinterpret_cast<uint8_t*>(cr.data()), out.bytes(), 0, n, &o));
                for (uint32_t line = 0; line < n; ++line) {
                    const uint8_t* row = out.bytes() + line * rowBytes;
                    for (uint32_t p = 0; p < C; ++p) {
                        // The 10-bit planar samples are shifted by << 6 to 16 bits before mapping.
                        const float yy0 = Luma16(y[line * W + 2 * p] << 6), yy1 = Luma16(y[line * W + 2 * p + 1] << 6);
                        const float b = Chroma16(cb[line * C + p] << 6), r = Chroma16(cr[line * C + p] << 6);
                        // Order 2 gives Cb Y0 Cr Y1, and order 1 gives Y0 Cb Y1 Cr.
                        const float want[4] = {order == 2 ? b : yy0, order == 2 ? yy0 : b, order == 2 ? r : yy1,
                                               order == 2 ? yy1 : r};
                        for (int k = 0; k < 4; ++k)
                            ASSERT_EQ(want[k], FloatAt(row + 16 * p + 4 * k))
                                << "level " << level << " order " << order << " line " << line << " pair " << p;
                    }
                    // The 6 bytes after each row's 288 pixel bytes must keep their fill.
                    for (uint32_t b = 8 * W; b < rowBytes; ++b) ASSERT_EQ(kFill, row[b]) << "line " << line << " byte " << b;
                }
                EXPECT_TRUE(out.GuardsIntact()) << "level " << level << " order " << order;
            }
            // Macroblock rows into a destination 2 bytes off a float
            // boundary: a whole macroblock, then 2 pairs of the next one.
            {
                // 20 pixels: the whole first macroblock (16 pixels) plus 4 pixels, which are 2
                // pairs, of the second.
                const uint16_t W = 20;
                const uint32_t rowBytes = 8 * W;
                auto info = vog_test::OutputInfo(W, 16, 1, order);
                info.dstRowBytes = rowBytes;
                std::unique_ptr<CDCTOutputFormatter> f(factory.NewCDCTOutputFormatter(
                    DF_COMPONENT_FLOAT, DF_RES_FULL, 0, DF_COLORSPACE_YCBCR_709, 0, level));
                ASSERT_NE(nullptr, f);
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                std::vector<uint16_t> mb(2 * 512);
                for (auto& s : mb) s = uint16_t(rng() % 16384);
                // The two leading spare bytes put dst 2 bytes past the buffer start, and they must
                // stay unwritten.
                vog_test::GuardedBuffer<uint8_t> out(16 * rowBytes + 2, kFill);
                uint8_t* dst = out.bytes() + 2;
                OutPutFormattingStruct o;
                ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), dst, 0, 2, &o));
                // Blocks 0-3 luma (top left, top right, bottom left, bottom
                // right), 4-5 Cb (top, bottom), 6-7 Cr, 64 samples each.
                auto luma = [&](uint32_t x, uint32_t line) {
                    // Chooses the luma block from the quadrant: x = 10, line = 9 gives 2 + 1 =
                    // block 3, the bottom right.
                    const uint32_t b = (line < 8 ? 0 : 2) + (x % 16 < 8 ? 0 : 1);
                    // The x / 16 term selects the macroblock (512 samples each), and << 2 turns
                    // the 14-bit sample into 16 bits.
                    return Luma16(mb[(x / 16) * 512 + b * 64 + (line % 8) * 8 + x % 8] << 2);
                };
                auto chroma = [&](uint32_t first, uint32_t p, uint32_t line) {
                    const uint32_t b = first + (line < 8 ? 0 : 1);
                    return Chroma16(mb[(p / 8) * 512 + b * 64 + (line % 8) * 8 + p % 8] << 2);
                };
                for (uint32_t line = 0; line < 16; ++line) {
                    const uint8_t* row = dst + line * rowBytes;
                    for (uint32_t p = 0; p < W / 2u; ++p) {
                        const float yy0 = luma(2 * p, line), yy1 = luma(2 * p + 1, line);
                        const float b = chroma(4, p, line), r = chroma(6, p, line);
                        const float want[4] = {order == 2 ? b : yy0, order == 2 ? yy0 : b, order == 2 ? r : yy1,
                                               order == 2 ? yy1 : r};
                        for (int k = 0; k < 4; ++k)
                            ASSERT_EQ(want[k], FloatAt(row + 16 * p + 4 * k))
                                << "level " << level << " order " << order << " line " << line << " pair " << p;
                    }
                }
                // The bytes before dst must be untouched. This checks that the first store begins
                // exactly at the unaligned address.
                EXPECT_EQ(kFill, out.bytes()[0]);
                EXPECT_EQ(kFill, out.bytes()[1]);
                EXPECT_TRUE(out.GuardsIntact()) << "level " << level << " order " << order;
            }
        }
    }
}

}  // namespace
