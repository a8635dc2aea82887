// The one-lookup AC road against the three-table road: on random bit
// strings, on every index-wide start of a symbol, with the designed tables
// and with damaged ones, both give the same status, coefficients, DC predictor
// and bits consumed. Also the pieces the roads share: the scaled weights
// against the dequantisation formula, the DC differences against the
// amplitude table, and the row bit reader against a bit-by-bit one.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "decoder/FastAcTable.h"
#include "decoder/RowSyntax.h"
#include "sdk/tables/DCAmpVal.h"
#include "sdk/tables/ProfileTable.h"
#include "support/TestSupport.h"

namespace fast_ac_table_test {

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
    // Weights first, as a row's macroblock header sets them before its
    // blocks: a block set up before them would take weights never built.
    EXPECT_TRUE(sink.Prepare(rowsyntax::DequantAnyQ{3, s}));
    sink.Block(0, false);
    r.predictor = 100;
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
    unsigned ok = 0, withLevels = 0;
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
        // Blocks with levels away from the DC word: the comparison above
        // then covers where the levels go and their dequantised values.
        bool placed = false;
        for (int i = 1; i < 64; ++i) placed |= a.coefficients[i] != 0 && a.coefficients[i] != 0x5555;
        withLevels += a.status == kSuccessful && placed;
    }
    EXPECT_GT(ok, 100u);  // the strings reach the end of block often enough to mean something
    EXPECT_GT(withLevels, 50u);
}

TEST(FastAcTable, SameAsThreeTableLookupOnDesignedTables) {
    for (unsigned id : {1235u, 1237u, 1238u, 1241u, 1250u, 1253u, 1256u, 1270u}) {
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
// changes between calls: the AC tables, and the DC table and its index width
// (the ends of block carry DC codes).
TEST(FastAcTable, RebuildsWhenTablesChange) {
    const struct_vc_id* e = find_vcid_struct(1238);
    ASSERT_NE(e, nullptr);
    struct_vc_id entry = *e;
    FastAcTable fast;
    fast.Sync(RowCodeTables::Of(entry));
    const std::vector<uint32_t> before(fast.Entries(), fast.Entries() + (1u << FastAcTable::kIndexBits));
    auto changed = [&] {
        fast.Sync(RowCodeTables::Of(entry));
        bool any = false;
        for (uint32_t i = 0; i < before.size(); ++i) any |= before[i] != fast.Entries()[i];
        return any;
    };
    std::fill(std::begin(entry.acDecode1), std::end(entry.acDecode1), uint16_t(0xFFFF));
    EXPECT_TRUE(changed());
    entry = *e;
    EXPECT_FALSE(changed());
    std::fill(std::begin(entry.dcDecode), std::end(entry.dcDecode), uint8_t(0));
    EXPECT_TRUE(changed());
    entry = *e;
    entry.dcIndexBits = uint16_t(entry.dcIndexBits == 7 ? 6 : 7);
    EXPECT_TRUE(changed());
}

// An end of block carries the DC code that follows it exactly when the DC
// index lies inside the one-lookup index and the DC table accepts the entry
// there; its fields are then that entry's (where the amplitude starts, its
// size, the bits of end, code and amplitude). Designed tables of every
// profile, and damaged DC tables of every index width, whose refused entries
// must leave the DC lookup (and its refusal) to the row parse.
TEST(FastAcTable, EndsOfBlockCarryTheDcCodeThatFollows) {
    constexpr unsigned kBits = FastAcTable::kIndexBits;
    auto check = [](const struct_vc_id& entry, unsigned& carried) {
        const RowCodeTables t = RowCodeTables::Of(entry);
        FastAcTable fast;
        fast.Sync(t);
        for (uint32_t prefix = 0; prefix < (1u << kBits); ++prefix) {
            const uint32_t f = fast.Entries()[prefix];
            if ((f & FastAcTable::kEndOfBlock) == 0) continue;
            const unsigned used = f & FastAcTable::kLengthMask;
            const uint32_t total = (f >> FastAcTable::kDcTotalShift) & FastAcTable::kDcFieldMask;
            const uint32_t at = (f >> FastAcTable::kDcAmplitudeShift) & FastAcTable::kDcFieldMask;
            const uint32_t size = (f >> FastAcTable::kDcSizeShift) & FastAcTable::kDcSizeMask;
            uint32_t wantTotal = 0, wantAt = 0, wantSize = 0;
            if (used + t.dcBits <= kBits) {
                const uint8_t dc = t.dc[(prefix >> (kBits - used - t.dcBits)) & ((1u << t.dcBits) - 1u)];
                const unsigned length = dc & 0x0Fu;
                if (length != 0 && length <= t.dcBits && (dc >> 4) <= 13) {
                    wantAt = used + length;
                    wantSize = dc >> 4;
                    wantTotal = wantAt + wantSize;
                }
            }
            ASSERT_EQ(total, wantTotal) << "prefix " << prefix;
            ASSERT_EQ(at, wantAt) << "prefix " << prefix;
            ASSERT_EQ(size, wantSize) << "prefix " << prefix;
            carried += total != 0;
        }
    };
    unsigned carried = 0;
    for (uint32_t id : valid_comp_ids) {
        SCOPED_TRACE(id);
        const struct_vc_id* e = find_vcid_struct(uint16_t(id));
        ASSERT_NE(e, nullptr);
        check(*e, carried);
    }
    EXPECT_GT(carried, 0u);  // the designed ends of block are short enough to carry one
    const struct_vc_id* e = find_vcid_struct(1238);
    ASSERT_NE(e, nullptr);
    std::mt19937 rng(11);
    for (unsigned bits = 1; bits <= 7; ++bits) {
        SCOPED_TRACE(bits);
        struct_vc_id damaged = *e;
        damaged.dcIndexBits = uint16_t(bits);
        for (auto& d : damaged.dcDecode) d = uint8_t(rng());
        check(damaged, carried);
    }
}

// Every index-wide window start, as the AC symbol right after a DC code, with
// random continuations: every entry of the one-lookup table is exercised for
// every profile (8- and 10-bit tables, all sign, run and escape forms).
TEST(FastAcTable, SameAsThreeTableLookupOnEverySymbolStart) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    for (uint32_t id : valid_comp_ids) {
        SCOPED_TRACE(id);
        const struct_vc_id* e = find_vcid_struct(uint16_t(id));
        ASSERT_NE(e, nullptr);
        RowCodeTables slow = RowCodeTables::Of(*e);
        ASSERT_TRUE(slow.Usable());
        FastAcTable fast;
        fast.Sync(slow);
        RowCodeTables quick = slow;
        quick.fast = fast.Entries();
        // The DC code of size 0 (difference 0) puts the prefix at the first
        // AC symbol.
        unsigned dcCode = 0, dcLength = 0;
        for (unsigned i = 0; i < (1u << slow.dcBits) && dcLength == 0; ++i) {
            if ((slow.dc[i] >> 4) == 0 && (slow.dc[i] & 0x0F) != 0) {
                dcLength = slow.dc[i] & 0x0F;
                dcCode = i >> (slow.dcBits - dcLength);
            }
        }
        ASSERT_NE(dcLength, 0u);
        unsigned fastEntries = 0;
        for (uint32_t prefix = 0; prefix < (1u << FastAcTable::kIndexBits); ++prefix) {
            fastEntries += (fast.Entries()[prefix] & FastAcTable::kSpecial) == 0;
            for (int tail = 0; tail < 3; ++tail) {
                // DC code, prefix, then random bits (all zeros or all ones
                // once each), 12 bytes in all.
                std::vector<unsigned char> bits(12);
                for (auto& b : bits) b = uint8_t(tail == 0 ? 0x00 : tail == 1 ? 0xFF : rng());
                uint64_t head = (uint64_t(dcCode) << FastAcTable::kIndexBits | prefix)
                                << (64 - dcLength - FastAcTable::kIndexBits);
                const uint64_t keep = ~uint64_t(0) << (64 - dcLength - FastAcTable::kIndexBits);
                uint64_t word = 0;
                for (int i = 0; i < 8; ++i) word = word << 8 | bits[i];
                word = (word & ~keep) | head;
                for (int i = 0; i < 8; ++i) bits[i] = uint8_t(word >> (56 - 8 * i));
                const BlockResult a = DecodeOne(slow, bits, 5);
                const BlockResult b = DecodeOne(quick, bits, 5);
                ASSERT_EQ(a.status, b.status) << "prefix " << prefix << " tail " << tail;
                ASSERT_EQ(a.consumed, b.consumed) << "prefix " << prefix << " tail " << tail;
                ASSERT_EQ(std::memcmp(a.coefficients, b.coefficients, sizeof a.coefficients), 0)
                    << "prefix " << prefix << " tail " << tail;
            }
        }
        // Most windows start a symbol the one lookup resolves.
        EXPECT_GT(fastEntries, (1u << FastAcTable::kIndexBits) / 2);
    }
}

// The scaled weight tables give DequantLevel's value, signed and kept to 16
// bits, for every weight, scale and shift the three dequantiser forms
// produce, and on the edges of their rounding: w exactly 2^s (no rounding
// term), other odd multiples of 2^s (every level a tie), multiples of
// 2^(s+1), odd weights, scale 0, the largest header scale, W x Q past 32
// bits, and magnitudes up to 2^15 - 1 of either sign.
TEST(ScaledWeights, SameAsDequantisationFormula) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    struct Case {
        const char* name;
        unsigned s;
        uint32_t q;  // 0 .. ; the form follows from q
        int weights; // 0 random, 1 around the powers 2^s, 2 extremes
    };
    const Case cases[] = {
        {"q1 s5 exact", 5, 1, 1},  {"q1 s3 exact", 3, 1, 1},    {"q1 random", 5, 1, 0},
        {"pow2", 5, 8, 0},         {"pow2 big", 3, 1024, 2},    {"any q", 5, 3, 0},
        {"q 0", 5, 0, 0},          {"q 2047", 5, 2047, 2},      {"q 1023 s3", 3, 1023, 0},
        {"q past 16 bits", 5, 70000, 2}, {"q 65535", 5, 65535, 2}, {"q 4 exact s5", 5, 4, 1},
        {"s1", 1, 7, 0},           {"s1 exact", 1, 1, 1},       {"s3 big q random", 3, 16000, 0},
        {"q 3 ties s5", 5, 3, 1},  {"q 20000 s3, W x Q x 4 past 32 bits", 3, 20000, 2},
        {"q 2^16 + 1 ties s3", 3, 65537, 1},
    };
    // Level magnitudes: the one-lookup entries' (below 128), escaped ones up
    // to the largest a 16-bit code with 8 escape bits gives, and the top of
    // the range the tables are exact for.
    const uint32_t magnitudes[] = {0, 1, 2, 63, 64, 127, 128, 1087, 4159, 16447, 16448, 32766, 32767};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alignas(16) uint16_t weights[65] = {};
        for (int k = 0; k < 64; ++k) {
            // Around 2^s: exactly, the odd multiples 3 and 5 of it, twice it,
            // one either side.
            const uint16_t power = uint16_t(1u << c.s);
            const uint16_t near[] = {power, uint16_t(3 * power), uint16_t(5 * power), uint16_t(2 * power),
                                     uint16_t(power - 1), uint16_t(power + 1)};
            if (c.weights == 1) weights[k] = near[k % 6];
            else if (c.weights == 2) weights[k] = uint16_t(k % 3 == 0 ? 65535 : k % 3 == 1 ? 1 : 134);
            else weights[k] = uint16_t(rng() % 200);
        }
        rowsyntax::ScaledWeights scaled;
        auto check = [&](const auto& dequant) {
            ASSERT_TRUE(scaled.Build(weights, dequant));
            for (unsigned k = 0; k < 64; ++k) {
                const uint32_t w = weights[k] * c.q;
                for (uint32_t m : magnitudes) {
                    const uint16_t value = uint16_t(rowsyntax::DequantLevel(m, w, c.s));
                    ASSERT_EQ(scaled.Value(rowsyntax::LevelCode(m, 0), k), int16_t(value))
                        << "k " << k << " magnitude " << m;
                    ASSERT_EQ(scaled.Value(rowsyntax::LevelCode(m, ~0u), k), int16_t(uint16_t(0u - value)))
                        << "k " << k << " magnitude -" << m;
                }
            }
        };
        check(rowsyntax::DequantAnyQ{c.q, c.s});
        if (c.q == 1) check(rowsyntax::DequantQ1{c.s});
        if (c.q != 0 && (c.q & (c.q - 1)) == 0) check(rowsyntax::DequantPow2{unsigned(__builtin_ctz(c.q)), c.s});
    }
    // Shifts the tables are not made for say so rather than give other values.
    alignas(16) uint16_t big[65];
    std::fill(std::begin(big), std::end(big), uint16_t(65535));
    rowsyntax::ScaledWeights scaled;
    EXPECT_FALSE(scaled.Build(big, rowsyntax::DequantAnyQ{1, 0}));
    EXPECT_FALSE(scaled.Build(big, rowsyntax::DequantAnyQ{1, 6}));
}

// The reader against a bit-by-bit model on rows of 0 to 24 bytes (each side
// of the 8-byte whole-load limit): the same bits, zeros past the end, the
// same count of consumed bits and the over-read flag; no byte outside the
// row is touched (the row is its own allocation for the sanitizers).
TEST(RowBitReader, SameAsBitByBitModel) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    for (size_t bytes = 0; bytes <= 24; ++bytes) {
        for (int trial = 0; trial < 40; ++trial) {
            std::unique_ptr<unsigned char[]> row(new unsigned char[bytes == 0 ? 1 : bytes]);
            for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(trial == 0 ? 0xFF : rng());
            auto bit = [&](uint64_t pos) -> uint32_t {
                return pos < bytes * 8 ? (row[pos / 8] >> (7 - pos % 8)) & 1u : 0u;
            };
            RowBitReader br(row.get(), bytes);
            uint64_t pos = 0;
            while (pos < bytes * 8 + 80) {
                br.Refill();
                const unsigned n = 1 + rng() % 32;
                uint32_t expected = 0;
                for (unsigned i = 0; i < n; ++i) expected = expected << 1 | bit(pos + i);
                ASSERT_EQ(br.Peek(n), expected) << bytes << " bytes at bit " << pos;
                // Fields further on (none at all included), as a symbol's
                // sign and extra bits are read before it is consumed.
                const unsigned offset = rng() % 25, m = rng() % 33;
                if (offset + m <= RowBitReader::kRefillBits) {
                    uint32_t field = 0;
                    for (unsigned i = 0; i < m; ++i) field = field << 1 | bit(pos + offset + i);
                    ASSERT_EQ(br.PeekAt(offset, m), field) << bytes << " bytes at bit " << pos << " + " << offset;
                }
                const unsigned skip = rng() % 36;
                if (trial % 2 == 0) br.Skip(skip);
                else br.SkipLow6(skip | (uint32_t(rng()) << 6));  // only the low six bits count
                pos += skip;
                ASSERT_EQ(br.Consumed(), pos);
                ASSERT_EQ(br.Overrun(), pos > bytes * 8);
            }
        }
    }
}

// The DC difference worked out from its amplitude bits is the amplitude
// table's entry for every size and amplitude; no amplitude bits are no
// difference.
TEST(DcDifference, SameAsAmplitudeTable) {
    BuildDCAmpVal();
    EXPECT_EQ(rowsyntax::DcDifference(0, 0), 0);
    for (unsigned size = 1; size <= 13; ++size)
        for (uint32_t amplitude = 0; amplitude < (1u << size); ++amplitude)
            ASSERT_EQ(rowsyntax::DcDifference(amplitude, size), DCAmpVal[(1u << size) - 1 + amplitude])
                << "size " << size << " amplitude " << amplitude;
}

// Whole rows, both roads: random rows of 0 to 160 bytes (mostly damaged,
// ending anywhere relative to the reader's whole-word loads) and rows cut
// from a sparse random stream give the same status and, when the row
// decodes, the same coefficients, for 4:2:2 and 4:4:4 layouts.
TEST(FastAcTable, SameRowResultsOnRandomRows) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    const struct_vc_id* e = find_vcid_struct(1238);
    ASSERT_NE(e, nullptr);
    RowCodeTables slow = RowCodeTables::Of(*e);
    FastAcTable fast;
    fast.Sync(slow);
    RowCodeTables quick = slow;
    quick.fast = fast.Entries();
    uint16_t weights[65];
    for (int i = 0; i < 65; ++i) weights[i] = uint16_t(i < 64 ? 31 + i : 0);
    unsigned decoded = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        RowLayout layout;
        layout.mode = trial % 3 == 2 ? 1u : 0u;
        const uint32_t mbCount = 1 + rng() % 3;
        const size_t blocks = size_t(mbCount) * layout.BlocksPerMacroblock();
        std::vector<unsigned char> row(rng() % 161);
        // Sparse bytes: short codes, so rows decode often enough.
        for (auto& b : row) b = uint8_t(trial % 2 == 0 ? (rng() & rng() & rng() & rng()) : rng());
        std::vector<int16_t> outA(blocks * 64, 0x5555), outB(blocks * 64, 0x5555);
        auto run = [&](const RowCodeTables& t, std::vector<int16_t>& out) {
            rowsyntax::StoreSink sink;
            sink.row = out.data();
            sink.blocksPerMacroblock = layout.BlocksPerMacroblock();
            sink.lumaWeights = weights;
            sink.chromaWeights = weights;
            std::unique_ptr<unsigned char[]> copy(new unsigned char[row.size()]);  // exact extent for ASan
            if (!row.empty()) std::memcpy(copy.get(), row.data(), row.size());
            RowBitReader br(copy.get(), row.size());
            return rowsyntax::DecodeRowSyntax(br, t, layout, mbCount, sink, rowsyntax::SpecialisedDequantPolicy{5});
        };
        const int32_t a = run(slow, outA);
        const int32_t b = run(quick, outB);
        ASSERT_EQ(a, b) << "trial " << trial;
        if (a != kSuccessful) continue;
        ++decoded;
        ASSERT_EQ(outA, outB) << "trial " << trial;
    }
    EXPECT_GT(decoded, 30u);
}

}  // namespace
