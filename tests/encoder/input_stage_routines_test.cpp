// The routines of the input stage on their own: the frame/field decision
// with its line reordering (SIMD against scalar, edge pictures), and the
// macroblock statistics, DC bits and linear bit-cost estimate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "encoder/HDHighPerformanceroutines.h"
#include "encoder/MacroblockStatistics.h"
#include "support/TestSupport.h"

namespace input_stage_routines_test {

using vog_test::GuardedBuffer;

// Sample patterns for macroblock inputs. Comb, CombLow and VerticalRamp depend on the macroblock
// line; NearTie brings the two sums close.
enum class Fill { Random8, Random10, Flat, Comb, CombLow, Extreme, VerticalRamp, NearTie };

// nMB macroblocks of 8 blocks filled by kind.
void FillMacroblocks(Fill kind, std::mt19937& rng, short* mb, int nMB) {
    // s8 and s10 cover the signed 8-bit and 10-bit sample ranges; coin chooses between the two
    // extremes.
    std::uniform_int_distribution<int> s8(-128, 127), s10(-512, 511), coin(0, 1);
    for (int m = 0; m < nMB; ++m) {
        // Each macroblock is 512 shorts: 8 blocks of 64 samples each.
        short* p = mb + 512 * m;
        for (int b = 0; b < 8; ++b) {
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const int line = (b == 2 || b == 3 || b == 5 || b == 7 ? 8 : 0) + y;  // macroblock line
                    short v = 0;
                    switch (kind) {
                        case Fill::Random8: v = short(s8(rng)); break;
                        case Fill::Random10: v = short(s10(rng)); break;
                        case Fill::Flat: v = 37; break;
                        // Adjacent lines alternate between the full-range ends -512 and 511.
                        case Fill::Comb: v = short(line % 2 ? 511 : -512); break;
                        case Fill::CombLow: v = short(line % 2 ? 3 : -3); break;
                        case Fill::Extreme: v = short(coin(rng) ? 511 : -512); break;
                        case Fill::VerticalRamp: v = short(line * 60 - 480); break;
                        // Lines come in pairs at +10 and -10 with period 4, and column m % 8 gets
                        // 1 more, so each macroblock tips the balance in a slightly different
                        // place.
                        case Fill::NearTie: v = short((line % 4 < 2 ? 10 : -10) + (x == m % 8 ? 1 : 0)); break;
                    }
                    p[64 * b + 8 * y + x] = v;
                }
            }
        }
    }
}

// One parameterised case: the fill pattern and the number of macroblocks in the run.
struct ModeCase {
    const char* name;
    Fill fill;
    int nMB;
};

class FieldModeDecision : public testing::TestWithParam<ModeCase> {};

TEST_P(FieldModeDecision, SimdAgreesWithScalarAndWritesNothingElse) {
    std::mt19937 rng(vog_test::TestSeed());
    const ModeCase& c = GetParam();
    // Repeats for each SIMD level: level 4 reports SSE4.1 with SSE3, and every other level reports
    // SSE3 alone.
    for (int level : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(level == 4 ? vog::kCpuSSE41 | vog::kCpuSSE3 : vog::kCpuSSE3);
        GuardedBuffer<short> simd(size_t(512) * c.nMB), scalar(size_t(512) * c.nMB);
        FillMacroblocks(c.fill, rng, simd.data(), c.nMB);
        // Both routines get identical input, because each one reorders its buffer in place.
        std::copy(simd.data(), simd.data() + simd.size(), scalar.data());
        // Flags start at 7 so any entry left unwritten stands out.
        GuardedBuffer<_zelBool> flagsSimd(size_t(c.nMB), 7), flagsScalar(size_t(c.nMB), 7);
        vog::IdentifyMBCodingModeYUV422_SSE2(simd.data(), c.nMB, flagsSimd.data());
        vog::IdentifyMBCodingModeYUV422_Base(scalar.data(), c.nMB, flagsScalar.data());
        EXPECT_EQ(flagsSimd.Copy(), flagsScalar.Copy()) << "level " << level;
        // Besides the flags, the reordered samples must match too.
        EXPECT_EQ(simd.Copy(), scalar.Copy()) << "level " << level;
        EXPECT_TRUE(simd.GuardsIntact() && scalar.GuardsIntact() && flagsSimd.GuardsIntact());
    }
}

// Runs of 1 to 9 macroblocks exercise both a lone macroblock and longer runs.
INSTANTIATE_TEST_SUITE_P(Routines, FieldModeDecision,
                         testing::Values(ModeCase{"Random8", Fill::Random8, 9}, ModeCase{"Random10", Fill::Random10, 7},
                                         ModeCase{"Flat", Fill::Flat, 3}, ModeCase{"FullSwingComb", Fill::Comb, 2},
                                         ModeCase{"LowComb", Fill::CombLow, 2}, ModeCase{"Extreme", Fill::Extreme, 5},
                                         ModeCase{"VerticalRamp", Fill::VerticalRamp, 1},
                                         ModeCase{"NearTie", Fill::NearTie, 8}, ModeCase{"One", Fill::Random8, 1}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST(FieldModeDecision, CombIsFieldCodedAndFlatAfterReordering) {
    std::mt19937 rng(1);
    std::vector<short> mb(512);
    FillMacroblocks(Fill::Comb, rng, mb.data(), 1);
    _zelBool flag = 0;
    vog::IdentifyMBCodingModeYUV422_SSE2(mb.data(), 1, &flag);
    // A flag of 1 marks a field-coded macroblock.
    EXPECT_EQ(flag, 1);
    // After reordering, blocks 0, 1, 4 and 6 hold the even lines (all -512) and blocks 2, 3, 5 and
    // 7 the odd lines (all 511), so every block is flat.
    for (int b : {0, 1, 4, 6}) EXPECT_TRUE(std::all_of(&mb[64 * b], &mb[64 * b + 64], [](short v) { return v == -512; }));
    for (int b : {2, 3, 5, 7}) EXPECT_TRUE(std::all_of(&mb[64 * b], &mb[64 * b + 64], [](short v) { return v == 511; }));

    FillMacroblocks(Fill::Flat, rng, mb.data(), 1);
    // A flat macroblock gives zero for both sums; this tie must keep the flag at 0.
    vog::IdentifyMBCodingModeYUV422(mb.data(), 1, &flag);
    EXPECT_EQ(flag, 0) << "equal sums stay frame-coded";
}

TEST(FieldModeDecision, ReorderingIsNotItsOwnInverse) {
    std::vector<short> mb(512), once(512);
    // Each sample holds its own index, so any value shows where it came from.
    for (int i = 0; i < 512; ++i) mb[i] = short(i);
    once = mb;
    vog::SwapMBRowsForward_SSE2(once.data());
    std::vector<short> base = mb;
    vog::SwapMBRowsForward_Base(base.data());
    EXPECT_EQ(once, base);
    // Upper luma block: even macroblock lines 0..14; line 4 of it is line 8, the lower block's line 0.
    EXPECT_EQ(once[8 * 4], mb[64 * 2]);
    EXPECT_EQ(once[64 * 2], mb[8]) << "lower block starts with macroblock line 1";
    std::vector<short> twice = once;
    vog::SwapMBRowsForward_Base(twice.data());
    // A second forward pass moves lines again instead of restoring the original layout.
    EXPECT_NE(twice, mb);
}

TEST(FieldModeDecision, NormalisedSumsWeighBothDirectionsAlike) {
    short block[64];
    for (int i = 0; i < 64; ++i) block[i] = short((i / 8) * 3);  // each line 3 above the last
    unsigned long frame = 0, field = 0;
    // Frame: 7 line pairs x 8 columns x 3 = 168, multiplied by 6. Field: 6 same-field pairs x 8 x
    // 6 = 288, multiplied by 7. Each sum is scaled by the other's pair count, and here the return
    // value equals the scaled field sum, 2016.
    EXPECT_EQ(vog::FindNormalizedSumAbsDiff8x8(block, &frame, &field), 7ul * 6 * 8 * 6);
    EXPECT_EQ(frame, 6ul * 7 * 8 * 3);
    EXPECT_EQ(field, 7ul * 6 * 8 * 6);
}

// ----------------------------------------------------------------- statistics

struct StatRig {
    // Following the test's rule that reciprocals 4w..4w+3 give weight w, the chroma reciprocal of
    // 1 << 14 is weight 4096.
    std::vector<uint32_t> luma = std::vector<uint32_t>(64, 4 << 2);  // weight 4: m = (|c| x 4 x 4) >> 16
    std::vector<uint32_t> chroma = std::vector<uint32_t>(64, 1 << 14);
    // One bit length per DC difference from -2047 to 2047: 4095 entries.
    std::vector<uint32_t> dc = std::vector<uint32_t>(2 * 2047 + 1);
    vog::RowMeasureParams params;
    StatRig() {
        // Lengths run from 2 to 8 bits; a difference of 100 gets 100 % 7 + 2 = 4.
        for (int d = -2047; d <= 2047; ++d) dc[size_t(d + 2047)] = uint32_t(std::abs(d) % 7 + 2);
        params.lumaReciprocals = luma.data();
        params.chromaReciprocals = chroma.data();
        // Points at the table's middle, so a signed difference indexes it directly; dcReach is the
        // largest magnitude the table holds.
        params.dcCodes = dc.data() + 2047;
        params.dcReach = 2047;
    }
};

// MixedPerMacroblock: each macroblock draws its own spread (none, tiny,
// small, medium, full) so rows mix macroblocks whose magnitudes stay low
// with ones that reach every class.
// SparseTail: coefficients 16-63 mostly 0 with a few of magnitude up to 5,
// around where their weighted magnitudes leave 0, as in natural pictures.
// UpToTheMidGate: magnitudes up to 16, the most a macroblock may reach
// while only the lowest classes are counted.
// AroundSaturation: |c| on both sides of 8192, where 4|c| saturates.
enum class Coefs {
    RandomFull,
    RandomSmall,
    Extremes,
    AtThresholds,
    AtThresholdsPlusMinusOne,
    MixedPerMacroblock,
    Zero,
    SparseTail,
    UpToTheMidGate,
    AroundSaturation
};

// Light: reciprocals within 16 bits; Heavy: saturating the 16-bit weights;
// Mixed: any 32-bit reciprocal, so also negative weights; Unit: m = |c|
// exactly, so coefficients near the thresholds land on either side;
// Graded: m leaves 0 at |c| of 2 to 5, varying with the position.
// Profile: weights 0 or 511..16384 (the compiled-in profiles give 6896 to
// 16384), where the byte magnitudes take shorter roads; ProfileWide: some up
// to 32767, which leaves only the level-3 short road; ProfileButOneLow: one
// AC weight far below, which must take neither; ProfileBelow16384: 0 or
// 511..16383, the shortest level-4 road.
enum class Weights { Light, Heavy, Mixed, Unit, Graded, Profile, ProfileWide, ProfileButOneLow, ProfileBelow16384 };

// blocks is the number of blocks per macroblock (8 or 12), and n is the number of macroblocks in
// the measured row.
struct StatCase {
    const char* name;
    Coefs coefs;
    uint32_t blocks;
    uint32_t n;
    Weights weights;
};

class MacroblockStatisticsSimd : public testing::TestWithParam<StatCase> {};

TEST_P(MacroblockStatisticsSimd, AgreesWithScalarAndWritesOnlyItsEntries) {
    std::mt19937 rng(vog_test::TestSeed());
    const StatCase& c = GetParam();
    StatRig rig;
    // Reciprocal ranges for the random weight kinds: up to 2^16 for Light, 2^20 for Heavy, and the
    // whole 32-bit range otherwise.
    std::uniform_int_distribution<uint32_t> recip(1, c.weights == Weights::Light   ? 1u << 16
                                                     : c.weights == Weights::Heavy ? 1u << 20
                                                                                   : 0xFFFFFFFFu);
    std::uniform_int_distribution<uint32_t> jitter(0, 3);
    auto weight = [&](size_t i) {
        if (c.weights == Weights::Unit) return 1u << 16;
        // 65536 divided by 2..5 as the position cycles, giving about 32768, 21845, 16384 and
        // 13107, with small jitter both before and after the division.
        if (c.weights == Weights::Graded) return ((16384u << 2) + jitter(rng)) / uint32_t(2 + i % 4) - jitter(rng);
        if (c.weights == Weights::Profile || c.weights == Weights::ProfileWide ||
            c.weights == Weights::ProfileButOneLow || c.weights == Weights::ProfileBelow16384) {
            // A weight w comes from reciprocals 4w .. 4w + 3.
            const bool below = c.weights == Weights::ProfileBelow16384;
            const uint32_t top = below ? 16383u : 16384u;
            const uint32_t kEdges[5] = {0, 511, top, 512, c.weights == Weights::ProfileWide ? 32767u : 16383u};
            // Every fifth position takes the next edge value in turn (0, 511, top, 512, then 32767
            // or 16383); all other positions draw from 511..top.
            const uint32_t w = i % 5 == 0 ? kEdges[i / 5 % 5] : std::uniform_int_distribution<uint32_t>(511, top)(rng);
            // Only in ProfileButOneLow does position 37 drop to weight 100.
            return 4 * (c.weights == Weights::ProfileButOneLow && i == 37 ? 100u : w) + jitter(rng);
        }
        return recip(rng);
    };
    // Chroma reads the weights in reverse position order, so luma and chroma differ at most
    // indices.
    for (size_t i = 0; i < 64; ++i) rig.luma[i] = weight(i), rig.chroma[i] = weight(63 - i);
    rig.params.blocks = c.blocks;
    std::uniform_int_distribution<int> full(-32768, 32767), small(-40, 40), pick(0, 13);
    std::vector<short> coefs(size_t(c.n) * c.blocks * 64);
    for (size_t i = 0; i < coefs.size(); ++i) {
        switch (c.coefs) {
            case Coefs::RandomFull: coefs[i] = short(full(rng)); break;
            case Coefs::RandomSmall: coefs[i] = short(small(rng)); break;
            case Coefs::Extremes: coefs[i] = short(i % 3 == 0 ? -32768 : i % 3 == 1 ? 32767 : 8192); break;
            // pick spans 0..13, indexing vog::iQshiftVal at those positions with alternating
            // signs.
            case Coefs::AtThresholds: coefs[i] = short((i & 1 ? -1 : 1) * vog::iQshiftVal[pick(rng)]); break;
            case Coefs::MixedPerMacroblock: {
                static const int kSpread[5] = {0, 3, 20, 300, 32767};
                // Macroblock k draws from kSpread[k * 7 % 5], so successive macroblocks cycle
                // through spreads 0, 20, 32767, 3 and 300.
                const int spread = kSpread[(i / (64 * c.blocks)) * 7 % 5];
                coefs[i] = short(std::uniform_int_distribution<int>(-spread, spread)(rng));
                break;
            }
            case Coefs::AtThresholdsPlusMinusOne:
                // Each value lands 1 below, on, or 1 above its threshold, chosen by i % 3.
                coefs[i] = short((i & 1 ? -1 : 1) * (vog::iQshiftVal[pick(rng)] + int(i % 3) - 1));
                break;
            case Coefs::Zero: coefs[i] = 0; break;
            case Coefs::UpToTheMidGate: coefs[i] = short(std::uniform_int_distribution<int>(-16, 16)(rng)); break;
            case Coefs::AroundSaturation: {
                // Values around 8192: from 8192 up, 4|c| no longer fits a signed 16-bit value.
                static const int kAround[8] = {8191, -8191, 8192, -8192, 8193, 8160, 32767, -32768};
                coefs[i] = short(kAround[pick(rng) % 8]);
                break;
            }
            case Coefs::SparseTail: {
                // Blocks in turn: tail within +-1, one tail coefficient of
                // +-2 or +-3, a tail of scattered values up to 5.
                const int kind = int(i / 64 % 3), v = pick(rng);
                const int sign = v & 1 ? -1 : 1;
                // The first 16 coefficients of every block draw from the small range of -40..40.
                if (i % 64 < 16)
                    coefs[i] = short(small(rng));
                else if (kind == 0)
                    coefs[i] = short(v % 3 - 1);
                else if (kind == 1)
                    coefs[i] = short(i % 64 == 16 + i / 64 % 48 ? sign * (2 + v % 2) : 0);
                else
                    coefs[i] = short(v < 10 ? 0 : sign * (v - 8));
                break;
            }
        }
    }
    for (int level : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(level == 4 ? vog::kCpuSSE41 | vog::kCpuSSE3 : vog::kCpuSSE3);
        // 14 class counts per macroblock; the 0x7777 fill exposes any entry left unwritten.
        GuardedBuffer<uint16_t> statsSimd(size_t(c.n) * 14, 0x7777), statsScalar(size_t(c.n) * 14, 0x7777);
        GuardedBuffer<uint16_t> dcSimd(c.n, 0x7777), dcScalar(c.n, 0x7777);
        vog::MeasureMacroblockRow_SSE2(coefs.data(), c.n, rig.params, statsSimd.data(), dcSimd.data());
        vog::MeasureMacroblockRow(coefs.data(), c.n, rig.params, statsScalar.data(), dcScalar.data());
        EXPECT_EQ(statsSimd.Copy(), statsScalar.Copy()) << "level " << level;
        EXPECT_EQ(dcSimd.Copy(), dcScalar.Copy()) << "level " << level;
        EXPECT_TRUE(statsSimd.GuardsIntact() && dcSimd.GuardsIntact());
        // The one-pass form, with a model and without one, as the encoder
        // calls it: with the next row's macroblocks named, which it must
        // leave as they are.
        const std::vector<short> nextRow(coefs.rbegin(), coefs.rend());
        vog::RowMeasureParams withNext = rig.params;
        withNext.nextRow = nextRow.data();
        // Runs the one-pass form for three IDs with an end-of-block cost of 37.
        for (uint32_t id : {1238u, 1250u, 1254u}) {
            // 11 level estimates per macroblock.
            GuardedBuffer<uint16_t> estSimd(size_t(c.n) * 11, 0x7777), estScalar(size_t(c.n) * 11, 0x7777);
            GuardedBuffer<uint16_t> statsOnePass(size_t(c.n) * 14, 0x7777), dcOnePass(c.n, 0x7777);
            const int32_t a = vog::MeasureAndEstimateRow_SSE2(coefs.data(), c.n, withNext, id, 37,
                                                              statsOnePass.data(), dcOnePass.data(), estSimd.data());
            EXPECT_TRUE(std::equal(nextRow.rbegin(), nextRow.rend(), coefs.begin())) << id;
            // The reference result is the scalar estimate computed from the scalar statistics, so
            // the one-pass form must match measuring then estimating separately.
            const int32_t b = vog::EstimateRowBitCosts(id, statsScalar.data(), dcScalar.data(), 37, c.n,
                                                       estScalar.data());
            EXPECT_EQ(a, b) << id;
            EXPECT_EQ(statsOnePass.Copy(), statsScalar.Copy()) << id;
            EXPECT_EQ(dcOnePass.Copy(), dcScalar.Copy()) << id;
            EXPECT_EQ(estSimd.Copy(), estScalar.Copy()) << id;
            EXPECT_TRUE(statsOnePass.GuardsIntact() && dcOnePass.GuardsIntact() && estSimd.GuardsIntact()) << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routines, MacroblockStatisticsSimd,
    testing::Values(StatCase{"RandomFull422", Coefs::RandomFull, 8, 7, Weights::Light},
                    StatCase{"RandomFull444", Coefs::RandomFull, 12, 5, Weights::Heavy},
                    StatCase{"RandomFullMixedWeights", Coefs::RandomFull, 8, 6, Weights::Mixed},
                    StatCase{"RandomSmallRow", Coefs::RandomSmall, 8, 120, Weights::Light},
                    StatCase{"Extremes", Coefs::Extremes, 8, 3, Weights::Heavy},
                    StatCase{"ExtremesLight", Coefs::Extremes, 12, 2, Weights::Light},
                    StatCase{"ExtremesMixedWeights", Coefs::Extremes, 12, 3, Weights::Mixed},
                    StatCase{"AtThresholds", Coefs::AtThresholds, 8, 4, Weights::Light},
                    StatCase{"AtThresholdsNearThem", Coefs::AtThresholdsPlusMinusOne, 12, 4, Weights::Unit},
                    StatCase{"MixedPerMacroblock422", Coefs::MixedPerMacroblock, 8, 25, Weights::Unit},
                    StatCase{"MixedPerMacroblock444", Coefs::MixedPerMacroblock, 12, 25, Weights::Light},
                    StatCase{"ZeroOneMacroblock", Coefs::Zero, 8, 1, Weights::Light},
                    StatCase{"SparseTail422", Coefs::SparseTail, 8, 40, Weights::Graded},
                    StatCase{"SparseTail444", Coefs::SparseTail, 12, 20, Weights::Graded},
                    StatCase{"SparseTailUnitWeights", Coefs::SparseTail, 8, 20, Weights::Unit},
                    StatCase{"UpToTheMidGate422", Coefs::UpToTheMidGate, 8, 6, Weights::Unit},
                    StatCase{"UpToTheMidGate444", Coefs::UpToTheMidGate, 12, 4, Weights::Unit},
                    StatCase{"ExtremesProfileWeights", Coefs::Extremes, 8, 3, Weights::Profile},
                    StatCase{"ExtremesProfileWeights444", Coefs::Extremes, 12, 3, Weights::Profile},
                    StatCase{"RandomFullProfileWeights", Coefs::RandomFull, 8, 6, Weights::Profile},
                    StatCase{"AtThresholdsProfileWeights", Coefs::AtThresholdsPlusMinusOne, 8, 6, Weights::Profile},
                    StatCase{"MixedProfileWeights", Coefs::MixedPerMacroblock, 8, 25, Weights::Profile},
                    StatCase{"ExtremesWideProfileWeights", Coefs::Extremes, 8, 3, Weights::ProfileWide},
                    StatCase{"RandomFullWideProfileWeights444", Coefs::RandomFull, 12, 4, Weights::ProfileWide},
                    StatCase{"ExtremesOneWeightLow", Coefs::Extremes, 8, 3, Weights::ProfileButOneLow},
                    StatCase{"RandomFullOneWeightLow", Coefs::RandomFull, 8, 6, Weights::ProfileButOneLow},
                    StatCase{"ExtremesBelow16384", Coefs::Extremes, 8, 3, Weights::ProfileBelow16384},
                    StatCase{"ExtremesBelow16384_444", Coefs::Extremes, 12, 3, Weights::ProfileBelow16384},
                    StatCase{"AroundSaturationBelow16384", Coefs::AroundSaturation, 8, 6, Weights::ProfileBelow16384},
                    StatCase{"AroundSaturationProfile", Coefs::AroundSaturation, 12, 4, Weights::Profile},
                    StatCase{"RandomFullBelow16384", Coefs::RandomFull, 8, 6, Weights::ProfileBelow16384},
                    StatCase{"MixedBelow16384", Coefs::MixedPerMacroblock, 12, 25, Weights::ProfileBelow16384},
                    StatCase{"SparseTailBelow16384", Coefs::SparseTail, 8, 40, Weights::ProfileBelow16384}),
    [](const testing::TestParamInfo<StatCase>& info) { return std::string(info.param.name); });

TEST(MacroblockStatistics, ThresholdsAreStrictAndLargeMagnitudesSaturate) {
    StatRig rig;
    // A reciprocal of 32767 << 2 gives weight 32767.
    for (auto& w : rig.luma) w = 32767u << 2;  // m = (4|c| x 32767) >> 16, close to 2|c|
    std::vector<short> mb(512, 0);
    // m for |c| = 1 is 1: only class 0. |c| = 2048 gives m = 4095 > 2048 but not > 4096.
    mb[1] = 1;
    mb[2] = -2048;
    mb[3] = 12000;   // 4|c| beyond 16 bits: saturates into the top class
    mb[4] = -32768;  // the most negative coefficient too
    std::vector<uint16_t> stats(14), dcBits(1);
    vog::MeasureMacroblockRow(mb.data(), 1, rig.params, stats.data(), dcBits.data());
    // The counts are cumulative. All four AC coefficients pass class 0; the three larger ones
    // reach classes 1 to 12; only the two saturated ones reach class 13. The zero DC at index 0
    // counts in none.
    const std::vector<uint16_t> expected = {4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2};
    EXPECT_EQ(stats, expected);
}

TEST(MacroblockStatistics, DCPredictorsCarryAcrossMacroblocksAndGroupsByComponent) {
    StatRig rig;
    std::vector<short> mbs(2 * 512, 0);
    // 4:2:2: luma blocks 0-3, Cb 4-5, Cr 6-7.
    const short dcs[2][8] = {{100, 110, 90, 95, -40, -35, 60, 61}, {105, 0, 0, 0, -30, 0, 62, 0}};
    for (int m = 0; m < 2; ++m)
        for (int b = 0; b < 8; ++b) mbs[512 * m + 64 * b] = dcs[m][b];
    std::vector<uint16_t> stats(28), dcBits(2);
    vog::MeasureMacroblockRow(mbs.data(), 2, rig.params, stats.data(), dcBits.data());
    auto bits = [&](int d) { return rig.params.dcCodes[d] & 0xFF; };
    EXPECT_EQ(dcBits[0], bits(100) + bits(10) + bits(-20) + bits(5) + bits(-40) + bits(5) + bits(60) + bits(1));
    EXPECT_EQ(dcBits[1], bits(10) + bits(-105) + bits(0) + bits(0) + bits(5) + bits(30) + bits(1) + bits(-62));
    // With every AC coefficient zero, all class counts stay 0, so DC values do not enter the
    // statistics.
    EXPECT_TRUE(std::all_of(stats.begin(), stats.end(), [](uint16_t s) { return s == 0; }));
}

TEST(MacroblockStatistics, DCDifferencesBeyondTheTableAreLookedUpAtItsEdge) {
    StatRig rig;
    std::vector<short> mb(768, 0);
    rig.params.blocks = 12;
    mb[0] = 16000;    // component 0
    // Block 2 belongs to component 1, so its predictor starts at 0 rather than following block 0.
    mb[128] = -16000;  // block 2: component 1
    std::vector<uint16_t> stats(14), dcBits(1);
    vog::MeasureMacroblockRow(mb.data(), 1, rig.params, stats.data(), dcBits.data());
    auto bits = [&](int d) { return rig.params.dcCodes[d] & 0xFF; };
    // Blocks 0,1,6,7 component 0; 2,3,8,9 component 1; 4,5,10,11 component 2.
    EXPECT_EQ(dcBits[0], bits(2047) + bits(-2047) + bits(-2047) + bits(2047) + 8 * bits(0));
}

// One ID per model record and one without: the SIMD estimate equals the
// scalar one, wrapping sums (counts up to 65535) included, and writes only
// its 11 entries per macroblock.
TEST(MacroblockStatistics, SimdEstimateAgreesWithScalar) {
    const uint32_t seed = vog_test::TestSeed();
    // Records the seed so a failing run can be reproduced.
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const uint32_t n = 9;
    for (uint32_t id : {1235u, 1237u, 1238u, 1250u, 1254u}) {
        // Counts up to 65535 make the weighted sums overflow 16 bits, so both routines must wrap
        // the same way.
        for (uint32_t maxCount : {60u, 65535u}) {
            std::uniform_int_distribution<uint32_t> count(0, maxCount);
            std::vector<uint16_t> stats(size_t(n) * 14), dcBits(n);
            for (auto& v : stats) v = uint16_t(count(rng));
            for (auto& v : dcBits) v = uint16_t(count(rng));
            // The end-of-block term is drawn at random too, from the same range.
            const uint32_t eob = count(rng);
            GuardedBuffer<uint16_t> simd(size_t(n) * 11, 0x7777), scalar(size_t(n) * 11, 0x7777);
            const int32_t a = vog::EstimateRowBitCosts_SSE2(id, stats.data(), dcBits.data(), eob, n, simd.data());
            const int32_t b = vog::EstimateRowBitCosts(id, stats.data(), dcBits.data(), eob, n, scalar.data());
            EXPECT_EQ(a, b) << id;
            EXPECT_EQ(simd.Copy(), scalar.Copy()) << id << ", counts up to " << maxCount;
            EXPECT_TRUE(simd.GuardsIntact()) << id;
        }
    }
}

TEST(MacroblockStatistics, EstimateFollowsTheModelOfItsProfile) {
    std::vector<uint16_t> stats(14), dcBits = {9}, est(11);
    for (int k = 0; k < 14; ++k) stats[size_t(k)] = uint16_t(100 - 7 * k);
    // Returns 0 when the ID has a model.
    ASSERT_EQ(vog::EstimateRowBitCosts(1250, stats.data(), dcBits.data(), 32, 1, est.data()), 0);
    // The 1250 model's weights for counts level..level+6. With counts 100, 93, ..., level 0 is 41
    // + 200 + 372 + 344 + 237 + 216 + 0 + 348 = 1758.
    const int32_t b[7] = {2, 4, 4, 3, 3, 0, 6};
    for (int level = 0; level < 11; ++level) {
        uint32_t sum = 32 + 9;
        // The sum stops at count 13, so from level 8 up fewer terms remain.
        for (int d = 0; d <= 6 && level + d < 14; ++d) sum += stats[size_t(level + d)] * uint32_t(b[d]);
        EXPECT_EQ(est[size_t(level)], sum) << level;
    }
    // Level 10 of 1250 weighs counts 10 to 13 with 2, 4, 4, 3.
    EXPECT_EQ(est[10], 41 + 2 * stats[10] + 4 * stats[11] + 4 * stats[12] + 3 * stats[13]);
    // ID 1254 has no model: the call returns -1 and zeroes all 11 estimates.
    EXPECT_EQ(vog::EstimateRowBitCosts(1254, stats.data(), dcBits.data(), 32, 1, est.data()), -1);
    EXPECT_TRUE(std::all_of(est.begin(), est.end(), [](uint16_t e) { return e == 0; }));
    // Every listed ID has base costs; 1254 is not among them.
    for (uint32_t id : {1235u, 1237u, 1238u, 1241u, 1242u, 1243u, 1244u, 1250u, 1251u, 1252u, 1253u, 1256u, 1258u,
                        1259u, 1260u, 1270u, 1271u, 1272u, 1273u, 1274u})
        EXPECT_NE(vog::RateCountModelBaseCosts(id), nullptr) << id;
}

}  // namespace
