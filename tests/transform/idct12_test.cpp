// 12-bit inverse transforms (SIMD only): worked values, and both SIMD
// levels against scalar models of their arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>

#include "transform/IdctTestUtil.h"
#include "transform/ZigZagTables.h"

namespace idct12_test {

using namespace idct_test;
using vog::createInverseDCT12Bit;

// Builds one Variant per entry of SimdLevels(), named "level" plus the level number, with its
// reference flag false and a factory that passes the requested resolution and that level to
// createInverseDCT12Bit, so each test below runs once per SIMD level.
std::vector<Variant> Levels12() {
    std::vector<Variant> v;
    for (int level : SimdLevels())
        v.push_back({"level" + std::to_string(level), false, level,
                     [level](DF_Resolution_t r) { return createInverseDCT12Bit(r, level); }});
    return v;
}

// ---- worked values ----------------------------------------------------------------

TEST(IDCT12FullRes, WorkedValues) {
    // A default Config is the full-resolution setup; in each case the number after the config is
    // the block's type, and type 0 must leave every output word unchanged.
    const Config full;
    // Traced through the full model: DC 1 pre-scales to (16384+1024)>>11 = 8, and the first pass
    // halves it to (8+1)>>1 = 4. The final step gives (4+16387)>>3 = 2048 on most rows but
    // (4+16388)>>3 = 2049 on rows 1 and 4, stored shifted left by two as 8192 and 8196.
    const std::vector<int> dc1 = {8192, 8196, 8192, 8192, 8196, 8192, 8192, 8192};
    // DC 3 pre-scales to 24 and halves to 12; (12+16387)>>3 = 2049, while rows 1 and 4 reach
    // (12+16388)>>3 = 2050.
    const std::vector<int> dc3 = {2049 << 2, 2050 << 2, 2049 << 2, 2049 << 2, 2050 << 2, 2049 << 2, 2049 << 2, 2049 << 2};
    // The other cases trace the same way. DC 100 becomes 800, then 400, then 2098, stored as 8392.
    // DC 4095 reaches 32760 and 16380, and (16380+16387)>>3 = 4095 is the clamp's top. DC -4096
    // ends at (-16384+16387)>>3 = 0. Larger magnitudes clamp to the same two ends.
    RunWorkedCases(Levels12(), {
                                   {"zero", full, 1, {}, Everywhere(8192)},
                                   {"DC 100", full, 1, {{0, 100}}, Everywhere(8392)},
                                   {"DC 1", full, 2, {{0, 1}}, ByRow(dc1)},
                                   {"DC 3", full, 4, {{0, 3}}, ByRow(dc3)},
                                   {"DC 4095", full, 1, {{0, 4095}}, Everywhere(4095 << 2)},
                                   {"DC 32767", full, 1, {{0, 32767}}, Everywhere(4095 << 2)},
                                   {"DC -4096", full, 1, {{0, -4096}}, Everywhere(0)},
                                   {"DC -32768", full, 1, {{0, -32768}}, Everywhere(0)},
                                   {"skipped", full, 0, {{0, 100}}, Everywhere(kUnchanged)},
                               });
}

TEST(IDCT12FullRes, FrequencyOrientation) {
    for (const Variant& v : Levels12()) {
        SCOPED_TRACE(v.name);
        // Horizontal frequency 1 (word 32) varies along each row, vertical frequency 1 (word 4) down each column.
        const auto across = RunBlock(v, {}, 1, {{32, 400}});
        const auto down = RunBlock(v, {}, 1, {{4, 400}});
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Every row of across equals its row 0, and every column of down equals its column
                // 0. The two results are transposes of each other, so both directions are
                // transformed alike.
                EXPECT_EQ(across[8 * y + x], across[x]);
                EXPECT_EQ(down[8 * y + x], down[8 * y]);
                EXPECT_EQ(across[8 * y + x], down[8 * x + y]);
                if (x > 0) {
                    // A positive frequency-1 coefficient must give strictly falling values from
                    // left to right along a row.
                    EXPECT_LT(across[x], across[x - 1]);
                }
            }
    }
}

TEST(IDCT12FullRes, WeightsAndInputOrders) {
    // Weight 8 acts as one: the full model multiplies each word by its weight and shifts right by
    // three, so (w×8)>>3 = w, and 16 doubles each word.
    static const uint16_t kEights[64] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
                                         8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
                                         8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    static const uint16_t kSixteens[64] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                           16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                           16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                           16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
    // Seeded from TestSeed, so a failing run can be repeated with the same blocks.
    std::mt19937 rng(TestSeed());
    for (const Variant& v : Levels12()) {
        SCOPED_TRACE(v.name);
        // Four transforms per level, all full resolution: unweighted, unit weights, doubling
        // weights, and natural input order.
        auto plain = Configured(v.make(DF_RES_FULL), DecoderInfo(1));
        DCTInfo_t weighted = DecoderInfo(1);
        weighted.weightMode = 1;
        weighted.lumaWeights = weighted.chromaWeights = kEights;
        auto unit = Configured(v.make(DF_RES_FULL), weighted);
        weighted.lumaWeights = weighted.chromaWeights = kSixteens;
        auto doubling = Configured(v.make(DF_RES_FULL), weighted);
        DCTInfo_t natural = DecoderInfo(1);
        natural.inputOrder = 1;
        auto transposed = Configured(v.make(DF_RES_FULL), natural);
        for (int trial = 0; trial < 20; ++trial) {
            GuardedBuffer working(64), scan(64), rowMajor(64), a(64), b(64), c(64);
            FillRandomBlock(rng, working.data(), BlockKind::kPicture, 4096);
            // Weighted input arrives in scan order, and scan word k is placed at IZigZag88[k].
            // Filling scan[z] from working[IZigZag88[z]] therefore makes the unit-weighted
            // transform see the same block as the plain one.
            for (int z = 0; z < 64; ++z) scan[z] = working[vog::IZigZag88[z]];
            // rowMajor is the same block rearranged through BitReversal for the natural-order
            // transform; all three outputs must match word for word.
            for (int i = 0; i < 64; ++i) rowMajor[i] = working[vog::BitReversal[i]];
            ASSERT_EQ(plain->InverseDCT(working.data(), a.data(), 1, kTypes422, nullptr), 0);
            ASSERT_EQ(unit->InverseDCT(scan.data(), b.data(), 1, kTypes422, nullptr), 0);
            ASSERT_EQ(transposed->InverseDCT(rowMajor.data(), c.data(), 1, kTypes422, nullptr), 0);
            EXPECT_EQ(FirstDifference(a.data(), b.data(), 64), -1) << "unit weights";
            EXPECT_EQ(FirstDifference(a.data(), c.data(), 64), -1) << "natural order";
        }
        // A weighted value beyond 16 bits saturates: 20000 x 2 acts as 32767.
        GuardedBuffer big(64), scanBig(64), a(64), b(64);
        // The plain transform gets 32767 directly at word 32. That is the saturated value the
        // doubled 20000 should become, since (20000×16)>>3 = 40000 lies above 32767.
        SetBlock(big.data(), {{32, 32767}});
        SetBlock(scanBig.data(), {{1, 20000}});  // scan position 1 is word 32
        ASSERT_EQ(plain->InverseDCT(big.data(), a.data(), 1, kTypes422, nullptr), 0);
        ASSERT_EQ(doubling->InverseDCT(scanBig.data(), b.data(), 1, kTypes422, nullptr), 0);
        EXPECT_EQ(a.Copy(), b.Copy());
    }
}

// In the full-resolution model, planar or signed output returns before any block is touched. Both
// flags are tried here, and the output, filled with -1, must stay all -1 across eight DC blocks.
TEST(IDCT12FullRes, PlanarAndSignedOutputStoreNothing) {
    for (const Variant& v : Levels12()) {
        for (int mode = 0; mode < 2; ++mode) {
            DCTInfo_t info = DecoderInfo(1);
            (mode == 0 ? info.planarOutput : info.signedOutput) = 1;
            auto t = Configured(v.make(DF_RES_FULL), info);
            GuardedBuffer in(64 * 8), out(64 * 8, -1);
            for (int b = 0; b < 8; ++b) SetBlock(in.data() + 64 * b, {{0, 100}});
            IDCTStruct pl;
            EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 8, kTypes422, &pl), 0);
            EXPECT_EQ(out.Copy(), std::vector<int16_t>(64 * 8, -1)) << v.name << " mode " << mode;
        }
    }
}

TEST(IDCT12HalfQuartRes, WorkedValues) {
    const Config half{2}, quarter{4};
    const Config halfFirst{2, 1, DF_FIELD_1_REDUCED}, halfSecond{2, 1, DF_FIELD_2_REDUCED};
    // Quarter-resolution luma fills two groups of eight words, each four values then four zeros,
    // so the 16 leading words are v four times, four zeros, v four times, four zeros.
    auto quarterLuma = [](int v) { return Leading({v, v, v, v, 0, 0, 0, 0, v, v, v, v, 0, 0, 0, 0}); };
    // Index 4 (vertical frequency 1): one value per line.
    std::vector<int> lines(8);
    {
        // The expected per-line values come from the first SIMD level itself. A half-resolution
        // frame pair stores four words per line in the order the comment gives, so all[4*i] is the
        // first word of the i-th stored line.
        const auto all = RunBlock(Levels12()[0], half, 1, {{4, 256}});
        for (int i = 0; i < 8; ++i) lines[i] = all[4 * i];  // stored 0, 2, 4, 6, 1, 3, 5, 7
        // Adjacent stored lines must differ, or the field cases below could pass with lines taken
        // from the wrong field.
        for (int i = 1; i < 8; ++i) ASSERT_NE(lines[i], lines[i - 1]);
    }
    // Expands each line value into four words: the half-resolution one-field layout of four lines
    // of four words.
    auto byLines = [](std::vector<int> values) {
        std::vector<int> w;
        for (int v : values) w.insert(w.end(), {v, v, v, v});
        return Leading(w);
    };
    // Traced through the reduced model: DC 1000 times 8 is 8000. Luma takes (8000×4096)>>16 = 500
    // and (2×500+4100)>>3 = 637; chroma takes (8000×16384)>>16 = 2000 and (2000+8200)>>4 = 637,
    // both stored shifted left by four. DC 4096 times 8 wraps to -32768, giving -2048 and
    // (-4096+4100)>>3 = 0. DC -4104 times 8 wraps to 32704, giving 2044 and 1023. The luma first
    // pass reads only input rows 0, 2, 4 and 6, while words 8, 25 and 63 lie in rows 1, 3 and 7.
    RunWorkedCases(Levels12(),
                   {
                       {"zero half luma", half, 1, {}, Leading(std::vector<int>(32, 8192))},
                       {"zero quarter luma", quarter, 1, {}, quarterLuma(8192)},
                       {"DC 1000 half luma", half, 1, {{0, 1000}}, Leading(std::vector<int>(32, 637 << 4))},
                       {"DC 1000 half chroma", half, 2, {{0, 1000}}, Leading(std::vector<int>(32, 637 << 4))},
                       {"DC 1000 quarter luma", quarter, 1, {{0, 1000}}, quarterLuma(637 << 4)},
                       {"DC 1000 quarter chroma", quarter, 2, {{0, 1000}}, Leading(std::vector<int>(16, 637 << 4))},
                       {"DC 4", half, 1, {{0, 4}}, Leading(std::vector<int>(32, 513 << 4))},
                       {"DC 8", half, 2, {{0, 8}}, Leading(std::vector<int>(32, 513 << 4))},
                       {"DC 12", half, 1, {{0, 12}}, Leading(std::vector<int>(32, 514 << 4))},
                       {"DC 4088", half, 2, {{0, 4088}}, Leading(std::vector<int>(32, 1023 << 4))},
                       {"DC 4096 wraps", half, 1, {{0, 4096}}, Leading(std::vector<int>(32, 0))},
                       {"DC -4104 wraps", half, 1, {{0, -4104}}, Leading(std::vector<int>(32, 1023 << 4))},
                       {"high horizontal frequencies ignored by luma", half, 1, {{8, 900}, {25, -700}, {63, 500}},
                        Leading(std::vector<int>(32, 8192))},
                       {"first field lines", halfFirst, 1, {{4, 256}}, byLines({lines[0], lines[1], lines[2], lines[3]})},
                       {"second field lines", halfSecond, 1, {{4, 256}}, byLines({lines[4], lines[5], lines[6], lines[7]})},
                       {"skipped", quarter, 0, {{0, 100}}, Everywhere(kUnchanged)},
                   });
}

// In the reduced model only type 1 is luma. Type 4 must therefore match type 2, and type 1 must
// differ once a high-frequency word is present.
TEST(IDCT12HalfQuartRes, FourFourFourBlocksTakeTheChromaPath) {
    for (const Variant& v : Levels12()) {
        for (uint32_t res : {2u, 4u}) {
            const auto chroma = RunBlock(v, {res}, 2, {{0, 50}, {8, 900}});
            EXPECT_EQ(RunBlock(v, {res}, 4, {{0, 50}, {8, 900}}), chroma);
            EXPECT_NE(RunBlock(v, {res}, 1, {{0, 50}, {8, 900}}), chroma);
        }
    }
}

// Quarter chroma stores columns 0 and 2 of two lines, then repeats each line's column-0 value
// twice. Words 4 and 5 thus copy word 0, and words 6 and 7 copy word 2, while the words at 32 and
// 4 make the stored values differ.
TEST(IDCT12HalfQuartRes, ChromaQuarterRepeatsColumnZero) {
    for (const Variant& v : Levels12()) {
        const auto w = RunBlock(v, {4}, 2, {{0, 100}, {32, 300}, {4, 200}});
        EXPECT_NE(w[0], w[1]);
        EXPECT_NE(w[0], w[2]);
        EXPECT_EQ(w[4], w[0]);
        EXPECT_EQ(w[5], w[0]);
        EXPECT_EQ(w[6], w[2]);
        EXPECT_EQ(w[7], w[2]);
    }
}

// With planeWidth 64, a luma plane line is 32 bytes at half resolution and 16 at quarter. Only
// block 0 is luma and the rest are skipped, so only its first n lines of n bytes may change; every
// other byte keeps the 0xFF fill.
TEST(IDCT12HalfQuartRes, PlanarBytes) {
    for (const Variant& v : Levels12()) {
        SCOPED_TRACE(v.name);
        for (uint32_t res : {2u, 4u}) {
            DCTInfo_t info = DecoderInfo(res, 1, DF_FIELD_1_REDUCED);
            info.planarOutput = 1;
            info.planeWidth = 64;
            auto t = Configured(v.make(DF_Resolution_t(res)), info);
            GuardedBuffer coefficients(64), planes(256, -1);
            // Half: DC 80 gives 130 everywhere; quarter: DC -100 gives the 8-bit mean 125, stored as 124.
            SetBlock(coefficients.data(), {{0, res == 2 ? 80 : -100}});
            // Half: 80×8 = 640, (640×4096)>>16 = 40, (80+4100)>>3 = 522 and (522<<4)>>6 = 130.
            // Quarter: -800 gives -50, (-100+4100)>>3 = 500 and 8000>>6 = 125, and the quarter
            // luma byte clears its low bit, giving 124.
            const uint8_t lumaOnly[8] = {1, 0, 0, 0, 0, 0, 0, 0};
            IDCTStruct pl;
            ASSERT_EQ(t->InverseDCT(coefficients.data(), planes.data(), 8, lumaOnly, &pl), 0);
            // Half writes four lines of four bytes, quarter two lines of two bytes.
            const int n = res == 2 ? 4 : 2, line = res == 2 ? 32 : 16;
            for (int r = 0; r < 8; ++r)
                for (int x = 0; x < line; ++x)
                    EXPECT_EQ(planes.bytes()[line * r + x], (r < n && x < n) ? (res == 2 ? 130 : 124) : 0xFF)
                        << "resolution " << res << " line " << r << " byte " << x;
            // The buffer's guard regions must still be intact after the planar writes.
            EXPECT_TRUE(planes.GuardsIntact());
        }
    }
}

// ---- scalar models --------------------------------------------------------------------

int Wrap16(long v) { return int16_t(uint16_t(uint64_t(v) & 0xFFFF)); }
// Keeps the low 32 bits as a signed value: the same two's-complement wrap Wrap16 applies to 16
// bits.
int Wrap32(long long v) { return int32_t(uint32_t(uint64_t(v) & 0xFFFFFFFFu)); }
// Sat16 clamps to the int16 range instead of wrapping; ClampTo clamps to any range.
int Sat16(long v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : int(v)); }
int ClampTo(long v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : int(v)); }
// Reverses the three bits of an index from 0 to 7 (1 = 001 becomes 100 = 4); the models use it to
// reorder natural-order input.
const int kRev[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Scalar model of the full-resolution SIMD transform. Each 32-bit step wraps, and the two
// butterfly passes differ only in where they halve before multiplying.
struct FullModel12 {
    // R multiplies with a 32-bit wrap, adds half of 2^s with another wrap, then shifts
    // arithmetically: R(100, 23170, 15) = (2317000+16384)>>15 = 71.
    static int R(int x, int c, int s) { return Wrap32(Wrap32(static_cast<long long>(x) * c) + (1LL << (s - 1))) >> s; }
    // The product that legal pictures take past 32 bits, taken exactly.
    static int RW(int x, int c, int s) { return int((static_cast<long long>(x) * c + (1LL << (s - 1))) >> s); }
    // A and S add and subtract with a wrap to 32 bits.
    static int A(int a, int b) { return Wrap32(static_cast<long long>(a) + b); }
    static int S(int a, int b) { return Wrap32(static_cast<long long>(a) - b); }

    // Butterfly A (first) or B (second) on p[0..7].
    static void Butterfly(const int* p, bool second, int* y) {
        // m2, m1 and m3 are sums scaled by 23170 at 2^15. e0/e1 with k0/k1 form the even half, and
        // a0/a1 with k2/k3 the odd half.
        const int m2 = R(A(p[2], p[3]), 23170, 15), m1 = R(A(p[5], p[6]), 23170, 15);
        const int t = A(p[4], p[6]);
        const int m3 = RW(A(A(p[5], p[7]), t), 23170, 15);
        const int e0 = A(p[0], p[1]), e1 = S(p[0], p[1]);
        // The second pass halves the sum first and multiplies at 2^14, which rounds differently
        // from the first pass's single product at 2^15. Only k0, k2, O0 and O1 differ this way.
        const int k0 = second ? R(A(p[2], m2) >> 1, 17734, 14) : R(A(p[2], m2), 17734, 15);
        const int k1 = R(S(p[2], m2), 21407, 14);
        const int a0 = A(p[4], m1), a1 = S(p[4], m1);
        const int k2 = second ? R(A(t, m3) >> 1, 17734, 14) : R(A(t, m3), 17734, 15);
        const int k3 = R(S(t, m3), 21407, 14);
        const int E0 = A(e0, k0), E3 = S(e0, k0), E1 = A(e1, k1), E2 = S(e1, k1);
        const int O0 = second ? R(A(a0, k2) >> 1, 16705, 14) : R(A(a0, k2), 16705, 15);
        const int O3 = R(S(a0, k2), 20995, 13);
        const int O1 = second ? R(A(a1, k3) >> 1, 19705, 14) : R(A(a1, k3), 19705, 15);
        const int O2 = R(S(a1, k3), 29490, 15);
        // Outputs pair up as sum and difference: y[k] and y[7-k] share the same E and O terms.
        y[0] = A(E0, O0);
        y[7] = S(E0, O0);
        y[1] = A(E1, O1);
        y[6] = S(E1, O1);
        y[2] = A(E2, O2);
        y[5] = S(E2, O2);
        y[3] = A(E3, O3);
        y[4] = S(E3, O3);
    }

    // Returns without writing when planarOutput or signedOutput is set. Otherwise each block whose
    // type entry, indexed modulo blocksPerMB, is nonzero is written to out, and skipped blocks
    // keep their earlier contents.
    static void Call(const DCTInfo_t& c, const int16_t* in, int blocks, const uint8_t* types, int16_t* out) {
        if (c.planarOutput == 1 || c.signedOutput == 1) return;
        for (int i = 0; i < blocks; ++i) {
            if (types[i % c.blocksPerMB] == 0) continue;
            int w[64];
            for (int k = 0; k < 64; ++k) w[k] = in[64 * i + k];
            if (c.weightMode == 1) {
                // The luma table is chosen when types[0] is 4, or when the block's type indexed
                // modulo 8 is 1; every other block uses the chroma table.
                const bool luma = types[0] == 4 || types[i % 8] == 1;
                const uint16_t* table = luma ? c.lumaWeights : c.chromaWeights;
                int m[64];
                // Each scan-order word k is multiplied by its weight, shifted right by three,
                // saturated and stored at IZigZag88[k]. Weight 24 triples a value, and weight 8
                // keeps it.
                for (int k = 0; k < 64; ++k) m[vog::IZigZag88[k]] = Sat16((long(w[k]) * int16_t(table[k])) >> 3);
                for (int k = 0; k < 64; ++k) w[k] = m[k];
            }
            if (c.inputOrder == 1) {
                int m[64];
                for (int r = 0; r < 8; ++r)
                    for (int col = 0; col < 8; ++col) m[8 * kRev[col] + kRev[r]] = w[8 * r + col];
                for (int k = 0; k < 64; ++k) w[k] = m[k];
            }
            for (int r = 0; r < 8; ++r)
                for (int col = 0; col < 8; ++col) {
                    // Pre-scale weights are 16384 for the top-left 2×2, 32767 for the lower-right
                    // 6×6 and 23168 elsewhere, each applied as (w×W+1024)>>11; DC 100 becomes
                    // (1638400+1024)>>11 = 800.
                    const int W = (r < 2 && col < 2) ? 16384 : (r >= 2 && col >= 2 ? 32767 : 23168);
                    w[8 * r + col] = (w[8 * r + col] * W + 1024) >> 11;
                }
            int G[8][8];  // G[column][k]
            // The first pass runs down each column and keeps its eight results in G[column][k],
            // rounded, halved and saturated to 16 bits: the values carried between the passes.
            for (int col = 0; col < 8; ++col) {
                int p[8], y[8];
                for (int r = 0; r < 8; ++r) p[r] = w[8 * r + col];
                Butterfly(p, false, y);
                for (int k = 0; k < 8; ++k) G[col][k] = Sat16(A(y[k], 1) >> 1);
            }
            for (int k = 0; k < 8; ++k) {
                int g[8], z[8];
                for (int col = 0; col < 8; ++col) g[col] = G[col][k];
                // The second pass runs across the eight G values for each k; its result m becomes
                // output row m, column k.
                Butterfly(g, true, z);
                for (int m = 0; m < 8; ++m) {
                    // Adds 16388 on rows 1 and 4 and 16387 elsewhere, shifts by three, clamps to
                    // 0..4095 and stores the value shifted left by two. Zero input gives 16387>>3
                    // = 2048, stored as 8192.
                    const int s = ClampTo(A(z[m], (m == 1 || m == 4) ? 16388 : 16387) >> 3, 0, 4095);
                    out[64 * i + 8 * m + k] = int16_t(s << 2);
                }
            }
        }
    }
};

// Scalar model of the half and quarter resolution SIMD transform in 16-bit lanes: every sum wraps
// with Wrap16, and every product keeps only its high half.
struct ReducedModel12 {
    // Signed 16×16 high product: MH(8000, 4096) = 32768000>>16 = 500.
    static int MH(int a, int c) { return int((long(int16_t(a)) * int16_t(c)) >> 16); }
    // High product of x (16 bits) and c x 2^p: the pre-shift does not wrap.
    static int MHW(int x, int c, int p) { return Wrap16((long(int16_t(x)) * (long(c) << p)) >> 16); }
    // The six product forms.
    static int Q15a(int x, int c) { return MHW(x, c, 1); }
    // The product forms differ in where low bits are lost: Q15a(5, 23170) = (5×46340)>>16 = 3,
    // while Q15b(5, 23170) = 2×((5×23170)>>16) = 2. The Q14 and Q13 forms scale the same products
    // by 2 or 4 more.
    static int Q15b(int x, int c) { return Wrap16(2 * MH(x, c)); }
    static int Q14a(int x, int c) { return Wrap16(2 * MHW(x, c, 1)); }
    static int Q14b(int x, int c) { return Wrap16(4 * MH(x, c)); }
    static int Q13a(int x, int c) { return Wrap16(4 * MHW(x, c, 1)); }
    static int Q13c(int x, int c) { return Wrap16(2 * MHW(x, c, 2)); }
    // Rounds half up: Avg(3, 4) = 4.
    static int Avg(int a, int b) { return (a + b + 1) >> 1; }

    // z[line][x] of one block.
    static void Transform(const int X[8][8], bool luma, int z[8][4]) {
        // Luma first-pass scales for input rows 0, 2, 4 and 6; the second entry of each pair is
        // used for columns 2 and up.
        static const int L[4][2] = {{4096, 5792}, {4095, 5791}, {5792, 8191}, {5792, 8191}};
        int Y[8][4];
        // First pass: each column c of X folds its eight values into four, Y[c][0..3]. Luma reads
        // only rows 0, 2, 4 and 6. Chroma pre-scales all eight through MH with weights like the
        // full model's, 32764 in place of 32767, and folds the odd terms into the four outputs.
        for (int c = 0; c < 8; ++c) {
            const int hi = c < 2 ? 0 : 1;
            if (luma) {
                const int p0 = MH(X[0][c], L[0][hi]), p1 = MH(X[2][c], L[1][hi]);
                const int p2 = MH(X[4][c], L[2][hi]), p3 = MH(X[6][c], L[3][hi]);
                const int m = Q15a(Wrap16(p2 + p3), 23170);
                const int k0 = Q15a(Wrap16(p2 + m), 17734), k1 = Q14a(Wrap16(p2 - m), 21407);
                const int e0 = Wrap16(p0 + p1), e1 = Wrap16(p0 - p1);
                Y[c][0] = Wrap16(e0 + k0);
                Y[c][1] = Wrap16(e1 + k1);
                Y[c][2] = Wrap16(e1 - k1);
                Y[c][3] = Wrap16(e0 - k0);
            } else {
                int p[8];
                for (int r = 0; r < 8; ++r) {
                    const int W = (r < 2 && c < 2) ? 16384 : (r >= 2 && c >= 2 ? 32764 : 23168);
                    p[r] = MH(X[r][c], W);
                }
                const int m2 = Q15a(Wrap16(p[2] + p[3]), 23170);
                const int k0 = Q15a(Wrap16(p[2] + m2), 17734), k1 = Q14a(Wrap16(p[2] - m2), 21407);
                const int m1 = Q15a(Wrap16(p[5] + p[6]), 23170), t = Wrap16(p[4] + p[6]);
                const int m3 = Q15a(Wrap16(p[5] + p[7] + t), 23170);
                const int k2 = Q15b(Wrap16(t + m3), 17734), k3 = Q14a(Wrap16(t - m3), 21407);
                const int a0 = Wrap16(p[4] + m1), a1 = Wrap16(p[4] - m1);
                const int O0 = Q14b(Wrap16(a0 + k2), 8352), O1 = Q14b(Wrap16(a1 + k3), 9852);
                const int O2 = Q14a(Wrap16(a1 - k3), 14745), O3 = Q13c(Wrap16(a0 - k2), 20995);
                const int e0 = Wrap16(p[0] + p[1]), e1 = Wrap16(p[0] - p[1]);
                Y[c][0] = Wrap16(e0 + k0 + O0);
                Y[c][1] = Wrap16(e1 - k1 + O2);
                Y[c][2] = Wrap16(e0 - k0 - O3);
                Y[c][3] = Wrap16(e1 + k1 - O1);
            }
        }
        // Second pass: for each of the four x, the eight Y[c][x] give eight lines. Luma and chroma
        // differ only in the product forms, and v is wrapped to 16 bits when stored.
        for (int x = 0; x < 4; ++x) {
            int g[8];
            for (int c = 0; c < 8; ++c) g[c] = Y[c][x];
            const int m2 = Q15a(Wrap16(g[2] + g[3]), 23170), m1 = Q15a(Wrap16(g[5] + g[6]), 23170);
            const int t = Wrap16(g[4] + g[6]);
            const int sum = Wrap16(g[5] + g[7] + t);
            const int m3 = luma ? Q15a(sum, 23170) : Q15b(sum, 23170);
            const int k0 = luma ? Q15a(Wrap16(g[2] + m2), 17734) : Q15b(Wrap16(g[2] + m2), 17734);
            const int k1 = Q14a(Wrap16(g[2] - m2), 21407);
            const int k2 = luma ? Q15a(Wrap16(t + m3), 17734) : Q15b(Wrap16(t + m3), 17734);
            const int k3 = Q14a(Wrap16(t - m3), 21407);
            const int a0 = Wrap16(g[4] + m1), a1 = Wrap16(g[4] - m1);
            int O0, O1, O2;
            if (luma) {
                O0 = Q14a(Wrap16(a0 + k2), 8352), O1 = Q14a(Wrap16(a1 + k3), 9852), O2 = Q14a(Wrap16(a1 - k3), 14745);
            } else {
                O0 = Q14b(Wrap16(a0 + k2), 8352), O1 = Q14b(Wrap16(a1 + k3), 9852), O2 = Q14b(Wrap16(a1 - k3), 14745);
            }
            const int O3 = Q13a(Wrap16(a0 - k2), 20995);
            const int E0 = Wrap16(g[0] + g[1] + k0), E3 = Wrap16(g[0] + g[1] - k0);
            const int E1 = Wrap16(g[0] - g[1] + k1), E2 = Wrap16(g[0] - g[1] - k1);
            const int v[8] = {E0 + O0, E1 + O1, E2 + O2, E3 + O3, E3 - O3, E2 - O2, E1 - O1, E0 - O0};
            for (int y = 0; y < 8; ++y) z[y][x] = Wrap16(v[y]);
        }
    }

    // Writes each nonzero-typed block, with types indexed modulo 8, into its own 64-word slot; in
    // planar mode it writes bytes at plane offsets instead. Only type 1 is luma.
    static void Call(const DCTInfo_t& c, const IDCTStruct& pl, const int16_t* in, int blocks,
                     const uint8_t* types, int16_t* out) {
        // Resolution 2 is half; any other value, 3 included, takes the quarter-resolution paths.
        const bool half = c.resolution == 2, one = c.onePicture != 0;
        const bool expanded = c.signedOutput == 1, planar = c.planarOutput == 1 && !expanded;
        const bool interleave = pl.fieldInterleave == 1;
        const int p = (c.fieldLayout == 0x10 || c.fieldLayout == 0x200) ? 0
                      : (c.fieldLayout == 0x20 || c.fieldLayout == 0x400) ? 1
                                                                           : -1;
        for (int i = 0; i < blocks; ++i) {
            const uint8_t t = types[i % 8];
            if (t == 0) continue;
            const bool luma = t == 1;
            int X[8][8];
            for (int k = 0; k < 64; ++k) {
                int pos = k, u;
                // Weighted input is multiplied by the full weight and saturated, with no shift,
                // then placed at IZigZag88[k]. Unweighted input is multiplied by 8 with a 16-bit
                // wrap and may be reordered for natural order. Weight 8 thus matches the
                // unweighted scale except where the product saturates instead of wrapping.
                if (c.weightMode == 1) {
                    pos = vog::IZigZag88[k];
                    u = Sat16(long(in[64 * i + k]) * int16_t((luma ? c.lumaWeights : c.chromaWeights)[k]));
                } else {
                    if (c.inputOrder == 1) pos = 8 * kRev[k % 8] + kRev[k / 8];
                    u = Wrap16(8 * in[64 * i + k]);
                }
                X[pos / 8][pos % 8] = u;
            }
            int z[8][4];
            Transform(X, luma, z);
            int16_t* slot = out + 64 * i;

            // Signed output: chroma stores every line, (z+8)>>4 duplicated into two adjacent words
            // per x. Luma stores only the lines of field p and leaves the other words as they
            // were, and writes nothing when p is -1.
            if (expanded) {
                for (int y = 0; y < 8; ++y) {
                    if (!luma) {
                        for (int x = 0; x < 4; ++x)
                            slot[8 * y + 2 * x] = slot[8 * y + 2 * x + 1] = int16_t(Wrap16(z[y][x] + 8) >> 4);
                    }
                }
                if (!luma || p < 0) continue;
                // u scales z by 2/8 with rounding, where the chroma value uses 1/16.
                auto u = [&](int y, int x) { return Wrap16(Wrap16(2 * z[y][x]) + 8) >> 3; };
                if (half) {
                    for (int y = p; y < 8; y += 2)
                        for (int x = 0; x < 4; ++x) slot[8 * y + 2 * x] = slot[8 * y + 2 * x + 1] = int16_t(u(y, x));
                } else {
                    // Quarter luma takes lines p and p+4, averages a 2×2 square of u over lines y
                    // and y+2, and repeats the result in four words.
                    for (int y = p; y < 8; y += 4)
                        for (int col = 0; col < 2; ++col) {
                            const int q = Avg(Avg(u(y, 2 * col), u(y + 2, 2 * col)),
                                              Avg(u(y, 2 * col + 1), u(y + 2, 2 * col + 1)));
                            for (int r = 0; r < 4; ++r) slot[8 * y + 4 * col + r] = int16_t(q);
                        }
                }
                continue;
            }

            // Each value becomes a 10-bit number clamped to 0..1023: luma (2z+4100)>>3, chroma
            // (z+8200)>>4. S shifts it left by four.
            int s[8][4];
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 4; ++x)
                    s[y][x] = luma ? ClampTo(Wrap16(Wrap16(2 * z[y][x]) + 4100) >> 3, 0, 1023)
                                   : ClampTo(Wrap16(z[y][x] + 8200) >> 4, 0, 1023);
            auto S = [&](int y, int x) { return s[y][x] << 4; };
            // A(a, b, col): vertical pairs halved, horizontal neighbours averaged.
            auto A = [&](int a, int b, int col, bool eightBit) {
                // With eightBit set, each S value is reduced to eight bits (S>>6) before
                // averaging, so rounding happens at 8-bit precision.
                auto V = [&](int y, int x) { return eightBit ? S(y, x) >> 6 : S(y, x); };
                // Example: values 100, 101 on line a and 102, 103 on line b give h0 = 101, h1 =
                // 102 and a result of (101+102+1)>>1 = 102.
                const int h0 = (V(a, 2 * col) + V(b, 2 * col)) >> 1, h1 = (V(a, 2 * col + 1) + V(b, 2 * col + 1)) >> 1;
                return (h0 + h1 + 1) >> 1;
            };

            if (planar) {
                // Luma plane lines are W/2 bytes at half resolution and W/4 at quarter, chroma
                // lines half that, with Hn lines per plane. C1 and C2 start the two chroma planes
                // after the luma plane, offset by half the macroblock offset.
                const long W = c.planeWidth, H = c.linesPerMB, o = pl.mbOffset;
                const long Lw = W / (half ? 2 : 4), Lc = W / (half ? 4 : 8), Hn = H / (half ? 2 : 4);
                const long C1 = (o >> 1) + Lw * Hn, C2 = C1 + Lc * Hn, d = half ? 4 : 2;
                const bool band = pl.singleBand == 1;
                // Blocks 0–3 are the luma quadrants: side by side, d bytes apart, in single-band
                // mode, otherwise two over two with the lower pair d lines down. Blocks 4 and 5 go
                // to C2, and blocks 6 and 7 to C1. With W = 64 at half resolution and offset 16,
                // Lw = 32 and d = 4, so block 1 starts at byte 20 and block 2 at 16 + 4×32 = 144.
                const long dest[8] = {o,  o + d,         band ? o + 2 * d : o + d * Lw, band ? o + 3 * d : o + d * Lw + d,
                                      C2, band ? C2 + d : C2 + d * Lc, C1,              band ? C1 + d : C1 + d * Lc};
                const long pitch = (i % 8) < 4 ? Lw : Lc;
                uint8_t* base = reinterpret_cast<uint8_t*>(out);
                for (int r = 0; r < (half ? 4 : 2); ++r) {
                    uint8_t* dst = base + dest[i % 8] + r * pitch;
                    if (half) {
                        // Half resolution stores lines p, p+2, p+4 and p+6 of field p as four
                        // bytes each, S>>6.
                        for (int x = 0; x < 4; ++x) dst[x] = uint8_t(S(p + 2 * r, x) >> 6);
                    } else {
                        const int a = p + 4 * r;
                        for (int col = 0; col < 2; ++col)
                            dst[col] = uint8_t(luma ? A(a, a + 2, col, true) & ~1 : S(a, 2 * col) >> 6);
                    }
                }
                continue;
            }

            if (half) {
                std::vector<int> order = {0, 2, 4, 6, 1, 3, 5, 7};
                // A frame pair stores all eight lines, even lines first, in 32 words. One picture
                // without interleave stores only the four lines of field p, in 16 words.
                if (one && !interleave) order = {p, p + 2, p + 4, p + 6};
                for (size_t r = 0; r < order.size(); ++r)
                    for (int x = 0; x < 4; ++x) slot[4 * r + x] = int16_t(S(order[r], x));
                continue;
            }
            auto write = [&](int16_t* g, std::vector<int> w) {
                for (int k = 0; k < 8; ++k) g[k] = int16_t(w[k]);
            };
            if (interleave) {
                for (int gi = 0; gi < 2; ++gi) {
                    const int a = 4 * gi;
                    if (luma) {
                        auto B = [&](int l1, int l2, int col) {
                            auto h = [&](int x) { return ((s[l1][x] + s[l2][x] + 1) >> 1) >> 2; };
                            return ((h(2 * col) + h(2 * col + 1) + 1) >> 1) << 6;
                        };
                        write(slot + 8 * gi, {B(a, a + 1, 0), B(a, a + 1, 1), B(a + 2, a + 3, 0), B(a + 2, a + 3, 1), 0, 0, 0, 0});
                    } else {
                        write(slot + 8 * gi, {S(a, 0), S(a, 2), S(a + 2, 0), S(a + 2, 2), 0, 0, 0, 0});
                    }
                }
                continue;
            }
            // One picture stores a single group, the four lines of field p; otherwise two groups,
            // lines {0,1,4,5} and {2,3,6,7}, each in eight words.
            std::vector<std::array<int, 4>> groups;
            if (one)
                groups = {{p, p + 2, p + 4, p + 6}};
            else
                groups = {{0, 1, 4, 5}, {2, 3, 6, 7}};
            for (size_t gi = 0; gi < groups.size(); ++gi) {
                const auto& g = groups[gi];
                if (luma) {
                    const int k = one ? 6 : 0;  // one picture: 8-bit values, stored shifted back
                    write(slot + 8 * gi, {A(g[0], g[1], 0, one) << k, A(g[0], g[1], 1, one) << k,
                                          A(g[2], g[3], 0, one) << k, A(g[2], g[3], 1, one) << k, 0, 0, 0, 0});
                } else {
                    // Chroma stores columns 0 and 2 of the group's first and third lines, then
                    // repeats each line's column-0 value twice in the last four words.
                    write(slot + 8 * gi, {S(g[0], 0), S(g[0], 2), S(g[2], 0), S(g[2], 2), S(g[0], 0), S(g[0], 0),
                                          S(g[2], 0), S(g[2], 0)});
                }
            }
        }
    }
};

// One configuration for a model comparison: apply edits the decoder info and the per-call struct,
// and types gives the block types passed to both the transform and the model.
struct ModelMode {
    std::string name;
    std::function<void(DCTInfo_t&, IDCTStruct&)> apply;
    const uint8_t* types = kTypes422;
};

// Luma weights rise by one per scan position, from 8 (unity in the full model) to 71, so each
// position gets a different scale.
const uint16_t kRampWeights[64] = {8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                   24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                                   40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
                                   56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71};
// Flat chroma weight 24: three times unity in the full model.
const uint16_t kFlatWeights[64] = {24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
                                   24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
                                   24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
                                   24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24};
// Twelve types for 4:4:4 macroblocks. The zeros at blocks 1, 6 and 10 must leave those slots
// untouched, and types 3 to 6 reach the non-luma branches.
const uint8_t kWithSkips[12] = {1, 0, 1, 1, 2, 2, 0, 3, 4, 5, 0, 6};

// One table-driven test per SIMD class, both levels, random and extreme blocks.
void RunAgainstModel(bool full, const std::vector<ModelMode>& modes) {
    // The seed is printed with every failure so the same blocks can be drawn again.
    const uint32_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Four kinds of coefficient block, six trials each, for every mode and level.
    const BlockKind kinds[] = {BlockKind::kPicture, BlockKind::kDense, BlockKind::kExtreme, BlockKind::kSparseMax};
    for (const Variant& v : Levels12()) {
        for (const ModelMode& mode : modes) {
            SCOPED_TRACE(v.name + " " + mode.name);
            DCTInfo_t info = DecoderInfo(full ? 1 : 2);
            IDCTStruct pl;
            mode.apply(info, pl);
            auto t = Configured(v.make(DF_Resolution_t(info.resolution)), info);
            // Planar runs use eight blocks, one per slot in the model's destination table, and
            // 1024 output words; other runs use twelve blocks of 64 words.
            const int blocks = info.planarOutput == 1 ? 8 : 12;
            const size_t outWords = info.planarOutput == 1 ? 1024 : 64 * blocks;
            for (BlockKind kind : kinds) {
                for (int trial = 0; trial < 6; ++trial) {
                    GuardedBuffer in(64 * blocks), out(outWords);
                    for (int b = 0; b < blocks; ++b) FillRandomBlock(rng, in.data() + 64 * b, kind, 8192);
                    // The output starts random and expected is copied from it, so words a mode
                    // does not write must stay exactly as they were.
                    for (size_t i = 0; i < outWords; ++i) out[i] = int16_t(rng());
                    std::vector<int16_t> expected = out.Copy();
                    // The model fills expected while the SIMD class fills out; the first differing
                    // word and both of its values are reported.
                    if (full)
                        FullModel12::Call(info, in.data(), blocks, mode.types, expected.data());
                    else
                        ReducedModel12::Call(info, pl, in.data(), blocks, mode.types, expected.data());
                    ASSERT_EQ(t->InverseDCT(in.data(), out.data(), blocks, mode.types, &pl), 0);
                    const long diff = FirstDifference(out.data(), expected.data(), outWords);
                    ASSERT_EQ(diff, -1) << "kind " << int(kind) << " word " << diff << ": " << out[diff] << " vs "
                                        << expected[diff];
                    ASSERT_TRUE(in.GuardsIntact() && out.GuardsIntact());
                }
            }
        }
    }
}

// Full-resolution modes: plain 4:2:2, 4:4:4 with skipped blocks, weights in 4:4:4 and 4:2:2,
// natural order, and weights with natural order. In that last mode the full model applies the scan
// placement and then the natural-order reordering.
TEST(IDCT12Simd, FullResMatchesModel) {
    RunAgainstModel(true, {
                              {"decoder", [](DCTInfo_t&, IDCTStruct&) {}},
                              {"4:4:4 with skips", [](DCTInfo_t& i, IDCTStruct&) { i.blocksPerMB = 12; }, kWithSkips},
                              {"4:4:4 weights", [](DCTInfo_t& i, IDCTStruct&) {
                                   i.blocksPerMB = 12; i.weightMode = 1;
                                   i.lumaWeights = kRampWeights; i.chromaWeights = kFlatWeights; }, kTypes444},
                              {"weights", [](DCTInfo_t& i, IDCTStruct&) {
                                   i.weightMode = 1; i.lumaWeights = kRampWeights; i.chromaWeights = kFlatWeights; }},
                              {"natural order", [](DCTInfo_t& i, IDCTStruct&) { i.inputOrder = 1; }},
                              {"weights and natural order", [](DCTInfo_t& i, IDCTStruct&) {
                                   i.inputOrder = 1; i.weightMode = 1;
                                   i.lumaWeights = kRampWeights; i.chromaWeights = kFlatWeights; }},
                          });
}

TEST(IDCT12Simd, HalfQuartResMatchesModel) {
    std::vector<ModelMode> modes;
    // Resolutions 2, 3 and 4; the reduced model treats 3 like 4.
    for (uint32_t res : {2u, 3u, 4u}) {
        const std::string r = "res" + std::to_string(res) + " ";
        modes.push_back({r + "frame pair", [=](DCTInfo_t& i, IDCTStruct&) { i.resolution = res; }});
        modes.push_back({r + "4:4:4 with skips", [=](DCTInfo_t& i, IDCTStruct&) {
                             i.resolution = res; i.blocksPerMB = 12; }, kWithSkips});
        for (uint32_t layout : {0x10u, 0x20u, 0x200u, 0x400u}) {
            const std::string l = " layout " + std::to_string(layout);
            modes.push_back({r + "one picture" + l, [=](DCTInfo_t& i, IDCTStruct&) {
                                 i.resolution = res; i.onePicture = 1; i.fieldLayout = layout; }});
            modes.push_back({r + "expanded" + l, [=](DCTInfo_t& i, IDCTStruct&) {
                                 i.resolution = res; i.signedOutput = 1; i.fieldLayout = layout; }});
            modes.push_back({r + "planar" + l, [=](DCTInfo_t& i, IDCTStruct& p) {
                                 i.resolution = res; i.onePicture = 1; i.fieldLayout = layout;
                                 // Offsets of 16 and 8 move block 0 away from byte 0 of the luma
                                 // plane, so the destinations must include mbOffset.
                                 i.planarOutput = 1; i.planeWidth = 64; p.mbOffset = res == 2 ? 16 : 8; }});
            modes.push_back({r + "planar side by side" + l, [=](DCTInfo_t& i, IDCTStruct& p) {
                                 i.resolution = res; i.onePicture = 1; i.fieldLayout = layout;
                                 i.planarOutput = 1; i.planeWidth = 64; p.singleBand = 1; }});
        }
        modes.push_back({r + "interleave", [=](DCTInfo_t& i, IDCTStruct& p) { i.resolution = res; p.fieldInterleave = 1; }});
        modes.push_back({r + "interleave, one picture", [=](DCTInfo_t& i, IDCTStruct& p) {
                             // Layout 64 maps to no field (p = -1). With interleave set, though,
                             // the model's half path stores all eight lines and its quarter path
                             // does not read p.
                             i.resolution = res; i.onePicture = 1; i.fieldLayout = 64; p.fieldInterleave = 1; }});
        modes.push_back({r + "natural order", [=](DCTInfo_t& i, IDCTStruct&) { i.resolution = res; i.inputOrder = 1; }});
        modes.push_back({r + "weights", [=](DCTInfo_t& i, IDCTStruct&) {
                             i.resolution = res; i.weightMode = 1;
                             i.lumaWeights = kRampWeights; i.chromaWeights = kFlatWeights; }});
    }
    RunAgainstModel(false, modes);
}

// Blocks whose only nonzero word is the DC word take a shorter road in the
// SIMD class: every DC value, between ordinary blocks in the same call, in
// 4:2:2 and in 4:4:4 with weights.
TEST(IDCT12Simd, DcOnlyBlocksMatchModel) {
    // The seed is printed with every failure so the same ordinary blocks can be drawn again.
    const uint32_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::vector<ModelMode> modes = {
        {"decoder", [](DCTInfo_t&, IDCTStruct&) {}},
        {"4:4:4 weights", [](DCTInfo_t& i, IDCTStruct&) {
             i.blocksPerMB = 12; i.weightMode = 1; i.lumaWeights = kRampWeights; i.chromaWeights = kFlatWeights; },
         kTypes444},
    };
    // Twelve blocks per call: three ordinary and nine with a DC word alone.
    constexpr int kBlocks = 12;
    for (const Variant& v : Levels12()) {
        // Variants flagged as reference are skipped.
        if (v.reference) continue;
        for (const ModelMode& mode : modes) {
            SCOPED_TRACE(v.name + " " + mode.name);
            DCTInfo_t info = DecoderInfo(1);
            IDCTStruct pl;
            mode.apply(info, pl);
            auto t = Configured(v.make(DF_RES_FULL), info);
            GuardedBuffer in(64 * kBlocks), out(64 * kBlocks);
            std::vector<int16_t> expected(64 * kBlocks);
            // Each call covers nine consecutive DC values, dc to dc+8, one per DC-only block, so
            // stepping dc by 9 reaches every 16-bit value; values past 32767 are capped there.
            for (int dc = -32768; dc < 32768; dc += 9) {
                // Clears the whole input so no DC-only block keeps words from the previous
                // iteration.
                for (int i = 0; i < 64 * kBlocks; ++i) in[i] = 0;
                // Blocks 1, 6 and 10 ordinary, the others DC words alone.
                for (int b : {1, 6, 10}) FillRandomBlock(rng, in.data() + 64 * b, BlockKind::kPicture, 8192);
                int j = 0;
                for (int b = 0; b < kBlocks; ++b)
                    if (b != 1 && b != 6 && b != 10) in[64 * b] = int16_t(std::min(dc + j++, 32767));
                // Both buffers start as 0x5555, so a word written by one side only shows up as a
                // difference.
                for (int i = 0; i < 64 * kBlocks; ++i) out[i] = expected[i] = 0x5555;
                FullModel12::Call(info, in.data(), kBlocks, mode.types, expected.data());
                ASSERT_EQ(t->InverseDCT(in.data(), out.data(), kBlocks, mode.types, &pl), 0);
                const long diff = FirstDifference(out.data(), expected.data(), 64 * kBlocks);
                ASSERT_EQ(diff, -1) << "DC from " << dc << ", word " << diff << ": " << out[diff] << " vs "
                                    << expected[diff];
            }
            ASSERT_TRUE(in.GuardsIntact() && out.GuardsIntact());
        }
    }
}

// Each coefficient position alone, at amplitudes from one step to the 16-bit
// limits, and each position together with the one that mirrors it: every
// lane of the pre-scale, of both passes and of the 16-bit transpose between
// them meets a value of its own, including first-pass values that saturate.
TEST(IDCT12Simd, SingleAndPairedCoefficientsMatchModel) {
    // Amplitudes run from one step to the 16-bit limits. At DC, 20000 pre-scales to 160000 and
    // halves to 80000, which saturates to 32767 in the first pass.
    const int amplitudes[] = {1, -1, 7, -300, 1000, -2048, 4095, -4096, 20000, 32767, -32768};
    for (const Variant& v : Levels12()) {
        SCOPED_TRACE(v.name);
        const DCTInfo_t info = DecoderInfo(1);
        auto t = Configured(v.make(DF_RES_FULL), info);
        for (int a : amplitudes) {
            for (int pos = 0; pos < 64; ++pos) {
                GuardedBuffer in(64 * 8), out(64 * 8, 0x5555);
                std::vector<int16_t> expected(64 * 8, 0x5555);
                for (int b = 0; b < 8; ++b) {
                    // Blocks 0-3 the position alone, 4-7 with its mirror at half the amplitude.
                    in[64 * b + pos] = int16_t(a);
                    // Blocks 4 to 7 put a/2 plus 0, 1, 2 or 3 at the mirrored word 63-pos, which
                    // never equals pos, so the paired blocks all differ; with a = -32768 they hold
                    // -16384 to -16381.
                    if (b >= 4) in[64 * b + 63 - pos] = int16_t(a / 2 + (b - 4));
                }
                FullModel12::Call(info, in.data(), 8, kTypes422, expected.data());
                ASSERT_EQ(t->InverseDCT(in.data(), out.data(), 8, kTypes422, nullptr), 0);
                const long diff = FirstDifference(out.data(), expected.data(), 64 * 8);
                ASSERT_EQ(diff, -1) << "amplitude " << a << " position " << pos << ", word " << diff << ": "
                                    << out[diff] << " vs " << expected[diff];
            }
        }
    }
}

}  // namespace
