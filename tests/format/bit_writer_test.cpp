/*
 * Checks a writer that packs fields most significant bit first into 32-bit words and stores each
 * word big-endian only once it is full. Each case writes into a buffer of 0xEE bytes, so the first
 * byte still at 0xEE shows where storing stopped. Two further tests cover padding to a word and
 * writing past the buffer's capacity.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "format/BitWriter.h"

namespace bit_writer_test {

using Bytes = std::vector<uint8_t>;
using Field = std::pair<uint32_t, unsigned>;  // value, bits

struct WriterCase {
    const char* name;
    std::vector<Field> fields;
    Bytes expected;  // the stored words
    unsigned pendingBits;
};

class BitWriterFields : public ::testing::TestWithParam<WriterCase> {};

TEST_P(BitWriterFields, PacksMostSignificantBitFirstIntoBigEndianWords) {
    const WriterCase& c = GetParam();
    Bytes out(16, 0xEE);
    vog::BigEndianBitWriter writer;
    writer.Reset(out.data(), out.size());
    for (const Field& f : c.fields) writer.PutBits(f.first, f.second);

    EXPECT_EQ(Bytes(out.begin(), out.begin() + c.expected.size()), c.expected);
    EXPECT_EQ(out[c.expected.size()], 0xEE) << "a partial word is not stored";
    EXPECT_EQ(writer.ByteCount(), c.expected.size());
    EXPECT_EQ(writer.BitCount(), c.pendingBits);
    EXPECT_EQ(writer.WordPointer(), out.data() + c.expected.size());
}

// FieldsAcrossBytes traces as 010 11 0001 0001 1 00, the sixteen bits 0x588C, and then sixteen
// zero bits close the word. HighBitsOfValueIgnored keeps only the low four bits of 0xFFFFFFF5,
// 0101, which lead the word as 0x50.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitWriterFields,
    ::testing::Values(
        WriterCase{"OneWord", {{0x600DC0DE, 32}}, {0x60, 0x0D, 0xC0, 0xDE}, 0},
        WriterCase{"BytesInOrder", {{0x01, 8}, {0x02, 8}, {0x03, 8}, {0x04, 8}}, {0x01, 0x02, 0x03, 0x04}, 0},
        // 3 + 2 + 4 bits across a byte boundary: the depth byte of a 10-bit header.
        WriterCase{"FieldsAcrossBytes", {{2, 3}, {3, 2}, {1, 4}, {1, 4}, {1, 1}, {0, 2}, {0, 16}},
                   {0x58, 0x8C, 0x00, 0x00}, 0},
        WriterCase{"FieldAcrossWords", {{0, 24}, {0xABCD, 16}, {0, 24}}, {0x00, 0x00, 0x00, 0xAB, 0xCD, 0, 0, 0}, 0},
        WriterCase{"HighBitsOfValueIgnored", {{0xFFFFFFF5, 4}, {0, 28}}, {0x50, 0, 0, 0}, 0},
        WriterCase{"PartialWordPending", {{0x12345678, 32}, {0x3, 2}}, {0x12, 0x34, 0x56, 0x78}, 2},
        WriterCase{"ZeroBitsWriteNothing", {{0xFFFF, 0}, {0xA, 4}, {0, 28}}, {0xA0, 0, 0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitWriter, AlignToWordPadsWithZeroBits) {
    Bytes out(8, 0xEE);
    vog::BigEndianBitWriter writer;
    writer.Reset(out.data(), out.size());
    writer.PutBits(0x7, 3);
    // Three set bits are padded with 29 zeros to one word, 0xE0 0 0 0. The fifth byte keeps 0xEE
    // because the second call finds no bits pending.
    writer.AlignToWord();
    writer.AlignToWord();  // already aligned: no extra word
    EXPECT_EQ(writer.ByteCount(), 4u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), (Bytes{0xE0, 0, 0, 0, 0xEE}));
}

TEST(BitWriter, WordsBeyondTheCapacityAreCountedButNotStored) {
    Bytes out(12, 0xEE);
    vog::BigEndianBitWriter writer;
    // Six bytes hold only the first word. The second word would need bytes 4 to 7, so from it on
    // words are dropped, while ByteCount still grows by four for each, to 12.
    writer.Reset(out.data(), 6);  // room for one whole word only
    writer.PutBits(0x11111111, 32);
    EXPECT_FALSE(writer.Overflowed());
    writer.PutBits(0x22222222, 32);
    writer.PutBits(0x33333333, 32);
    EXPECT_TRUE(writer.Overflowed());
    EXPECT_EQ(writer.ByteCount(), 12u);
    EXPECT_EQ(out, (Bytes{0x11, 0x11, 0x11, 0x11, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));

    // Reset clears both the overflow and the count, so one writer can be reused on a new buffer.
    writer.Reset(out.data(), out.size());
    EXPECT_FALSE(writer.Overflowed());
    EXPECT_EQ(writer.ByteCount(), 0u);
}

}  // namespace
