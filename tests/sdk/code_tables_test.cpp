/*
 * Tests the AC and DC code sets, their decode-table builders and the weight matrices. Packed codes
 * are turned into bit strings and checked for completeness (a Kraft sum that fills the code space
 * exactly) and for being prefix free. WriteCoefficient and ReadCoefficient code tokens the way the
 * engines do, so a stream written with BitWriter must walk back through the tables from
 * BuildAcDecodeTables and BuildRunDecodeTable token for token. Malformed and random sets check
 * that the builders leave out what they cannot place and write only well-formed entries. Weight
 * matrices are looked up by ID, then checked for fixed values, a rise with frequency and an order
 * by ratio.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sdk/tables/CodeTables.h"
#include "transform/ZigZagTables.h"

namespace vog {
namespace code_tables_test {

// ---------------------------------------------------------------------------
// Bit strings and a bit stream
// ---------------------------------------------------------------------------

std::string BitsOf(uint32_t code, unsigned length)
{
    // Emits the low `length` bits most significant first, so code 5 with length 4 gives "0101";
    // `i-- > 0` counts from length-1 down to 0, and length 0 gives an empty string.
    std::string s;
    for (unsigned i = length; i-- > 0;) s += ((code >> i) & 1) ? '1' : '0';
    return s;
}

// Level codes and DC codes keep the code above an 8-bit length, and run codes keep it above a
// 4-bit length; e.g. a level value of 0x0A04 is code 0b1010 of length 4, i.e. "1010".
std::string LevelBits(uint32_t packed) { return BitsOf(packed >> 8, packed & 0xFF); }
std::string RunBits(uint16_t packed) { return BitsOf(packed >> 4, packed & 0xF); }
std::string DcBits(uint16_t packed) { return BitsOf(packed >> 8, packed & 0xFF); }

// Sum of 2^(maxLength - length), i.e. the Kraft sum in units of 2^-maxLength.
uint64_t KraftUnits(const std::vector<std::string>& codes, unsigned maxLength)
{
    // A code of length L adds 2^(maxLength-L), so a complete code totals exactly 2^maxLength;
    // every code must be no longer than maxLength.
    uint64_t sum = 0;
    for (const std::string& c : codes) sum += uint64_t{1} << (maxLength - c.size());
    return sum;
}

// In sorted order a code that prefixes another also prefixes its successor.
bool PrefixFree(std::vector<std::string> codes)
{
    std::sort(codes.begin(), codes.end());
    for (size_t i = 1; i < codes.size(); ++i) {
        // Checks whether codes[i] begins with codes[i-1]; a duplicate code also fails here.
        if (codes[i].compare(0, codes[i - 1].size(), codes[i - 1]) == 0) return false;
    }
    return true;
}

// First and count of the width-bit values that a code prefixes.
struct Range {
    // The first width-bit value that starts with the code, and how many such values there are.
    uint32_t first;
    uint32_t count;
};
Range PrefixRange(const std::string& code, unsigned width)
{
    // stoul parses the string as binary, and an empty code counts as value 0 covering the whole
    // range. Example: "1011" at width 8 gives first 0b10110000 = 176 and count 2^4 = 16, i.e.
    // indexes 176..191.
    const uint32_t value = code.empty() ? 0 : static_cast<uint32_t>(std::stoul(code, nullptr, 2));
    return {value << (width - code.size()), 1u << (width - code.size())};
}

// Packs bits most significant first, starting a zero byte whenever a new byte begins; size()
// counts bits, so the last byte may end in unused zeros.
class BitWriter {
public:
    void Put(uint32_t value, unsigned count)
    {
        for (unsigned i = count; i-- > 0;) PutBit((value >> i) & 1);
    }
    void Put(const std::string& bits)
    {
        for (char c : bits) PutBit(c == '1');
    }
    size_t size() const { return bits_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void PutBit(bool bit)
    {
        if (bits_ % 8 == 0) bytes_.push_back(0);
        if (bit) bytes_.back() |= static_cast<uint8_t>(0x80 >> (bits_ % 8));
        ++bits_;
    }
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

// Reads with a 32-bit window at the current position; zeros past the end.
class BitReader {
public:
    // Keeps a reference only, so the byte vector must outlive the reader.
    explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint32_t Window() const
    {
        uint32_t w = 0;
        // Builds the window one bit at a time from pos_; a bit past the last byte reads as 0, so a
        // lookup near the end sees zero padding.
        for (size_t i = 0; i < 32; ++i) {
            const size_t p = pos_ + i;
            const bool bit = p / 8 < bytes_.size() && ((bytes_[p / 8] >> (7 - p % 8)) & 1);
            w = (w << 1) | (bit ? 1u : 0u);
        }
        return w;
    }
    uint32_t Take(unsigned count)
    {
        // The top `count` bits of the window; count 0 is handled apart because a shift by 32 on a
        // 32-bit value is undefined. count must not exceed 32.
        const uint32_t v = count == 0 ? 0 : Window() >> (32 - count);
        pos_ += count;
        return v;
    }
    size_t position() const { return pos_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
};

// ---------------------------------------------------------------------------
// Coefficient coding as the engines do it
// ---------------------------------------------------------------------------

struct Coefficient {
    // When set, the other fields stay zero, as ReadCoefficient leaves them.
    bool endOfBlock;
    uint32_t magnitude;
    bool negative;
    unsigned run;  // zeros before the coefficient
    bool operator==(const Coefficient& o) const
    {
        return endOfBlock == o.endOfBlock && magnitude == o.magnitude && negative == o.negative && run == o.run;
    }
};

// A token is the level code, one sign bit, escape bits for magnitudes above 64, and then the run
// code when the run is not zero.
void WriteCoefficient(const AcCodeSet& set, unsigned escapeBits, const Coefficient& c, BitWriter& out)
{
    if (c.endOfBlock) {
        out.Put(LevelBits(set.levelCodes[0]));
        return;
    }
    // Magnitudes 1..64 use their own code. Larger ones map to 65..128 by their low six bits and
    // send (m-1)>>6 as the escape. Example: m = 200 gives index 64 + 199 % 64 + 1 = 72 and escape
    // 3; the reader rebuilds 8 + (3 << 6) = 200.
    const uint32_t index = c.magnitude <= 64 ? c.magnitude : 64 + (c.magnitude - 1) % 64 + 1;
    // levelCodesWithRun starts at level 1, hence index - 1.
    out.Put(LevelBits(c.run == 0 ? set.levelCodes[index] : set.levelCodesWithRun[index - 1]));
    out.Put(c.negative ? 1 : 0, 1);
    if (index > 64) out.Put((c.magnitude - 1) >> 6, escapeBits);
    if (c.run != 0) out.Put(RunBits(set.runCodes[c.run]));
}

struct Tables {
    AcDecodeTables ac;
    // Indexed by the next 10 bits of the stream; an entry holds the run above an 8-bit length.
    uint16_t run[1024];
};

// The three-table walk. False on an index no code reaches.
bool ReadCoefficient(const AcCodeSet& set, const Tables& t, unsigned escapeBits, BitReader& in, Coefficient& c)
{
    const uint32_t w = in.Window();
    uint16_t entry;
    // The top 8 bits choose table 1 while they are at most table1Limit. Otherwise the top 12 bits
    // choose table 2, indexed by their low 8 bits, while they are at most table2Limit, and the
    // rest go to table 3 by the low 9 bits of the top 16. Example with limits 245/4069: a window
    // starting 0xF70 has 0xF7 = 247 > 245 and 0xF70 = 3952 <= 4069, so table2[0x70] is used.
    if ((w >> 24) <= set.table1Limit) {
        entry = t.ac.table1[w >> 24];
    } else if ((w >> 20) <= set.table2Limit) {
        entry = t.ac.table2[(w >> 20) & 0xFF];
    } else {
        entry = t.ac.table3[(w >> 16) & 0x1FF];
    }
    // 0xFFFF marks an entry no code filled.
    if (entry == 0xFFFF) return false;
    c = {};
    // In an entry, the low 5 bits hold the code length, 0x80 marks end of block, 0x40 an escape,
    // 0x20 a run code, and bits 9 up hold the low part of the magnitude.
    const unsigned length = entry & 0x1F;
    if (entry & 0x80) {
        in.Take(length);
        c.endOfBlock = true;
        return true;
    }
    in.Take(length);
    // The sign bit follows the level code, before any escape or run.
    c.negative = in.Take(1) != 0;
    c.magnitude = entry >> 9;
    if (entry & 0x40) c.magnitude += in.Take(escapeBits) << 6;
    if (entry & 0x20) {
        const uint16_t r = t.run[in.Window() >> 22];
        // A zero run entry means no run code starts with these 10 bits.
        if (r == 0) return false;
        in.Take(r & 0xFF);
        c.run = r >> 8;
    }
    return true;
}

// ---------------------------------------------------------------------------
// AC code sets
// ---------------------------------------------------------------------------

struct SetCase {
    // The set name to look up, the bit depth that fixes the escape width, and the limits the set
    // must carry.
    char name;
    unsigned bitDepth;
    uint16_t table1Limit;
    uint16_t table2Limit;
};

const SetCase kSetCases[] = {
    {'A', 10, 245, 4069}, {'B', 8, 248, 4073}, {'C', 8, 245, 4069}, {'D', 8, 247, 4071},
    {'E', 8, 245, 4066},  {'F', 10, 245, 4067}, {'G', 10, 247, 4072},
};

// The 257 codes: end of block, levels 1-128, levels 1-128 with run.
std::vector<std::string> AllLevelCodes(const AcCodeSet& set)
{
    std::vector<std::string> codes;
    // levelCodes[0] is end of block and levelCodes[1..128] are the plain levels;
    // levelCodesWithRun[0..127] then add levels 1..128 with run.
    for (uint32_t packed : set.levelCodes) codes.push_back(LevelBits(packed));
    for (uint32_t packed : set.levelCodesWithRun) codes.push_back(LevelBits(packed));
    return codes;
}

std::vector<std::string> AllRunCodes(const AcCodeSet& set)
{
    std::vector<std::string> codes;
    // Runs 1..62 only; runCodes[0] holds no code and the test expects it to be 0.
    for (unsigned r = 1; r < 63; ++r) codes.push_back(RunBits(set.runCodes[r]));
    return codes;
}

// Keeps the test names readable (and free of addresses).
void PrintTo(const SetCase& c, std::ostream* os) { *os << "set " << c.name; }

class AcSetTest : public ::testing::TestWithParam<SetCase> {
protected:
    void SetUp() override
    {
        // Each test builds its own decode tables from the named set; a failed ASSERT here stops
        // the test before the body runs.
        set_ = GetAcCodeSet(GetParam().name);
        ASSERT_NE(set_, nullptr);
        BuildAcDecodeTables(*set_, tables_.ac);
        BuildRunDecodeTable(*set_, tables_.run);
    }
    const AcCodeSet& set() const { return *set_; }
    // 6 escape bits for the 10-bit sets and 4 for the 8-bit ones.
    unsigned escapeBits() const { return GetParam().bitDepth - 4; }

    const AcCodeSet* set_ = nullptr;
    Tables tables_;
};

TEST_P(AcSetTest, CarriesItsTableLimits)
{
    EXPECT_EQ(set().name, GetParam().name);
    EXPECT_EQ(set().table1Limit, GetParam().table1Limit);
    EXPECT_EQ(set().table2Limit, GetParam().table2Limit);
}

TEST_P(AcSetTest, LevelCodesFormOneCompletePrefixFreeCode)
{
    const std::vector<std::string> codes = AllLevelCodes(set());
    for (uint32_t packed : set().levelCodes) {
        // Each length must be 1..16, and the code must not have bits above its length.
        EXPECT_GE(packed & 0xFF, 1u);
        EXPECT_LE(packed & 0xFF, 16u);
        EXPECT_EQ((packed >> 8) >> (packed & 0xFF), 0u) << "code wider than its length";
    }
    for (uint32_t packed : set().levelCodesWithRun) {
        EXPECT_GE(packed & 0xFF, 1u);
        EXPECT_LE(packed & 0xFF, 16u);
        EXPECT_EQ((packed >> 8) >> (packed & 0xFF), 0u) << "code wider than its length";
    }
    ASSERT_EQ(codes.size(), 257u);
    // Together with prefix freedom, a sum of exactly 2^16 means every 16-bit string starts with
    // exactly one of the 257 codes.
    EXPECT_EQ(KraftUnits(codes, 16), uint64_t{1} << 16);
    EXPECT_TRUE(PrefixFree(codes));
}

// Up to 8 bits: within table-1 indexes 0..limit1; 9-12 bits: within the
// 12-bit prefixes served by table 2; 13-16 bits: beyond them and starting
// with seven ones. Each region is filled exactly.
TEST_P(AcSetTest, EachCodeLengthFillsItsDecodeTableRegion)
{
    const uint32_t limit1 = set().table1Limit;
    const uint32_t limit2 = set().table2Limit;
    uint32_t filled[3] = {0, 0, 0};
    for (const std::string& code : AllLevelCodes(set())) {
        // Example set A (245, 4069): table 1 takes 246 8-bit prefixes, table 2 takes the 12-bit
        // prefixes 3936..4069 (134 of them), and table 3 takes (4095 - 4069) * 16 = 416 16-bit
        // prefixes.
        if (code.size() <= 8) {
            const Range r = PrefixRange(code, 8);
            EXPECT_LE(r.first + r.count - 1, limit1) << code;
            filled[0] += r.count;
        } else if (code.size() <= 12) {
            const Range r = PrefixRange(code, 12);
            EXPECT_GE(r.first, (limit1 + 1) * 16) << code;
            EXPECT_LE(r.first + r.count - 1, limit2) << code;
            filled[1] += r.count;
        } else {
            const Range r = PrefixRange(code, 16);
            EXPECT_GE(r.first, (limit2 + 1) * 16) << code;
            EXPECT_EQ(code.compare(0, 7, "1111111"), 0) << code;
            filled[2] += r.count;
        }
    }
    EXPECT_EQ(filled[0], limit1 + 1);
    EXPECT_EQ(filled[1], limit2 + 1 - (limit1 + 1) * 16);
    EXPECT_EQ(filled[2], (4095 - limit2) * 16);
}

TEST_P(AcSetTest, CodeLengthsFavourSmallLevels)
{
    std::vector<size_t> plain, withRun;
    for (unsigned i = 1; i <= 128; ++i) {
        plain.push_back(set().levelCodes[i] & 0xFF);
        withRun.push_back(set().levelCodesWithRun[i - 1] & 0xFF);
    }
    // Code lengths must not fall as the level rises, with or without run.
    EXPECT_TRUE(std::is_sorted(plain.begin(), plain.end()));
    EXPECT_TRUE(std::is_sorted(withRun.begin(), withRun.end()));
    // Escaped levels 65..128 need at least 13 bits, so they decode through table 3.
    for (unsigned i = 64; i < 128; ++i) {
        EXPECT_GE(plain[i], 13u) << "escaped level " << i + 1;
        EXPECT_GE(withRun[i], 13u) << "escaped level with run " << i + 1;
    }
    for (unsigned i = 0; i < 64; ++i) {
        // A level's code with run is at most two bits longer or shorter than its plain code.
        const int gap = static_cast<int>(withRun[i]) - static_cast<int>(plain[i]);
        EXPECT_LE(std::abs(gap), 2) << "level " << i + 1;
    }
    EXPECT_LE(set().levelCodes[0] & 0xFF, 4u) << "end of block";
}

TEST_P(AcSetTest, RunCodesAreCompletePrefixFreeAndRise)
{
    EXPECT_EQ(set().runCodes[0], 0u);
    const std::vector<std::string> codes = AllRunCodes(set());
    std::vector<size_t> lengths;
    for (const std::string& c : codes) {
        EXPECT_GE(c.size(), 1u);
        EXPECT_LE(c.size(), 10u);
        lengths.push_back(c.size());
    }
    // 62 codes of 1..10 bits summing to 1024 fill the 10-bit run index completely, which is why
    // the run table has no zero entry.
    EXPECT_EQ(KraftUnits(codes, 10), 1024u);
    EXPECT_TRUE(PrefixFree(codes));
    EXPECT_TRUE(std::is_sorted(lengths.begin(), lengths.end()));
}

// Every level and with-run level, escaped ones with escape values up to the
// widest, each with its sign and run, then end of block: the walk reads back
// exactly what was written and stops where the stream ends.
TEST_P(AcSetTest, DecodeWalkReadsEveryCodeBack)
{
    // The largest escape value that fits in escapeBits bits.
    const unsigned maxEscape = (1u << escapeBits()) - 1;
    std::vector<Coefficient> block;
    for (unsigned withRun = 0; withRun < 2; ++withRun) {
        for (uint32_t index = 1; index <= 128; ++index) {
            Coefficient c{};
            // Escaped levels get escape values 1..maxEscape. Example with 4 escape bits: index 72
            // gives 8 + 64 * (1 + 72 % 15) = 840, which codes as index 72 with escape 13.
            c.magnitude = index <= 64 ? index : (index - 64) + 64 * (1 + index % maxEscape);
            c.negative = (index + withRun) % 2 == 1;
            // Runs cycle through 1..62, so every run code is written.
            c.run = withRun ? 1 + index % 62 : 0;
            block.push_back(c);
        }
    }
    // Forwards and backwards, so each code meets different neighbours.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<Coefficient> order = block;
        if (pass == 1) std::reverse(order.begin(), order.end());
        // An end-of-block token closes the stream.
        order.push_back(Coefficient{true, 0, false, 0});
        BitWriter writer;
        for (const Coefficient& c : order) WriteCoefficient(set(), escapeBits(), c, writer);
        // The reader refers to this copy, which lives for the rest of the pass.
        const std::vector<uint8_t> bytes = writer.bytes();
        BitReader reader(bytes);
        for (size_t k = 0; k < order.size(); ++k) {
            Coefficient got{};
            ASSERT_TRUE(ReadCoefficient(set(), tables_, escapeBits(), reader, got)) << "token " << k;
            ASSERT_TRUE(got == order[k]) << "token " << k << ": magnitude " << got.magnitude << " expected "
                                         << order[k].magnitude << ", run " << got.run << " expected "
                                         << order[k].run;
        }
        // The walk ends exactly at the last written bit, so no token read into the padding.
        EXPECT_EQ(reader.position(), writer.size());
    }
}

// With complete codes every served index decodes; the rest stay unreached.
TEST_P(AcSetTest, ServedIndexesHoldEntriesAndOthersStayUnreached)
{
    const uint32_t limit1 = set().table1Limit;
    const uint32_t limit2 = set().table2Limit;
    bool served2[256] = {};
    bool served3[512] = {};
    // Each 12-bit prefix of table 2's range lands on slot p & 0xFF and each 16-bit prefix of table
    // 3's range on slot p & 0x1FF; e.g. set A's 3936..4069 fills table-2 slots 0x60..0xE5.
    for (uint32_t p = (limit1 + 1) * 16; p <= limit2; ++p) served2[p & 0xFF] = true;
    for (uint32_t p = (limit2 + 1) * 16; p <= 0xFFFF; ++p) served3[p & 0x1FF] = true;
    for (uint32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(tables_.ac.table1[i] != 0xFFFF, i <= limit1) << "table 1 at " << i;
        EXPECT_EQ(tables_.ac.table2[i] != 0xFFFF, served2[i]) << "table 2 at " << i;
    }
    for (uint32_t i = 0; i < 512; ++i) {
        EXPECT_EQ(tables_.ac.table3[i] != 0xFFFF, served3[i]) << "table 3 at " << i;
    }
    // A complete run code leaves no run-table index unfilled.
    for (uint32_t i = 0; i < 1024; ++i) EXPECT_NE(tables_.run[i], 0u) << "run table at " << i;
}

TEST_P(AcSetTest, RunTableDecodesEveryRunCode)
{
    for (unsigned run = 1; run < 63; ++run) {
        const std::string code = RunBits(set().runCodes[run]);
        const Range r = PrefixRange(code, 10);
        // Every index the code prefixes holds the run above the code length.
        for (uint32_t i = r.first; i < r.first + r.count; ++i) {
            ASSERT_EQ(tables_.run[i], (run << 8) | code.size()) << "run " << run << " index " << i;
        }
    }
}

// Names each instance by its set letter alone.
INSTANTIATE_TEST_SUITE_P(AllSets, AcSetTest, ::testing::ValuesIn(kSetCases),
                         [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(1, info.param.name); });

struct GivenCode {
    // The set letter, which kind of code, its level or run, and the bits expected.
    char set;
    char kind;  // 'E' end of block, 'L' level, 'W' level with run, 'R' run
    unsigned index;
    const char* bits;
};

const GivenCode kGivenCodes[] = {
    {'A', 'E', 0, "1011"}, {'A', 'L', 1, "00"},   {'A', 'W', 1, "01"},   {'A', 'L', 2, "100"},
    {'A', 'L', 3, "1010"}, {'A', 'L', 4, "11000"}, {'A', 'R', 1, "0"},   {'A', 'R', 2, "100"},
    {'A', 'R', 3, "1010"}, {'A', 'R', 4, "1011"}, {'B', 'E', 0, "101"},  {'B', 'L', 1, "00"},
    {'B', 'W', 1, "01"},   {'B', 'L', 2, "100"},  {'B', 'L', 3, "1100"},
};

TEST(AcCodeSets, HoldTheFixedCodes)
{
    for (const GivenCode& g : kGivenCodes) {
        const AcCodeSet* set = GetAcCodeSet(g.set);
        ASSERT_NE(set, nullptr);
        std::string bits;
        switch (g.kind) {
        case 'E': bits = LevelBits(set->levelCodes[0]); break;
        case 'L': bits = LevelBits(set->levelCodes[g.index]); break;
        case 'W': bits = LevelBits(set->levelCodesWithRun[g.index - 1]); break;
        // The remaining kind is 'R', a run code.
        default: bits = RunBits(set->runCodes[g.index]); break;
        }
        EXPECT_EQ(bits, g.bits) << g.set << ' ' << g.kind << ' ' << g.index;
    }
}

TEST(AcCodeSets, SetAEndOfBlockFillsTable1Indexes176To191)
{
    AcDecodeTables t;
    BuildAcDecodeTables(*GetAcCodeSet('A'), t);
    for (unsigned i = 0; i < 256; ++i) {
        // Set A's end of block is "1011", a four-bit code that covers every 8-bit index from 176
        // to 191; its entry is the end-of-block value 0x8080 with length 4.
        EXPECT_EQ(t.table1[i] == 0x8084, i >= 176 && i <= 191) << i;
    }
}

TEST(AcCodeSets, SetsDifferAndDEFShareRunCodes)
{
    const char names[] = "ABCDEFG";
    // The string holds seven letters and a terminator, so only indexes 0..6 are used.
    for (int i = 0; i < 7; ++i) {
        for (int j = i + 1; j < 7; ++j) {
            const AcCodeSet* a = GetAcCodeSet(names[i]);
            const AcCodeSet* b = GetAcCodeSet(names[j]);
            // No two sets share the same level codes.
            EXPECT_NE(std::memcmp(a->levelCodes, b->levelCodes, sizeof a->levelCodes), 0)
                << names[i] << names[j];
        }
    }
    const AcCodeSet* d = GetAcCodeSet('D');
    for (char other : {'E', 'F'}) {
        EXPECT_EQ(std::memcmp(d->runCodes, GetAcCodeSet(other)->runCodes, sizeof d->runCodes), 0) << other;
    }
}

TEST(AcCodeSets, UnknownNamesGiveNull)
{
    // Lowercase letters and letters past G have no set.
    for (char name : {'\0', '@', 'H', 'a', 'g'}) EXPECT_EQ(GetAcCodeSet(name), nullptr) << int(name);
}

// ---------------------------------------------------------------------------
// DC code sets
// ---------------------------------------------------------------------------

struct DcCase {
    int bitDepth;
    // Bits of the DC decode index; the table built from the set has 2^indexBits useful entries out
    // of 128.
    unsigned indexBits;
    const char* codes[14];  // by DC size; "" = absent
};

const DcCase kDcCases[] = {
    {10, 7, {"1010", "111110", "1011", "1100", "1101", "000", "001", "010", "011", "100", "1110", "11110",
             "1111110", "1111111"}},
    {8, 6, {"000", "1100", "1101", "001", "010", "011", "100", "101", "1110", "11110", "111110", "111111", "",
            ""}},
};

void PrintTo(const DcCase& c, std::ostream* os) { *os << c.bitDepth << "-bit DC set"; }

class DcSetTest : public ::testing::TestWithParam<DcCase> {};

TEST_P(DcSetTest, HoldsTheCodesExactly)
{
    const DcCodeSet* set = GetDcCodeSet(GetParam().bitDepth);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->indexBits, GetParam().indexBits);
    // A code of length 0 prints as an empty string.
    for (int s = 0; s < 14; ++s) EXPECT_EQ(DcBits(set->codes[s]), GetParam().codes[s]) << "size " << s;
}

TEST_P(DcSetTest, CodesAreCompleteAndPrefixFree)
{
    const DcCodeSet* set = GetDcCodeSet(GetParam().bitDepth);
    ASSERT_NE(set, nullptr);
    std::vector<std::string> codes;
    for (uint16_t packed : set->codes) {
        // Only sizes with a code count toward the Kraft sum.
        if ((packed & 0xFF) != 0) codes.push_back(DcBits(packed));
    }
    EXPECT_EQ(KraftUnits(codes, set->indexBits), 1u << set->indexBits);
    EXPECT_TRUE(PrefixFree(codes));
}

TEST_P(DcSetTest, DecodeTableReadsEveryCodeBack)
{
    const DcCodeSet* set = GetDcCodeSet(GetParam().bitDepth);
    ASSERT_NE(set, nullptr);
    uint8_t table[128];
    BuildDcDecodeTable(*set, table);
    std::vector<bool> reached(128, false);
    for (unsigned size = 0; size < 14; ++size) {
        const std::string code = DcBits(set->codes[size]);
        if (code.empty()) continue;
        const Range r = PrefixRange(code, set->indexBits);
        for (uint32_t i = r.first; i < r.first + r.count; ++i) {
            // Entries hold the DC size above a 4-bit code length.
            EXPECT_EQ(table[i], (size << 4) | code.size()) << "size " << size << " index " << i;
            reached[i] = true;
        }
    }
    for (unsigned i = 0; i < 128; ++i) {
        // Indexes at or beyond 2^indexBits stay unreached and must read 0, e.g. 64..127 for a
        // 6-bit index.
        EXPECT_EQ(reached[i], i < (1u << set->indexBits)) << i;
        if (!reached[i]) {
            EXPECT_EQ(table[i], 0) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothSets, DcSetTest, ::testing::ValuesIn(kDcCases),
                         [](const ::testing::TestParamInfo<DcCase>& info) {
                             // The instances are named Bits10 and Bits8.
                             return "Bits" + std::to_string(info.param.bitDepth);
                         });

TEST(DcCodeSets, OtherBitDepthsGiveNull)
{
    for (int depth : {0, 9, 12, 16}) EXPECT_EQ(GetDcCodeSet(depth), nullptr) << depth;
}

// ---------------------------------------------------------------------------
// Builders on malformed data
// ---------------------------------------------------------------------------

AcCodeSet EmptyAcSet(uint16_t limit1, uint16_t limit2)
{
    // Value-initialised, so every code has length 0 and counts as absent until a test plants one.
    AcCodeSet set{};
    set.name = 'X';
    set.table1Limit = limit1;
    set.table2Limit = limit2;
    return set;
}

// Codes a table cannot hold are left out instead of spilling elsewhere.
TEST(DecodeTableBuilders, LeaveOutCodesThatCannotBePlaced)
{
    AcCodeSet set = EmptyAcSet(245, 4069);
    // A length of 17 goes beyond the 16 bits table 3 indexes.
    set.levelCodes[0] = (0x1FFFFu << 8) | 17;  // longer than table 3 serves
    set.levelCodes[1] = (0x5u << 8) | 2;       // three bits of code in two
    set.levelCodes[2] = 0xFFFFFF00u;           // length 0: absent
    // Length 31 is too long for any table.
    set.levelCodesWithRun[0] = (0xFFu << 8) | 31;
    set.runCodes[1] = (0x7FFu << 4) | 11;  // longer than the run index
    set.runCodes[2] = (0x3u << 4) | 1;     // wider than its length
    AcDecodeTables t;
    uint16_t run[1024];
    BuildAcDecodeTables(set, t);
    BuildRunDecodeTable(set, run);
    // With every code unplaceable, no AC entry leaves 0xFFFF and no run entry leaves 0.
    for (uint16_t e : t.table1) EXPECT_EQ(e, 0xFFFF);
    for (uint16_t e : t.table2) EXPECT_EQ(e, 0xFFFF);
    for (uint16_t e : t.table3) EXPECT_EQ(e, 0xFFFF);
    for (uint16_t e : run) EXPECT_EQ(e, 0);

    // indexBits 0, then values beyond the 7 bits a 128-entry table covers; prefilling with 0xAA
    // shows the builder clears the whole table even when it places nothing.
    for (uint8_t indexBits : {0, 8, 255}) {
        DcCodeSet dc{};
        dc.indexBits = indexBits;
        dc.codes[0] = (0x0u << 8) | 1;
        uint8_t table[128];
        std::fill(std::begin(table), std::end(table), uint8_t{0xAA});
        BuildDcDecodeTable(dc, table);
        for (uint8_t e : table) EXPECT_EQ(e, 0) << int(indexBits);
    }
}

// Limits beyond the table sizes: table 1 stops at 255, tables 2 and 3 get
// nothing once their prefixes lie past the 12- and 16-bit ends.
TEST(DecodeTableBuilders, ClipLimitsToTheTables)
{
    // With table1Limit 0xFFFF, table 1 covers all 256 indexes. Table 2 would start at 12-bit
    // prefix (255 + 1) * 16 = 4096 and table 3 past 0xFFFF, so both stay empty.
    AcCodeSet set = EmptyAcSet(0xFFFF, 0xFFFF);
    set.levelCodes[1] = (0x0u << 8) | 1;     // 0
    set.levelCodes[2] = (0x7FFFu << 8) | 15;  // 111111111111111
    AcDecodeTables t;
    BuildAcDecodeTables(set, t);
    // "0" fills indexes 0..127 with magnitude 1 and length 1. The 15-bit code is too long for
    // table 1, so indexes 128..255 stay empty.
    for (unsigned i = 0; i < 256; ++i) EXPECT_EQ(t.table1[i], i < 128 ? (1u << 9) | 1 : 0xFFFFu) << i;
    for (uint16_t e : t.table2) EXPECT_EQ(e, 0xFFFF);
    for (uint16_t e : t.table3) EXPECT_EQ(e, 0xFFFF);
}

// Random data, limits and lengths: every entry written is a well-formed
// entry of some code, and (under the sanitizers) nothing is written outside.
TEST(DecodeTableBuilders, StayInBoundsOnRandomData)
{
    // A fixed seed keeps every round repeatable.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        AcCodeSet set{};
        // One round in three gives table1Limit a full random value, and the others keep it under
        // 256.
        set.table1Limit = static_cast<uint16_t>(round % 3 == 0 ? rng() : rng() % 256);
        set.table2Limit = static_cast<uint16_t>(round % 3 == 1 ? rng() : 3900 + rng() % 196);
        // A quarter of the level codes are fully random. The rest have a 16-bit code with a length
        // of 0..17, so some are absent and some too long.
        for (uint32_t& c : set.levelCodes) c = rng() % 4 == 0 ? rng() : ((rng() % 0x10000) << 8) | (rng() % 18);
        for (uint32_t& c : set.levelCodesWithRun) c = rng();
        for (uint16_t& c : set.runCodes) c = static_cast<uint16_t>(rng());
        AcDecodeTables t;
        uint16_t run[1024];
        BuildAcDecodeTables(set, t);
        BuildRunDecodeTable(set, run);
        auto wellFormed = [](uint16_t e) {
            // An empty entry, an end-of-block entry of exactly 0x8080 with its length, or a level
            // entry with a magnitude of 1..64 and bit 0x100 clear; lengths must be 1..16.
            if (e == 0xFFFF) return true;
            const unsigned length = e & 0x1F;
            if (length < 1 || length > 16) return false;
            if (e & 0x80) return e == (0x8080 | length);
            const unsigned magnitude = e >> 9;
            return magnitude >= 1 && magnitude <= 64 && (e & 0x100) == 0;
        };
        for (uint16_t e : t.table1) ASSERT_TRUE(wellFormed(e)) << std::hex << e;
        for (uint16_t e : t.table2) ASSERT_TRUE(wellFormed(e)) << std::hex << e;
        for (uint16_t e : t.table3) ASSERT_TRUE(wellFormed(e)) << std::hex << e;
        for (uint16_t e : run) {
            if (e == 0) continue;
            // A placed run entry must have a length of 1..10 and a run of 1..62.
            ASSERT_GE(e & 0xFF, 1u);
            ASSERT_LE(e & 0xFF, 10u);
            ASSERT_GE(e >> 8, 1u);
            ASSERT_LE(e >> 8, 62u);
        }

        DcCodeSet dc{};
        dc.indexBits = static_cast<uint8_t>(rng() % 10);
        for (uint16_t& c : dc.codes) c = static_cast<uint16_t>(rng());
        uint8_t table[128];
        BuildDcDecodeTable(dc, table);
        for (uint8_t e : table) {
            if (e == 0) continue;
            // A DC entry's length may not exceed indexBits and its size must be 0..13.
            ASSERT_LE(e & 0xFu, dc.indexBits);
            ASSERT_LE(e >> 4, 13u);
        }
    }
}

// ---------------------------------------------------------------------------
// Weight matrices
// ---------------------------------------------------------------------------

std::vector<uint32_t> InZigZagOrder(const uint32_t* natural)
{
    std::vector<uint32_t> out(64);
    // ZigZagShort maps each natural index to its scan position, so out holds the matrix in scan
    // order.
    for (int i = 0; i < 64; ++i) out[vog::ZigZagShort[i]] = natural[i];
    return out;
}

struct WeightGroupCase {
    uint32_t name;
    // The ratio decides the expected order of matrix sums; ownLuma false leaves the group out of
    // the luma comparison.
    double ratio;   // of the ID naming the group
    bool ownLuma;   // false: borrows the 1235 luma matrix
    std::vector<uint32_t> members;
};

const std::vector<WeightGroupCase>& WeightGroups()
{
    // The first member names the group; every member must return the same matrices pointer as that
    // ID.
    static const std::vector<WeightGroupCase> groups = {
        {1235, 5.65, true, {1235, 1271}},
        {1256, 5.65, false, {1256}},
        {1270, 4.00, false, {1270}},
        {1236, 5.65, true, {1236, 1241, 1257}},
        {1237, 6.84, true, {1237, 1253, 1259, 1273, 1274}},
        {1238, 4.52, true, {1238, 1272}},
        {1240, 4.52, true, {1240, 1243}},
        {1242, 6.84, true, {1242, 1254}},
        {1244, 6.84, true, {1244, 1260}},
        {1252, 6.10, true, {1252, 1258}},
        {1251, 4.02, true, {1251}},
        {1250, 5.02, true, {1250}},
        {1239, 6.84, true, {1239, 32768, 32769, 32770, 36864}},
        {1233, 8.55, true, {1233, 32771, 32772, 32773}},
    };
    return groups;
}

uint32_t Sum(const uint32_t* m)
{
    uint32_t s = 0;
    // The sum of all 64 weights, used to compare steepness.
    for (int i = 0; i < 64; ++i) s += m[i];
    return s;
}

TEST(WeightMatrices, EveryGroupMemberFindsItsGroup)
{
    for (const WeightGroupCase& g : WeightGroups()) {
        const WeightMatrices* named = GetWeightMatrices(g.name);
        ASSERT_NE(named, nullptr) << g.name;
        for (uint32_t id : g.members) EXPECT_EQ(GetWeightMatrices(id), named) << id;
    }
    // IDs in and around the known ranges that have no matrices.
    for (uint32_t id : {0u, 1234u, 1245u, 1255u, 32774u, 66771u}) EXPECT_EQ(GetWeightMatrices(id), nullptr) << id;
}

TEST(WeightMatrices, Matrix1235HasItsFixedValues)
{
    const WeightMatrices* m = GetWeightMatrices(1235);
    ASSERT_NE(m, nullptr);
    // Rows are in natural order, row u at 8 * u.
    const std::vector<uint32_t> firstRow(m->luma, m->luma + 8);
    const std::vector<uint32_t> lastRow(m->luma + 56, m->luma + 64);
    EXPECT_EQ(firstRow, (std::vector<uint32_t>{32, 32, 32, 32, 33, 35, 38, 39}));
    EXPECT_EQ(lastRow, (std::vector<uint32_t>{41, 42, 41, 44, 50, 53, 60, 60}));
    const std::vector<uint32_t> zz = InZigZagOrder(m->luma);
    EXPECT_EQ(std::vector<uint32_t>(zz.begin(), zz.begin() + 10),
              (std::vector<uint32_t>{32, 32, 32, 32, 33, 32, 32, 32, 32, 31}));
    EXPECT_EQ(std::vector<uint32_t>(zz.end() - 4, zz.end()), (std::vector<uint32_t>{55, 56, 60, 60}));

    for (uint32_t id : {1256u, 1270u}) {
        const WeightMatrices* own = GetWeightMatrices(id);
        ASSERT_NE(own, nullptr);
        // Groups 1256 and 1270 reuse 1235's luma but have their own chroma.
        EXPECT_EQ(std::memcmp(own->luma, m->luma, sizeof m->luma), 0) << id;
        EXPECT_NE(std::memcmp(own->chroma, m->chroma, sizeof m->chroma), 0) << id;
    }
}

// In range, 32 at DC, and rising with frequency: no step right or down falls
// by more than 1, and the low, middle and high diagonal bands rise in turn.
TEST(WeightMatrices, RiseWithFrequencyWithinRange)
{
    for (const WeightGroupCase& g : WeightGroups()) {
        const WeightMatrices* wm = GetWeightMatrices(g.name);
        ASSERT_NE(wm, nullptr);
        for (const uint32_t* m : {wm->luma, wm->chroma}) {
            const char* kind = m == wm->luma ? "luma" : "chroma";
            EXPECT_EQ(m[0], 32u) << g.name << ' ' << kind;
            double band[3] = {0, 0, 0};
            int count[3] = {0, 0, 0};
            for (int u = 0; u < 8; ++u) {
                for (int v = 0; v < 8; ++v) {
                    const uint32_t w = m[8 * u + v];
                    EXPECT_GE(w, 31u) << g.name << ' ' << kind;
                    EXPECT_LE(w, 134u) << g.name << ' ' << kind;
                    if (v < 7) {
                        // A weight may exceed its right or lower neighbour by at most 1.
                        EXPECT_GE(m[8 * u + v + 1] + 1, w) << g.name << ' ' << kind << " row " << u;
                    }
                    if (u < 7) {
                        EXPECT_GE(m[8 * u + v + 8] + 1, w) << g.name << ' ' << kind << " column " << v;
                    }
                    // u + v of 0..4 forms the low band (15 cells), 5..9 the middle (34) and 10..14
                    // the high (15).
                    const int b = std::min((u + v) / 5, 2);
                    band[b] += w;
                    ++count[b];
                }
            }
            EXPECT_LT(band[0] / count[0], band[1] / count[1]) << g.name << ' ' << kind;
            EXPECT_LT(band[1] / count[1], band[2] / count[2]) << g.name << ' ' << kind;
        }
    }
}

// A higher ratio takes steeper matrices (larger weight sum), and chroma is
// steeper than luma. Luma is compared among the groups owning theirs.
TEST(WeightMatrices, SteeperForHigherRatioAndForChroma)
{
    for (const WeightGroupCase& a : WeightGroups()) {
        const WeightMatrices* ma = GetWeightMatrices(a.name);
        ASSERT_NE(ma, nullptr);
        EXPECT_GT(Sum(ma->chroma), Sum(ma->luma)) << a.name;
        for (const WeightGroupCase& b : WeightGroups()) {
            // Only pairs with a strictly lower ratio for a are compared, so groups with equal
            // ratios need no order.
            if (!(a.ratio < b.ratio)) continue;
            const WeightMatrices* mb = GetWeightMatrices(b.name);
            EXPECT_LT(Sum(ma->chroma), Sum(mb->chroma)) << a.name << " vs " << b.name;
            if (a.ownLuma && b.ownLuma) {
                EXPECT_LT(Sum(ma->luma), Sum(mb->luma)) << a.name << " vs " << b.name;
            }
        }
    }
}

}  // namespace
}  // namespace vog
