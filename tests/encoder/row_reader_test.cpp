// The test-side row reader finds what is wrong with a coded picture: rows
// that end before or after the next row's offset, codes past a row's room,
// padding that is not zero, a missing trailer.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "encoder/CoderTestTables.h"
#include "encoder/MBEntropyCoder.h"
#include "encoder/RowReader.h"
#include "support/TestSupport.h"

namespace row_reader_test {

using vog_test::CoderTestTables;

constexpr unsigned kRows = 3;
constexpr unsigned kColumns = 4;
constexpr uint32_t kData = 16384;  // bytes after the header

// A 1274 picture (8-bit 4:2:2) of 3 rows of 4 macroblocks, built by hand:
// header room with the scan index, the rows, zero fill and the trailer.
struct HandPicture {
    CoderTestTables tables{1274};
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> offsets;
    std::vector<int16_t> coefs;
    uint32_t header = 0;

    HandPicture() { Build(); }
    void Build() {
        std::mt19937 rng(vog_test::TestSeed());
        coefs.resize(size_t(kRows) * kColumns * 8 * 64);
        for (size_t i = 0; i < coefs.size(); ++i)
            coefs[i] = int16_t(std::uniform_int_distribution<int>(-200, 200)(rng) >> ((i % 64) / 8));
        header = vog::PictureHeaderBytes(tables.profile.height);
        bytes.assign(header + kData, 0);
        uint8_t last[8] = {63, 63, 63, 63, 63, 63, 63, 63};
        uint32_t offset = 0;
        for (unsigned r = 0; r < kRows; ++r) {
            offsets.push_back(offset);
            StoreBE(0x170 + 4 * r, offset);
            vog::RowBitWriter w;
            ASSERT_LT(offset, kData - 4);
            w.Reset(bytes.data() + header + offset, kData - 4 - offset);
            int16_t predictors[3] = {0, 0, 0};
            for (unsigned c = 0; c < kColumns; ++c) {
                const unsigned level = (r + c) % 4;
                w.Put(vog::MacroblockHeader(tables.coder, level, 0), 12);
                vog::CodeMacroblockBody(w, tables.coder, MB(r, c), level, last, predictors);
            }
            const uint64_t bits = w.BitCount();
            EXPECT_TRUE(w.Finish());
            offset += uint32_t((bits + 31) / 32 * 4);
        }
        StoreBE(bytes.size() - 4, 0x600DC0DE);
    }
    const int16_t* MB(unsigned r, unsigned c) const { return coefs.data() + (size_t(r) * kColumns + c) * 8 * 64; }
    void StoreBE(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (24 - 8 * i));
    }
    bool Walk(vog_test::PictureWalk& walk) const {
        return vog_test::WalkPicture(bytes.data(), bytes.size(), tables.profile, kRows, kColumns, 8, walk);
    }
};

TEST(RowReader, ReadsAHandBuiltPicture) {
    HandPicture p;
    vog_test::PictureWalk walk;
    ASSERT_TRUE(p.Walk(walk)) << walk.error;
    ASSERT_EQ(walk.rows.size(), kRows);
    for (unsigned r = 0; r < kRows; ++r)
        for (unsigned c = 0; c < kColumns; ++c)
            EXPECT_EQ(walk.rows[r].macroblocks[c].header, vog::MacroblockHeader(p.tables.coder, (r + c) % 4, 0));
}

struct Damage {
    const char* name;
    void (*apply)(HandPicture&);
    const char* error;  // part of the walk's error text
};

TEST(RowReader, FindsDamagedPictures) {
    const Damage cases[] = {
        {"row 1 moved a word later", [](HandPicture& p) { p.StoreBE(0x170 + 4, p.offsets[1] + 4); }, "row 0 ends at"},
        {"row 2 moved a word earlier", [](HandPicture& p) { p.StoreBE(0x170 + 8, p.offsets[2] - 4); },
         "row 1"},
        {"offsets out of order", [](HandPicture& p) { p.StoreBE(0x170 + 8, p.offsets[1] - 4); }, "out of order"},
        {"offset not on a word", [](HandPicture& p) { p.StoreBE(0x170 + 4, p.offsets[1] + 2); }, "row 0 ends at"},
        {"last offset beyond the picture", [](HandPicture& p) { p.StoreBE(0x170 + 8, kData); }, "out of the picture"},
        {"non-zero fill before the trailer", [](HandPicture& p) { p.bytes[p.bytes.size() - 9] = 1; }, "non-zero byte"},
        {"no trailer", [](HandPicture& p) { p.StoreBE(p.bytes.size() - 4, 0x600DC0DF); }, "no trailer"},
        {"non-zero padding in row 0",
         [](HandPicture& p) { p.bytes[p.header + p.offsets[1] - 1] |= 1; }, "row 0"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        HandPicture p;
        d.apply(p);
        vog_test::PictureWalk walk;
        EXPECT_FALSE(p.Walk(walk));
        EXPECT_NE(walk.error.find(d.error), std::string::npos) << walk.error;
    }
}

// A row cut short of its codes is reported, and the reader looks at no byte
// past the room it is given (an exact-size copy lets the sanitizer see it).
TEST(RowReader, NeverReadsPastTheRoom) {
    HandPicture p;
    const uint32_t rowBytes = p.offsets[1] - p.offsets[0];
    const uint8_t* row = p.bytes.data() + p.header;
    for (uint32_t room = 0; room < rowBytes; room += room + 64 < rowBytes ? 13 : 1) {
        std::vector<uint8_t> copy(row, row + room);
        vog_test::ReadRow read;
        const int status = vog_test::RowReader(p.tables.profile, 8).Read(copy.data(), room, kColumns, read);
        EXPECT_EQ(status, vog_test::RowReader::kPastRoom) << "room " << room;
    }
    std::vector<uint8_t> exact(row, row + rowBytes);
    vog_test::ReadRow read;
    EXPECT_EQ(vog_test::RowReader(p.tables.profile, 8).Read(exact.data(), rowBytes, kColumns, read), 0);
    // Bytes that are no code at all: all ones never form an end of block
    // within 64 positions.
    std::vector<uint8_t> ones(256, 0xFF);
    EXPECT_NE(vog_test::RowReader(p.tables.profile, 8).Read(ones.data(), ones.size(), 1, read), 0);
}

}  // namespace
