// The coder's fast path against its reference: the SSE2 block kernels give
// the scalar results, and the code book counts and writes exactly what the
// reference coder counts and writes, for every family and bit depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "encoder/CoderTestTables.h"
#include "encoder/CountKernels.h"
#include "encoder/EncoderKernels.h"
#include "encoder/MBEntropyCodeBook.h"
#include "encoder/MBEntropyCoder.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace mb_code_book_test {

using vog_test::CoderTestTables;

// Blocks of coefficients and multipliers: random of several spans, and the
// extremes (the most negative value, the largest ones, zeros).
struct BlockCase {
    std::vector<int16_t> coefs;
    std::vector<int16_t> multipliers;
};

std::vector<BlockCase> KernelCases(std::mt19937& rng) {
    std::vector<BlockCase> cases;
    for (int span : {1, 40, 700, 32767}) {
        for (int i = 0; i < 40; ++i) {
            BlockCase c{std::vector<int16_t>(64), std::vector<int16_t>(64)};
            std::uniform_int_distribution<int> coef(-span - 1, span), mult(0, 32767);
            for (int k = 0; k < 64; ++k) {
                c.coefs[k] = int16_t(coef(rng));
                c.multipliers[k] = int16_t(mult(rng));
            }
            cases.push_back(c);
        }
    }
    const int16_t extremes[] = {-32768, 32767, -32767, 0, 1, -1, 16384, -16384};
    for (int16_t e : extremes)
        for (int16_t m : {int16_t(0), int16_t(1), int16_t(32767), int16_t(16384)})
            cases.push_back({std::vector<int16_t>(64, e), std::vector<int16_t>(64, m)});
    return cases;
}

TEST(EncoderKernels, QuantiseAndMasksMatchScalarForms) {
    std::mt19937 rng(vog_test::TestSeed());
    const std::vector<BlockCase> cases = KernelCases(rng);
    const std::vector<std::vector<unsigned>> levelSets = {
        {0}, {10}, {3, 4, 5}, {15}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {9, 9, 9}};
    for (int level : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(level == 4 ? vog::kCpuSSE41 | vog::kCpuSSE3 : vog::kCpuSSE3);
        for (size_t i = 0; i < cases.size(); ++i) {
            for (const std::vector<unsigned>& levels : levelSets) {
                SCOPED_TRACE("SIMD level " + std::to_string(level) + ", case " + std::to_string(i) + ", first level " +
                             std::to_string(levels[0]));
                uint16_t want[64];
                vog::QuantiseBlockLevel0(cases[i].coefs.data(), cases[i].multipliers.data(), want);
                vog_test::GuardedBuffer<uint16_t> got(64, 0xEEEE);
                vog_test::GuardedBuffer<uint64_t> masks(levels.size() + 1, 0x5A5A5A5A5A5A5A5Aull);
                vog::QuantiseBlockMasks_SSE2(cases[i].coefs.data(), cases[i].multipliers.data(), got.data(),
                                             levels.data(), unsigned(levels.size()), masks.data());
                for (int k = 0; k < 64; ++k) ASSERT_EQ(got[k], want[k]) << "position " << k;
                for (size_t l = 0; l < levels.size(); ++l)
                    ASSERT_EQ(masks[l], vog::NonZeroMask_Base(want, levels[l])) << "level " << levels[l];
                EXPECT_EQ(masks[levels.size()], 0x5A5A5A5A5A5A5A5Aull) << "mask beyond the levels asked for";
                EXPECT_TRUE(got.GuardsIntact());
                EXPECT_TRUE(masks.GuardsIntact());
            }
        }
    }
}

// The coder's block kernels of each SIMD level against their scalar forms:
// code indexes at up to three levels with the first level's mask, and signed
// code indexes, both with the after-run half, for both code book sizes (8-
// and 10-bit profiles), including magnitudes far beyond the largest codable
// one.
TEST(EncoderKernels, CoderBlockKernelsMatchScalarForms) {
    std::mt19937 rng(vog_test::TestSeed());
    std::vector<BlockCase> cases = KernelCases(rng);
    // Sparse blocks: long runs, a lone last coefficient, alternating signs.
    for (int i = 0; i < 40; ++i) {
        BlockCase c{std::vector<int16_t>(64, 0), std::vector<int16_t>(64)};
        std::uniform_int_distribution<int> pos(1, 63), value(-3000, 3000), mult(0, 32767);
        for (int k = 0; k < 64; ++k) c.multipliers[k] = int16_t(mult(rng));
        for (int n = i % 5; n >= 0; --n) c.coefs[pos(rng)] = int16_t(value(rng));
        c.coefs[0] = int16_t(value(rng));
        if (i % 7 == 0) c.coefs[63] = -32768;
        cases.push_back(c);
    }
    const std::vector<std::vector<unsigned>> levelSets = {{0}, {0, 1}, {3, 4, 5}, {9, 10, 10}, {15, 14, 13}};
    struct Book {
        unsigned maxMagnitude, stride;
    };
    const Book books[] = {{1024, 1025}, {4096, 4097}};
    for (int level : vog_test::SimdLevels()) {
        const vog::CoderBlockKernels kernels = vog::CoderBlockKernelsFor(level);
        for (const Book& book : books) {
            for (size_t i = 0; i < cases.size(); ++i) {
                const int16_t* coefs = cases[i].coefs.data();
                const int16_t* mults = cases[i].multipliers.data();
                for (const std::vector<unsigned>& levels : levelSets) {
                    SCOPED_TRACE("SIMD level " + std::to_string(level) + ", largest magnitude " +
                                 std::to_string(book.maxMagnitude) + ", case " + std::to_string(i) +
                                 ", first level " + std::to_string(levels[0]));
                    const unsigned n = unsigned(levels.size());
                    uint16_t want[3][64];
                    uint64_t wantFirst = 0;
                    vog::CodeIndexes_Base(coefs, mults, levels.data(), n, book.maxMagnitude, book.stride, want,
                                          &wantFirst);
                    vog_test::GuardedBuffer<uint16_t> got(3 * 64, 0xEEEE);
                    vog_test::GuardedBuffer<uint64_t> masks(2, 0x5A5A5A5A5A5A5A5Aull);
                    kernels.codeIndexes(coefs, mults, levels.data(), n, book.maxMagnitude, book.stride,
                                        reinterpret_cast<uint16_t(*)[64]>(got.data()), masks.data());
                    ASSERT_EQ(masks[0], wantFirst) << "level " << levels[0];
                    for (unsigned l = 0; l < n; ++l)
                        for (int k = 1; k < 64; ++k)
                            ASSERT_EQ(got[64 * l + k], want[l][k]) << "level " << levels[l] << " position " << k;
                    for (unsigned l = n; l < 3; ++l)
                        for (int k = 0; k < 64; ++k) ASSERT_EQ(got[64 * l + k], 0xEEEE) << "beyond the levels";
                    EXPECT_EQ(masks[1], 0x5A5A5A5A5A5A5A5Aull) << "a mask beyond the finest level's";
                    EXPECT_TRUE(got.GuardsIntact());
                    EXPECT_TRUE(masks.GuardsIntact());

                    uint16_t wantIndex[64];
                    uint64_t wantMask;
                    vog::SignedCodeIndexes_Base(coefs, mults, levels[0], book.maxMagnitude, book.stride, wantIndex,
                                                &wantMask);
                    vog_test::GuardedBuffer<uint16_t> index(64, 0xEEEE);
                    vog_test::GuardedBuffer<uint64_t> mask(1, 0);
                    kernels.signedCodeIndexes(coefs, mults, levels[0], book.maxMagnitude, book.stride, index.data(),
                                              mask.data());
                    ASSERT_EQ(mask[0], wantMask);
                    for (int k = 1; k < 64; ++k) ASSERT_EQ(index[k], wantIndex[k]) << "position " << k;
                    EXPECT_TRUE(index.GuardsIntact());
                    EXPECT_TRUE(mask.GuardsIntact());
                }
            }
        }
    }
}

// The scalar forms on a block small enough to follow by hand: magnitudes
// clamped to the largest codable one, the after-run half from the second
// position on (never from the DC), the sign in the low bit.
TEST(EncoderKernels, SignedCodeIndexesByHand) {
    std::vector<int16_t> coefs(64, 0), mults(64, 16384);  // q0 = |c|
    coefs[0] = 0;       // a zero DC ends no run
    coefs[1] = -3;
    coefs[2] = 5;
    coefs[5] = 2000;    // beyond 1024 at level 0
    coefs[63] = -1;
    uint16_t index[64];
    uint64_t mask;
    vog::SignedCodeIndexes_Base(coefs.data(), mults.data(), 0, 1024, 1025, index, &mask);
    EXPECT_EQ(mask, (uint64_t(1) << 63) | 0x27u);
    EXPECT_EQ(index[1], 2 * 3 + 1);
    EXPECT_EQ(index[2], 2 * 5);
    EXPECT_EQ(index[3], 0);                 // zero, no run before it
    EXPECT_EQ(index[4], 2 * 1025);          // zero after a zero
    EXPECT_EQ(index[5], 2 * (1024 + 1025));
    EXPECT_EQ(index[63], 2 * (1 + 1025) + 1);
    vog::SignedCodeIndexes_Base(coefs.data(), mults.data(), 1, 1024, 1025, index, &mask);
    EXPECT_EQ(mask, 0x27u);  // 3 >> 1 and 5 >> 1 stay, 1 >> 1 goes; bit 0 always set
    EXPECT_EQ(index[1], 2 * 1 + 1);
    EXPECT_EQ(index[5], 2 * (1000 + 1025));
}

// The writer's packed-list kernel (level 4 only) against the scalar indexes
// (less the after-run half) and masks: per block the DC entry first, then
// the set positions up to the bound, for bounds inside and at the ends of
// groups and past the block, multipliers whose 4M reaches 65536 in the first
// eight positions only or anywhere, both kinds of block, and both code book
// sizes. Entries past the answer may hold anything; nothing is stored beyond
// 64 entries a block.
TEST(EncoderKernels, SignedCodeListMatchesIndexesAndMask) {
    EXPECT_EQ(vog::CoderBlockKernelsFor(3).signedCodeList, nullptr);
    if (!vog_test::Level4Available()) GTEST_SKIP() << "no SSE4.1";
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    std::vector<BlockCase> cases = KernelCases(rng);
    std::uniform_int_distribution<int> lowMult(0, 16383), anyMult(0, 32767), value(-3000, 3000), pos(1, 63);
    for (int i = 0; i < 60; ++i) {
        // Large multipliers in the lead only; sparse, dense and full-scale blocks.
        BlockCase c{std::vector<int16_t>(64, 0), std::vector<int16_t>(64)};
        for (int k = 0; k < 64; ++k) c.multipliers[k] = int16_t(k < 8 ? anyMult(rng) : lowMult(rng));
        if (i % 3 == 0) {
            for (int n = i % 7; n >= 0; --n) c.coefs[pos(rng)] = int16_t(value(rng));
        } else if (i % 3 == 1) {
            for (int k = 0; k < 64; ++k) c.coefs[k] = int16_t(k % 2 == 1 ? value(rng) : 0);
        } else {
            for (int k = 0; k < 64; ++k) c.coefs[k] = int16_t(k % 2 == 0 ? 32767 : -32768);
        }
        cases.push_back(c);
    }
    struct Book {
        unsigned maxMagnitude, stride;
    };
    const Book books[] = {{1024, 1025}, {4096, 4097}};
    // Both sides of every sixteen-position boundary, where the kernel stops.
    const unsigned lasts[] = {0, 1, 7, 8, 15, 16, 31, 32, 33, 47, 48, 62, 63, 64, 255};
    constexpr unsigned kLasts = sizeof lasts / sizeof lasts[0];
    const vog::CoderBlockKernels kernels = vog::CoderBlockKernelsFor(4);
    std::uniform_int_distribution<size_t> anyCase(0, cases.size() - 1);
    std::uniform_int_distribution<unsigned> anyLast(0, kLasts - 1), anyCount(1, 12);
    for (size_t round = 0; round < 2 * cases.size(); ++round) {
        // A macroblock of up to 12 blocks, the first of them case `round / 2`,
        // the rest any; luma blocks take the first's multipliers, chroma ones
        // another case's.
        const unsigned count = round % 2 == 0 ? 1 : anyCount(rng);
        const size_t lumaCase = round / 2, chromaCase = anyCase(rng);
        std::vector<vog::CodeListBlock> blocks(count);
        std::vector<size_t> blockCase(count);
        for (unsigned p = 0; p < count; ++p) {
            blockCase[p] = p == 0 ? lumaCase : anyCase(rng);
            blocks[p] = {cases[blockCase[p]].coefs.data(), lasts[p == 0 ? round / 2 % kLasts : anyLast(rng)],
                         uint32_t(p == 0 ? 0 : rng() % 2)};
        }
        const int16_t* kindMults[2] = {cases[lumaCase].multipliers.data(), cases[chromaCase].multipliers.data()};
        vog::CountMultipliers prepared[2];
        bool highBeyondLead[2] = {false, false};
        for (int kind = 0; kind < 2; ++kind) {
            vog::PrepareCountMultipliers(kindMults[kind], prepared[kind]);
            for (int k = 8; k < 64; ++k) highBeyondLead[kind] = highBeyondLead[kind] || prepared[kind].high[k] != 0;
        }
        for (const Book& book : books) {
            for (unsigned level : {0u, 1u, 4u, 10u, 15u}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", blocks " +
                             std::to_string(count) + ", largest magnitude " + std::to_string(book.maxMagnitude) +
                             ", level " + std::to_string(level));
                std::vector<uint16_t> wantIndex, wantPosition;
                for (unsigned p = 0; p < count; ++p) {
                    uint16_t index[64];
                    uint64_t mask;
                    vog::SignedCodeIndexes_Base(blocks[p].coefs, kindMults[blocks[p].kind], level, book.maxMagnitude,
                                                book.stride, index, &mask);
                    wantIndex.push_back(0);
                    wantPosition.push_back(uint16_t(64 * p));
                    for (unsigned k = 1; k <= std::min(blocks[p].last, 63u); ++k) {
                        if ((mask >> k) & 1) {
                            // The writer adds the after-run half.
                            const bool afterRun = k >= 2 && ((mask >> (k - 1)) & 1) == 0;
                            wantIndex.push_back(uint16_t(index[k] - (afterRun ? 2 * book.stride : 0)));
                            wantPosition.push_back(uint16_t(k));
                        }
                    }
                }
                const vog::CodeListParams params{
                    {&prepared[0], &prepared[1]}, {highBeyondLead[0], highBeyondLead[1]}, level, book.maxMagnitude};
                vog_test::GuardedBuffer<uint16_t> gotIndex(64 * count, 0xEEEE), gotPosition(64 * count, 0xEEEE);
                const unsigned n =
                    kernels.signedCodeList(blocks.data(), count, params, gotIndex.data(), gotPosition.data());
                ASSERT_EQ(n, wantIndex.size());
                for (unsigned e = 0; e < n; ++e) {
                    ASSERT_EQ(gotIndex[e], wantIndex[e]) << "entry " << e;
                    ASSERT_EQ(gotPosition[e], wantPosition[e]) << "entry " << e;
                }
                EXPECT_TRUE(gotIndex.GuardsIntact());
                EXPECT_TRUE(gotPosition.GuardsIntact());
            }
        }
    }
}

// A row of macroblocks whose coefficients fall off along the scan, with
// escapes, the extreme values and empty blocks mixed in.
std::vector<int16_t> CodeBookRow(unsigned blocks, unsigned count, std::mt19937& rng) {
    std::vector<int16_t> row(size_t(count) * blocks * 64);
    std::uniform_int_distribution<int> kind(0, 11), pick(0, 63);
    for (size_t b = 0; b < row.size() / 64; ++b) {
        int16_t* block = row.data() + b * 64;
        const int k = kind(rng);
        if (k == 0) continue;  // empty
        if (k >= 10) {
            // The longest run (62 zeros before the last position), or every
            // position at the largest magnitude of alternating sign.
            for (int i = 0; i < 64; ++i) block[i] = k == 10 ? 0 : int16_t(i % 2 == 0 ? 32767 : -32768);
            if (k == 10) block[63] = int16_t(pick(rng) % 2 == 0 ? -30000 : 700);
            continue;
        }
        if (k == 1) {
            for (int i = 0; i < 64; ++i) block[i] = int16_t(i % 3 == 0 ? -32768 : i % 3 == 1 ? 32767 : 0);
            continue;
        }
        const int amplitude = k < 5 ? 300 : k < 8 ? 3000 : 30000;
        for (int i = 0; i < 64; ++i) {
            const int span = std::max(1, amplitude >> (i / 6));
            block[i] = int16_t(std::uniform_int_distribution<int>(-span, span)(rng));
            if (pick(rng) < 20) block[i] = 0;
        }
    }
    return row;
}

class CodeBookAgainstReference : public testing::TestWithParam<uint32_t> {};

TEST_P(CodeBookAgainstReference, CountsAndWritesMatch) {
    for (int simd : vog_test::SimdLevels()) {
        SCOPED_TRACE("SIMD level " + std::to_string(simd));
        vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(simd));
        CoderTestTables tables(GetParam());
        const vog::MBCoderTables& t = tables.coder;
        vog::MBCodeBook book;
        ASSERT_EQ(book.Build(t), 0);
        std::mt19937 rng(vog_test::TestSeed() ^ GetParam());
        const unsigned count = 14;
        const size_t mbShorts = size_t(t.blocks) * 64;
        for (int trial = 0; trial < 6; ++trial) {
            const std::vector<int16_t> row = CodeBookRow(t.blocks, count, rng);
            std::vector<unsigned> levels(count);
            std::vector<uint8_t> bounds(size_t(count) * t.blocks);
            std::uniform_int_distribution<int> level(0, 10), bound(0, 70);
            for (unsigned m = 0; m < count; ++m) {
                const int16_t* mb = row.data() + m * mbShorts;
                const int16_t* previous = m == 0 ? nullptr : mb - mbShorts;
                // Counts over every window of levels, including all eleven and past the top.
                for (unsigned lowest = 0; lowest < vog::kQuantLevelCount; ++lowest) {
                    for (unsigned n : {0u, 1u, 2u, 3u, 11u}) {
                        uint8_t last[vog::kMaxBlocksPerMB];
                        uint32_t bits[vog::kQuantLevelCount] = {};
                        book.CountLevels(mb, previous, lowest, n, last, bits);
                        for (unsigned p = 0; p < t.blocks; ++p) {
                            const vog::CodingBlock& cb = vog::CodingOrder(t)[p];
                            uint16_t q0[64];
                            vog::QuantiseBlockLevel0(mb + 64 * cb.stored, cb.chroma ? t.chromaMultipliers : t.lumaMultipliers,
                                                     q0);
                            ASSERT_EQ(last[cb.stored], vog::LastNonZero(q0, vog::EffectiveLevel(t, lowest), 63));
                        }
                        for (unsigned i = 0; i < std::min(n, vog::kQuantLevelCount); ++i) {
                            const uint8_t all[vog::kMaxBlocksPerMB] = {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};
                            const uint32_t want = vog::CountMacroblockBits(t, mb, previous, lowest + i, all);
                            ASSERT_EQ(bits[i], want) << "mb " << m << " lowest " << lowest << " level " << lowest + i;
                            ASSERT_EQ(vog::CountMacroblockBits(t, mb, previous, lowest + i, last), want);
                        }
                    }
                }
                levels[m] = unsigned(level(rng));
                for (unsigned b = 0; b < t.blocks; ++b) bounds[m * t.blocks + b] = uint8_t(bound(rng));
            }
            // The same row written both ways, with last-coefficient bounds that
            // cut some blocks short.
            std::vector<uint8_t> want(64 * 1024, 0xEE), got(64 * 1024, 0xEE);
            vog::RowBitWriter a, b;
            a.Reset(want.data(), want.size());
            b.Reset(got.data(), got.size());
            int16_t pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0};
            for (unsigned m = 0; m < count; ++m) {
                const uint32_t header = vog::MacroblockHeader(t, levels[m], m % 2);
                a.Put(header, vog::kMBHeaderBits);
                b.Put(header, vog::kMBHeaderBits);
                vog::CodeMacroblockBody(a, t, row.data() + m * mbShorts, levels[m], bounds.data() + m * t.blocks, pa);
                book.WriteBody(b, row.data() + m * mbShorts, levels[m], bounds.data() + m * t.blocks, pb);
                ASSERT_EQ(b.BitCount(), a.BitCount()) << "mb " << m;
            }
            // The rows' bytes up to their padded ends; what the writers leave
            // in the room beyond depends on how the codes were grouped.
            const size_t stored = size_t((a.BitCount() + 31) / 32 * 4);
            ASSERT_TRUE(a.Finish());
            ASSERT_TRUE(b.Finish());
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + stored, want.begin())) << "trial " << trial;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, CodeBookAgainstReference,
                         testing::Values(1235u, 1237u, 1241u, 1256u, 1260u, 1270u, 1274u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return "ID" + std::to_string(info.param);
                         });

// Missing code tables are refused.
TEST(CodeBook, RefusesMissingTables) {
    CoderTestTables tables(1238);
    vog::MBCoderTables t = tables.coder;
    t.runCodes = nullptr;
    vog::MBCodeBook book;
    EXPECT_EQ(book.Build(t), -8);
    EXPECT_FALSE(book.Ready());
}

// The rate controller's level choice over all eleven levels: random costs,
// equal costs (the first of equal levels wins), the extremes of cost and
// lambda, and every highest allowed level.
TEST(EncoderKernels, FirstMinimumLevelMatchesScalarForm) {
    std::mt19937 rng(vog_test::TestSeed());
    double distortion[12] = {};
    for (int l = 0; l < 11; ++l) distortion[l] = double(1u << (2 * l));
    std::vector<std::vector<uint16_t>> costs;
    std::uniform_int_distribution<int> cost(0, 65535), small(0, 3);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint16_t> c(11);
        int previous = 65535;
        for (int l = 0; l < 11; ++l) {
            // Mostly falling costs, as coarser levels take fewer bits, with flat runs.
            previous = i % 3 == 0 ? cost(rng) : std::max(0, previous - small(rng) * (cost(rng) % 3000));
            c[l] = uint16_t(previous);
        }
        costs.push_back(c);
    }
    costs.push_back(std::vector<uint16_t>(11, 0));
    costs.push_back(std::vector<uint16_t>(11, 65535));
    costs.push_back({65535, 0, 65535, 0, 65535, 0, 65535, 0, 65535, 0, 65535});
    std::vector<double> lambdas = {0.0, 1e-9, 0.5, 1.0, 3.0, 1e3, 1e6, 1e8, 4e9};
    std::uniform_real_distribution<double> exponent(-3, 9);
    for (int i = 0; i < 40; ++i) lambdas.push_back(std::pow(10.0, exponent(rng)));
    // Lambdas at which two levels cost exactly the same.
    lambdas.push_back(3.0 / 4.0);
    lambdas.push_back(12.0 / 7.0);
    for (int level : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(level == 4 ? vog::kCpuSSE41 | vog::kCpuSSE3 : vog::kCpuSSE3);
        for (size_t i = 0; i < costs.size(); ++i)
            for (double lambda : lambdas)
                for (unsigned highest = 0; highest <= 10; ++highest)
                    ASSERT_EQ(vog::FirstMinimumLevel_SSE2(distortion, costs[i].data(), lambda, highest),
                              vog::FirstMinimumLevel_Base(distortion, costs[i].data(), lambda, highest))
                        << "SIMD level " << level << ", costs " << i << ", lambda " << lambda << ", highest "
                        << highest;
    }
}

}  // namespace
