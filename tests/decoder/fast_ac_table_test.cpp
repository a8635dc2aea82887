// The one-lookup AC road against the three-table road: on random bit
// strings, with the designed tables and with damaged ones, both give the
// same status, coefficients, DC predictor and bits consumed.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "decoder/FastAcTable.h"
#include "decoder/RowSyntax.h"
#include "sdk/ProfileTable.h"

namespace {

using namespace vog;

struct BlockResult {
    int32_t status;
    int16_t predictor;
    uint64_t consumed;
    int16_t coefficients[64];
};

BlockResult DecodeOne(const RowCodeTables& t, const std::vector<unsigned char>& bits, unsigned s) {
    BlockResult r{};
    RowBitReader br(bits.data(), bits.size());
    uint16_t weights[65];
    for (int i = 0; i < 65; ++i) weights[i] = uint16_t(i < 64 ? 16 + 3 * i : 0);
    rowsyntax::StoreSink sink;
    int16_t block[64];
    std::memset(block, 0x55, sizeof block);
    sink.row = block;
    sink.blocksPerMacroblock = 1;
    sink.lumaWeights = weights;
    sink.chromaWeights = weights;
    sink.Macroblock(0, 1, 0);
    sink.Block(0, false);
    r.predictor = 100;
    sink.Prepare(rowsyntax::DequantAnyQ{3, s});
    r.status = rowsyntax::DecodeBlock(br, t, r.predictor, sink);
    r.consumed = br.Consumed();
    std::memcpy(r.coefficients, block, sizeof block);
    return r;
}

void ExpectSameRoads(const struct_vc_id& entry, uint32_t seed) {
    RowCodeTables slow = RowCodeTables::Of(entry);
    ASSERT_TRUE(slow.Usable());
    FastAcTable fast;
    fast.Sync(slow);
    RowCodeTables quick = slow;
    quick.fast = fast.Entries();
    std::mt19937 rng(seed);
    unsigned ok = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        // Short strings too, so that the zeros past the end take part.
        std::vector<unsigned char> bits(1 + rng() % 96);
        // Skewed bytes make short codes (and so whole blocks) common.
        const bool sparse = trial % 2 == 0;
        for (auto& b : bits) b = uint8_t(sparse ? (rng() & rng() & rng()) : rng());
        const BlockResult a = DecodeOne(slow, bits, 5);
        const BlockResult b = DecodeOne(quick, bits, 5);
        ASSERT_EQ(a.status, b.status) << "trial " << trial;
        ASSERT_EQ(a.consumed, b.consumed) << "trial " << trial;
        ASSERT_EQ(a.predictor, b.predictor) << "trial " << trial;
        ASSERT_EQ(std::memcmp(a.coefficients, b.coefficients, sizeof a.coefficients), 0) << "trial " << trial;
        ok += a.status == kSuccessful;
    }
    EXPECT_GT(ok, 100u);  // the strings reach the end of block often enough to mean something
}

TEST(FastAcTable, SameAsThreeTableLookupOnDesignedTables) {
    for (unsigned id : {1235u, 1237u, 1238u, 1241u, 1250u, 1253u}) {
        SCOPED_TRACE(id);
        const struct_vc_id* e = find_vcid_struct(uint16_t(id));
        ASSERT_NE(e, nullptr);
        ExpectSameRoads(*e, id);
    }
}

TEST(FastAcTable, SameAsThreeTableLookupOnDamagedTables) {
    const struct_vc_id* e = find_vcid_struct(1238);
    ASSERT_NE(e, nullptr);
    std::mt19937 rng(7);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        struct_vc_id damaged = *e;
        for (int i = 0; i < 40; ++i) {
            damaged.acDecode1[rng() % 256] = uint16_t(rng());
            damaged.acDecode2[rng() % 256] = uint16_t(rng());
            damaged.acDecode3[rng() % 512] = uint16_t(rng());
            damaged.runDecode[rng() % 1024] = uint16_t(rng());
        }
        if (round % 2 == 1) damaged.acTable1Limit = uint16_t(rng() % 300);
        ExpectSameRoads(damaged, uint32_t(round));
    }
}

// A table object follows the tables it is given, also when the same storage
// changes between calls.
TEST(FastAcTable, RebuildsWhenTablesChange) {
    const struct_vc_id* e = find_vcid_struct(1238);
    ASSERT_NE(e, nullptr);
    struct_vc_id entry = *e;
    FastAcTable fast;
    fast.Sync(RowCodeTables::Of(entry));
    std::vector<uint32_t> before(fast.Entries(), fast.Entries() + (1u << FastAcTable::kIndexBits));
    std::fill(std::begin(entry.acDecode1), std::end(entry.acDecode1), uint16_t(0xFFFF));
    fast.Sync(RowCodeTables::Of(entry));
    bool changed = false;
    for (uint32_t i = 0; i < before.size(); ++i) changed |= before[i] != fast.Entries()[i];
    EXPECT_TRUE(changed);
}

}  // namespace
