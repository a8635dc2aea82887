// 10-bit inverse transforms: the worked values at full, half and quarter
// resolution (reference and SIMD classes alike), the planar placement, and
// the SIMD classes against the reference over random and extreme blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "transform/IdctTestUtil.h"
#include "transform/ZigZagTables.h"

namespace idct10_test {

using namespace idct_test;
using vog::createIDCT_10Bit_IEEE;

// Returns the reference class first, then one SIMD class for each level SimdLevels() yields. Each
// entry carries a factory from resolution to a configured transform, so one list drives every test
// below.
std::vector<Variant> AllVariants() {
    auto maker = [](bool reference, long level) {
        // The inner lambda captures reference and level by value. A capture by reference would
        // dangle once maker returns.
        return [=](DF_Resolution_t r) { return createIDCT_10Bit_IEEE(reference, r, level); };
    };
    std::vector<Variant> v = {{"reference", true, 0, maker(true, 0)}};
    // The names read "level" followed by the number, so level 2 becomes "level2"; SCOPED_TRACE
    // output shows it.
    for (int level : SimdLevels()) v.push_back({"level" + std::to_string(level), false, level, maker(false, level)});
    return v;
}

// Passes every variant to the shared runner, so each worked case is checked against the reference
// and against each SIMD class.
void RunWorkedCases(const std::vector<WorkedCase>& cases) { idct_test::RunWorkedCases(AllVariants(), cases); }

TEST(IDCT10FullRes, WorkedValues) {
    // fullSigned moves the zero point: all-zero input is expected to give 0 instead of the 8192 of
    // the default configuration.
    const Config full, fullSigned{1, 0, DF_FIELDS_INTERLEAVED, 1};
    // The unsigned DC 100 values are 8192 + 16 × the signed values below: 12 × 16 = 192 gives 8384
    // and 13 × 16 = 208 gives 8400.
    const std::vector<int> dc100 = {8384, 8400, 8384, 8384, 8400, 8384, 8384, 8384};
    // The ramp is symmetric about 8192: 8464 + 7920, 8432 + 7952, 8352 + 8032 and 8240 + 8144 each
    // sum to 16384.
    const std::vector<int> ramp = {8464, 8432, 8352, 8240, 8144, 8032, 7952, 7920};
    // The saturation cases set the range ends. DC -4096 bottoms out at 0. DC 4088 and DC 4095 both
    // give 16368, which is 1023 × 16. Index 32 and index 4 share one ramp, laid out by column for
    // one and by row for the other.
    RunWorkedCases({
        {"zero", full, 1, {}, Everywhere(8192)},
        {"zero signed", fullSigned, 1, {}, Everywhere(0)},
        {"DC 100", full, 1, {{0, 100}}, ByRow(dc100)},
        {"DC 100 chroma", full, 2, {{0, 100}}, ByRow(dc100)},
        {"DC 100 signed", fullSigned, 1, {{0, 100}}, ByRow({12, 13, 12, 12, 13, 12, 12, 12})},
        {"DC -4096", full, 1, {{0, -4096}}, Everywhere(0)},
        {"DC 4088", full, 1, {{0, 4088}}, Everywhere(16368)},
        {"DC 4095", full, 1, {{0, 4095}}, Everywhere(16368)},
        {"u=1 at index 32", full, 1, {{32, 100}}, ByColumn(ramp)},
        {"v=1 at index 4", full, 1, {{4, 100}}, ByRow(ramp)},
    });
}

TEST(IDCT10HalfQuartRes, WorkedValues) {
    // Here the first Config field is the resolution divisor: 2 for half and 4 for quarter.
    const Config half{2}, quarter{4};
    // The names pair third-field values with pictures: 16 is the first field and 32 the second.
    // The 512 progressive layout is expected to equal the first field's output.
    const Config halfField1{2, 1, 16}, halfField2{2, 1, 32}, quarterField1{4, 1, 16}, quarterProg1{4, 1, 512};
    // In quarter luma the words 4 to 7 and 12 to 15 are expected to become 0. Chroma at quarter
    // leaves those words as kUnchanged.
    const std::vector<int> quarterZero = Leading({8192, 8192, 8192, 8192, 0, 0, 0, 0, 8192, 8192, 8192, 8192, 0, 0, 0, 0});
    const std::vector<int> u1Luma = {8864, 8480, 7920, 7536};
    // Half-resolution luma and chroma reduce index 32 differently. Each four-sample row is
    // repeated over 8 rows.
    const std::vector<int> u1Chroma = {8896, 8592, 8048, 7600};
    // Index 4 (v = 1): one value per stored row, rows 0, 2, 4, 6, 1, 3, 5, 7.
    const std::vector<int> v1Rows = {8896, 8592, 8048, 7600, 8800, 8336, 7808, 7488};
    // These build the index 4 expectations. Each stored row is four copies of one v1Rows value.
    std::vector<int> v1Luma, v1Chroma, v1Field1, v1Field2;
    for (int r = 0; r < 8; ++r) {
        for (int x = 0; x < 4; ++x) {
            v1Luma.push_back(v1Rows[r]);
            // Only r == 6, stored row 5 in the order above, differs in chroma: it holds 7792
            // instead of 7808.
            v1Chroma.push_back(r == 6 ? 7792 : v1Rows[r]);
            (r < 4 ? v1Field1 : v1Field2).push_back(v1Rows[r]);
        }
    }
    // DC 64 at half resolution gives 8320, which is 8192 + 8 × 16. The one-picture cases produce
    // only 8 leading words instead of 16.
    RunWorkedCases({
        {"zero half luma", half, 1, {}, Leading(std::vector<int>(32, 8192))},
        {"zero half chroma", half, 2, {}, Leading(std::vector<int>(32, 8192))},
        {"zero quarter luma", quarter, 1, {}, quarterZero},
        {"zero quarter chroma", quarter, 2, {},
         Leading({8192, 8192, 8192, 8192, kUnchanged, kUnchanged, kUnchanged, kUnchanged, 8192, 8192, 8192, 8192})},
        {"DC 64 half luma", half, 1, {{0, 64}}, Leading(std::vector<int>(32, 8320))},
        {"DC 64 half chroma", half, 2, {{0, 64}}, Leading(std::vector<int>(32, 8320))},
        {"DC 64 quarter luma", quarter, 1, {{0, 64}},
         Leading({8320, 8320, 8320, 8320, 0, 0, 0, 0, 8320, 8320, 8320, 8320, 0, 0, 0, 0})},
        {"DC 64 quarter chroma", quarter, 2, {{0, 64}},
         Leading({8320, 8320, 8320, 8320, kUnchanged, kUnchanged, kUnchanged, kUnchanged, 8320, 8320, 8320, 8320})},
        {"DC -4096 half", half, 1, {{0, -4096}}, Leading(std::vector<int>(32, 0))},
        {"DC 4095 half chroma", half, 2, {{0, 4095}}, Leading(std::vector<int>(32, 16368))},
        {"DC 4095 quarter luma one picture", quarterField1, 1, {{0, 4095}},
         Leading({16368, 16368, 16368, 16368, 0, 0, 0, 0})},
        {"index 32 half luma", half, 1, {{32, 256}}, Leading(Repeat(u1Luma, 8))},
        {"index 32 half chroma", half, 2, {{32, 256}}, Leading(Repeat(u1Chroma, 8))},
        {"index 32 quarter luma", quarter, 1, {{32, 256}},
         Leading({8672, 7728, 8672, 7728, 0, 0, 0, 0, 8672, 7728, 8672, 7728, 0, 0, 0, 0})},
        {"index 4 half luma", half, 1, {{4, 256}}, Leading(v1Luma)},
        {"index 4 half chroma", half, 2, {{4, 256}}, Leading(v1Chroma)},
        {"index 4 half luma first field", halfField1, 1, {{4, 256}}, Leading(v1Field1)},
        {"index 4 half luma second field", halfField2, 1, {{4, 256}}, Leading(v1Field2)},
        {"index 4 quarter luma", quarter, 1, {{4, 256}},
         Leading({8848, 8848, 7928, 7928, 0, 0, 0, 0, 8464, 8464, 7544, 7544, 0, 0, 0, 0})},
        {"index 4 quarter luma first field", quarterField1, 1, {{4, 256}},
         Leading({8744, 8744, 7824, 7824, 0, 0, 0, 0})},
        {"DC and u=v=1 quarter luma", quarter, 1, {{0, 100}, {36, 200}},
         Leading({8860, 7924, 8208, 8592, 0, 0, 0, 0, 8592, 8200, 7932, 8872, 0, 0, 0, 0})},
        {"DC and u=v=1 quarter luma first field", quarterField1, 1, {{0, 100}, {36, 200}},
         Leading({8788, 7996, 8132, 8668, 0, 0, 0, 0})},
        {"progressive reduced layout keeps the even rows", quarterProg1, 1, {{0, 100}, {36, 200}},
         Leading({8788, 7996, 8132, 8668, 0, 0, 0, 0})},
    });
}

TEST(IDCT10HalfQuartRes, SignedOutputRepeatsReducedSamples) {
    // These signed configurations use a third field of 16 and end in 1, as fullSigned does.
    const Config halfSigned{2, 0, 16, 1}, quarterSigned{4, 0, 16, 1};
    // Words the transform does not write stay kUnchanged. Only the rows filled below are expected
    // to change.
    std::vector<int> lumaHalf(64, kUnchanged), lumaQuarter(64, kUnchanged);
    // Half luma is expected to write 9 on rows 0, 2, 4 and 6. Quarter luma writes only rows 0 and
    // 4. Chroma writes 8 to all 64 words.
    for (int y : {0, 2, 4, 6})
        for (int x = 0; x < 8; ++x) lumaHalf[8 * y + x] = 9;
    for (int y : {0, 4})
        for (int x = 0; x < 8; ++x) lumaQuarter[8 * y + x] = 9;
    RunWorkedCases({
        {"chroma half", halfSigned, 2, {{0, 64}}, Everywhere(8)},
        {"chroma quarter", quarterSigned, 2, {{0, 64}}, Everywhere(8)},
        {"luma half", halfSigned, 1, {{0, 64}}, lumaHalf},
        {"luma quarter", quarterSigned, 1, {{0, 64}}, lumaQuarter},
    });
}

// Properties stated as equalities between two calls.
TEST(IDCT10, EquivalentInputForms) {
    // The seed comes from TestSeed(), so a failing run can be repeated.
    std::mt19937 rng(TestSeed());
    for (const Variant& v : AllVariants()) {
        for (uint32_t res : {1u, 2u, 4u}) {
            for (uint8_t type : {uint8_t(1), uint8_t(2)}) {
                SCOPED_TRACE(v.name + " resolution " + std::to_string(res) + " type " + std::to_string(type));
                // Three instances share this base. They differ in input order or in weighting, and
                // each must reproduce the plain instance's output.
                const DCTInfo_t base = DecoderInfo(res);
                auto plain = Configured(v.make(DF_Resolution_t(res)), base);
                DCTInfo_t natural = base;
                // inputOrder 1 takes the natural-order input built below with BitReversal.
                natural.inputOrder = 1;
                auto transposed = Configured(v.make(DF_Resolution_t(res)), natural);
                DCTInfo_t weighted = base;
                // A weight of 8 counts as unity here. The weighted instance must equal the
                // unweighted one, so scaling by these weights must leave each coefficient
                // unchanged.
                static const uint16_t kEights[64] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
                                                     8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
                                                     8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
                // With weights on, the instance is fed zig-zag scan order (see scan below).
                weighted.weightMode = 1;
                weighted.lumaWeights = weighted.chromaWeights = kEights;
                auto weights = Configured(v.make(DF_Resolution_t(res)), weighted);

                // Every block in the call gets the same type byte, so the type alone picks the
                // luma or chroma path.
                const uint8_t types[8] = {type, type, type, type, type, type, type, type};
                IDCTStruct pl;
                for (int trial = 0; trial < 20; ++trial) {
                    GuardedBuffer working(64), natural64(64), scan(64), a(64), b(64), c(64), d(64);
                    // Amplitudes are kept to 1024, which keeps the three input forms in the range
                    // where they are expected to agree exactly.
                    FillRandomBlock(rng, working.data(), BlockKind::kPicture, 1024);
                    // Words that carry no output keep what was there: start from the input.
                    for (int i = 0; i < 64; ++i) a[i] = b[i] = c[i] = d[i] = working[i];
                    // natural64[i] takes working[BitReversal[i]]. The inputOrder 1 instance on
                    // this permutation must match the plain instance on the original.
                    for (int i = 0; i < 64; ++i) natural64[i] = working[vog::BitReversal[i]];
                    // scan[z] takes the coefficient at IZigZag88[z]. The weighted instance reads
                    // scan order, so unity weights must reproduce plain.
                    for (int z = 0; z < 64; ++z) scan[z] = working[vog::IZigZag88[z]];
                    ASSERT_EQ(plain->InverseDCT(working.data(), a.data(), 1, types, &pl), 0);
                    ASSERT_EQ(transposed->InverseDCT(natural64.data(), b.data(), 1, types, &pl), 0);
                    ASSERT_EQ(weights->InverseDCT(scan.data(), c.data(), 1, types, &pl), 0);
                    // FirstDifference returns -1 when every word matches, and otherwise the index
                    // of the first mismatch.
                    EXPECT_EQ(FirstDifference(a.data(), b.data(), 64), -1) << "natural order";
                    EXPECT_EQ(FirstDifference(a.data(), c.data(), 64), -1) << "unit weights";
                    // In place gives the same as separate buffers.
                    ASSERT_EQ(plain->InverseDCT(d.data(), d.data(), 1, types, &pl), 0);
                    EXPECT_EQ(FirstDifference(a.data(), d.data(), 64), -1) << "in place";
                }
            }
        }
    }
}

TEST(IDCT10HalfQuartRes, LumaIgnoresHighHorizontalFrequencies) {
    for (const Variant& v : AllVariants()) {
        SCOPED_TRACE(v.name);
        for (uint32_t res : {2u, 4u}) {
            // Both half and quarter resolution are checked. Resolution 1 is left out, because
            // there every coefficient counts.
            const Config s{res};
            const auto plain = RunBlock(v, s, 1, {{0, 100}, {4, 50}});
            // Rows 1, 3, 5, 7 hold the horizontal frequencies 4 to 7.
            EXPECT_EQ(RunBlock(v, s, 1, {{0, 100}, {4, 50}, {8, 300}, {25, -200}, {59, 77}}), plain);
            // Chroma must change when the same extra coefficients are added, which shows chroma
            // reads those rows.
            EXPECT_NE(RunBlock(v, s, 2, {{0, 100}, {4, 50}, {8, 300}, {25, -200}, {59, 77}}),
                      RunBlock(v, s, 2, {{0, 100}, {4, 50}}));
        }
    }
}

TEST(IDCT10HalfQuartRes, ResolutionThreeActsAsQuarterExceptInterleavedLuma) {
    for (const Variant& v : AllVariants()) {
        SCOPED_TRACE(v.name);
        for (uint8_t type : {uint8_t(1), uint8_t(2)}) {
            // Without field interleave, resolution 3 must equal resolution 4 for both luma and
            // chroma.
            EXPECT_EQ(RunBlock(v, {3}, type, {{0, 100}, {36, 200}}), RunBlock(v, {4}, type, {{0, 100}, {36, 200}}));
        }
        IDCTStruct interleave;
        interleave.fieldInterleave = 1;
        // With fieldInterleave, resolution 3 luma is expected to give 64 words of -1. Resolution 4
        // must not give that, and chroma must still agree between the two.
        EXPECT_EQ(RunBlock(v, {3}, 1, {{0, 100}}, interleave), std::vector<int16_t>(64, -1));
        EXPECT_NE(RunBlock(v, {4}, 1, {{0, 100}}, interleave), std::vector<int16_t>(64, -1));
        EXPECT_EQ(RunBlock(v, {3}, 2, {{0, 100}}, interleave), RunBlock(v, {4}, 2, {{0, 100}}, interleave));
    }
}

// Type bytes: the full-resolution SIMD classes skip type 0 and repeat the
// bytes every blocksPerMB blocks; the reference transforms every block; the
// reduced classes skip type 0 and repeat every 8 blocks.
TEST(IDCT10, SkippedBlocksAndTypePeriod) {
    // These are kTypes444 with a zero type byte at index 9.
    uint8_t types12[12];
    std::memcpy(types12, kTypes444, 12);
    types12[9] = 0;
    for (const Variant& v : AllVariants()) {
        for (uint32_t res : {1u, 2u}) {
            SCOPED_TRACE(v.name + " resolution " + std::to_string(res));
            DCTInfo_t info = DecoderInfo(res);
            info.blocksPerMB = 12;
            auto t = Configured(v.make(DF_Resolution_t(res)), info);
            // 24 blocks make two macroblocks of 12, so a class that repeats every blocksPerMB
            // reads the zero for blocks 9 and 21.
            const int blocks = 24;
            GuardedBuffer buf(64 * blocks);
            // Each block gets its own DC of 100 + b, so an untouched block can be told apart from
            // a transformed one.
            for (int b = 0; b < blocks; ++b) SetBlock(buf.data() + 64 * b, {{0, 100 + b}});
            const std::vector<int16_t> before = buf.Copy();
            IDCTStruct pl;
            ASSERT_EQ(t->InverseDCT(buf.data(), buf.data(), blocks, types12, &pl), 0);
            for (int b = 0; b < blocks; ++b) {
                // Modulo 8 the zero at index 9 is never read.
                const bool skipped = res == 1 && !v.reference && b % 12 == 9;
                // A block counts as skipped when all 64 of its words still equal the snapshot
                // taken before the call.
                const bool same = FirstDifference(buf.data() + 64 * b, before.data() + 64 * b, 64) == -1;
                EXPECT_EQ(same, skipped) << "block " << b;
            }
            EXPECT_TRUE(buf.GuardsIntact());
        }
    }
    // The reduced classes read the bytes modulo 8: a zero at index 1 skips blocks 1 and 9.
    for (const Variant& v : AllVariants()) {
        uint8_t types[12];
        std::memcpy(types, kTypes444, 12);
        // Index 1 is zero. Reading modulo 8, blocks 1 and 9 both map to it.
        types[1] = 0;
        DCTInfo_t info = DecoderInfo(2);
        info.blocksPerMB = 12;
        auto t = Configured(v.make(DF_RES_HALF), info);
        GuardedBuffer buf(64 * 12);
        for (int b = 0; b < 12; ++b) SetBlock(buf.data() + 64 * b, {{0, 64}});
        IDCTStruct pl;
        ASSERT_EQ(t->InverseDCT(buf.data(), buf.data(), 12, types, &pl), 0);
        // A skipped block keeps its input DC word of 64. A transformed one holds 8320, the
        // half-resolution value for DC 64.
        for (int b = 0; b < 12; ++b) EXPECT_EQ(buf[64 * b], (b == 1 || b == 9) ? 64 : 8320) << v.name << " block " << b;
    }
}

// Weight tables: luma for type 1; the SIMD classes take the luma table for
// every block of a call whose first type byte is 4.
TEST(IDCT10FullRes, WeightTableByBlockType) {
    static const uint16_t kEights[64] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
                                         8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
                                         8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    // A weight of 16 doubles each coefficient against the unity weight of 8, so blocks weighted
    // with it must differ from plain.
    static const uint16_t kSixteens[64] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                           16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                           16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                           16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
    for (const Variant& v : AllVariants()) {
        for (bool rgb : {false, true}) {
            SCOPED_TRACE(v.name + (rgb ? " 4:4:4" : " 4:2:2"));
            DCTInfo_t info = DecoderInfo(1);
            // 12 blocks is the 4:4:4 macroblock and 8 the 4:2:2 one. The type table is picked to
            // match below.
            info.blocksPerMB = rgb ? 12 : 8;
            auto plain = Configured(v.make(DF_RES_FULL), info);
            info.weightMode = 1;
            info.lumaWeights = kEights;      // unity
            info.chromaWeights = kSixteens;  // doubles the coefficients
            auto weighted = Configured(v.make(DF_RES_FULL), info);
            const int blocks = int(info.blocksPerMB);
            const uint8_t* types = rgb ? kTypes444 : kTypes422;
            GuardedBuffer scan(64 * blocks), working(64 * blocks), a(64 * blocks), b(64 * blocks);
            for (int blk = 0; blk < blocks; ++blk) {
                // Every block carries the same two coefficients, so only its weight table can make
                // its output differ.
                SetBlock(working.data() + 64 * blk, {{0, 200}, {32, 120}});
                // The weighted instance reads zig-zag scan order, so the input is permuted through
                // IZigZag88.
                for (int z = 0; z < 64; ++z) scan[64 * blk + z] = working[64 * blk + vog::IZigZag88[z]];
            }
            IDCTStruct pl;
            ASSERT_EQ(plain->InverseDCT(working.data(), a.data(), blocks, types, &pl), 0);
            ASSERT_EQ(weighted->InverseDCT(scan.data(), b.data(), blocks, types, &pl), 0);
            for (int blk = 0; blk < blocks; ++blk) {
                // Type 1 blocks use the unity luma table. In 4:4:4 the SIMD classes are expected
                // to match on every block, so they use the luma table there too. The reference
                // still doubles non-luma blocks.
                const bool unity = types[blk] == 1 || (rgb && !v.reference);
                EXPECT_EQ(FirstDifference(a.data() + 64 * blk, b.data() + 64 * blk, 64) == -1, unity) << "block " << blk;
            }
        }
    }
}

TEST(IDCT10FullRes, PlanarPlacement) {
    for (const Variant& v : AllVariants()) {
        SCOPED_TRACE(v.name);
        DCTInfo_t info = DecoderInfo(1);
        info.planarOutput = 1;
        // With planeWidth 64, a luma line is 64 two-byte samples, or 128 bytes.
        info.planeWidth = 64;
        auto t = Configured(v.make(DF_RES_FULL), info);
        // Planes: luma 16 lines of 128 bytes, then two chroma planes of 16 lines of 64 bytes.
        const size_t bytes = 16 * 128 + 2 * 16 * 64;
        // Every word starts at -1, so any sample the call writes outside its macroblock shows up
        // as a mismatch.
        GuardedBuffer planes(bytes / 2, -1), coefficients(64 * 8);
        // DC 8(b + 1) separates the blocks. Block 0 gives 513 and block 7 gives 520.
        for (int b = 0; b < 8; ++b) SetBlock(coefficients.data() + 64 * b, {{0, 8 * (b + 1)}});
        IDCTStruct pl;
        // mbOffset 32 places luma at sample 16, byte 32, and chroma at sample 8 of each chroma
        // line.
        pl.mbOffset = 32;
        ASSERT_EQ(t->InverseDCT(coefficients.data(), planes.data(), 8, kTypes422, &pl), 0);
        EXPECT_TRUE(planes.GuardsIntact());
        // Expected sample of block b: DC 8(b + 1) gives 512 + (b + 1) on every row.
        auto sampleAt = [&](size_t byteOffset) { return planes.data()[byteOffset / 2]; };
        // The second plane starts at byte 2048 and the third at 3072.
        const size_t second = 16 * 128, third = second + 16 * 64;
        for (int line = 0; line < 16; ++line) {
            for (int x = 0; x < 64; ++x) {
                int want = -1;
                if (x >= 16 && x < 32) want = 512 + 1 + (line >= 8 ? 2 : 0) + (x >= 24 ? 1 : 0);
                EXPECT_EQ(sampleAt(size_t(line) * 128 + 2 * x), want) << "luma line " << line << " x " << x;
            }
            for (int x = 0; x < 32; ++x) {
                const bool in = x >= 8 && x < 16;
                EXPECT_EQ(sampleAt(second + size_t(line) * 64 + 2 * x), in ? 512 + 5 + (line >= 8) : -1);
                EXPECT_EQ(sampleAt(third + size_t(line) * 64 + 2 * x), in ? 512 + 7 + (line >= 8) : -1);
            }
        }
    }
}

TEST(IDCT10HalfQuartRes, PlanarPlacementOfOneField) {
    for (const Variant& v : AllVariants()) {
        SCOPED_TRACE(v.name);
        // Half resolution with the first-field layout 16 leaves 8 luma lines per macroblock
        // instead of 16.
        DCTInfo_t info = DecoderInfo(2, 1, 16);
        info.planarOutput = 1;
        info.planeWidth = 64;
        auto t = Configured(v.make(DF_RES_HALF), info);
        // Luma 8 lines of 32 bytes, chroma planes of 8 lines of 16 bytes.
        GuardedBuffer planes((256 + 2 * 128) / 2, -1), coefficients(64 * 8);
        for (int b = 0; b < 8; ++b) SetBlock(coefficients.data() + 64 * b, {{0, 64 * (b + 1)}});
        IDCTStruct pl;
        // mbOffset 16 puts luma at byte 16 and chroma at byte 8 of their lines.
        pl.mbOffset = 16;
        ASSERT_EQ(t->InverseDCT(coefficients.data(), planes.data(), 8, kTypes422, &pl), 0);
        EXPECT_TRUE(planes.GuardsIntact());
        // The expectations are checked byte by byte, not as 16-bit words.
        const uint8_t* p = planes.bytes();
        for (int line = 0; line < 8; ++line) {
            for (int x = 0; x < 32; ++x) {
                int want = 0xFF;
                // Block b is expected to show the byte 130 + 2b. Blocks 0 to 3 fill 4-byte by
                // 4-line patches: 130 and 132 on top, 134 and 136 below.
                if (x >= 16 && x < 24) want = line < 4 ? (x < 20 ? 130 : 132) : (x < 20 ? 134 : 136);
                EXPECT_EQ(p[32 * line + x], want) << "luma line " << line << " byte " << x;
            }
            for (int x = 0; x < 16; ++x) {
                const bool in = x >= 8 && x < 12;
                // The chroma planes start at bytes 256 and 384. Blocks 4 and 5 give 138 and 140,
                // and blocks 6 and 7 give 142 and 144.
                EXPECT_EQ(p[256 + 16 * line + x], in ? (line < 4 ? 138 : 140) : 0xFF);
                EXPECT_EQ(p[384 + 16 * line + x], in ? (line < 4 ? 142 : 144) : 0xFF);
            }
        }
    }
}

// The SIMD classes give the reference's output in every mode they share.
TEST(IDCT10Simd, MatchesReference) {
    const uint32_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    struct Mode {
        std::string name;
        std::function<void(DCTInfo_t&, IDCTStruct&)> apply;
    };
    // Each full-resolution mode changes one setting from the decoder default. Planar adds mbOffset
    // or a field or band flag.
    const std::vector<Mode> fullModes = {
        {"decoder", [](DCTInfo_t&, IDCTStruct&) {}},
        {"signed", [](DCTInfo_t& i, IDCTStruct&) { i.signedOutput = 1; }},
        {"natural order", [](DCTInfo_t& i, IDCTStruct&) { i.inputOrder = 1; }},
        {"planar", [](DCTInfo_t& i, IDCTStruct& p) { i.planarOutput = 1; i.planeWidth = 64; p.mbOffset = 32; }},
        {"planar interleaved", [](DCTInfo_t& i, IDCTStruct& p) { i.planarOutput = 1; i.planeWidth = 64; p.fieldInterleave = 1; }},
        {"planar single band", [](DCTInfo_t& i, IDCTStruct& p) { i.planarOutput = 1; i.planeWidth = 64; p.singleBand = 1; }},
    };
    // Each of resolutions 2, 3 and 4 gets 17 modes: one frame pair, three for each of four
    // layouts, and one each for no field, interleave, natural order and weights. That makes 51 in
    // all.
    std::vector<Mode> reducedModes;
    for (uint32_t res : {2u, 3u, 4u}) {
        const std::string r = "res" + std::to_string(res) + " ";
        reducedModes.push_back({r + "frame pair", [res](DCTInfo_t& i, IDCTStruct&) { i.resolution = res; }});
        for (uint32_t layout : {16u, 32u, 512u, 1024u}) {
            const std::string l = "layout " + std::to_string(layout);
            reducedModes.push_back({r + "one picture " + l, [res, layout](DCTInfo_t& i, IDCTStruct&) {
                                        i.resolution = res; i.onePicture = 1; i.fieldLayout = layout; }});
            reducedModes.push_back({r + "signed " + l, [res, layout](DCTInfo_t& i, IDCTStruct&) {
                                        i.resolution = res; i.signedOutput = 1; i.fieldLayout = layout; }});
            reducedModes.push_back({r + "planar " + l, [res, layout](DCTInfo_t& i, IDCTStruct& p) {
                                        i.resolution = res; i.onePicture = 1; i.fieldLayout = layout;
                                        // Half resolution places the macroblock at mbOffset 16,
                                        // and quarter at 8.
                                        i.planarOutput = 1; i.planeWidth = 64; p.mbOffset = res == 2 ? 16 : 8; }});
        }
        reducedModes.push_back({r + "signed, no field", [res](DCTInfo_t& i, IDCTStruct&) {
                                    i.resolution = res; i.signedOutput = 1; i.fieldLayout = 64; }});
        reducedModes.push_back({r + "interleave", [res](DCTInfo_t& i, IDCTStruct& p) {
                                    i.resolution = res; p.fieldInterleave = 1; }});
        reducedModes.push_back({r + "natural order", [res](DCTInfo_t& i, IDCTStruct&) {
                                    i.resolution = res; i.inputOrder = 1; }});
        reducedModes.push_back({r + "weights", [res](DCTInfo_t& i, IDCTStruct&) {
                                    // The luma weights rise from 8 to 71 by position. The chroma
                                    // weights step through 16, 32, 48 and 64, one value per 16
                                    // words.
                                    static const uint16_t kLuma[64] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                                                       24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                                                                       40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
                                                                       56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71};
                                    static const uint16_t kChroma[64] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                                                         32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
                                                                         48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48,
                                                                         64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64};
                                    i.resolution = res; i.weightMode = 1; i.lumaWeights = kLuma; i.chromaWeights = kChroma; }});
    }
    const BlockKind kinds[] = {BlockKind::kPicture, BlockKind::kDense, BlockKind::kExtreme, BlockKind::kSparseMax};

    for (int level : SimdLevels()) {
        for (bool full : {true, false}) {
            for (const Mode& mode : full ? fullModes : reducedModes) {
                SCOPED_TRACE("level " + std::to_string(level) + " " + mode.name);
                // A reduced mode overrides the resolution, so the value read back at the next step
                // is the one the mode set.
                DCTInfo_t info = DecoderInfo(full ? 1 : 2);
                IDCTStruct pl;
                mode.apply(info, pl);
                const DF_Resolution_t res = DF_Resolution_t(info.resolution);
                auto ref = Configured(createIDCT_10Bit_IEEE(true, res, 0), info);
                auto opt = Configured(createIDCT_10Bit_IEEE(false, res, level), info);
                const bool planar = info.planarOutput == 1;
                const int blocks = 8;
                // Planar output gets 4096 words. The other forms write 64 words per block.
                const size_t outWords = planar ? 4096 : 64 * blocks;
                for (BlockKind kind : kinds) {
                    for (int trial = 0; trial < 6; ++trial) {
                        // Both outputs start at 0x5555. A word written by only one class, or by
                        // neither, still shows up in the comparison.
                        GuardedBuffer in(64 * blocks), outRef(outWords, 0x5555), outOpt(outWords, 0x5555);
                        for (int b = 0; b < blocks; ++b)
                            FillRandomBlock(rng, in.data() + 64 * b, kind, kind == BlockKind::kDense ? 4096 : 2048);
                        // Both classes get the same input and the same per-call struct, so any
                        // difference comes from the transform itself.
                        const int32_t r1 = ref->InverseDCT(in.data(), outRef.data(), blocks, kTypes422, &pl);
                        const int32_t r2 = opt->InverseDCT(in.data(), outOpt.data(), blocks, kTypes422, &pl);
                        ASSERT_EQ(r1, 0);
                        ASSERT_EQ(r2, 0);
                        const long diff = FirstDifference(outRef.data(), outOpt.data(), outWords);
                        // The message gives the block kind, the first differing word and both
                        // values.
                        ASSERT_EQ(diff, -1) << "kind " << int(kind) << " word " << diff << ": " << outRef[diff]
                                            << " vs " << outOpt[diff];
                        ASSERT_TRUE(in.GuardsIntact() && outRef.GuardsIntact() && outOpt.GuardsIntact());
                    }
                }
            }
        }
    }
}

// Blocks whose only nonzero word is the DC word take a shorter road in the
// SIMD class: every DC value, between ordinary blocks in the same call, in
// every full-resolution output form.
TEST(IDCT10Simd, DcOnlyBlocksMatchReference) {
    const uint32_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Weights of 8: the reference rounds other weights differently.
    uint16_t eights[64];
    for (uint16_t& w : eights) w = 8;
    struct Mode {
        std::string name;
        std::function<void(DCTInfo_t&, IDCTStruct&)> apply;
        // The default 32768 sweeps DC over the whole int16 range.
        int dcLimit = 32768;
    };
    // With weights the reference keeps weighted words to 16 bits, and the
    // classes agree only while every word times its weight fits them.
    const std::vector<Mode> modes = {
        {"decoder", [](DCTInfo_t&, IDCTStruct&) {}},
        {"signed", [](DCTInfo_t& i, IDCTStruct&) { i.signedOutput = 1; }},
        {"planar", [](DCTInfo_t& i, IDCTStruct& p) { i.planarOutput = 1; i.planeWidth = 64; p.mbOffset = 32; }},
        {"weights", [&eights](DCTInfo_t& i, IDCTStruct&) { i.weightMode = 1; i.lumaWeights = i.chromaWeights = eights; },
         4096},
    };
    constexpr int kBlocks = 8;
    // Blocks 1 and 6 ordinary, the others DC words alone.
    const int flat[] = {0, 2, 3, 4, 5, 7};
    for (int level : SimdLevels()) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE("level " + std::to_string(level) + " " + mode.name);
            DCTInfo_t info = DecoderInfo(1);
            IDCTStruct pl;
            mode.apply(info, pl);
            auto ref = Configured(createIDCT_10Bit_IEEE(true, DF_RES_FULL, 0), info);
            auto opt = Configured(createIDCT_10Bit_IEEE(false, DF_RES_FULL, level), info);
            const size_t outWords = info.planarOutput == 1 ? 4096 : 64 * kBlocks;
            GuardedBuffer in(64 * kBlocks), outRef(outWords, 0x5555), outOpt(outWords, 0x5555);
            for (int dc = -mode.dcLimit; dc < mode.dcLimit; dc += 6) {
                // The whole input is cleared on each pass, so the flat blocks hold nothing but
                // their DC word.
                for (int i = 0; i < 64 * kBlocks; ++i) in[i] = 0;
                // The ordinary blocks sit between DC-only ones, so the short DC path must hand
                // control back correctly within one call.
                FillRandomBlock(rng, in.data() + 64 * 1, BlockKind::kPicture, 2048);
                FillRandomBlock(rng, in.data() + 64 * 6, BlockKind::kPicture, 2048);
                // The clamp applies on the last pass. The default sweep ends at dc = 32764, where
                // dc + 3 to dc + 5 would exceed 32767.
                for (int j = 0; j < 6; ++j) in[64 * flat[j]] = int16_t(std::min(dc + j, mode.dcLimit - 1));
                ASSERT_EQ(ref->InverseDCT(in.data(), outRef.data(), kBlocks, kTypes422, &pl), 0);
                ASSERT_EQ(opt->InverseDCT(in.data(), outOpt.data(), kBlocks, kTypes422, &pl), 0);
                const long diff = FirstDifference(outRef.data(), outOpt.data(), outWords);
                ASSERT_EQ(diff, -1) << "DC from " << dc << ", word " << diff << ": " << outRef[diff] << " vs "
                                    << outOpt[diff];
            }
            // The guards are checked once, after the sweep has reused the same buffers throughout.
            ASSERT_TRUE(in.GuardsIntact() && outRef.GuardsIntact() && outOpt.GuardsIntact());
        }
    }
}

// Each coefficient position alone, at amplitudes from one step to the 16-bit
// limits, and each position together with the one that mirrors it: every
// lane of the pre-scale, of both passes and of the transpose between them
// meets a value of its own, in every output form.
TEST(IDCT10Simd, SingleAndPairedCoefficientsMatchReference) {
    // The amplitudes run from a single step to both int16 limits. -32768 and 32767 test the
    // pre-scale's overflow edge.
    const int amplitudes[] = {1, -1, 7, -300, 1000, -2048, 4095, -4096, 20000, 32767, -32768};
    struct Mode {
        std::string name;
        std::function<void(DCTInfo_t&, IDCTStruct&)> apply;
    };
    const std::vector<Mode> modes = {
        {"decoder", [](DCTInfo_t&, IDCTStruct&) {}},
        {"signed", [](DCTInfo_t& i, IDCTStruct&) { i.signedOutput = 1; }},
        {"planar", [](DCTInfo_t& i, IDCTStruct& p) { i.planarOutput = 1; i.planeWidth = 64; p.mbOffset = 32; }},
    };
    for (int level : SimdLevels()) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE("level " + std::to_string(level) + " " + mode.name);
            DCTInfo_t info = DecoderInfo(1);
            IDCTStruct pl;
            mode.apply(info, pl);
            auto ref = Configured(createIDCT_10Bit_IEEE(true, DF_RES_FULL, 0), info);
            auto opt = Configured(createIDCT_10Bit_IEEE(false, DF_RES_FULL, level), info);
            const size_t outWords = info.planarOutput == 1 ? 4096 : 64 * 8;
            for (int a : amplitudes) {
                for (int pos = 0; pos < 64; ++pos) {
                    // Fresh buffers at each position keep a coefficient from a previous position
                    // from lingering.
                    GuardedBuffer in(64 * 8), outRef(outWords, 0x5555), outOpt(outWords, 0x5555);
                    for (int b = 0; b < 8; ++b) {
                        // Blocks 0-3 the position alone, 4-7 with its mirror at half the amplitude.
                        in[64 * b + pos] = int16_t(a);
                        // The four paired blocks differ by one step. With a = -32768, block 7 gets
                        // -16384 + 3 = -16381. With a = 1, block 4's mirror is 0, which repeats
                        // the lone case.
                        if (b >= 4) in[64 * b + 63 - pos] = int16_t(a / 2 + (b - 4));
                    }
                    ASSERT_EQ(ref->InverseDCT(in.data(), outRef.data(), 8, kTypes422, &pl), 0);
                    ASSERT_EQ(opt->InverseDCT(in.data(), outOpt.data(), 8, kTypes422, &pl), 0);
                    const long diff = FirstDifference(outRef.data(), outOpt.data(), outWords);
                    ASSERT_EQ(diff, -1) << "amplitude " << a << " position " << pos << ", word " << diff << ": "
                                        << outRef[diff] << " vs " << outOpt[diff];
                }
            }
        }
    }
}

}  // namespace
