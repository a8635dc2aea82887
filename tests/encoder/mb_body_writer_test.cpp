// The code book's macroblock writer against the reference coder, block kind
// by block kind, at every level and in rooms around the point where the row
// stops fitting: the same bits, the same answer whether the row fits,
// nothing stored at or beyond the room's end. Rows are written with the
// macroblock headers put apart (WriteBody) and carried in the first block's
// lead (WriteMacroblock).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "encoder/CoderTestTables.h"
#include "encoder/MBEntropyCodeBook.h"
#include "encoder/MBEntropyCoder.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace mb_body_writer_test {

using vog_test::CoderTestTables;

enum class Kind { Random, FullScale, Sparse, Run62, AllZero, LastOnly, FirstOnly, Alternate };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Random: return "random";
        case Kind::FullScale: return "full-scale";
        case Kind::Sparse: return "sparse";
        case Kind::Run62: return "run-62";
        case Kind::AllZero: return "all-zero";
        case Kind::LastOnly: return "last-only";
        case Kind::FirstOnly: return "first-only";
        case Kind::Alternate: return "alternate";
    }
    return "?";
}

void FillBlock(int16_t* block, Kind kind, std::mt19937& rng) {
    std::uniform_int_distribution<int> any(-32768, 32767), small(-300, 300), pick(0, 63);
    for (int i = 0; i < 64; ++i) block[i] = 0;
    switch (kind) {
        case Kind::Random:
            for (int i = 0; i < 64; ++i) block[i] = int16_t(any(rng) >> (i / 8));
            break;
        case Kind::FullScale:
            // Every magnitude an escape, the largest of both signs and the most negative value.
            for (int i = 0; i < 64; ++i) block[i] = int16_t(i % 3 == 0 ? -32768 : i % 3 == 1 ? 32767 : -32767);
            break;
        case Kind::Sparse:
            block[0] = int16_t(small(rng));
            for (int n = 0; n < 4; ++n) block[1 + pick(rng) % 63] = int16_t(small(rng) * 20 + 1);
            break;
        case Kind::Run62:
            // 62 zeros between the DC and the last position: the longest run.
            block[0] = int16_t(any(rng));
            block[63] = -30000;
            break;
        case Kind::AllZero:
            break;
        case Kind::LastOnly:
            block[63] = 5000;
            break;
        case Kind::FirstOnly:
            block[0] = int16_t(any(rng));
            block[1] = -7000;
            break;
        case Kind::Alternate:
            // Every other position set: each a run of one, both signs.
            for (int i = 1; i < 64; i += 2) block[i] = int16_t(small(rng) * 8 + (i % 4 == 1 ? 9 : -9));
            break;
    }
}

struct RowCase {
    std::vector<int16_t> coefs;
    std::vector<unsigned> levels;
    std::vector<uint8_t> last;
};

// Macroblocks whose blocks are all of one kind, at levels 0..11 (11 is
// above every profile's highest), and bounds that cut some blocks short.
RowCase MakeRow(const vog::MBCoderTables& t, Kind kind, std::mt19937& rng) {
    const unsigned count = 12;
    RowCase r;
    r.coefs.assign(size_t(count) * t.blocks * 64, 0);
    for (size_t b = 0; b < size_t(count) * t.blocks; ++b) FillBlock(r.coefs.data() + 64 * b, kind, rng);
    std::uniform_int_distribution<int> bound(0, 80);
    for (unsigned m = 0; m < count; ++m) {
        r.levels.push_back(m);
        for (unsigned b = 0; b < t.blocks; ++b) r.last.push_back(uint8_t(m % 3 == 0 ? 63 : bound(rng)));
    }
    return r;
}

struct Written {
    std::vector<uint8_t> bytes;  // the room
    std::vector<uint64_t> bits;     // after each macroblock
    std::vector<bool> overflowed;  // after each macroblock
    bool fits = false;
    bool guards = false;
};

enum class Road { Reference, Body, Macroblock };

// Writes the row into a room of `room` bytes with guards around it, through
// the reference coder or one of the code book's roads. Odd macroblocks carry
// a flag in the header, where the profile has one.
Written WriteRow(const vog::MBCoderTables& t, const vog::MBCodeBook& book, Road road, const RowCase& r, size_t room) {
    vog_test::GuardedBuffer<uint8_t> out(room, 0xEE);
    vog::RowBitWriter w;
    w.Reset(out.data(), room);
    int16_t predictors[3] = {0, 0, 0};
    vog::MBCodeBook::RowScratch scratch;
    book.StartRow(scratch);
    Written got;
    const size_t mbShorts = size_t(t.blocks) * 64;
    for (size_t m = 0; m < r.levels.size(); ++m) {
        const uint32_t header = vog::MacroblockHeader(t, r.levels[m], uint32_t(m & 1));
        const int16_t* mb = r.coefs.data() + m * mbShorts;
        const uint8_t* last = r.last.data() + m * t.blocks;
        if (road == Road::Macroblock) {
            book.WriteMacroblock(w, header, mb, r.levels[m], last, predictors, scratch);
        } else {
            w.Put(header, vog::kMBHeaderBits);
            if (road == Road::Body)
                book.WriteBody(w, mb, r.levels[m], last, predictors);
            else
                vog::CodeMacroblockBody(w, t, mb, r.levels[m], last, predictors);
        }
        got.bits.push_back(w.BitCount());
        got.overflowed.push_back(w.Overflowed());
    }
    got.fits = w.Finish();
    got.bytes = out.Copy();
    got.guards = out.GuardsIntact();
    return got;
}

class BodyWriterAgainstReference : public testing::TestWithParam<uint32_t> {};

TEST_P(BodyWriterAgainstReference, SameBitsInEveryRoom) {
    CoderTestTables tables(GetParam());
    const vog::MBCoderTables& t = tables.coder;
    for (int simd : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(simd));
        vog::MBCodeBook book;
        ASSERT_EQ(book.Build(t), 0);
        const uint32_t seed = vog_test::TestSeed() ^ GetParam();
        std::mt19937 rng(seed);
        for (Kind kind : {Kind::Random, Kind::FullScale, Kind::Sparse, Kind::Run62, Kind::AllZero, Kind::LastOnly,
                          Kind::FirstOnly, Kind::Alternate}) {
            const RowCase row = MakeRow(t, kind, rng);
            const Written whole = WriteRow(t, book, Road::Reference, row, 1 << 16);
            ASSERT_TRUE(whole.fits);
            const size_t need = size_t((whole.bits.back() + 31) / 32 * 4);
            // Rooms that end inside the row's last 8-byte stores, at its end,
            // and far beyond it.
            std::vector<size_t> rooms = {0, 1, 7, 8, 9, need / 2, need + 64, size_t(1) << 16};
            for (size_t room = need > 24 ? need - 24 : 0; room <= need + 16; ++room) rooms.push_back(room);
            for (size_t room : rooms) {
                for (Road road : {Road::Body, Road::Macroblock}) {
                    SCOPED_TRACE(std::string("seed ") + std::to_string(seed) + ", SIMD level " + std::to_string(simd) +
                                 ", " + KindName(kind) + " blocks, room " + std::to_string(room) + " of " +
                                 std::to_string(need) + (road == Road::Body ? ", header apart" : ", header in lead"));
                    const Written want = WriteRow(t, book, Road::Reference, row, room);
                    const Written got = WriteRow(t, book, road, row, room);
                    ASSERT_EQ(got.bits, want.bits);
                    ASSERT_EQ(got.fits, want.fits);
                    EXPECT_EQ(got.fits, room >= need);
                    // Codes grouped otherwise may find the overflow a macroblock
                    // later, never one that fits.
                    for (bool early : got.overflowed) EXPECT_FALSE(early && want.fits);
                    EXPECT_TRUE(got.guards) << "stored beyond the room";
                    if (want.fits) {
                        EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.begin() + need, want.bytes.begin()));
                    }
                }
            }
        }
    }
}

// Every block's DC difference (as its 16-bit wrap, the way the coder takes
// it) at the edges of the DC table's clamp, in every position of the
// macroblock: the first block's lead carries the header or nothing, the
// others an end of block, and each road builds them its own way.
TEST_P(BodyWriterAgainstReference, DCDifferencesAtTheClampEdges) {
    CoderTestTables tables(GetParam());
    const vog::MBCoderTables& t = tables.coder;
    const int limit = t.dcLimit;
    const int differences[] = {0,          1,     -1,        limit - 1, limit,  limit + 1, -limit + 1,
                               -limit,     -limit - 1, 32767, -32768, 2 * limit + 1, -2 * limit - 1};
    const vog::CodingBlock* order = vog::CodingOrder(t);
    for (int simd : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(simd));
        vog::MBCodeBook book;
        ASSERT_EQ(book.Build(t), 0);
        for (int d : differences) {
            // Each macroblock steps every predictor class by d; one AC
            // coefficient in some blocks varies what ends them.
            const unsigned count = 5;
            RowCase r;
            r.coefs.assign(size_t(count) * t.blocks * 64, 0);
            int16_t value[3] = {0, 0, 0};
            for (unsigned m = 0; m < count; ++m) {
                for (unsigned p = 0; p < t.blocks; ++p) {
                    int16_t* block = r.coefs.data() + (size_t(m) * t.blocks + order[p].stored) * 64;
                    int16_t& dc = value[order[p].predictor];
                    dc = int16_t(uint16_t(uint16_t(dc) + uint16_t(d)));
                    block[0] = dc;
                    if ((m + p) % 3 == 0) block[1 + (m * 7 + p) % 63] = int16_t(p % 2 == 0 ? 900 : -3);
                }
                r.levels.push_back(m % 2);
                for (unsigned b = 0; b < t.blocks; ++b) r.last.push_back(63);
            }
            const Written want = WriteRow(t, book, Road::Reference, r, 1 << 14);
            ASSERT_TRUE(want.fits);
            const size_t need = size_t((want.bits.back() + 31) / 32 * 4);
            for (Road road : {Road::Body, Road::Macroblock}) {
                SCOPED_TRACE("SIMD level " + std::to_string(simd) + ", difference " + std::to_string(d) +
                             (road == Road::Body ? ", header apart" : ", header in lead"));
                const Written got = WriteRow(t, book, road, r, 1 << 14);
                ASSERT_EQ(got.bits, want.bits);
                ASSERT_TRUE(got.fits);
                EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.begin() + need, want.bytes.begin()));
            }
        }
    }
}

// 4:2:2 and 4:4:4, 8 and 10 bits.
INSTANTIATE_TEST_SUITE_P(Profiles, BodyWriterAgainstReference, testing::Values(1235u, 1238u, 1256u, 1270u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return "ID" + std::to_string(info.param);
                         });

// The cursor road and the checked road of the row writer store the same
// bits; an empty code at no waiting bits changes nothing; a room under 8
// bytes has no fast room.
TEST(RowBitWriter, CursorMatchesCheckedPuts) {
    std::mt19937_64 rng(vog_test::TestSeed());
    std::vector<uint8_t> a(4096, 0xEE), b(4096, 0xEE);
    vog::RowBitWriter checked, fast;
    checked.Reset(a.data(), a.size());
    fast.Reset(b.data(), b.size());
    vog::RowBitWriter::Cursor c = fast.Take();
    vog::RowBitWriter::PutFast(c, 0, 0);
    EXPECT_EQ(c.bits, 0u);
    EXPECT_EQ(c.pos, b.data());
    for (int i = 0; i < 500; ++i) {
        const unsigned length = unsigned(rng() % 57);
        const uint64_t value = length == 0 ? 0 : rng() >> (64 - length);
        ASSERT_TRUE(fast.FastRoom(c, 8));
        vog::RowBitWriter::PutFast(c, value, length);
        if (length != 0) checked.PutCode(value, length);
    }
    fast.Give(c);
    EXPECT_EQ(fast.BitCount(), checked.BitCount());
    const size_t stored = size_t((checked.BitCount() + 31) / 32 * 4);
    ASSERT_TRUE(checked.Finish());
    ASSERT_TRUE(fast.Finish());
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + stored, b.begin()));

    std::vector<uint8_t> small(7);
    vog::RowBitWriter tiny;
    tiny.Reset(small.data(), small.size());
    EXPECT_FALSE(tiny.FastRoom(tiny.Take(), 0));
    std::vector<uint8_t> room(16);
    vog::RowBitWriter edge;
    edge.Reset(room.data(), room.size());
    EXPECT_TRUE(edge.FastRoom(edge.Take(), 8));
    EXPECT_FALSE(edge.FastRoom(edge.Take(), 9));
}

}  // namespace
