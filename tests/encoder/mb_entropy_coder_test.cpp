// The macroblock entropy coder: what it writes is what the decode tables
// read back, and what it counts is what it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "encoder/MBEntropyCoder.h"
#include "encoder/CoderTestTables.h"
#include "encoder/RowReader.h"
#include "support/TestSupport.h"

namespace mb_entropy_coder_test {

using vog::MBCoderTables;
using vog_test::CoderTestTables;
using vog_test::ReadRow;
using vog_test::RowReader;

// A row of macroblocks with their levels, flags and last-coefficient bytes.
struct TestRow {
    unsigned blocks;
    std::vector<int16_t> coefs;  // blocks x 64 per macroblock
    std::vector<unsigned> levels;
    std::vector<uint32_t> flags;
    std::vector<uint8_t> last;  // blocks per macroblock
    unsigned Count() const { return unsigned(levels.size()); }
    const int16_t* MB(unsigned m) const { return coefs.data() + size_t(m) * blocks * 64; }
};

TestRow RandomRow(unsigned blocks, unsigned count, std::mt19937& rng, int amplitude) {
    TestRow row{blocks, std::vector<int16_t>(size_t(count) * blocks * 64), {}, {}, {}};
    std::uniform_int_distribution<int> level(0, 10), flag(0, 1), coin(0, 3);
    for (unsigned m = 0; m < count; ++m) {
        row.levels.push_back(unsigned(level(rng)));
        row.flags.push_back(uint32_t(flag(rng)));
        for (unsigned i = 0; i < blocks * 64; ++i) {
            // Coefficients fall off along the scan, with sparse large ones.
            const int k = int(i % 64);
            const int span = std::max(1, amplitude >> (k / 8));
            int v = std::uniform_int_distribution<int>(-span, span)(rng);
            if (coin(rng) == 0) v = 0;
            row.coefs[size_t(m) * blocks * 64 + i] = int16_t(v);
        }
        for (unsigned b = 0; b < blocks; ++b) row.last.push_back(63);
    }
    return row;
}

// Codes the row into `room` bytes at out; answers the per-macroblock counts
// and whether the writer kept to its room.
bool WriteRow(const MBCoderTables& t, const TestRow& row, uint8_t* out, size_t room,
              std::vector<uint32_t>& counted, uint64_t& bits) {
    vog::RowBitWriter w;
    w.Reset(out, room);
    int16_t predictors[3] = {0, 0, 0};
    counted.clear();
    for (unsigned m = 0; m < row.Count(); ++m) {
        const uint8_t* last = row.last.data() + size_t(m) * row.blocks;
        counted.push_back(vog::CountMacroblockBits(t, row.MB(m), m == 0 ? nullptr : row.MB(m - 1), row.levels[m], last));
        w.Put(vog::MacroblockHeader(t, row.levels[m], row.flags[m]), vog::kMBHeaderBits);
        vog::CodeMacroblockBody(w, t, row.MB(m), row.levels[m], last, predictors);
    }
    bits = w.BitCount();
    return w.Finish();
}

// The magnitude the coder must write for coefficient c of a block at level L.
int32_t ExpectedLevel(const MBCoderTables& t, int16_t c, bool chroma, unsigned k, unsigned level) {
    const int64_t m = (chroma ? t.chromaMultipliers : t.lumaMultipliers)[k];
    const int64_t a = c < 0 ? -int64_t(c) : c;
    int64_t v = ((4 * a * m) >> 16) >> vog::EffectiveLevel(t, level);
    v = std::min<int64_t>(v, t.maxMagnitude);
    return int32_t(c < 0 ? -v : v);
}

struct ProfileCase {
    uint32_t id;
    int amplitude;
};

class EntropyCoderRoundTrip : public testing::TestWithParam<ProfileCase> {};

// Random rows and worst-case rows: every macroblock reads back with the
// decode tables as the quantised levels, DCs and header, and its counted
// bits are the bits it took in the stream.
TEST_P(EntropyCoderRoundTrip, CountEqualsWrittenAndReadsBack) {
    const ProfileCase pc = GetParam();
    CoderTestTables tables(pc.id);
    const MBCoderTables& t = tables.coder;
    std::mt19937 rng(vog_test::TestSeed() ^ pc.id);

    std::vector<TestRow> rows;
    for (int i = 0; i < 6; ++i) rows.push_back(RandomRow(t.blocks, 9, rng, pc.amplitude));
    // Extremes: full-swing checkerboard coefficients, the most negative
    // value, and alternating extreme DCs (differences beyond the DC table).
    TestRow extreme = RandomRow(t.blocks, 6, rng, 1);
    for (unsigned m = 0; m < extreme.Count(); ++m) {
        extreme.levels[m] = m;  // levels 0..5
        for (unsigned i = 0; i < t.blocks * 64; ++i) {
            int16_t& c = extreme.coefs[size_t(m) * t.blocks * 64 + i];
            c = (i % 64 == 0) ? int16_t((m + i / 64) % 2 ? 32767 : -32768) : int16_t(i % 2 ? -32768 : 32767);
        }
    }
    rows.push_back(extreme);
    TestRow top = extreme;
    std::fill(top.levels.begin(), top.levels.end(), 10u);  // the coarsest level, and beyond 9 for the field-mode header
    rows.push_back(top);

    const vog::CodingBlock* order = vog::CodingOrder(t);
    for (size_t r = 0; r < rows.size(); ++r) {
        const TestRow& row = rows[r];
        vog_test::GuardedBuffer<uint8_t> out(64 * 1024, 0);
        std::vector<uint32_t> counted;
        uint64_t bits = 0;
        ASSERT_TRUE(WriteRow(t, row, out.data(), out.size(), counted, bits));
        EXPECT_TRUE(out.GuardsIntact());

        ReadRow read;
        const size_t rowBytes = (bits + 31) / 32 * 4;
        ASSERT_EQ(RowReader(tables.profile, t.blocks).Read(out.data(), rowBytes, row.Count(), read), RowReader::kOk)
            << "row " << r;
        ASSERT_EQ(read.bits, bits);
        int16_t coded[3] = {0, 0, 0};    // the coder's predictors
        int32_t decoded[3] = {0, 0, 0};  // what a decoder accumulates
        for (unsigned m = 0; m < row.Count(); ++m) {
            const auto& mb = read.macroblocks[m];
            EXPECT_EQ(mb.bits, counted[m]) << "row " << r << " macroblock " << m;
            EXPECT_EQ(mb.header, vog::MacroblockHeader(t, row.levels[m], row.flags[m]));
            for (unsigned p = 0; p < t.blocks; ++p) {
                const int16_t* block = row.MB(m) + 64 * order[p].stored;
                const unsigned cls = order[p].predictor;
                decoded[cls] += vog::CodedDCDifference(t, block[0], coded[cls]);
                coded[cls] = block[0];
                EXPECT_EQ(mb.dc[p], decoded[cls]) << "row " << r << " mb " << m << " block " << p;
                for (unsigned k = 1; k < 64; ++k) {
                    ASSERT_EQ(mb.levels[p][k], ExpectedLevel(t, block[k], order[p].chroma, k, row.levels[m]))
                        << "row " << r << " mb " << m << " block " << p << " position " << k;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, EntropyCoderRoundTrip,
                         testing::Values(ProfileCase{1235, 2000}, ProfileCase{1237, 1500}, ProfileCase{1241, 8000},
                                         ProfileCase{1256, 4000}, ProfileCase{1260, 2000}, ProfileCase{1270, 8000},
                                         ProfileCase{1274, 600}),
                         [](const testing::TestParamInfo<ProfileCase>& info) {
                             return "ID" + std::to_string(info.param.id);
                         });

// DCs read back as the coder's predictor chain: in range they are the
// coefficients themselves.
TEST(EntropyCoder, DCsReadBackInRange) {
    CoderTestTables tables(1241);
    const MBCoderTables& t = tables.coder;
    std::mt19937 rng(vog_test::TestSeed());
    TestRow row = RandomRow(8, 12, rng, 500);
    std::uniform_int_distribution<int> dc(-4096, 4095);
    for (unsigned m = 0; m < row.Count(); ++m)
        for (unsigned b = 0; b < 8; ++b) row.coefs[(size_t(m) * 8 + b) * 64] = int16_t(dc(rng));
    std::vector<uint8_t> out(64 * 1024);
    std::vector<uint32_t> counted;
    uint64_t bits = 0;
    ASSERT_TRUE(WriteRow(t, row, out.data(), out.size(), counted, bits));
    ReadRow read;
    ASSERT_EQ(RowReader(tables.profile, 8).Read(out.data(), (bits + 31) / 32 * 4, row.Count(), read), 0);
    const vog::CodingBlock* order = vog::CodingOrder(t);
    for (unsigned m = 0; m < row.Count(); ++m)
        for (unsigned p = 0; p < 8; ++p) EXPECT_EQ(read.macroblocks[m].dc[p], row.MB(m)[64 * order[p].stored]);
}

// A coefficient whose level-0 magnitude is exactly v, for a luma position k.
int16_t CoefficientFor(const MBCoderTables& t, unsigned k, uint32_t v) {
    for (int c = 1; c <= 32767; ++c) {
        uint16_t q0[64];
        int16_t block[64] = {};
        block[k] = int16_t(c);
        vog::QuantiseBlockLevel0(block, t.lumaMultipliers, q0);
        if (q0[k] == v) return int16_t(c);
        if (q0[k] > v) break;
    }
    return 0;
}

// Bit string of the fields, most significant bit first.
std::vector<bool> Bits(std::initializer_list<std::pair<uint32_t, unsigned>> fields) {
    std::vector<bool> bits;
    for (auto [value, n] : fields)
        for (unsigned i = n; i-- > 0;) bits.push_back((value >> i) & 1u);
    return bits;
}

std::vector<bool> RowBits(const uint8_t* data, size_t n) {
    std::vector<bool> bits;
    for (size_t i = 0; i < n; ++i)
        for (unsigned b = 8; b-- > 0;) bits.push_back((data[i] >> b) & 1u);
    return bits;
}

struct EscapeCase {
    uint32_t magnitude;
    unsigned position;  // the coefficient's scan position; zeros before it form the run
    uint32_t index;     // code table index written
    uint32_t high;      // escape bits
};

// Magnitude 64 takes the escape form with h = 0, never the plain level-64
// code; 65 is escape 1 with h = 1; a run of 62 zeros uses run code 62.
TEST(EntropyCoder, EscapeAndRunForms) {
    CoderTestTables tables(1235);
    const MBCoderTables& t = tables.coder;
    const EscapeCase cases[] = {
        {63, 1, 63, 0}, {64, 1, 128, 0}, {65, 1, 65, 1}, {128, 1, 128, 1}, {1024, 1, 128, 15}, {64, 63, 128, 0}, {5, 63, 5, 0},
    };
    for (const EscapeCase& ec : cases) {
        SCOPED_TRACE("magnitude " + std::to_string(ec.magnitude) + " at " + std::to_string(ec.position));
        int16_t mb[8 * 64] = {};
        const int16_t c = CoefficientFor(t, ec.position, ec.magnitude);
        ASSERT_NE(c, 0);
        mb[ec.position] = int16_t(-c);
        uint8_t last[8] = {63, 63, 63, 63, 63, 63, 63, 63};

        const uint32_t run = ec.position - 1;
        const uint32_t entry = run == 0 ? t.levelCodes[ec.index] : t.levelCodesWithRun[ec.index - 1];
        const uint32_t eob = t.levelCodes[0];
        const uint32_t dc0 = t.dcCodes[0];
        std::vector<std::pair<uint32_t, unsigned>> expected = {{dc0 >> 8, dc0 & 0xFF}, {entry >> 8, entry & 0xFF}, {1, 1}};
        if (ec.index > 64) expected.push_back({ec.high, t.escapeBits});
        if (run != 0) expected.push_back({uint32_t(t.runCodes[run] >> 4), t.runCodes[run] & 0xFu});
        expected.push_back({eob >> 8, eob & 0xFF});
        for (int b = 1; b < 8; ++b) {
            expected.push_back({dc0 >> 8, dc0 & 0xFF});
            expected.push_back({eob >> 8, eob & 0xFF});
        }
        std::vector<bool> want;
        for (auto f : expected) {
            auto part = Bits({f});
            want.insert(want.end(), part.begin(), part.end());
        }

        uint8_t out[64] = {};
        vog::RowBitWriter w;
        w.Reset(out, sizeof out);
        int16_t predictors[3] = {0, 0, 0};
        vog::CodeMacroblockBody(w, t, mb, 0, last, predictors);
        ASSERT_EQ(w.BitCount(), want.size());
        EXPECT_EQ(vog::CountMacroblockBits(t, mb, nullptr, 0, last), want.size());
        ASSERT_TRUE(w.Finish());
        std::vector<bool> got = RowBits(out, sizeof out);
        got.resize(want.size());
        EXPECT_EQ(got, want);
    }
}

// The row end: 32n bits are stored as they are, 32n + 1 bits end with 31
// zero bits, and a row that needs more than its room is refused without a
// byte stored beyond the room.
TEST(RowBitWriter, PaddingAndRoom) {
    struct Case {
        unsigned bits;
        size_t room;
        bool fits;
        size_t stored;
    };
    const Case cases[] = {{0, 0, true, 0},      {32, 4, true, 4},    {33, 8, true, 8},    {64, 8, true, 8},
                          {65, 12, true, 12},   {96, 12, true, 12},  {97, 12, false, 12}, {65, 8, false, 8},
                          {200, 16, false, 16}, {511, 64, true, 64}, {33, 4, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits in " + std::to_string(c.room) + " bytes");
        vog_test::GuardedBuffer<uint8_t> out(c.room + 16, 0xEE);
        vog::RowBitWriter w;
        w.Reset(out.data(), c.room);
        for (unsigned i = 0; i < c.bits; i += 7) w.Put(0x7F, std::min(7u, c.bits - i));
        EXPECT_EQ(w.Finish(), c.fits);
        EXPECT_EQ(w.Overflowed(), !c.fits);
        for (size_t i = 0; i < c.room + 16; ++i) {
            if (i < c.stored) {
                const size_t bit0 = i * 8;
                uint8_t want = 0;
                for (unsigned b = 0; b < 8; ++b) want = uint8_t(want << 1 | (bit0 + b < c.bits ? 1 : 0));
                if (c.fits) {
                    EXPECT_EQ(out[i], want) << "byte " << i;
                }
            } else {
                EXPECT_EQ(out[i], 0xEE) << "byte " << i << " written beyond what the row stores";
            }
        }
        EXPECT_TRUE(out.GuardsIntact());
    }
}

// Codes of every length from 1 to 57 bits, in rooms on both sides of the
// writer's 8-byte stores: the bytes are the codes' bits padded to 32, the
// count is exact, and a row that does not fit stores nothing beyond its room.
TEST(RowBitWriter, CodesOfEveryLengthAgainstBitModel) {
    std::mt19937_64 rng(vog_test::TestSeed());
    const size_t rooms[] = {0, 3, 4, 7, 8, 9, 12, 15, 16, 17, 24, 40, 64, 200};
    std::uniform_int_distribution<unsigned> length(1, 57), count(0, 40);
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<std::pair<uint64_t, unsigned>> codes(count(rng));
        std::vector<bool> bits;
        for (auto& c : codes) {
            c.second = trial % 3 == 0 ? 57 - trial % 5 : length(rng);
            c.first = rng() & ((uint64_t(1) << c.second) - 1);
            for (unsigned b = c.second; b-- > 0;) bits.push_back(((c.first >> b) & 1) != 0);
        }
        const size_t stored = (bits.size() + 31) / 32 * 4;
        for (size_t room : rooms) {
            SCOPED_TRACE("trial " + std::to_string(trial) + ", " + std::to_string(bits.size()) + " bits in " +
                         std::to_string(room) + " bytes");
            vog_test::GuardedBuffer<uint8_t> out(room + 16, 0xEE);
            vog::RowBitWriter w;
            w.Reset(out.data(), room);
            for (const auto& c : codes) {
                if (c.second <= 32 && (c.first & 1) == 0)
                    w.Put(uint32_t(c.first), c.second);
                else
                    w.Put64(c.first, c.second);
            }
            ASSERT_EQ(w.BitCount(), bits.size());
            const bool fits = stored <= room;
            ASSERT_EQ(w.Finish(), fits);
            EXPECT_EQ(w.BitCount(), bits.size());
            for (size_t i = 0; i < room + 16; ++i) {
                if (i >= room) {
                    ASSERT_EQ(out[i], 0xEE) << "byte " << i << " beyond the room";
                } else if (fits && i < stored) {
                    uint8_t want = 0;
                    for (size_t b = 0; b < 8; ++b) want = uint8_t(want << 1 | (8 * i + b < bits.size() && bits[8 * i + b]));
                    ASSERT_EQ(out[i], want) << "byte " << i;
                }
            }
            EXPECT_TRUE(out.GuardsIntact());
        }
    }
}

// The header of every family: scale, colour flag of "Vog444", field flag
// and 10-bit scale of interlaced "Vog100", where level 10 codes as 9.
TEST(EntropyCoder, MacroblockHeaders) {
    struct Case {
        uint32_t id;
        unsigned level;
        uint32_t flag;
        uint32_t header;
    };
    const Case cases[] = {
        {1235, 0, 1, 0x002}, {1235, 10, 0, 0x800}, {1256, 3, 0, 0x011}, {1256, 3, 1, 0x010},
        {1259, 10, 1, 0x800}, {1260, 9, 1, 0xC00}, {1260, 10, 0, 0x400}, {1260, 2, 1, 0x808},
    };
    for (const Case& c : cases) {
        CoderTestTables tables(c.id);
        EXPECT_EQ(vog::MacroblockHeader(tables.coder, c.level, c.flag), c.header)
            << c.id << " level " << c.level << " flag " << c.flag;
    }
    CoderTestTables t1260(1260);
    EXPECT_EQ(t1260.coder.maxLevel, 9u);
    EXPECT_EQ(CoderTestTables(1259).coder.maxLevel, 10u);
}

}  // namespace
