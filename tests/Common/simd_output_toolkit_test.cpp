// The output toolkit's scalar twins and schedules, and the 4:2:0 planar
// branch of the SIMD 8-bit YCbCr family that is built on them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitColor_simd.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"

namespace simd_output_toolkit_test {

using namespace vog;
using vog_test::GuardedBuffer;

// Each case checks Correction8For the way the branch applies it: luma minus dY and chroma plus dCb
// and dCr, each clamped by Clamp255. Space 8 on (100, 200, 50) yields 108, 192, 53, so dY is -8,
// dCb -8 and dCr 3. Space 4 on the same input moves every component the other way (92, 208, 46).
// The third case shows the clamp (240 + dCb reaching 255). Neutral chroma 128/128 leaves 77
// unchanged.
TEST(SimdOutputToolkit, Rec601Rec709CorrectionExamples) {
    // space selects the correction; y, cb and cr are the inputs; wy, wcb and wcr are the expected
    // clamped results.
    const struct {
        uint32_t space;
        int y, cb, cr, wy, wcb, wcr;
    } cases[] = {
        {8, 100, 200, 50, 108, 192, 53},
        {4, 100, 200, 50, 92, 208, 46},
        {8, 235, 240, 240, 199, 255, 251},
        {4, 20, 16, 240, 30, 5, 246},
        {8, 77, 128, 128, 77, 128, 128},
    };
    for (const auto& c : cases) {
        // The correction is derived from cb and cr only; y is never passed in.
        const outkit::Correction8 d = outkit::Correction8For(c.space, c.cb, c.cr);
        EXPECT_EQ(c.wy, outkit::Clamp255(c.y - d.dY)) << c.space << " " << c.y;
        EXPECT_EQ(c.wcb, outkit::Clamp255(c.cb + d.dCb));
        EXPECT_EQ(c.wcr, outkit::Clamp255(c.cr + d.dCr));
    }
}

// Every vector kernel against its scalar twin on every 16-bit input.
TEST(SimdOutputToolkit, VectorKernelsMatchTheirScalarTwinsOnEveryInput) {
    // A table of every 16-bit value lets eight consecutive inputs be loaded as one vector.
    std::vector<uint16_t> all(65536);
    for (uint32_t v = 0; v < 65536; ++v) all[v] = uint16_t(v);
    // Stores the vector to an aligned array and returns 16-bit lane i.
    auto lanes = [](__m128i v, int i) {
        alignas(16) uint16_t w[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(w), v);
        return w[i];
    };
    // Every clamp kernel is checked against each of these four bound sets.
    const outkit::Bounds sets[] = {outkit::kBounds8, outkit::kBounds10, outkit::kBounds12, outkit::kBounds16Of10};
    // A step of 8 matches the lane count, and 65536 is a multiple of 8, so every input is covered
    // exactly once.
    for (uint32_t v = 0; v < 65536; v += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&all[v]));
        // The 8-bit map takes two vectors and yields sixteen bytes. Both halves get the same x, so
        // only bytes 0..7 are compared, against lanes 0..7.
        const __m128i b8t = outkit::Map14To8V<true>(x, x), b8f = outkit::Map14To8V<false>(x, x);
        for (int i = 0; i < 8; ++i) {
            const uint16_t s = uint16_t(v + i);
            alignas(16) uint8_t t[16], f[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(t), b8t);
            _mm_store_si128(reinterpret_cast<__m128i*>(f), b8f);
            ASSERT_EQ(outkit::Map14To8<true>(s), t[i]) << s;
            ASSERT_EQ(outkit::Map14To8<false>(s), f[i]) << s;
            ASSERT_EQ(outkit::Map14To10<true>(s), lanes(outkit::Map14To10V<true>(x), i)) << s;
            ASSERT_EQ(outkit::Map14To10<false>(s), lanes(outkit::Map14To10V<false>(x), i)) << s;
            // Map16High is checked only in its clamped form.
            ASSERT_EQ(outkit::Map16High<true>::S(s), lanes(outkit::Map16High<true>::V(x), i)) << s;
            for (const auto& b : sets) ASSERT_EQ(outkit::ClampU16(s, b), lanes(outkit::ClampU16V(x, b), i)) << s;
        }
    }
    // The clamped 8-bit map of legal samples stays inside 1..254, the
    // unclamped one reaches both ends.
    EXPECT_EQ(1, outkit::Map14To8<true>(0));
    // 16383 is the top 14-bit code: the clamped map stops at 254, while the unclamped one reaches
    // 255.
    EXPECT_EQ(254, outkit::Map14To8<true>(16383));
    EXPECT_EQ(255, outkit::Map14To8<false>(16383));
    // Small codes also reach the low end unclamped: 32 maps to 1.
    EXPECT_EQ(1, outkit::Map14To8<false>(32));
    // The line kernel is checked only where level 4 is available. Only its first 65536 outputs are
    // compared.
    if (vog_test::Level4Available()) {
        for (const auto& b : sets) {
            std::vector<uint16_t> out(65536 + 3);
            outkit::ClampU16Line_SSE41(all.data(), out.data(), 65536, b);
            for (uint32_t v = 0; v < 65536; ++v) ASSERT_EQ(outkit::ClampU16(uint16_t(v), b), out[v]) << v;
        }
    }
}

// The Q14 kernel's eight lanes against its scalar twin, random and extreme
// pixels (samples above 14 bits included), both matrices.
TEST(SimdOutputToolkit, Q14KernelMatchesItsScalarTwin) {
    // One generator serves both matrices, and each round draws fresh pixels.
    std::mt19937 rng(vog_test::TestSeed());
    // 16384 and 65535 exceed 14 bits, so these cases test the vector path's handling of
    // out-of-range samples.
    static const uint16_t kEdges[] = {0, 1, 16383, 16384, 65535, 8192, 1024, 15040};
    // Selectors 0 and 1 pick the two matrices.
    for (uint32_t selector : {0u, 1u}) {
        const outkit::Q14Matrix& k = outkit::Q14MatrixFor(selector);
        for (int round = 0; round < 20000; ++round) {
            alignas(16) uint16_t r[8], g[8], b[8], y[8], cb[8], cr[8];
            for (int i = 0; i < 8; ++i) {
                // About one pick in three is an edge value; the rest are legal 14-bit samples.
                auto pick = [&] { return rng() % 3 == 0 ? kEdges[rng() % 8] : uint16_t(rng() % 16384); };
                r[i] = pick(), g[i] = pick(), b[i] = pick();
            }
            __m128i vy, vcb, vcr;
            // The aligned loads rely on the alignas(16) arrays above.
            outkit::RgbToYCbCr16V(_mm_load_si128(reinterpret_cast<const __m128i*>(r)),
                                  _mm_load_si128(reinterpret_cast<const __m128i*>(g)),
                                  _mm_load_si128(reinterpret_cast<const __m128i*>(b)), k, &vy, &vcb, &vcr);
            _mm_store_si128(reinterpret_cast<__m128i*>(y), vy);
            _mm_store_si128(reinterpret_cast<__m128i*>(cb), vcb);
            _mm_store_si128(reinterpret_cast<__m128i*>(cr), vcr);
            for (int i = 0; i < 8; ++i) {
                // The scalar twin is run lane by lane on the same three samples.
                const outkit::YCbCr16 w = outkit::RgbToYCbCr16(r[i], g[i], b[i], k);
                ASSERT_EQ(w.y, y[i]) << r[i] << " " << g[i] << " " << b[i];
                ASSERT_EQ(w.cb, cb[i]) << r[i] << " " << g[i] << " " << b[i];
                ASSERT_EQ(w.cr, cr[i]) << r[i] << " " << g[i] << " " << b[i];
            }
        }
    }
}

// Rows in write order as "row:a" or "row:a+b" (mean).
std::string Schedule(unsigned long n, bool perLine, bool phase, uint32_t res, bool top = false, bool bottom = false,
                     bool neighbours = false) {
    // Fields not passed in keep the defaults; neighbours is off unless asked for.
    outkit::Chroma420Request q;
    q.lines = n, q.perLine = perLine, q.phase = phase, q.resolution = res, q.topEdge = top, q.bottomEdge = bottom;
    q.neighbours = neighbours;
    std::string s;
    // The callback fires once per row in write order. r.b is printed only when the row takes a
    // mean.
    outkit::ScheduleChroma420(q, [&](const outkit::Chroma420Row& r) {
        s += std::to_string(r.row) + ":" + std::to_string(r.a) + (r.mean ? "+" + std::to_string(r.b) : "") + " ";
    });
    return s;
}

// Lines before the first or after the last of the call are never named:
// the edge line is taken alone there.
TEST(SimdOutputToolkit, ChromaScheduleNamesOnlyTheCallsLines) {
    EXPECT_EQ("0:0 2:1 1:0+1 3:1 ", Schedule(4, false, false, 1));
    EXPECT_EQ("0:0 1:0 3:1 2:0+1 ", Schedule(4, false, true, 1));
    EXPECT_EQ("0:0 1:0 3:1 2:0+1 ", Schedule(4, false, true, 1, true));
    // The fifth line's row 4 never appears.
    EXPECT_EQ("0:0 2:1 1:0+1 3:1 ", Schedule(5, false, false, 1));  // odd count: last line unwritten
    EXPECT_EQ("0:0 1:0+1 2:1+2 3:2 ", Schedule(4, true, true, 1, false, true));
    // Per-line chroma with the phase clear takes each row's own line unmixed.
    EXPECT_EQ("0:0 1:1 2:2 ", Schedule(3, true, false, 1));
    // Half resolution: no means.
    EXPECT_EQ("0:0 2:1 1:1 3:1 ", Schedule(4, false, false, 2));
    EXPECT_EQ("0:0 1:0 2:1 ", Schedule(3, true, true, 2));
    // Quarter resolution: row r from luma line 2r, at most n / 2 rows.
    EXPECT_EQ("0:0 2:2 1:1 ", Schedule(6, false, false, 4));
    EXPECT_EQ("0:0 1:2 2:4 ", Schedule(6, true, false, 4));
    EXPECT_EQ("0:0 2:1+2 1:0+1 3:2+3 ", Schedule(8, false, true, 4));
    // A single line yields no row at quarter resolution.
    EXPECT_EQ("", Schedule(1, false, false, 4));
    // A single line yields no row under full-resolution two-row chroma either.
    EXPECT_EQ("", Schedule(1, false, false, 1));
}

// Reading the lines beside the call: -1 above unless the top flag is set,
// the line after the call's own unless the bottom flag is set; the rows of
// a picture cut into calls are those of one call.
TEST(SimdOutputToolkit, ChromaScheduleReadsTheLinesTheFlagsPromise) {
    // The request fields and the expected string for one call.
    struct Row {
        unsigned long n;
        bool perLine, phase;
        uint32_t res;
        bool top, bottom;
        const char* want;
    };
    // The same calls as above now show line -1 and the line after the call wherever the flags
    // leave them readable.
    const Row rows[] = {
        // Full resolution, two-row chroma.
        {4, false, false, 1, false, false, "0:0 2:1 1:0+1 3:1+2 "},
        {4, false, false, 1, false, true, "0:0 2:1 1:0+1 3:1 "},
        {4, false, true, 1, false, false, "0:-1+0 1:0 3:1 2:0+1 "},
        {4, false, true, 1, true, false, "0:0 1:0 3:1 2:0+1 "},
        {5, false, false, 1, false, false, "0:0 2:1 1:0+1 3:1+2 "},
        {1, false, false, 1, false, false, ""},
        // Full resolution, per-line chroma.
        {4, true, true, 1, false, true, "0:-1+0 1:0+1 2:1+2 3:2 "},
        {4, true, true, 1, true, false, "0:0 1:0+1 2:1+2 3:2+3 "},
        {1, true, true, 1, false, true, "0:-1 "},
        {3, true, false, 1, false, false, "0:0 1:1 2:2 "},
        // Half resolution: no means.
        {4, false, false, 2, false, false, "0:0 2:1 1:1 3:2 "},
        {4, false, false, 2, false, true, "0:0 2:1 1:1 3:1 "},
        {3, true, true, 2, false, false, "0:-1 1:0 2:1 "},
        {3, true, true, 2, true, false, "0:0 1:0 2:1 "},
        {4, false, true, 2, false, false, "0:0 1:0 3:1 2:1 "},
        // Quarter resolution: row r from luma line 2r; the per-line plan
        // reads line -1 for row 0 unless the top flag is set.
        {8, true, true, 4, false, false, "0:-1+0 2:3+4 1:1+2 3:5+6 "},
        {8, true, true, 4, true, false, "0:0 2:3+4 1:1+2 3:5+6 "},
        {8, false, true, 4, false, false, "0:0 2:1+2 1:0+1 3:2+3 "},
    };
    // Every row is scheduled with neighbours set, so lines beside the call may be named.
    for (const Row& r : rows)
        EXPECT_EQ(r.want, Schedule(r.n, r.perLine, r.phase, r.res, r.top, r.bottom, true))
            << "n " << r.n << " perLine " << r.perLine << " phase " << r.phase << " res " << r.res << " top " << r.top
            << " bottom " << r.bottom;
}

// The 4:2:0 planar branch end to end against a model of its rules, every
// resolution, both phases, with and without the correction, widths that are
// and are not multiples of 32: every row stops at its own pixels.
TEST(SimdOutputToolkit, Planar420RowsFollowTheScheduleAndStopAtTheWidth) {
    // At width 40, W / 16 is 2, so only the first 32 pixels form whole groups; the last 8 must
    // stay unwritten.
    for (uint16_t W : {64, 40, 96}) {
        for (uint32_t res : {1u, 2u, 4u}) {
            // Bit 0 selects per-line chroma, bit 1 the phase, and bit 2 the correction.
            for (int variant = 0; variant < 8; ++variant) {
                const bool perLine = variant & 1, phase = variant & 2, correct = variant & 4;
                SCOPED_TRACE(testing::Message() << "W " << W << " res " << res << " perLine " << perLine << " phase "
                                                << phase << " correct " << correct);
                auto info = vog_test::OutputInfo(W, 16, 1, 2, res);
                info.samplingMode = 256;
                info.colorConversion = correct ? 1 : 0;
                info.colorSpace = 4;
                // Rows are 16 bytes wider than two bytes per pixel. Those bytes, and any beyond
                // the written pairs, must keep the fill.
                const uint32_t R = 2 * W + 16;
                info.dstRowBytes = R;
                COptDCTOutputFormatter_YUV_UCHAR<true> f;
                ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
                const unsigned long n = 6;
                const uint32_t G = W / 16;
                std::vector<uint8_t> y(32 * G * 12), cb(16 * G * 6), cr(16 * G * 6);
                // Index-derived patterns keep neighbouring samples distinct, so a wrong line or
                // offset shows up.
                for (size_t i = 0; i < y.size(); ++i) y[i] = uint8_t(i * 13 + 7);
                for (size_t i = 0; i < cb.size(); ++i) cb[i] = uint8_t(i * 5 + 40), cr[i] = uint8_t(200 - i * 3);
                // The buffer holds 8 rows for a 6-line call; rows the schedule never names must
                // stay 0xEE.
                GuardedBuffer<uint8_t> out(size_t(R) * 8, 0xEE);
                OutPutFormattingStruct o;
                o.rowSpacing = 1;
                o.chromaEveryRow = perLine ? 1 : 0;
                o.chromaOnOddRows = phase ? 1 : 0;
                o.atPictureTop = o.atPictureBottom = 1;  // the whole picture: no chroma line beside it
                ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), out.data(), 0, n,
                                                                    &o));
                EXPECT_TRUE(out.GuardsIntact());
                // The model runs the same request with both edges flagged, matching the record
                // passed to the call.
                outkit::Chroma420Request q;
                q.lines = n, q.perLine = perLine, q.phase = phase, q.resolution = res;
                q.topEdge = q.bottomEdge = q.neighbours = true;
                std::vector<bool> written(8, false);
                // For example, W 64 at res 2 gives G 4 and 64 / 4 = 16 pairs, 4 bytes each.
                const uint32_t pairs = 16 * G / (2 * res);  // whole 16-pixel groups only
                // The chroma stride is 8 * G for per-line chroma and 16 * G otherwise.
                const uint64_t cs = perLine ? 8 * G : 16 * G;
                outkit::ScheduleChroma420(q, [&](const outkit::Chroma420Row& r) {
                    written[r.row] = true;
                    const uint8_t* yl = y.data() + (res == 4 ? 2 * r.row : r.row) * 32 * G;
                    auto chroma = [&](const std::vector<uint8_t>& c, uint32_t k) {
                        // The mean rounds up: lines holding 10 and 13 give 12.
                        return r.mean ? (c[r.a * cs + k] + c[r.b * cs + k] + 1) >> 1 : c[r.a * cs + k];
                    };
                    for (uint32_t i = 0; i < pairs; ++i) {
                        // Chroma sample k and the luma offsets 2k and 2k + res step with the
                        // resolution.
                        const uint32_t k = res * i;
                        int b = chroma(cb, k), c = chroma(cr, k), y0 = yl[2 * k], y1 = yl[2 * k + res];
                        if (correct) {
                            const auto d = outkit::Correction8For(4, b, c);
                            // The second luma sample keeps the first's correction at res 1 and at
                            // quarter resolution with the phase set. Otherwise it is corrected
                            // from the chroma at k + res / 2.
                            const auto d1 = res == 1 || (res == 4 && phase)
                                                ? d
                                                : outkit::Correction8For(4, chroma(cb, k + res / 2),
                                                                         chroma(cr, k + res / 2));
                            y0 -= d.dY, y1 -= d1.dY, b += d.dCb, c += d.dCr;
                        }
                        // Each pair is 4 bytes in the order Cb, Y0, Cr, Y1.
                        const uint8_t* px = out.data() + r.row * R + 4 * i;
                        ASSERT_EQ(outkit::Clamp255(b), px[0]) << "row " << r.row << " pair " << i;
                        ASSERT_EQ(outkit::Clamp255(y0), px[1]);
                        ASSERT_EQ(outkit::Clamp255(c), px[2]);
                        ASSERT_EQ(outkit::Clamp255(y1), px[3]);
                    }
                    // Past the last whole pair, the row must be untouched.
                    for (uint32_t x = 4 * pairs; x < R; ++x) ASSERT_EQ(0xEE, out[r.row * R + x]) << r.row;
                });
                // Every row outside the schedule must keep the fill over its full width.
                for (uint32_t r = 0; r < 8; ++r) {
                    if (written[r]) continue;
                    for (uint32_t x = 0; x < R; ++x) ASSERT_EQ(0xEE, out[r * R + x]) << "unwritten row " << r;
                }
            }
        }
    }
}

}  // namespace
