// The SIMD 2.14 RGB class's macroblock rows in sampling modes 8 (chroma
// heightened) and 32 (chroma widened): the first macroblock's chroma blocks
// are rebuilt in place before the row is converted as 4:2:2. A scalar model
// of the rebuild, written from its table, checks the samples left in the
// row and the pixels: a mode-8/32 row must write what a mode-1 row of the
// model's samples writes. Levels 3 and 4, full, half and quarter
// resolution, both block layouts, random and worst-case samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "OutputTestUtil.h"
#include "threads/CpuDetect.h"
#include "support/TestSupport.h"

namespace simd_output_rgb_2_14_chroma_rework_test {

using namespace vog;
using Formatter = std::unique_ptr<CDCTOutputFormatter>;

// ---- the model -------------------------------------------------------------

uint16_t Cut(uint32_t v) { return uint16_t(v >> 6 << 6); }
uint16_t Avg(uint32_t a, uint32_t b) { return uint16_t((a + b + 1) >> 1); }

// Half a block row: samples 0-3 (lo) or 4-7 (hi) of row r.
struct Half {
    int r;
    bool hi;
};
constexpr Half lo(int r) { return {r, false}; }
constexpr Half hi(int r) { return {r, true}; }
// One half of an output row: the mean of two halves (a half with itself: a copy).
struct Term {
    Half a, b;
};
constexpr Term C(Half h) { return {h, h}; }
constexpr Term M(Half a, Half b) { return {a, b}; }
// An output row: its first four samples, then its last four.
struct RowRule {
    Term first, second;
};

// Mode 8, full resolution: rows 0-7 of the first and the second block of a
// pair, from the old first block. The pair of Cr blocks takes the first
// table, the pair of Cb blocks the second.
const RowRule kCrUpper[8] = {
    {C(lo(0)), C(lo(4))},
    {C(lo(1)), C(lo(5))},
    {M(lo(0), lo(2)), M(lo(4), lo(6))},
    {M(lo(1), lo(3)), M(lo(5), lo(7))},
    {C(lo(2)), C(lo(6))},
    {C(lo(3)), C(lo(7))},
    {M(lo(2), hi(3)), M(lo(6), hi(7))},
    {M(hi(2), lo(3)), M(hi(6), lo(7))},
};
const RowRule kCrLower[8] = {
    {C(hi(3)), C(hi(7))},
    {C(hi(2)), C(hi(6))},
    {M(hi(1), hi(3)), M(hi(5), hi(7))},
    {M(hi(0), hi(2)), M(hi(4), hi(6))},
    {C(hi(1)), C(hi(5))},
    {C(hi(0)), C(hi(4))},
    {C(hi(1)), C(hi(5))},
    {C(hi(0)), C(hi(4))},
};
const RowRule kCbUpper[8] = {
    {C(lo(0)), C(lo(4))},
    {C(lo(1)), C(lo(5))},
    {C(lo(0)), C(lo(4))},
    {C(lo(1)), C(lo(5))},
    {M(lo(0), lo(2)), M(lo(4), lo(6))},
    {M(lo(1), lo(3)), M(lo(5), lo(7))},
    {C(lo(2)), C(lo(6))},
    {C(lo(3)), C(lo(7))},
};
const RowRule kCbLower[8] = {
    {M(lo(2), hi(3)), M(lo(6), hi(7))},
    {M(hi(2), lo(3)), M(hi(6), lo(7))},
    {C(hi(3)), C(hi(7))},
    {C(hi(2)), C(hi(6))},
    {M(hi(1), hi(3)), M(hi(5), hi(7))},
    {M(hi(0), hi(2)), M(hi(4), hi(6))},
    {C(hi(1)), C(hi(5))},
    {C(hi(0)), C(hi(4))},
};

void Heighten(const uint16_t* old, const RowRule* rules, uint16_t* out) {
    auto at = [&](Half h, int k) { return old[8 * h.r + (h.hi ? 4 : 0) + k]; };
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 4; ++k) {
            const Term& f = rules[r].first;
            const Term& s = rules[r].second;
            out[8 * r + k] = Cut(Avg(at(f.a, k), at(f.b, k)));
            out[8 * r + 4 + k] = Cut(Avg(at(s.a, k), at(s.b, k)));
        }
}

// Mode 32, full resolution: each of the eight vectors w of the old first
// block ((row r lo, row r + 4 lo) for r < 4, (row 3 - j hi, row 7 - j hi)
// for j < 4) becomes 16 samples w(i), mean(w(i), w(i + 1)), w(8) = w(7);
// with split halves w(3) is its own neighbour. The first 8 into row v of
// the first block, the last 8 into row v of the second.
void Widen(uint16_t* first, uint16_t* second, bool split) {
    uint16_t old[64];
    std::memcpy(old, first, sizeof old);
    for (int v = 0; v < 8; ++v) {
        uint16_t w[9];
        for (int k = 0; k < 4; ++k) {
            w[k] = v < 4 ? old[8 * v + k] : old[8 * (3 - (v - 4)) + 4 + k];
            w[4 + k] = v < 4 ? old[8 * (v + 4) + k] : old[8 * (7 - (v - 4)) + 4 + k];
        }
        w[8] = w[7];
        uint16_t o[16];
        for (int i = 0; i < 8; ++i) {
            const uint16_t next = split && i == 3 ? w[3] : w[i + 1];
            o[2 * i] = Cut(w[i]), o[2 * i + 1] = Cut(Avg(w[i], next));
        }
        std::memcpy(first + 8 * v, o, 16);
        std::memcpy(second + 8 * v, o + 8, 16);
    }
}

// The rebuild of one macroblock's chroma (blocks through blockOffsets 4-7).
void ModelRework(uint16_t* mb, const uint16_t* bo, uint32_t mode, uint32_t res, bool split) {
    uint16_t* cbT = mb + 8 * bo[4];
    uint16_t* cbB = mb + 8 * bo[5];
    uint16_t* crT = mb + 8 * bo[6];
    uint16_t* crB = mb + 8 * bo[7];
    if (mode == 32 && res == 1) {
        Widen(crT, crB, split);
        Widen(cbT, cbB, split);
    } else if (mode == 8 && res == 1) {
        uint16_t cr[64], cb[64];
        std::memcpy(cr, crT, sizeof cr);
        std::memcpy(cb, cbT, sizeof cb);
        Heighten(cr, kCrUpper, crT), Heighten(cr, kCrLower, crB);
        Heighten(cb, kCbUpper, cbT), Heighten(cb, kCbLower, cbB);
    } else if (mode == 8 && res == 2) {
        // At 8-bit precision: groups of four of the first two rows.
        uint16_t s[16], t[16];
        for (int i = 0; i < 16; ++i) s[i] = uint16_t(crT[i] >> 6), t[i] = uint16_t(crB[i] >> 6);
        auto put = [](uint16_t* row, const uint16_t* g0, const uint16_t* g0b, const uint16_t* g1, const uint16_t* g1b) {
            for (int k = 0; k < 4; ++k) row[k] = uint16_t(Avg(g0[k], g0b[k]) << 6), row[4 + k] = uint16_t(Avg(g1[k], g1b[k]) << 6);
        };
        const uint16_t *s0 = s, *s1 = s + 4, *s2 = s + 8, *s3 = s + 12;
        const uint16_t *t0 = t, *t1 = t + 4, *t2 = t + 8, *t3 = t + 12;
        put(crT, s0, s0, s0, s1), put(crT + 8, s1, s1, s1, s2);
        put(crB, s2, s2, s2, s3), put(crB + 8, s3, s3, s3, s3);
        put(cbT, t0, t0, t0, t0), put(cbT + 8, t0, t1, t1, t1);
        put(cbB, t1, t2, t2, t2), put(cbB + 8, t2, t3, t3, t3);
    } else if (mode == 8 && res == 4) {
        const uint32_t c0 = cbT[0] >> 6, c1 = cbT[1] >> 6, c2 = cbT[2] >> 6, c3 = cbT[3] >> 6;
        const uint32_t d0 = cbB[0] >> 6, d1 = cbB[1] >> 6, d2 = cbB[2] >> 6, d3 = cbB[3] >> 6;
        cbT[0] = uint16_t(Avg(c0, c2) << 6), cbT[1] = uint16_t(Avg(c1, c3) << 6);
        cbT[2] = uint16_t(c2 << 6), cbT[3] = uint16_t(c3 << 6);
        cbB[0] = cbB[2] = uint16_t(Avg(d0, d2) << 6);
        cbB[1] = cbB[3] = uint16_t(Avg(d1, d3) << 6);
    }
}

// ---- the cases -------------------------------------------------------------

enum class Fill { Random14, Random16, TwoLevel14, TwoLevel16, Top };
const Fill kFills[] = {Fill::Random14, Fill::Random16, Fill::TwoLevel14, Fill::TwoLevel16, Fill::Top};

std::vector<uint16_t> Samples(uint32_t mbCount, Fill fill, std::mt19937& rng) {
    return vog_test::Macroblocks422(mbCount, [&](int, int, int, int) -> uint16_t {
        switch (fill) {
            case Fill::Random14: return uint16_t(rng() % 16384);
            case Fill::Random16: return uint16_t(rng());
            case Fill::TwoLevel14: return rng() % 2 ? 16383 : 0;
            case Fill::TwoLevel16: return rng() % 2 ? 65535 : 0;
            case Fill::Top: return 65535;
        }
        return 0;
    });
}

FormatterInfo_t Info(uint16_t width, uint32_t mode, uint32_t order, uint32_t res, uint32_t layout) {
    auto info = vog_test::OutputInfo(width, 16, res == 1 ? 64 : 512, order, res, 1);
    info.samplingMode = mode;
    info.blockLayoutType = layout;
    return info;
}

struct Outcome {
    int32_t status;
    std::vector<uint16_t> samples;  // the row after the call
    std::vector<uint8_t> pixels;    // the client buffer
};

Outcome Convert(bool clamp, const FormatterInfo_t& info, std::vector<uint16_t> mb, uint32_t mbCount, bool width,
            const OutPutFormattingStruct& options) {
    Formatter f(createOptOutputFormatter_RGB_USHORT_2_14(0, clamp));
    EXPECT_EQ(0, f->OutputDataFormatSetParameters(&info));
    const size_t pitch = size_t(info.width) * 8;
    Outcome out{0, {}, std::vector<uint8_t>(pitch * 16 + 64, 0x5A)};
    OutPutFormattingStruct o = options;
    uint8_t* row = reinterpret_cast<uint8_t*>(mb.data());
    out.status = width ? f->ExtractInterleavedDataFromMBData2(row, out.pixels.data(), info.width, &o)
                       : f->ExtractInterleavedDataFromMBData(row, out.pixels.data(), 0, mbCount, &o);
    out.samples = std::move(mb);
    return out;
}

// A mode-8/32 row leaves the model's samples and writes what a mode-1 row of
// them writes, on both entries, at every resolution either mode reworks
// (and at those it does not), with split halves, a partial last row and
// rows of several macroblocks (only the first is rebuilt).
TEST(SimdRgb2_14ChromaRework, MatchesTheModelAtEveryResolution) {
    const uint32_t seed = vog_test::TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int level : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(level));
        for (uint32_t mode : {8u, 32u})
            for (uint32_t res : {1u, 2u, 4u})
                for (uint32_t layout : {7u, 3u})
                    for (Fill fill : kFills)
                        for (int variant = 0; variant < 4; ++variant) {
                            const bool clamp = variant % 2 == 1, split = variant == 1 || variant == 2;
                            const bool width = variant == 3, partial = variant == 2;
                            const uint32_t mbCount = variant == 0 ? 1 : 3;
                            const uint16_t W = uint16_t(16 * mbCount - (width ? 6 : 0));
                            const uint32_t order = variant == 1 ? 8 : 4;
                            const std::string at = "level " + std::to_string(level) + " mode " +
                                                   std::to_string(mode) + " res " + std::to_string(res) +
                                                   " layout " + std::to_string(layout) + " fill " +
                                                   std::to_string(int(fill)) + " variant " + std::to_string(variant);
                            auto info = Info(W, mode, order, res, layout);
                            if (partial) info.lines = 12;
                            OutPutFormattingStruct o;
                            o.splitChromaHalves = split ? 1 : 0;
                            o.lastRowPartial = partial ? 1 : 0;
                            const std::vector<uint16_t> mb = Samples(mbCount, fill, rng);
                            const Outcome got = Convert(clamp, info, mb, mbCount, width, o);

                            Formatter probe(createOptOutputFormatter_RGB_USHORT_2_14(0, clamp));
                            ASSERT_EQ(0, probe->OutputDataFormatSetParameters(&info));
                            std::vector<uint16_t> model = mb;
                            ModelRework(model.data(), probe->blockOffsets, mode, res, split);
                            auto plain = info;
                            plain.samplingMode = 1;
                            const Outcome want = Convert(clamp, plain, model, mbCount, width, o);

                            ASSERT_EQ(0, got.status) << at;
                            ASSERT_EQ(want.samples, got.samples) << at << ": samples left in the row";
                            ASSERT_EQ(want.pixels, got.pixels) << at << ": pixels";
                            const bool reworked = mode == 8 || res == 1;
                            if (reworked && fill == Fill::Random14) {
                                EXPECT_NE(mb, got.samples) << at << ": the row was not rebuilt";
                            }
                        }
    }
}

// The resampled road's class takes its macroblock rows from the 2.14 class:
// the same rebuild, the same pixels.
TEST(SimdRgb2_14ChromaRework, TheResampledRoadClassReworksAlike) {
    std::mt19937 rng(vog_test::TestSeed());
    for (bool clamp : {false, true})
        for (uint32_t mode : {8u, 32u}) {
            const auto info = Info(48, mode, 8, 1, 7);
            const std::vector<uint16_t> mb = Samples(3, Fill::Random14, rng);
            OutPutFormattingStruct o;
            std::vector<uint16_t> rows[2] = {mb, mb};
            std::vector<uint8_t> out[2];
            Formatter fs[2] = {Formatter(createOptOutputFormatter_RGB_USHORT_2_14(3, clamp)),
                               Formatter(createOptOutputFormatter_RGB_USHORT_2_14_10BitIn(3, clamp))};
            for (int k = 0; k < 2; ++k) {
                ASSERT_EQ(0, fs[k]->OutputDataFormatSetParameters(&info));
                out[k].assign(48 * 8 * 16, 0x5A);
                ASSERT_EQ(0, fs[k]->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(rows[k].data()),
                                                                     out[k].data(), 0, 3, &o));
            }
            EXPECT_NE(mb, rows[0]) << "mode " << mode;
            EXPECT_EQ(rows[0], rows[1]) << "mode " << mode;
            EXPECT_EQ(out[0], out[1]) << "mode " << mode;
        }
}

// Worked samples: a Cr block whose every row r holds r x 1000 + 64 x column
// heightens to the table's rows, the means rounded up and cut to a
// multiple of 64; widening takes the means of neighbours across the row.
TEST(SimdRgb2_14ChromaRework, WorkedRows) {
    auto run = [](uint32_t mode, bool split) {
        auto info = Info(16, mode, 4, 1, 7);
        auto mb = vog_test::Macroblocks422(1, [](int, int b, int r, int c) -> uint16_t {
            return b == 6 ? uint16_t(1000 * r + 64 * c + 7) : uint16_t(8192);
        });
        OutPutFormattingStruct o;
        o.splitChromaHalves = split ? 1 : 0;
        return Convert(false, info, mb, 1, false, o).samples;
    };
    const std::vector<uint16_t> h = run(8, false);
    auto cut = [](uint32_t v) { return uint16_t(v & ~63u); };
    // Row 0 of the upper Cr block: row 0 lo, then row 4 lo.
    EXPECT_EQ(cut(7), h[6 * 64 + 0]);
    EXPECT_EQ(cut(4007), h[6 * 64 + 4]);
    // Row 2: mean of rows 0 and 2 (1007 -> cut 960), of rows 4 and 6 (5007 -> 4992).
    EXPECT_EQ(cut((7 + 2007 + 1) / 2), h[6 * 64 + 16]);
    EXPECT_EQ(cut((4007 + 6007 + 1) / 2), h[6 * 64 + 20]);
    // Row 0 of the lower Cr block: row 3 hi, then row 7 hi.
    EXPECT_EQ(cut(3007 + 256), h[7 * 64 + 0]);
    EXPECT_EQ(cut(7007 + 256), h[7 * 64 + 4]);
    const std::vector<uint16_t> w = run(32, false), s = run(32, true);
    // Row 0 of the upper block: w = (row 0 lo, row 4 lo): w0, mean(w0, w1), w1, ...
    EXPECT_EQ(cut(7), w[6 * 64 + 0]);
    EXPECT_EQ(cut((7 + 71 + 1) / 2), w[6 * 64 + 1]);
    EXPECT_EQ(cut((199 + 4007 + 1) / 2), w[6 * 64 + 7]);  // w3 with w4
    EXPECT_EQ(cut(199), s[6 * 64 + 7]);                   // split halves: w3 alone
    EXPECT_EQ(cut(4007 + 192), w[7 * 64 + 6]);            // w7, then w7 again
    EXPECT_EQ(cut(4007 + 192), w[7 * 64 + 7]);
}

// Orders the class refuses answer 3 and leave the row as it was; orders
// without a layout still rebuild it and write nothing; an empty row and
// other modes and resolutions touch nothing.
TEST(SimdRgb2_14ChromaRework, WhenTheRowIsLeftAlone) {
    std::mt19937 rng(vog_test::TestSeed());
    const std::vector<uint16_t> mb = Samples(2, Fill::Random14, rng);
    const std::vector<uint8_t> clean(16 * 2 * 8 * 16 + 64, 0x5A);
    OutPutFormattingStruct o;
    Outcome r = Convert(false, Info(32, 8, 1, 1, 7), mb, 2, false, o);
    EXPECT_EQ(3, r.status);
    EXPECT_EQ(mb, r.samples);
    EXPECT_EQ(clean, r.pixels);
    r = Convert(false, Info(32, 8, 64, 1, 7), mb, 2, false, o);
    EXPECT_EQ(0, r.status);
    EXPECT_NE(mb, r.samples);
    EXPECT_EQ(clean, r.pixels);
    r = Convert(false, Info(32, 8, 4, 1, 7), mb, 0, false, o);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(mb, r.samples);
    for (uint32_t res : {2u, 4u}) {
        r = Convert(false, Info(32, 32, 4, res, 7), mb, 2, false, o);
        EXPECT_EQ(mb, r.samples) << "mode 32 resolution " << res;
    }
    for (uint32_t mode : {1u, 2u, 16u, 256u}) {
        r = Convert(false, Info(32, mode, 4, 1, 7), mb, 2, false, o);
        EXPECT_EQ(mb, r.samples) << "mode " << mode;
    }
}

}  // namespace
