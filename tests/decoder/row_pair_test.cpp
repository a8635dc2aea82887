// Two rows parsed together against the same rows parsed in turn: the same
// statuses (the first failing row's, in row order), coefficients, flags and
// bits consumed, on valid, truncated, damaged and random rows of every header
// form; the pair with other blocks' inverse transform taken in steps inside
// its loop against the pair alone and the transform alone; and the row
// decoder's pair job against two single-row jobs: the same coefficients,
// formatter calls and answers, also with damaged rows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "decoder/FastAcTable.h"
#include "decoder/HDDecoder.h"
#include "decoder/RowFixture.h"
#include "decoder/RowSyntax.h"
#include "support/TestSupport.h"
#include "transform/IdctTestUtil.h"

namespace row_pair_test {

using namespace dectest;
using namespace vog;

MacroblockLevels RandomMacroblock(std::mt19937& rng, const struct_vc_id& e, uint32_t blocks) {
    MacroblockLevels mb;
    const uint32_t qs[] = {1, 2, 3, 4, 5, 64, 1023};
    mb.q = qs[rng() % 7];
    mb.flag = HeaderKindOf(e) == HeaderKind::Plain ? 0 : rng() & 1;
    mb.blocks.resize(blocks);
    const int maxLevel = e.bitDepth == 8 ? 1024 : 4096;
    for (BlockLevels& b : mb.blocks) {
        b.dc = int16_t(int(rng() % 2033) - 1016);
        const int density = int(rng() % 5);
        for (int k = 1; k < 64; ++k) {
            if (int(rng() % 8) > density) continue;
            const int pick = int(rng() % 10);
            const int m = pick < 7 ? 1 + int(rng() % 6) : pick < 9 ? 1 + int(rng() % 64) : 1 + int(rng() % maxLevel);
            b.ac[k] = int16_t(rng() & 1 ? -m : m);
        }
    }
    return mb;
}

std::vector<uint8_t> ValidRow(std::mt19937& rng, const struct_vc_id& e, uint32_t mbCount) {
    std::vector<uint8_t> buf(64 + size_t(mbCount) * 4096);
    RowWriter w(e, buf.data(), buf.size());
    for (uint32_t m = 0; m < mbCount; ++m) w.Macroblock(RandomMacroblock(rng, e, BlocksPerMacroblock(e)));
    buf.resize(size_t(w.Finish()));
    return buf;
}

// How a row of a pair is spoilt.
enum class Spoil { None, Truncated, Flipped, Random, Empty };

std::vector<uint8_t> MakeRow(std::mt19937& rng, const struct_vc_id& e, uint32_t mbCount, Spoil spoil) {
    std::vector<uint8_t> row = ValidRow(rng, e, mbCount);
    switch (spoil) {
        case Spoil::None: break;
        case Spoil::Truncated: row.resize(rng() % row.size()); break;
        case Spoil::Flipped:
            for (int i = 0; i < 3; ++i) row[rng() % row.size()] ^= uint8_t(1u << (rng() % 8));
            break;
        case Spoil::Random:
            for (auto& b : row) b = uint8_t(rng() & rng());
            row.resize(1 + rng() % row.size());
            break;
        case Spoil::Empty: row.clear(); break;
    }
    return row;
}

struct RowResult {
    int32_t status = 0;
    uint64_t consumed = 0;
    std::vector<int16_t> coefficients;
    std::vector<_zelBool> flags;
};

// Parses rows a and b in turn (pair = false) or together; each row sits in
// an allocation of exactly its size, so a read past it is caught by the
// sanitizers.
template <class Policy>
void Parse(bool pair, const RowCodeTables& t, const RowLayout& layout, uint32_t mbCount,
           const std::vector<uint8_t>* rows[2], const Policy& policy, RowResult out[2]) {
    const size_t values = size_t(mbCount) * layout.BlocksPerMacroblock() * 64;
    alignas(16) uint16_t luma[65], chroma[65];
    for (int i = 0; i < 65; ++i) {
        luma[i] = uint16_t(i < 64 ? 20 + i : 0);
        chroma[i] = uint16_t(i < 64 ? 90 - i : 0);
    }
    std::unique_ptr<unsigned char[]> copies[2];
    rowsyntax::StoreSink sinks[2];
    for (int i = 0; i < 2; ++i) {
        const std::vector<uint8_t>& r = *rows[i];
        copies[i].reset(new unsigned char[r.empty() ? 1 : r.size()]);
        if (!r.empty()) std::memcpy(copies[i].get(), r.data(), r.size());
        out[i].coefficients.assign(values, 0x3333);
        out[i].flags.assign(mbCount, 7);
        sinks[i].row = out[i].coefficients.data();
        sinks[i].blocksPerMacroblock = layout.BlocksPerMacroblock();
        sinks[i].lumaWeights = luma;
        sinks[i].chromaWeights = chroma;
        sinks[i].flags = out[i].flags.data();
    }
    RowBitReader a(copies[0].get(), rows[0]->size()), b(copies[1].get(), rows[1]->size());
    if (pair) {
        int32_t status[2];
        rowsyntax::DecodeRowPairSyntax(a, b, t, layout, mbCount, sinks[0], sinks[1], policy, status);
        out[0].status = status[0];
        out[1].status = status[1];
    } else {
        out[0].status = rowsyntax::DecodeRowSyntax(a, t, layout, mbCount, sinks[0], policy);
        if (out[0].status == kSuccessful)
            out[1].status = rowsyntax::DecodeRowSyntax(b, t, layout, mbCount, sinks[1], policy);
    }
    out[0].consumed = a.Consumed();
    out[1].consumed = b.Consumed();
}

struct PairCase {
    uint32_t id;
    RowLayout layout;
};

// The pair's results against the rows parsed in turn: each row's status,
// and for a row that decoded its bits, coefficients and flags; a failed row
// ends the comparison, as it ends the parse of the rows after it.
void ExpectSameRows(const RowResult (&inTurn)[2], const RowResult (&together)[2]) {
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(testing::Message() << "row " << r);
        ASSERT_EQ(inTurn[r].status, together[r].status);
        if (inTurn[r].status != kSuccessful) return;
        ASSERT_EQ(inTurn[r].consumed, together[r].consumed);
        ASSERT_EQ(inTurn[r].coefficients, together[r].coefficients);
        ASSERT_EQ(inTurn[r].flags, together[r].flags);
    }
}

TEST(RowPairSyntax, SameAsRowsInTurn) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    // Every header form: plain 4:2:2 (8- and 10-bit), 4:4:4 with its
    // colour flag, the thin raster with its field-swap flag.
    const PairCase cases[] = {{1238, {0, false}}, {1235, {0, false}}, {1256, {1, false}}, {1260, {2, true}}};
    const Spoil spoils[] = {Spoil::None, Spoil::Truncated, Spoil::Flipped, Spoil::Random, Spoil::Empty};
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.id);
        const struct_vc_id* e = find_vcid_struct(uint16_t(c.id));
        ASSERT_NE(e, nullptr);
        RowCodeTables slow = RowCodeTables::Of(*e);
        FastAcTable fast;
        fast.Sync(slow);
        RowCodeTables quick = slow;
        quick.fast = fast.Entries();
        unsigned bothDecoded = 0;
        for (int trial = 0; trial < 120; ++trial) {
            // Row counts of 1 to 4 macroblocks; rows of unequal lengths,
            // so that either row may end first.
            const uint32_t mbCount = 1 + rng() % 4;
            const Spoil spoilA = trial % 3 == 0 ? spoils[rng() % 5] : Spoil::None;
            const Spoil spoilB = trial % 3 == 1 ? spoils[rng() % 5] : Spoil::None;
            const std::vector<uint8_t> rowA = MakeRow(rng, *e, mbCount, spoilA);
            const std::vector<uint8_t> rowB = MakeRow(rng, *e, mbCount, spoilB);
            const std::vector<uint8_t>* rows[2] = {&rowA, &rowB};
            for (int road = 0; road < 3; ++road) {
                SCOPED_TRACE(testing::Message() << "trial " << trial << " road " << road);
                const RowCodeTables& t = road == 0 ? slow : quick;
                RowResult inTurn[2], together[2];
                if (road == 2) {
                    Parse(false, t, c.layout, mbCount, rows, rowsyntax::GenericDequantPolicy{5}, inTurn);
                    Parse(true, t, c.layout, mbCount, rows, rowsyntax::GenericDequantPolicy{5}, together);
                } else {
                    Parse(false, t, c.layout, mbCount, rows, rowsyntax::SpecialisedDequantPolicy{3}, inTurn);
                    Parse(true, t, c.layout, mbCount, rows, rowsyntax::SpecialisedDequantPolicy{3}, together);
                }
                ASSERT_NO_FATAL_FAILURE(ExpectSameRows(inTurn, together));
                bothDecoded += road == 1 && inTurn[0].status == kSuccessful && inTurn[1].status == kSuccessful;
            }
        }
        EXPECT_GT(bothDecoded, 40u);  // most pairs are whole rows, so the comparison bites
    }
}

// The one-thread row runs' pair parse (level 4), which transforms the
// previous pair's blocks a step per turn of its loop: the pair's statuses,
// coefficients and flags are those of the pair alone, on valid, truncated,
// damaged and random rows of every header form, and the blocks come out as
// the level-4 and level-3 10- and 12-bit transforms give them: blocks of
// every kind (the 16-bit road, either pass past its bound, the 16-bit
// limits), from none to more than the loop has turns, nothing written
// around them.
TEST(RowPairSyntax, TransformStepsInTheLoop) {
    if (!vog_test::Level4Available()) GTEST_SKIP() << "no level 4 on this processor";
    std::mt19937 rng(vog_test::TestSeed());
    const PairCase cases[] = {{1238, {0, false}}, {1235, {0, false}}, {1256, {1, false}}, {1260, {2, true}}};
    const Spoil spoils[] = {Spoil::None, Spoil::Truncated, Spoil::Flipped, Spoil::Random, Spoil::Empty};
    const DCTInfo_t info = idct_test::DecoderInfo(1);
    // Both depths' transforms at levels 4 and 3.
    std::unique_ptr<CInverseDCT> transforms[2][2] = {
        {idct_test::Configured(createIDCT_10Bit_IEEE(false, DF_RES_FULL, 4), info),
         idct_test::Configured(createIDCT_10Bit_IEEE(false, DF_RES_FULL, 3), info)},
        {idct_test::Configured(createInverseDCT12Bit(DF_RES_FULL, 4), info),
         idct_test::Configured(createInverseDCT12Bit(DF_RES_FULL, 3), info)}};
    for (int d = 0; d < 2; ++d) {
        ASSERT_TRUE(transforms[d][0] && transforms[d][1]);
        ASSERT_EQ(transforms[d][0]->SlotStepsDepth(idct_test::kTypes444), d == 0 ? 10u : 12u);
        ASSERT_EQ(transforms[d][1]->SlotStepsDepth(idct_test::kTypes444), 0u);
    }
    alignas(16) uint16_t luma[65], chroma[65];
    for (int i = 0; i < 65; ++i) {
        luma[i] = uint16_t(i < 64 ? 20 + i : 0);
        chroma[i] = uint16_t(i < 64 ? 90 - i : 0);
    }
    const idct_test::BlockKind kinds[] = {idct_test::BlockKind::kPicture, idct_test::BlockKind::kDense,
                                          idct_test::BlockKind::kExtreme, idct_test::BlockKind::kSparseMax};
    const int ranges[] = {64, 1024, 4096, 32768};
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.id);
        const struct_vc_id* e = find_vcid_struct(uint16_t(c.id));
        ASSERT_NE(e, nullptr);
        FastAcTable fast;
        RowPairJob job;
        job.tables = RowCodeTables::Of(*e);
        fast.Sync(job.tables);
        job.tables.fast = fast.Entries();
        job.layout = c.layout;
        job.lumaWeights = luma;
        job.chromaWeights = chroma;
        for (int trial = 0; trial < 40; ++trial) {
            const int d = trial % 2 == 0 ? 0 : 1;
            const uint32_t depth = d == 0 ? 10 : 12;
            CInverseDCT& level4 = *transforms[d][0];
            CInverseDCT& level3 = *transforms[d][1];
            SCOPED_TRACE(testing::Message() << "trial " << trial << ", depth " << depth);
            job.mbCount = 1 + rng() % 4;
            const size_t values = size_t(job.mbCount) * c.layout.BlocksPerMacroblock() * 64;
            const Spoil spoilA = trial % 3 == 0 ? spoils[rng() % 5] : Spoil::None;
            const Spoil spoilB = trial % 3 == 1 ? spoils[rng() % 5] : Spoil::None;
            const std::vector<uint8_t> rows[2] = {MakeRow(rng, *e, job.mbCount, spoilA),
                                                  MakeRow(rng, *e, job.mbCount, spoilB)};
            // Blocks for the steps, and what the transform makes of them.
            const size_t count = trial % 8 == 0 ? 0 : 1 + rng() % (trial % 4 < 2 ? 5 : 600);
            std::vector<int16_t> blocks(64 * count);
            for (size_t b = 0; b < count; ++b)
                idct_test::FillRandomBlock(rng, blocks.data() + 64 * b, kinds[rng() % 4], ranges[rng() % 4]);
            std::vector<int16_t> expected = blocks, alsoExpected = blocks;
            if (count != 0) {
                IDCTStruct pl;
                const uint8_t* types = idct_test::kTypes444;
                ASSERT_EQ(level4.InverseDCT(expected.data(), expected.data(), uint16_t(count), types, &pl), 0);
                ASSERT_EQ(level3.InverseDCT(alsoExpected.data(), alsoExpected.data(), uint16_t(count), types, &pl), 0);
                ASSERT_EQ(expected, alsoExpected);
            }
            // The pair alone, then with the steps.
            RowResult alone[2], stepped[2];
            vog_test::GuardedBuffer<int16_t> steppedBlocks(64 * count);
            for (int withSteps = 0; withSteps < 2; ++withSteps) {
                RowResult* out = withSteps ? stepped : alone;
                std::unique_ptr<unsigned char[]> copies[2];
                for (int i = 0; i < 2; ++i) {
                    copies[i].reset(new unsigned char[rows[i].empty() ? 1 : rows[i].size()]);
                    if (!rows[i].empty()) std::memcpy(copies[i].get(), rows[i].data(), rows[i].size());
                    job.start[i] = copies[i].get();
                    job.bytes[i] = rows[i].size();
                    out[i].coefficients.assign(values, 0x3333);
                    out[i].flags.assign(job.mbCount, 7);
                    job.rows[i] = out[i].coefficients.data();
                    job.flags[i] = out[i].flags.data();
                }
                int32_t status[2];
                if (withSteps) {
                    std::copy(blocks.begin(), blocks.end(), steppedBlocks.data());
                    DecodeRowPairWithSlotSteps(job, 3, depth, steppedBlocks.data(), count, status);
                } else {
                    rowsyntax::DecodeRowPair(job, rowsyntax::SpecialisedDequantPolicy{3}, status);
                }
                out[0].status = status[0];
                out[1].status = status[1];
            }
            for (int r = 0; r < 2; ++r) {
                ASSERT_EQ(alone[r].status, stepped[r].status) << "row " << r;
                if (alone[r].status != kSuccessful) break;
                ASSERT_EQ(alone[r].coefficients, stepped[r].coefficients) << "row " << r;
                ASSERT_EQ(alone[r].flags, stepped[r].flags) << "row " << r;
            }
            ASSERT_TRUE(steppedBlocks.GuardsIntact());
            const std::vector<int16_t> got = steppedBlocks.Copy();
            const long diff = idct_test::FirstDifference(got.data(), expected.data(), expected.size());
            ASSERT_EQ(diff, -1) << "block " << diff / 64 << " word " << diff % 64;
        }
    }
}

// Rows whose macroblocks change scale as a table gives: one scale; two in
// turn, which the sinks' two weight sets serve without leaving the pair
// loop; three in turn, so that every header needs a set built; a scale
// coming back after it was given up. Each row also cut one byte into the
// header of one of its macroblocks, so that the header reads zeros past
// the end. The pair gives the statuses, bits, coefficients and flags of the
// rows in turn.
TEST(RowPairSyntax, ScaleChangesBetweenMacroblocks) {
    std::mt19937 rng(vog_test::TestSeed());
    const std::vector<std::vector<uint32_t>> scales = {
        {4, 4, 4, 4, 4, 4}, {2, 64, 2, 64, 2, 64}, {1, 3, 1023, 1, 3, 1023}, {5, 5, 7, 9, 9, 5}, {1, 2, 4, 2, 8, 1}};
    const PairCase cases[] = {{1238, {0, false}}, {1256, {1, false}}, {1260, {2, true}}};
    for (const PairCase& c : cases) {
        const struct_vc_id* e = find_vcid_struct(uint16_t(c.id));
        ASSERT_NE(e, nullptr);
        RowCodeTables t = RowCodeTables::Of(*e);
        FastAcTable fast;
        fast.Sync(t);
        t.fast = fast.Entries();
        const uint32_t mbCount = 6;
        for (size_t i = 0; i < scales.size(); ++i) {
            // The second row takes the next table's scales, so that the rows
            // change scale at different macroblocks.
            std::vector<uint8_t> rows[2];
            size_t starts[2][6];
            for (int r = 0; r < 2; ++r) {
                rows[r].resize(64 + size_t(mbCount) * 6144);
                RowWriter w(*e, rows[r].data(), rows[r].size());
                for (uint32_t m = 0; m < mbCount; ++m) {
                    starts[r][m] = size_t(w.Writer().ByteCount()) + w.Writer().BitCount() / 8;
                    MacroblockLevels mb = RandomMacroblock(rng, *e, BlocksPerMacroblock(*e));
                    mb.q = scales[(i + size_t(r)) % scales.size()][m];
                    w.Macroblock(mb);
                }
                rows[r].resize(size_t(w.Finish()));
            }
            for (int cut = -1; cut < 2 * int(mbCount); ++cut) {
                SCOPED_TRACE(testing::Message() << c.id << " scales " << i << " cut " << cut);
                std::vector<uint8_t> cutRows[2] = {rows[0], rows[1]};
                if (cut >= 0) cutRows[cut % 2].resize(starts[cut % 2][cut / 2] + 1);
                const std::vector<uint8_t>* pair[2] = {&cutRows[0], &cutRows[1]};
                RowResult inTurn[2], together[2];
                const rowsyntax::SpecialisedDequantPolicy policy{3};
                Parse(false, t, c.layout, mbCount, pair, policy, inTurn);
                Parse(true, t, c.layout, mbCount, pair, policy, together);
                ASSERT_EQ(inTurn[0].status != kSuccessful, cut >= 0 && cut % 2 == 0);
                ASSERT_NO_FATAL_FAILURE(ExpectSameRows(inTurn, together));
            }
        }
    }
}

// Hand-made code tables a test fills in, and the row tables and one-lookup
// entries made from them.
struct OwnTables {
    uint16_t ac1[256] = {}, ac2[256] = {}, ac3[512] = {}, run[1024] = {};
    uint8_t dc[128] = {};
    RowCodeTables t;
    FastAcTable fast;
    void Attach(uint32_t limit1, uint32_t limit2, unsigned dcBits, unsigned escapeBits) {
        t.ac1 = ac1;
        t.ac2 = ac2;
        t.ac3 = ac3;
        t.run = run;
        t.dc = dc;
        t.limit1 = limit1;
        t.limit2 = limit2;
        t.dcBits = dcBits;
        t.escapeBits = escapeBits;
        fast.Sync(t);
        t.fast = fast.Entries();
    }
};

// Code tables made for placing scan indexes exactly: '0' ends a block,
// '10' and a sign is a level of 1, '11', a sign and a 6-bit run r (1..63) a
// level of 1 after r zeros; a DC code is one bit of no difference; q 1.
struct RunTables : OwnTables {
    RunTables() {
        for (unsigned i = 0; i < 256; ++i)
            ac1[i] = uint16_t(i < 128 ? rowsyntax::kAcEndOfBlock | 1u : i < 192 ? (1u << 9) | 2u
                                                                         : (1u << 9) | rowsyntax::kAcRun | 2u);
        for (unsigned i = 0; i < 1024; ++i) run[i] = uint16_t(i >> 4 == 0 ? 0u : ((i >> 4) << 8) | 6u);
        dc[0] = dc[1] = 0x01;
        Attach(255, 0, 1, 6);
    }
};

// Bits put from the top of each value, packed into bytes at the end.
struct RowBits {
    std::vector<bool> bits;
    void operator()(uint32_t v, unsigned n) {
        for (unsigned i = n; i-- > 0;) bits.push_back(((v >> i) & 1u) != 0);
    }
    // The bytes, then `padding` zero bytes.
    std::vector<uint8_t> Bytes(size_t padding) const {
        std::vector<uint8_t> bytes((bits.size() + 7) / 8 + padding, 0);
        for (size_t i = 0; i < bits.size(); ++i) bytes[i / 8] |= uint8_t(bits[i] << (7 - i % 8));
        return bytes;
    }
};

// One 4:2:2 macroblock row in RunTables' codes; each block is a list of
// runs, one level after each.
std::vector<uint8_t> RunRow(const std::vector<std::vector<unsigned>>& blocks, uint32_t mbCount) {
    RowBits put;
    for (uint32_t m = 0; m < mbCount; ++m) {
        put(1u << 1, 12);  // q 1
        for (unsigned b = 0; b < 8; ++b) {
            put(0, 1);
            for (unsigned r : blocks[(m * 8 + b) % blocks.size()]) {
                if (r == 0) put(0x4u | (b & 1u), 3);
                else put((0x6u | (b & 1u)) << 6 | r, 9);
            }
            put(0, 1);
        }
    }
    return put.Bytes(1);
}

// Runs that end a block exactly at its last scan index and one past it, at
// every place in the symbols between two refills, in either row, beside a
// row of long blocks; and several runs past the block before the check
// (the farthest scan index a damaged row reaches): the pair gives the
// statuses and coefficients of the rows in turn and writes nothing outside
// its rows.
TEST(RowPairSyntax, RunsAtTheBlockEnd) {
    const RunTables tables;
    RowLayout layout;
    std::vector<unsigned> longBlock(40, 0u);
    longBlock.push_back(3);
    unsigned cases = 0, failed = 0;
    for (unsigned before = 0; before < 10; ++before) {
        for (unsigned past = 0; past < 2; ++past) {
            // `before` single steps, then a run to scan index 63 (+ past).
            std::vector<unsigned> edge(before, 0u);
            edge.push_back(62 - before + past);
            std::vector<unsigned> far(before, 0u);
            for (int i = 0; i < 4; ++i) far.push_back(62);
            for (int farRuns = 0; farRuns < 2; ++farRuns) {
                const std::vector<unsigned>& odd = farRuns ? far : edge;
                for (unsigned oddRow = 0; oddRow < 2; ++oddRow) {
                    for (uint32_t mbCount : {1u, 2u}) {
                        SCOPED_TRACE(testing::Message() << "before " << before << " past " << past << " row "
                                                        << oddRow << " macroblocks " << mbCount);
                        const std::vector<std::vector<unsigned>> plain = {longBlock, {0, 5, 0}, longBlock};
                        const std::vector<std::vector<unsigned>> mixed = {{1, 0}, odd, longBlock, odd};
                        const std::vector<uint8_t> rowOdd = RunRow(mixed, mbCount), rowPlain = RunRow(plain, mbCount);
                        const std::vector<uint8_t>* rows[2] = {oddRow == 0 ? &rowOdd : &rowPlain,
                                                               oddRow == 0 ? &rowPlain : &rowOdd};
                        RowResult inTurn[2], together[2];
                        Parse(false, tables.t, layout, mbCount, rows, rowsyntax::SpecialisedDequantPolicy{5}, inTurn);
                        Parse(true, tables.t, layout, mbCount, rows, rowsyntax::SpecialisedDequantPolicy{5}, together);
                        ASSERT_EQ(inTurn[0].status, together[0].status);
                        const bool oddFails = past == 1 || farRuns == 1;
                        ASSERT_EQ(inTurn[oddRow].status != kSuccessful, oddFails);
                        if (oddRow == 1) {
                            ASSERT_EQ(inTurn[0].status, kSuccessful);
                        }
                        if (inTurn[0].status == kSuccessful) {
                            ASSERT_EQ(inTurn[0].coefficients, together[0].coefficients);
                            ASSERT_EQ(inTurn[1].status, together[1].status);
                            if (inTurn[1].status == kSuccessful) {
                                ASSERT_EQ(inTurn[1].coefficients, together[1].coefficients);
                            }
                        }
                        ++cases;
                        failed += oddFails;
                    }
                }
            }
        }
    }
    EXPECT_EQ(cases, 160u);
    EXPECT_GT(failed, 80u);
}

// Code tables whose symbols take the most bits each road allows, for rows
// that leave the bit window as thin as the parse ever lets it get: '000000'
// ends a block and the 7-bit DC code after it gives a 13-bit amplitude (26
// bits, as much as an end carries with its DC code); '0000' and 8 more bits
// (0x40..0xFF) with a sign is a level of 13 bits, as long as one lookup
// serves; every other 16-bit code is an escape with a sign and 8 escape bits
// (25 bits, the table-by-table road's longest level).
struct LongCodeTables : OwnTables {
    LongCodeTables() {
        for (unsigned i = 0; i < 4; ++i) ac1[i] = uint16_t(rowsyntax::kAcEndOfBlock | 6u);
        for (unsigned i = 0x40; i < 256; ++i) ac2[i] = uint16_t(((i & 0x3Fu) + 1u) << 9 | 12u);
        for (unsigned i = 0; i < 512; ++i) ac3[i] = uint16_t((i & 0x3Fu) << 9 | rowsyntax::kAcEscape | 16u);
        for (unsigned i = 0; i < 128; ++i) dc[i] = uint8_t(13u << 4 | 7u);
        Attach(3, 0xFF, 7, 8);
    }
};

// One 4:2:2 macroblock row in LongCodeTables' codes, ending with its last
// byte: each block is a DC code, its levels and an end; in `blocks` (one a
// block, for the whole row), 0 is a 13-bit level and 1 an escaped one.
// Codes, signs, DC codes and amplitudes are random.
std::vector<uint8_t> LongCodeRow(std::mt19937& rng, const std::vector<std::vector<int>>& blocks, uint32_t mbCount) {
    RowBits put;
    for (uint32_t m = 0; m < mbCount; ++m) {
        put(1u << 1, 12);  // q 1
        for (unsigned b = 0; b < 8; ++b) {
            put(rng() & 0x7Fu, 7);
            put(rng() & 0x1FFFu, 13);
            for (int level : blocks[m * 8 + b]) {
                if (level == 0) put(0x40u + rng() % 0xC0u, 12);
                else put(0x1000u + rng() % 0xF000u, 16);
                put(rng() & 1u, 1);
                if (level != 0) put(rng() & 0xFFu, 8);
            }
            put(0, 6);
        }
    }
    return put.Bytes(0);
}

// The longest one-lookup levels back to back, then an end of block or an
// escape at every place in the symbols between two refills, in either row,
// also in the last bytes of a row, where the refill brings no bits beyond
// those it counts: the two-row and single-row parses give the table-by-table
// road's statuses, coefficients and bits consumed. The one-lookup loops read
// a symbol before refilling and consume an end or an escape before
// refilling, so the window then holds only what the refill before left.
TEST(RowPairSyntax, LongestCodesAtEveryPlace) {
    const LongCodeTables tables;
    RowCodeTables slow = tables.t;
    slow.fast = nullptr;
    const RowLayout layout;
    std::mt19937 rng(vog_test::TestSeed());
    unsigned cases = 0;
    for (int before = 0; before < 9; ++before) {
        for (int escapes = 0; escapes < 3; ++escapes) {
            // `before` levels, up to two escapes in a row, then 0-2 levels;
            // such blocks alternate with blocks of `before` levels, and end
            // the row after a block of a single end.
            for (int after = 0; after < 3; ++after) {
                std::vector<int> odd(size_t(before), 0);
                for (int i = 0; i < escapes; ++i) odd.push_back(1);
                for (int i = 0; i < after; ++i) odd.push_back(0);
                for (unsigned oddRow = 0; oddRow < 2; ++oddRow) {
                    for (uint32_t mbCount : {1u, 3u}) {
                        SCOPED_TRACE(testing::Message() << "before " << before << " escapes " << escapes << " after "
                                                        << after << " row " << oddRow << " macroblocks " << mbCount);
                        std::vector<std::vector<int>> mixed(8 * mbCount), plain(8 * mbCount);
                        for (size_t i = 0; i < mixed.size(); ++i) {
                            mixed[i] = i % 2 == 0 ? odd : std::vector<int>(size_t(before), 0);
                            plain[i] = i % 2 == 0 ? std::vector<int>(20, 0) : std::vector<int>{0, 1, 0};
                        }
                        mixed[mixed.size() - 2].clear();
                        mixed.back() = odd;
                        const std::vector<uint8_t> rowOdd = LongCodeRow(rng, mixed, mbCount);
                        const std::vector<uint8_t> rowPlain = LongCodeRow(rng, plain, mbCount);
                        const std::vector<uint8_t>* rows[2] = {oddRow == 0 ? &rowOdd : &rowPlain,
                                                               oddRow == 0 ? &rowPlain : &rowOdd};
                        RowResult reference[2], inTurn[2], together[2];
                        const rowsyntax::SpecialisedDequantPolicy policy{5};
                        Parse(false, slow, layout, mbCount, rows, policy, reference);
                        Parse(false, tables.t, layout, mbCount, rows, policy, inTurn);
                        Parse(true, tables.t, layout, mbCount, rows, policy, together);
                        for (const RowResult* r : {inTurn, together}) {
                            for (int i = 0; i < 2; ++i) {
                                ASSERT_EQ(reference[i].status, kSuccessful);
                                ASSERT_EQ(r[i].status, kSuccessful);
                                ASSERT_EQ(r[i].consumed, reference[i].consumed);
                                ASSERT_EQ(r[i].coefficients, reference[i].coefficients);
                            }
                        }
                        ++cases;
                    }
                }
            }
        }
    }
    EXPECT_EQ(cases, 324u);
}

// A row decoder over three rows of one picture (a pair and the unpaired last
// row), reading rows written by the test-side writer.
struct ThreeRows {
    static constexpr uint32_t kRows = 3;
    RowFixture f;
    std::vector<uint8_t> data;
    unsigned char index[4 * kRows] = {};
    swl::memory::aligned_buffer<int16_t> scratch2, planes2;

    ThreeRows(uint32_t id, bool simd) : f(id, simd) {
        const size_t values = size_t(f.frame.formatter.mbColumns) * f.blocks * 64;
        scratch2.resize(2 * values);
        planes2.resize(2 * values);
        f.decoder->coefficients = scratch2.data();
        f.decoder->planes = planes2.data();
        f.decoder->scratchElements = 2 * values;
        f.decoder->macroblockRows = kRows;
    }
    // Rows placed back to back; each row's start is a multiple of four.
    void Place(const std::vector<std::vector<uint8_t>>& rows) {
        data.clear();
        for (uint32_t r = 0; r < kRows; ++r) {
            while (data.size() % 4 != 0) data.push_back(0);
            vog::StoreBE32(index + 4 * r, uint32_t(data.size()));
            data.insert(data.end(), rows[r].begin(), rows[r].end());
        }
        f.decoder->scanIndex = index;
        f.decoder->fieldData = data.data();
        f.decoder->fieldDataBytes = data.size();
    }
    int32_t Job(int16_t row, uint32_t count, uint32_t partial) {
        f.decoder->rowIndex = row;
        f.decoder->rowsInJob = count;
        f.decoder->lastRowPartial = partial;
        return f.decoder->performVLDAndIDCTAndOutputFormatting();
    }
    const int16_t* Row(uint32_t i) const { return scratch2.data() + size_t(i) * scratch2.size() / 2; }
};

TEST(RowPairJob, SameAsSingleRowJobs) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    struct Case {
        uint32_t id;
        int damaged;  // -1 none, else the damaged row
    };
    const Case cases[] = {{1238, -1}, {1256, -1}, {1260, -1}, {1238, 0}, {1238, 1}, {1256, 1}};
    for (const Case& c : cases) {
        for (bool simd : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.id << " damaged " << c.damaged << " simd " << simd);
            ThreeRows paired(c.id, simd), single(c.id, simd);
            std::vector<std::vector<uint8_t>> rows;
            for (uint32_t r = 0; r < ThreeRows::kRows; ++r) {
                std::vector<uint8_t> row = ValidRow(rng, paired.f.frame.entry, paired.f.frame.formatter.mbColumns);
                if (int(r) == c.damaged) row.resize(row.size() / 2);
                rows.push_back(row);
            }
            paired.Place(rows);
            single.Place(rows);
            const size_t values = paired.scratch2.size() / 2;
            const size_t n = paired.f.frame.formatter.mbColumns;
            // The pair job and the same rows as single jobs.
            const int32_t pairStatus = paired.Job(0, 2, 1);
            const int32_t first = single.Job(0, 1, 0);
            std::vector<int16_t> firstRow(single.Row(0), single.Row(0) + values);
            std::vector<_zelBool> firstFlags(n);
            const auto& flagsOf = [&](const ThreeRows& t) -> const std::vector<_zelBool>& {
                return HeaderKindOf(t.f.frame.entry) == HeaderKind::RGB444 ? t.f.decoder->ColorTransformFlags()
                                                                            : t.f.decoder->FieldSwapFlags();
            };
            std::copy(flagsOf(single).begin(), flagsOf(single).begin() + long(n), firstFlags.begin());
            const int32_t second = first == kSuccessful ? single.Job(1, 1, 1) : first;
            ASSERT_EQ(pairStatus, first == kSuccessful ? second : first);
            if (c.damaged < 0) ASSERT_EQ(pairStatus, kSuccessful);
            else ASSERT_EQ(pairStatus, kErrHuffmanDecode);
            // The first row's pixels go out unless it failed itself.
            EXPECT_EQ(paired.f.formatter->calls + paired.f.formatter->calls2,
                      single.f.formatter->calls + single.f.formatter->calls2);
            if (first == kSuccessful) {
                EXPECT_EQ(0, std::memcmp(paired.Row(0), firstRow.data(), values * 2));
                EXPECT_TRUE(std::equal(firstFlags.begin(), firstFlags.end(), flagsOf(paired).begin()));
            }
            if (second == kSuccessful) {
                EXPECT_EQ(0, std::memcmp(paired.Row(1), single.Row(0), values * 2));
                EXPECT_TRUE(std::equal(flagsOf(single).begin(), flagsOf(single).begin() + long(n),
                                       flagsOf(paired).begin() + long(n)));
                // The second row is written where its own job writes it,
                // as the picture's partial last row when the job says so.
                EXPECT_EQ(paired.f.formatter->lastDst - paired.f.output, single.f.formatter->lastDst - single.f.output);
                EXPECT_EQ(paired.f.formatter->lastPartial, 1u);
            }
            // The unpaired last row: a job of two asked for at the last row
            // is a single-row job.
            if (c.damaged < 0) {
                EXPECT_EQ(paired.Job(2, 2, 1), single.Job(2, 1, 1));
                EXPECT_EQ(0, std::memcmp(paired.Row(0), single.Row(0), values * 2));
                EXPECT_EQ(paired.f.formatter->lastPartial, 1u);
            }
        }
    }
}

// Without room for two rows the pair job decodes its rows in turn.
TEST(RowPairJob, OneRowOfScratchDecodesInTurn) {
    std::mt19937 rng(vog_test::TestSeed());
    ThreeRows t(1238, true);
    const size_t values = t.scratch2.size() / 2;
    std::vector<std::vector<uint8_t>> rows;
    for (uint32_t r = 0; r < ThreeRows::kRows; ++r)
        rows.push_back(ValidRow(rng, t.f.frame.entry, t.f.frame.formatter.mbColumns));
    t.Place(rows);
    t.f.decoder->scratchElements = values;
    ASSERT_EQ(t.Job(0, 2, 0), kSuccessful);
    EXPECT_EQ(t.f.formatter->calls + t.f.formatter->calls2, 2);
    // The second row was decoded last, into the only row of scratch.
    std::vector<int16_t> second(t.Row(0), t.Row(0) + values);
    ASSERT_EQ(t.Job(1, 1, 0), kSuccessful);
    EXPECT_EQ(0, std::memcmp(second.data(), t.Row(0), values * 2));
}

}  // namespace
