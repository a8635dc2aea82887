// Rate control's exact counts: the macroblock visit kernels of each SIMD
// level against their scalar form, and the counts of the code book (which
// walk those visits) against the reference coder, on the blocks that
// stress them: random, full-scale, sparse, the longest run, empty, a lone
// last coefficient, and magnitudes on both sides of the counter's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "encoder/CoderTestTables.h"
#include "encoder/CountKernels.h"
#include "encoder/MBEntropyCodeBook.h"
#include "encoder/MBEntropyCoder.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace count_kernels_test {

using vog_test::CoderTestTables;

enum class Kind { Random, FullScale, Sparse, LongestRun, Empty, LoneLast, Edges };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Random: return "random";
        case Kind::FullScale: return "full-scale";
        case Kind::Sparse: return "sparse";
        case Kind::LongestRun: return "longest run";
        case Kind::Empty: return "empty";
        case Kind::LoneLast: return "lone last";
        case Kind::Edges: return "magnitude edges";
    }
    return "";
}

constexpr Kind kKinds[] = {Kind::Random, Kind::FullScale, Kind::Sparse, Kind::LongestRun,
                           Kind::Empty,  Kind::LoneLast,  Kind::Edges};

// The smallest |c| whose magnitude at `level` reaches v under multiplier m
// (0 when none does), as the quantiser is monotone in |c|.
int16_t CoefficientFor(unsigned v, unsigned level, int16_t m) {
    int lo = 0, hi = 32768;
    auto magnitude = [&](int c) { return (uint32_t(c) * uint32_t(m) >> 14) >> level; };
    if (magnitude(hi) < v) return 0;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (magnitude(mid) >= v)
            hi = mid;
        else
            lo = mid + 1;
    }
    return int16_t(std::min(lo, 32767));
}

// One block of a kind; `level` and `multipliers` aim the magnitude edges
// (magnitudes 1, 63, 64, 65, 127, 128 and 129 at that level) and the sparse
// values at the counter's table.
std::vector<int16_t> MakeBlock(Kind kind, std::mt19937& rng, unsigned level, const int16_t* multipliers) {
    std::vector<int16_t> b(64, 0);
    std::uniform_int_distribution<int> any(-32768, 32767), pos(1, 63), small(-400, 400);
    b[0] = int16_t(any(rng));  // the DC never counts as an AC magnitude
    switch (kind) {
        case Kind::Random:
            for (int k = 1; k < 64; ++k) {
                const int span = std::max(1, 3000 >> (k / 8));
                b[k] = int16_t(std::uniform_int_distribution<int>(-span, span)(rng));
            }
            break;
        case Kind::FullScale:
            for (int k = 1; k < 64; ++k) {
                const int16_t extremes[] = {32767, -32767, -32768};
                b[k] = extremes[std::uniform_int_distribution<int>(0, 2)(rng)];
            }
            break;
        case Kind::Sparse:
            for (int n = std::uniform_int_distribution<int>(1, 6)(rng); n > 0; --n)
                b[pos(rng)] = int16_t(small(rng) * (1 << std::min(level, 6u)));
            break;
        case Kind::LongestRun: {
            // 62 zeros, then the last position.
            const int v = small(rng);
            b[63] = int16_t(v == 0 ? -1 : v * (1 << std::min(level, 6u)));
            break;
        }
        case Kind::Empty:
            break;
        case Kind::LoneLast:
            b[pos(rng)] = int16_t(pos(rng) % 2 == 0 ? -32768 : CoefficientFor(1, level, 16384));
            break;
        case Kind::Edges: {
            const unsigned edges[] = {1, 63, 64, 65, 127, 128, 129};
            std::uniform_int_distribution<int> pick(0, 6), gap(0, 3);
            for (int k = 1; k < 64; k += 1 + gap(rng)) {
                const int16_t c = CoefficientFor(edges[pick(rng)], level, multipliers[k]);
                b[k] = int16_t(pos(rng) % 2 == 0 ? -c : c);
            }
            break;
        }
    }
    return b;
}

std::vector<int16_t> RandomMultipliers(std::mt19937& rng) {
    std::vector<int16_t> m(64);
    // The quantiser's split at 16384 and the ends of the range, and anything between.
    const int16_t special[] = {0, 1, 16383, 16384, 16385, 32767};
    std::uniform_int_distribution<int> any(0, 32767), pick(0, 9);
    for (int16_t& x : m) {
        const int p = pick(rng);
        x = p < 6 ? special[p] : int16_t(any(rng));
    }
    return m;
}

// Stored blocks of mixed kinds (every kind somewhere, so that listed and
// wide blocks meet in one macroblock), each under its own multipliers.
std::vector<int16_t> MixedMacroblock(std::mt19937& rng, unsigned blocks, uint32_t chromaBlocks, unsigned level,
                                     const std::vector<int16_t>& luma, const std::vector<int16_t>& chroma) {
    std::vector<int16_t> mb(size_t(blocks) * 64);
    std::uniform_int_distribution<int> pick(0, int(std::size(kKinds)) - 1);
    for (unsigned b = 0; b < blocks; ++b) {
        const std::vector<int16_t> block =
            MakeBlock(kKinds[pick(rng)], rng, level, ((chromaBlocks >> b) & 1 ? chroma : luma).data());
        std::copy(block.begin(), block.end(), mb.begin() + 64 * b);
    }
    return mb;
}

// The visit kernel of each SIMD level against its scalar form: every visit,
// the slots around them, the listed and wide blocks and the last positions,
// with nothing written around the record, at every level 0..15, from
// unaligned coefficients, for full groups of blocks and shorter ones.
TEST(CountKernels, MacroblockVisitsMatchScalarForm) {
    std::mt19937 rng(vog_test::TestSeed());
    for (int simd : vog_test::SimdLevels()) {
        for (bool highBeyondLead : {true, false}) {
            const vog::MacroblockVisitsKernel kernel = vog::MacroblockVisitsFor(simd, highBeyondLead);
            for (int trial = 0; trial < 40; ++trial) {
                std::vector<int16_t> luma = RandomMultipliers(rng), chroma = RandomMultipliers(rng);
                // The lead form's tables: below 16384 from position 8 on (16383 among them).
                for (unsigned k = 8; k < 64 && !highBeyondLead; ++k) {
                    luma[k] = int16_t(luma[k] % 16384);
                    chroma[k] = int16_t(chroma[k] % 16384);
                }
                vog::CountMultipliers preparedLuma, preparedChroma;
                vog::PrepareCountMultipliers(luma.data(), preparedLuma);
                vog::PrepareCountMultipliers(chroma.data(), preparedChroma);
                const unsigned blocks = trial % 4 == 3 ? 1 + trial % 7 : vog::kVisitBlocks;
                const uint32_t chromaBlocks = std::uniform_int_distribution<uint32_t>(0, (1u << blocks) - 1)(rng);
                for (unsigned level = 0; level < 16; ++level) {
                    SCOPED_TRACE(std::string("SIMD level ") + std::to_string(simd) +
                                 (highBeyondLead ? ", full" : ", lead") + " form, level " + std::to_string(level) +
                                 ", trial " + std::to_string(trial));
                    const std::vector<int16_t> mb = MixedMacroblock(rng, blocks, chromaBlocks, level, luma, chroma);
                    vog_test::GuardedBuffer<int16_t> coefs(mb.size() + 1);
                    std::copy(mb.begin(), mb.end(), coefs.data() + 1);
                    vog::MacroblockVisits want;
                    vog::MacroblockVisits_Base(mb.data(), blocks, chromaBlocks, luma.data(), chroma.data(), level,
                                               want);
                    vog_test::GuardedBuffer<uint8_t> record(sizeof(vog::MacroblockVisits), 0xEE);
                    auto& got = *reinterpret_cast<vog::MacroblockVisits*>(record.data());
                    kernel(coefs.data() + 1, blocks, chromaBlocks, preparedLuma, preparedChroma, level, got);
                    ASSERT_EQ(got.count, want.count);
                    ASSERT_EQ(got.listed, want.listed);
                    ASSERT_EQ(got.wide, want.wide);
                    for (unsigned b = 0; b < blocks; ++b) ASSERT_EQ(got.last[b], want.last[b]) << "block " << b;
                    for (int j = -1; j < int(want.count) + 8; ++j)
                        ASSERT_EQ(got.word()[j], want.word()[j]) << "visit " << j;
                    EXPECT_TRUE(record.GuardsIntact());
                    EXPECT_TRUE(coefs.GuardsIntact());
                }
            }
        }
    }
}

// The scalar form by hand: magnitudes and positions of a listed block (its
// DC no visit), a wide block (a magnitude of 128; 127 is not wide) dropped
// from the list while its last position is still given, and the padding
// around the list.
TEST(CountKernels, MacroblockVisitsByHand) {
    std::vector<int16_t> mb(3 * 64, 0), mults(64, 16384);  // magnitude = |c| at level 0
    mb[0] = 500;  // a DC never counts as a magnitude
    mb[1] = -127;
    mb[9] = 3;
    mb[64 + 2] = 128;
    mb[64 + 5] = 1;
    mb[128 + 63] = -1;
    vog::MacroblockVisits v;
    vog::MacroblockVisits_Base(mb.data(), 3, 0, mults.data(), mults.data(), 0, v);
    EXPECT_EQ(v.count, 3u);
    EXPECT_EQ(v.listed, 2u);
    EXPECT_EQ(v.wide, 2u);
    const uint16_t words[] = {127 << 9 | 1, 3 << 9 | 9, 1 << 9 | (128 + 63)};
    EXPECT_EQ(v.word()[-1], 0);
    for (int j = 0; j < 3 + 8; ++j) EXPECT_EQ(v.word()[j], words[std::min(j, 2)]) << j;
    EXPECT_EQ(v.last[0], 9);
    EXPECT_EQ(v.last[1], 5);
    EXPECT_EQ(v.last[2], 63);
    // At level 1 the 128 halves to 64 and the block is listed; the 3 stays, the 1s vanish.
    vog::MacroblockVisits_Base(mb.data(), 3, 0, mults.data(), mults.data(), 1, v);
    EXPECT_EQ(v.count, 3u);
    EXPECT_EQ(v.wide, 0u);
    EXPECT_EQ(v.word()[0], 63 << 9 | 1);
    EXPECT_EQ(v.word()[1], 1 << 9 | 9);
    EXPECT_EQ(v.word()[2], 64 << 9 | (64 + 2));
    EXPECT_EQ(v.last[1], 2);
    EXPECT_EQ(v.last[2], 0);
    // Nothing listed: no visits, zeros around.
    std::vector<int16_t> quiet(64, 0);
    quiet[0] = -7;
    vog::MacroblockVisits_Base(quiet.data(), 1, 0, mults.data(), mults.data(), 0, v);
    EXPECT_EQ(v.count, 0u);
    EXPECT_EQ(v.listed, 1u);
    for (int j = -1; j < 8; ++j) EXPECT_EQ(v.word()[j], 0) << j;
}

// Macroblocks of one block kind (the last block of each a lone last
// coefficient, so that kinds meet in one macroblock).
std::vector<int16_t> MakeMacroblock(const vog::MBCoderTables& t, Kind kind, std::mt19937& rng, unsigned level) {
    std::vector<int16_t> mb(size_t(t.blocks) * 64);
    for (unsigned p = 0; p < t.blocks; ++p) {
        const vog::CodingBlock& cb = vog::CodingOrder(t)[p];
        const Kind k = p + 1 == t.blocks && kind != Kind::Empty ? Kind::LoneLast : kind;
        const std::vector<int16_t> b =
            MakeBlock(k, rng, level, cb.chroma ? t.chromaMultipliers : t.lumaMultipliers);
        std::copy(b.begin(), b.end(), mb.begin() + 64 * cb.stored);
    }
    return mb;
}

class CountLevelsAgainstReference : public testing::TestWithParam<uint32_t> {};

// Counts of one, two and three levels from every lowest level (windows past
// the highest level included), the last-coefficient entries, and nothing
// counted beyond the window, on both the counter's road and the index road.
TEST_P(CountLevelsAgainstReference, EveryKindLevelAndWindow) {
    for (int simd : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(simd));
        CoderTestTables tables(GetParam());
        const vog::MBCoderTables& t = tables.coder;
        vog::MBCodeBook book;
        ASSERT_EQ(book.Build(t), 0);
        std::mt19937 rng(vog_test::TestSeed() ^ GetParam());
        for (Kind kind : kKinds) {
            for (unsigned lowest = 0; lowest < vog::kQuantLevelCount; ++lowest) {
                for (int trial = 0; trial < 3; ++trial) {
                    const std::vector<int16_t> previous = MakeMacroblock(t, Kind::Random, rng, lowest);
                    const std::vector<int16_t> mb = MakeMacroblock(t, kind, rng, vog::EffectiveLevel(t, lowest));
                    for (unsigned n = 0; n <= 3; ++n) {
                        SCOPED_TRACE(std::string("SIMD level ") + std::to_string(simd) + ", " + KindName(kind) +
                                     ", lowest " + std::to_string(lowest) + ", levels " + std::to_string(n));
                        uint8_t last[vog::kMaxBlocksPerMB];
                        uint32_t bits[vog::kQuantLevelCount];
                        std::fill(std::begin(bits), std::end(bits), 0xDEADBEEFu);
                        book.CountLevels(mb.data(), trial == 0 ? nullptr : previous.data(), lowest, n, last, bits);
                        const uint8_t all[vog::kMaxBlocksPerMB] = {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};
                        for (unsigned i = 0; i < n; ++i)
                            ASSERT_EQ(bits[i], vog::CountMacroblockBits(t, mb.data(),
                                                                         trial == 0 ? nullptr : previous.data(),
                                                                         lowest + i, all))
                                << "level " << lowest + i;
                        for (unsigned i = n; i < vog::kQuantLevelCount; ++i) ASSERT_EQ(bits[i], 0xDEADBEEFu);
                        for (unsigned p = 0; p < t.blocks; ++p) {
                            const vog::CodingBlock& cb = vog::CodingOrder(t)[p];
                            uint16_t q0[64];
                            vog::QuantiseBlockLevel0(mb.data() + 64 * cb.stored,
                                                     cb.chroma ? t.chromaMultipliers : t.lumaMultipliers, q0);
                            ASSERT_EQ(last[cb.stored], vog::LastNonZero(q0, vog::EffectiveLevel(t, lowest), 63))
                                << "block " << unsigned(cb.stored);
                        }
                    }
                }
            }
        }
    }
}

// The level-4 walk lists each coarser level's visits out of the finer
// level's: lists that end on a vector's edge or one either side of it, no
// visit surviving, a block whose first surviving code follows vanished ones
// of the block before, and a whole group of the largest listed magnitude
// (the longest lists), each counted at two and three levels against the
// reference coder on every SIMD level.
TEST_P(CountLevelsAgainstReference, CoarserLevelListEdges) {
    struct Visit {
        unsigned block, position, magnitude;  // magnitude at level 0
    };
    auto run = [](unsigned block, unsigned first, unsigned n, std::initializer_list<unsigned> magnitudes) {
        std::vector<Visit> visits;
        for (unsigned i = 0; i < n; ++i)
            visits.push_back({block, first + i, *(magnitudes.begin() + i % magnitudes.size())});
        return visits;
    };
    auto join = [](std::vector<std::vector<Visit>> parts) {
        std::vector<Visit> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    std::vector<Visit> everyPosition, lastSurvivor;
    for (unsigned b = 0; b < vog::kVisitBlocks; ++b)
        for (unsigned k = 1; k < 64; ++k) {
            everyPosition.push_back({b, k, 127});
            lastSurvivor.push_back({b, k, b + 1 == vog::kVisitBlocks && k == 63 ? 8u : 1u});
        }
    const struct {
        const char* name;
        std::vector<Visit> visits;
    } cases[] = {
        {"eight survivors", run(0, 1, 8, {2})},
        {"every other one vanishing", run(0, 1, 16, {1, 3})},
        {"none surviving", join({run(0, 1, 8, {1}), run(1, 20, 8, {1}), run(2, 56, 8, {1})})},
        {"first code after vanished ones",
         join({run(0, 5, 1, {2}), run(0, 60, 1, {1}), run(1, 1, 1, {1}), run(1, 3, 1, {2}), run(1, 63, 1, {4})})},
        {"seven and nine", join({run(0, 1, 7, {4}), run(3, 10, 9, {1, 1, 5})})},
        {"every position at 127", everyPosition},
        {"one survivor at the very end", lastSurvivor},
    };
    for (int simd : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(simd));
        CoderTestTables tables(GetParam());
        const vog::MBCoderTables& t = tables.coder;
        vog::MBCodeBook book;
        ASSERT_EQ(book.Build(t), 0);
        for (const auto& c : cases) {
            std::vector<int16_t> mb(size_t(t.blocks) * 64, 0);
            for (const Visit& v : c.visits) {
                if (v.block >= t.blocks) continue;
                const int16_t* m = t.lumaMultipliers;
                for (unsigned p = 0; p < t.blocks; ++p)
                    if (vog::CodingOrder(t)[p].stored == v.block && vog::CodingOrder(t)[p].chroma) m = t.chromaMultipliers;
                mb[64 * v.block + v.position] = int16_t(v.position % 2 == 0 ? 1 : -1) *
                                                 CoefficientFor(v.magnitude, 0, m[v.position]);
                uint16_t q0[64];
                vog::QuantiseBlockLevel0(mb.data() + 64 * v.block, m, q0);
                ASSERT_EQ(q0[v.position], v.magnitude) << c.name << ": no coefficient gives the magnitude";
            }
            for (unsigned lowest = 0; lowest < 2; ++lowest) {
                for (unsigned n = 2; n <= 3; ++n) {
                    SCOPED_TRACE(std::string("SIMD level ") + std::to_string(simd) + ", " + c.name + ", lowest " +
                                 std::to_string(lowest) + ", levels " + std::to_string(n));
                    uint8_t last[vog::kMaxBlocksPerMB];
                    uint32_t bits[vog::kQuantLevelCount];
                    book.CountLevels(mb.data(), nullptr, lowest, n, last, bits);
                    const uint8_t all[vog::kMaxBlocksPerMB] = {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};
                    for (unsigned i = 0; i < n; ++i)
                        ASSERT_EQ(bits[i], vog::CountMacroblockBits(t, mb.data(), nullptr, lowest + i, all))
                            << "level " << lowest + i;
                }
            }
        }
    }
}

class DCCountAgainstReference : public testing::TestWithParam<uint32_t> {};

// The DC bits (the ACs left zero) of every SIMD level's road against the
// reference coder: small differences, differences on both sides of the
// table's limit, differences that wrap in 16 bits, equal DCs, with and
// without a macroblock before; with the profile's size-class DC table and
// with one whose lengths do not follow the classes (the difference 3 one bit longer).
TEST_P(DCCountAgainstReference, SmallLimitAndWrappingDifferences) {
    enum class DCKind { Small, AroundLimit, Wrapping, Equal };
    const DCKind kinds[] = {DCKind::Small, DCKind::AroundLimit, DCKind::Wrapping, DCKind::Equal};
    for (int simd : vog_test::SimdLevels()) {
        for (bool irregular : {false, true}) {
            vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(simd));
            CoderTestTables tables(GetParam());
            const vog::MBCoderTables& t = tables.coder;
            if (irregular) tables.dc[size_t(t.dcLimit) + 3] += 1;
            vog::MBCodeBook book;
            ASSERT_EQ(book.Build(t), 0);
            std::mt19937 rng(vog_test::TestSeed() ^ GetParam());
            const int limit = std::min(t.dcLimit, 32767);
            auto dcOf = [&](DCKind kind) {
                std::uniform_int_distribution<int> small(-40, 40), side(-1, 1), sign(0, 1), extreme(0, 1);
                switch (kind) {
                    case DCKind::Small: return small(rng);
                    case DCKind::AroundLimit:
                        return (sign(rng) != 0 ? 1 : -1) * std::min(limit + side(rng), 32767) / 2;
                    case DCKind::Wrapping: return extreme(rng) != 0 ? 32767 : -32768;
                    case DCKind::Equal: return 1234;
                }
                return 0;
            };
            for (DCKind kind : kinds) {
                for (int trial = 0; trial < 20; ++trial) {
                    // Exactly sized: a read past either macroblock is a fault under the address sanitizer.
                    std::vector<int16_t> previous(size_t(t.blocks) * 64, 0), mb(size_t(t.blocks) * 64, 0);
                    for (unsigned b = 0; b < t.blocks; ++b) {
                        previous[64 * b] = int16_t(dcOf(kind));
                        mb[64 * b] = int16_t(dcOf(kind));
                    }
                    const bool first = trial % 3 == 0;
                    SCOPED_TRACE("SIMD level " + std::to_string(simd) + ", DC kind " + std::to_string(int(kind)) +
                                 (first ? ", first of its row" : "") + (irregular ? ", irregular DC table" : ""));
                    uint8_t last[vog::kMaxBlocksPerMB];
                    uint32_t bits[vog::kQuantLevelCount];
                    book.CountLevels(mb.data(), first ? nullptr : previous.data(), 0, 1, last, bits);
                    const uint8_t all[vog::kMaxBlocksPerMB] = {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};
                    ASSERT_EQ(bits[0],
                              vog::CountMacroblockBits(t, mb.data(), first ? nullptr : previous.data(), 0, all));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, DCCountAgainstReference, testing::Values(1238u, 1235u, 1256u, 1270u, 1260u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return "ID" + std::to_string(info.param);
                         });

// 8-bit and 10-bit 4:2:2, 4:4:4, and the interlaced profile whose highest level is 9.
INSTANTIATE_TEST_SUITE_P(Profiles, CountLevelsAgainstReference, testing::Values(1238u, 1235u, 1256u, 1270u, 1260u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return "ID" + std::to_string(info.param);
                         });

}  // namespace
