// The special cases of the 8-bit YCbCr output paths that take semi-planar
// lines and 4:2:0 planes of 10-bit samples (their random runs over every
// mode, resolution, width, call shape and flag are rows of the conformance
// registry): worked values of the correction and of the chroma lines, exact
// planes under lines wider than any fixed scratch, the faults these paths
// once had. Then the SIMD classes' chroma pre-pass of the macroblock rows in
// sampling modes 8 and 32, against its scalar model and worked values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/OutputTestUtil.h"
#include "Common/conformance/conformance_models.h"
#include "support/TestSupport.h"

namespace yuv8_semiplanar_420_conformance_test {

using namespace vog;
using Fmt = std::unique_ptr<CDCTOutputFormatter>;
using vog_test::GuardedBuffer;
using vog_test::ScopedSimdLevel;
namespace yp = vog_test::models::yuv8planes;
using yp::Clamp8;

constexpr uint8_t kUntouched = 0xA5;

struct Flags {
    bool perLine, phase, top, bottom;
};

OutPutFormattingStruct Record(const Flags& fl, uint8_t spacing) {
    OutPutFormattingStruct o;
    o.chromaEveryRow = fl.perLine ? 1 : 0;
    o.chromaOnOddRows = fl.phase ? 1 : 0;
    o.atPictureTop = fl.top ? 1 : 0;
    o.atPictureBottom = fl.bottom ? 1 : 0;
    o.rowSpacing = spacing;
    return o;
}

// Worked values of the correction on a semi-planar pair, and the pass-through
// of 0 and 255 without it in the clamped instance.
TEST(YuvUcharSemiPlanarConformance, CorrectionWorkedValues) {
    struct Case {
        uint32_t space;
        uint8_t in[4], want[4];  // Y0 Cb Y1 Cr (order 1)
    } cases[] = {
        {8, {100, 90, 101, 200}, {89, 98, 90, 199}},
        {4, {100, 90, 101, 200}, {110, 82, 111, 202}},
        {8, {16, 240, 16, 240}, {0, 255, 0, 251}},
        {0, {0, 128, 255, 128}, {0, 128, 255, 128}},
    };
    for (const Case& k : cases) {
        auto info = vog_test::OutputInfo(16, 16, 1, 1);
        info.colorConversion = k.space != 0 ? 1 : 0;
        info.colorSpace = k.space != 0 ? k.space : 8;
        info.dstRowBytes = 32;
        Fmt f(createOptDCTOutputFormatter_YUV_UCHAR(3, true));
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        std::vector<uint8_t> y(32), c(32), out(32, kUntouched);
        for (int i = 0; i < 8; ++i) y[2 * i] = k.in[0], y[2 * i + 1] = k.in[2], c[2 * i] = k.in[1], c[2 * i + 1] = k.in[3];
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), out.data(), 0, 1, &o));
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(std::vector<uint8_t>(k.want, k.want + 4), std::vector<uint8_t>(out.begin() + 4 * p, out.begin() + 4 * p + 4));
        // The model of the registry gives the same pair.
        if (k.space != 0) {
            const yp::Correction m = yp::CorrectionOf(k.space, k.in[1], k.in[3]);
            EXPECT_EQ(k.want[0], Clamp8(k.in[0] - m.dY));
            EXPECT_EQ(k.want[1], Clamp8(k.in[1] + m.dCb));
            EXPECT_EQ(k.want[3], Clamp8(k.in[3] + m.dCr));
        }
    }
}

// ---- worked chroma lines and the faults once found ------------------------

// Chroma line i holds 10 (i + 2) everywhere (line -1 holds 10), so a mean of
// lines i and i + 1 reads 10 (i + 2) + 5. Cb of each output line; -1: untouched.
TEST(YuvUcharSemiPlanarConformance, Mode256ChromaLinesWorked) {
    struct Case {
        uint32_t res;
        bool perLine, phase, top, bottom;
        unsigned long n;
        std::vector<int> want;
    } cases[] = {
        {2, false, false, false, false, 4, {20, 30, 30, 40}},
        {2, false, false, false, true, 5, {20, 30, 30, 30, -1}},
        {2, false, true, false, false, 4, {20, 20, 30, 30}},
        {2, true, true, false, true, 1, {10}},
        {1, true, true, false, true, 1, {10}},
        {1, false, false, false, true, 5, {20, 25, 30, 30, -1}},
        {4, false, true, false, false, 12, {15, 25, 35, 45, 55, 65}},
        {4, false, true, true, false, 4, {20, 25}},
        {4, true, true, true, false, 4, {20, 35}},
        {4, true, true, false, false, 4, {15, 35}},
        {4, true, false, false, false, 6, {20, 40, 60}},
        {4, false, false, false, false, 1, {-1}},
    };
    const uint16_t W = 64;
    for (const Case& c : cases) {
        auto info = vog_test::OutputInfo(W, 16, 1, 2, c.res);
        info.samplingMode = 256;
        info.dstRowBytes = 2 * W / c.res;
        Fmt f(createOptDCTOutputFormatter_YUV_UCHAR(3, true));
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        const size_t chromaPitch = c.perLine ? W : 2 * W;
        std::vector<uint8_t> y(2 * W * 16, 50), chroma(chromaPitch * 16);
        for (size_t i = 0; i < chroma.size(); ++i) chroma[i] = uint8_t(10 * (int(i / chromaPitch) - 1 + 2));
        std::vector<uint8_t> out(2 * W * 8, kUntouched);
        Flags fl{c.perLine, c.phase, c.top, c.bottom};
        OutPutFormattingStruct o = Record(fl, 1);
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), chroma.data() + chromaPitch, out.data(),
                                                                  0, c.n, &o));
        for (size_t r = 0; r < c.want.size(); ++r) {
            const uint8_t* line = out.data() + r * info.dstRowBytes;
            const int want = c.want[r] < 0 ? kUntouched : c.want[r];
            EXPECT_EQ(want, line[0]) << "res " << c.res << " n " << c.n << " line " << r;
            EXPECT_EQ(want, line[2]) << "res " << c.res << " n " << c.n << " line " << r;
        }
    }
}

// Ten-bit 4:2:0 planes: chroma line j (plane line 2j) holds 40 (j + 2),
// byte 10 (j + 2) after scaling; each row's Cb byte.
TEST(YuvUchar10BitIn420Conformance, RowsTakeTheirChromaLines) {
    struct Case {
        uint32_t res;
        bool phase, top, bottom;
        unsigned long n;
        std::vector<int> want;
    } cases[] = {
        {2, true, false, false, 16, {20, 20, 20, 30, 30, 40, 40, 50, 50, 60, 60, 70, 70, 80, 80, 90}},
        {2, false, false, true, 5, {20, 20, 30, 30, -1}},
        {4, false, false, false, 16, {20, 30, 40, 50, 60, 70, 80, 90, -1}},
        {4, false, false, false, 7, {20, 30, 40, -1}},
        {4, true, true, true, 1, {-1}},
        {1, false, false, true, 4, {20, 25, 30, 30}},
        {1, true, true, false, 4, {20, 20, 25, 30}},
        {1, true, false, false, 2, {15, 20}},
    };
    const uint16_t W = 64;
    for (int level : vog_test::SimdLevels())
        for (const Case& c : cases) {
            auto info = vog_test::OutputInfo(W, 16, 1, 2, c.res);
            info.samplingMode = 256;
            info.dstRowBytes = 2 * W / c.res;
            Fmt f(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(level, true));
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            const size_t L = W;  // plane line 2j of W / 2 samples: chroma line j every W samples
            std::vector<uint16_t> y(W * 64, 200), cb(L * 20), cr(L * 20, 512);
            for (size_t i = 0; i < cb.size(); ++i) cb[i] = uint16_t(40 * (int(i / L) - 1 + 2));
            std::vector<uint8_t> out(2 * W * 20, kUntouched);
            Flags fl{false, c.phase, c.top, c.bottom};
            OutPutFormattingStruct o = Record(fl, 1);
            ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(reinterpret_cast<uint8_t*>(y.data()),
                                                                 reinterpret_cast<uint8_t*>(cb.data() + L),
                                                                 reinterpret_cast<uint8_t*>(cr.data() + L),
                                                                 out.data(), 0, c.n, &o));
            for (size_t r = 0; r < c.want.size(); ++r) {
                const int want = c.want[r] < 0 ? kUntouched : c.want[r];
                EXPECT_EQ(want, out[r * info.dstRowBytes]) << "res " << c.res << " n " << c.n << " row " << r;
            }
        }
}

// Lines wider than the fixed 1920-pixel scratch the correction once used,
// and planes sized exactly for the lines read: every pair is written from
// samples inside the line (a sanitizer run catches any read past it).
TEST(YuvUcharSemiPlanarConformance, ExactPlanesAndWideLinesAtEveryResolution) {
    for (uint16_t W : {40, 1000, 4000})
        for (uint32_t res : {1u, 2u, 4u}) {
            auto info = vog_test::OutputInfo(W, 16, 1, 1, res);
            info.colorConversion = 1;
            info.colorSpace = 4;
            info.dstRowBytes = 2 * W + 32;  // a gap after each line's pixels
            Fmt f(createOptDCTOutputFormatter_YUV_UCHAR(3, false));
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            const unsigned long n = 2;  // quarter resolution: one output line from source line 0
            const size_t pitch = res == 4 ? 2 * size_t(W) : 2 * size_t(W & ~15u);
            const size_t used = res == 4 ? W / 8 * 8 : W & ~15u;
            std::vector<uint8_t> y((res == 4 ? 0 : pitch) + used), c(y.size());
            std::mt19937 rng(W + res);
            for (auto* v : {&y, &c})
                for (auto& x : *v) x = uint8_t(rng());
            std::vector<uint8_t> out(2 * size_t(W) * 2 + 128, kUntouched);
            OutPutFormattingStruct o;
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), out.data(), 0, n, &o));
            const uint32_t pairs = res == 1 ? (W & ~15u) / 2 : res == 2 ? (W & ~15u) / 4 : W / 8;
            // The last pair of the first line, corrected by the scalar formula.
            const uint32_t p = pairs - 1, x0 = 2 * res * p, x1 = x0 + res;
            const auto k0 = yp::CorrectionOf(4, c[res * p * 2], c[res * p * 2 + 1]);
            const auto k1 = yp::CorrectionOf(4, c[x1 / 2 * 2], c[x1 / 2 * 2 + 1]);
            EXPECT_EQ(Clamp8(y[x0] - k0.dY), out[4 * p]) << W << " " << res;
            EXPECT_EQ(Clamp8(c[2 * res * p] + k0.dCb), out[4 * p + 1]);
            EXPECT_EQ(Clamp8(y[x1] - k1.dY), out[4 * p + 2]);
            EXPECT_EQ(kUntouched, out[4 * pairs]) << W << " " << res;
        }
}

// The 4:2:0 rows of the 10-bit class need a row sized at configuration: a
// failed allocation answers -4 there and from every 4:2:0 call, before any
// write, while the 4:2:2 lines still run.
TEST(YuvUchar10BitIn420Conformance, FailedRowAllocationAnswersMinus4) {
    auto info = vog_test::OutputInfo(64, 16);
    Fmt f(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(3, true));
    const auto previous = CDCTOutputFormatter::SetLineReallocForTest([](void*, std::size_t) -> void* { return nullptr; });
    const int32_t configured = f->OutputDataFormatSetParameters(&info);
    info.samplingMode = 256;
    const int32_t configured420 = [&] {
        Fmt g(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(3, true));
        return g->OutputDataFormatSetParameters(&info);
    }();
    Fmt g(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(3, true));
    g->OutputDataFormatSetParameters(&info);
    CDCTOutputFormatter::SetLineReallocForTest(previous);
    EXPECT_EQ(-4, configured);
    EXPECT_EQ(-4, configured420);
    std::vector<uint16_t> l(8 * 64, 500);
    uint8_t* p = reinterpret_cast<uint8_t*>(l.data());
    std::vector<uint8_t> out(8 * 128, kUntouched);
    EXPECT_EQ(0, f->ExtractInterleavedDataFromPlanarData(p, p, p, out.data(), 0, 1, nullptr));
    EXPECT_EQ(125, out[0]);
    std::fill(out.begin(), out.end(), kUntouched);
    OutPutFormattingStruct o;
    for (uint32_t res : {1u, 2u, 4u}) {
        g->resolution = res;
        EXPECT_EQ(-4, g->ExtractInterleavedDataFromPlanarData(p, p, p, out.data(), 0, 4, &o)) << res;
    }
    EXPECT_EQ(std::vector<uint8_t>(out.size(), kUntouched), out);
}

// Odd widths are refused before anything is written, in every mode and at
// every resolution of both paths.
TEST(YuvUcharSemiPlanarConformance, OddWidthRefusedBeforeAnyWrite) {
    for (uint32_t mode : {1u, 256u})
        for (uint32_t res : {1u, 2u, 4u}) {
            auto info = vog_test::OutputInfo(33, 16, 1, 1, res);
            info.samplingMode = mode;
            info.dstRowBytes = 80;
            Fmt f(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(3, true));
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            std::vector<uint16_t> planes(64 * 16, 300);
            uint8_t* p = reinterpret_cast<uint8_t*>(planes.data() + 64 * 4);
            std::vector<uint8_t> out(80 * 8, kUntouched);
            OutPutFormattingStruct o;
            EXPECT_EQ(-5, f->ExtractInterleavedDataFromMixedPlanarData(p, p, out.data(), 0, 4, &o));
            if (mode == 256) {
                EXPECT_EQ(-5, f->ExtractInterleavedDataFromPlanarData(p, p, p, out.data(), 0, 4, &o));
            }
            EXPECT_EQ(std::vector<uint8_t>(out.size(), kUntouched), out) << mode << " " << res;
        }
}


// ---- chroma pre-pass of the macroblock rows (sampling modes 8 and 32) ----

using vog_test::models::prepass::PrePassModel;

// The pass gives the model's samples for any 16-bit word, in every
// mode, resolution and edge flag, with the block offsets of layout types 7
// and 3, and touches nothing but the four chroma blocks of its macroblock
// (the next macroblock's words stay as they were).
TEST(YuvUcharChromaPrePassConformance, VectorPassEqualsTheModel) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    const uint16_t extremes[] = {0, 63, 64, 16383, 16384, 16320, 0x7FFF, 0x8000, 0xFFFF, 0xFFC0, 32};
    for (uint32_t layoutType : {7u, 3u}) {
        auto info = vog_test::OutputInfo(32, 16);
        info.blockLayoutType = layoutType;
        Formatter layout;
        layout.SetParameters(&info);
        for (int trial = 0; trial < 200; ++trial)
            for (uint32_t mode : {8u, 32u, 2u})
                for (uint32_t res : {1u, 2u, 4u, 3u})
                    for (bool edge : {false, true}) {
                        std::vector<uint16_t> mb(1024);
                        for (auto& v : mb) v = rng() % 4 == 0 ? extremes[rng() % 11] : uint16_t(rng());
                        std::vector<uint16_t> want = mb, got = mb;
                        PrePassModel(want.data(), layout.blockOffsets, mode, res, edge);
                        outwalk::ChromaPrePass(got.data(), layout.blockOffsets, mode, res, edge,
                                               outwalk::ChromaPrePassRule::TenBitRounding);
                        ASSERT_EQ(want, got) << "seed " << seed << " layout " << layoutType << " mode " << mode
                                             << " res " << res << " edge " << edge;
                        ASSERT_TRUE(std::equal(mb.begin() + 512, mb.end(), got.begin() + 512));
                    }
    }
}

// Worked values: Cr rows 10, 20, 30, 40 (8-bit terms) at half resolution
// give the Cr blocks 10, 15, 20, 25 and 30, 35, 40, 40, and Cb is rebuilt
// from the Cr lower block's rows; with the edge flag, each widened first
// half ends on its fourth sample, without it on the mean with the fifth.
TEST(YuvUcharChromaPrePassConformance, WorkedValues) {
    auto info = vog_test::OutputInfo(16, 16);
    Formatter layout;
    layout.SetParameters(&info);
    const uint16_t* bo = layout.blockOffsets;
    auto at = [&](std::vector<uint16_t>& mb, int entry, int i) -> uint16_t& { return mb[8 * bo[entry] + i]; };

    std::vector<uint16_t> mb(512, 0);
    const int cr[4] = {10, 20, 30, 40}, lower[4] = {100, 110, 120, 140};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) at(mb, 6, 4 * r + k) = uint16_t(cr[r] << 6 | 17), at(mb, 7, 4 * r + k) = uint16_t(lower[r] << 6);
    outwalk::ChromaPrePass(mb.data(), bo, 8, 2, false, outwalk::ChromaPrePassRule::TenBitRounding);
    const int wantCr[8] = {10, 15, 20, 25, 30, 35, 40, 40};
    const int wantCb[8] = {100, 100, 105, 110, 115, 120, 130, 140};
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(wantCr[r] << 6, at(mb, r < 4 ? 6 : 7, 4 * (r % 4) + k)) << "Cr row " << r;
            EXPECT_EQ(wantCb[r] << 6, at(mb, r < 4 ? 4 : 5, 4 * (r % 4) + k)) << "Cb row " << r;
        }

    for (bool edge : {false, true}) {
        std::vector<uint16_t> w(512, 0);
        // Cr upper row j holds 64 (8 j + k) in sample k: line 0 is row 0's first
        // four samples, then row 4's.
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k) at(w, 6, 8 * j + k) = uint16_t(64 * (8 * j + k));
        outwalk::ChromaPrePass(w.data(), bo, 32, 1, edge, outwalk::ChromaPrePassRule::TenBitRounding);
        const int g3 = 64 * 3, g4 = 64 * 32;  // line 0: samples 3 of row 0 and 0 of row 4
        EXPECT_EQ(edge ? g3 : ((g3 + g4 + 1) >> 1) & 0xFFC0, at(w, 6, 7)) << edge;
        EXPECT_EQ(g3, at(w, 6, 6));
        EXPECT_EQ(64 * 35, at(w, 7, 7));  // the second half repeats its last sample
        EXPECT_EQ(64 * 35, at(w, 7, 6));
    }
}

// Through the macroblock rows of both classes of the family, at every
// level, clamped and not: in modes 8 and 32 the first macroblock's chroma is
// rewritten as the model says (and nothing else of the row), and the output
// is what the reference class writes from the rewritten macroblocks in mode
// 1. Rows of one macroblock are exactly 1024 bytes (a pass reaching past
// them is caught by the sanitizers); a call of no macroblocks changes
// nothing.
TEST(YuvUcharChromaPrePassConformance, MacroblockRowsFollowTheModel) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    for (int level : vog_test::SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (bool tenBitIn : {false, true})
            for (bool clip : {false, true})
                for (uint32_t mode : {8u, 32u})
                    for (uint32_t res : {1u, 2u, 4u})
                        for (uint32_t count : {0u, 1u, 2u})
                            for (bool edge : {false, true}) {
                                auto info = vog_test::OutputInfo(uint16_t(16 * std::max(count, 1u)), 16, 1, 2, res);
                                info.samplingMode = mode;
                                Fmt f(tenBitIn ? createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(level, clip)
                                               : createOptDCTOutputFormatter_YUV_UCHAR(level, clip));
                                ASSERT_NE(nullptr, f);
                                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                                auto mbs = vog_test::Macroblocks422(std::max(count, 1u), [&](int, int, int, int) {
                                    return uint16_t(rng() % 8 == 0 ? (rng() % 2 ? 0 : 16383) : rng() % 16384);
                                });
                                std::vector<uint16_t> want = mbs;
                                if (count != 0) PrePassModel(want.data(), f->blockOffsets, mode, res, edge);
                                const size_t bytes = 64 * 16 * 2 + 64;
                                GuardedBuffer<uint8_t> got(bytes, kUntouched), expected(bytes, kUntouched);
                                OutPutFormattingStruct o;
                                o.splitChromaHalves = edge ? 1 : 0;
                                const std::string at = "level " + std::to_string(level) + " tenBitIn " +
                                                       std::to_string(tenBitIn) + " clip " + std::to_string(clip) +
                                                       " mode " + std::to_string(mode) + " res " +
                                                       std::to_string(res) + " count " + std::to_string(count) +
                                                       " edge " + std::to_string(edge) + " seed " + std::to_string(seed);
                                ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mbs.data()),
                                                                                 got.data(), 0, count, &o))
                                    << at;
                                EXPECT_EQ(want, mbs) << at;
                                // The reference class in mode 1 from the rewritten macroblocks (clamped:
                                // from samples limited to those of the codes 1..254).
                                info.samplingMode = 1;
                                CBaseDCTOutputFormatter_YUV_UCHAR twin;
                                ASSERT_EQ(0, twin.OutputDataFormatSetParameters(&info));
                                if (clip)
                                    for (auto& s : want) s = std::min<uint16_t>(std::max<uint16_t>(s, 32), 16287);
                                OutPutFormattingStruct o2;
                                ASSERT_EQ(0, twin.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(want.data()),
                                                                                   expected.data(), 0, count, &o2));
                                EXPECT_TRUE(got.GuardsIntact()) << at;
                                EXPECT_EQ(expected.Copy(), got.Copy()) << at;
                                if (HasFailure()) return;
                            }
    }
}

}  // namespace
