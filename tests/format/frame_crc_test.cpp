/*
 * Tests the CRC-32 word step, its buffer form and the whole-frame check. The word step is compared
 * with a bit-at-a-time loop on fixed vectors and random pairs, and the buffer form is shown to
 * chain words read big-endian. The frame check runs on frames written by the test support, on
 * frames sealed with a CRC in place of a picture trailer, and on frames whose ID, profile or
 * length do not fit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/TestFrames.h"
#include "format/ByteOrder.h"
#include "format/FrameCRC.h"
#include "sdk/types/VOG_Status.h"

namespace frame_crc_test {

using vogtest::CodedFrame;

// The defining bit loop: shift in the word from bit 31 down.
uint32_t Crc32BitLoop(uint32_t crc, uint32_t word) {
    // Each step XORs the register's top bit with the word's next bit and, if the result is set,
    // XORs 0x04C11DB7 into the shifted register, so the result depends only on crc XOR word. With
    // crc 0 and word 1, only the last step fires, giving 0x04C11DB7, the first vector below.
    for (int b = 31; b >= 0; --b) {
        const uint32_t top = crc >> 31;
        crc <<= 1;
        if ((top ^ ((word >> b) & 1u)) != 0) crc ^= 0x04C11DB7u;
    }
    return crc;
}

struct WordCase {
    uint32_t crc, word, expected;
};

class Crc32Word : public ::testing::TestWithParam<WordCase> {};

TEST_P(Crc32Word, MatchesTheVector) {
    EXPECT_EQ(vog::GetCRC32(GetParam().crc, GetParam().word), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Crc32Word,
                         ::testing::Values(WordCase{0, 1, 0x04C11DB7}, WordCase{0, 0x80000000, 0xA6E63D1D},
                                           WordCase{0, 0, 0}, WordCase{0, 0x61626364, 0x05B711CF},
                                           // The register and the word enter alike.
                                           WordCase{0x61626364, 0, 0x05B711CF}));

TEST(Crc32Word, WordParallelFormEqualsTheBitLoop) {
    std::mt19937 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        // Twenty thousand random pairs are followed by every single-bit word and every single-bit
        // register, which the few fixed vectors do not reach.
        const uint32_t crc = random(), word = random();
        ASSERT_EQ(vog::GetCRC32(crc, word), Crc32BitLoop(crc, word)) << std::hex << crc << " " << word;
    }
    for (int j = 0; j < 32; ++j) {
        ASSERT_EQ(vog::GetCRC32(0, 1u << j), Crc32BitLoop(0, 1u << j));
        ASSERT_EQ(vog::GetCRC32(1u << j, 0), Crc32BitLoop(1u << j, 0));
    }
}

TEST(BufferCrc32, ChainsBigEndianWords) {
    const unsigned char text[] = "abcdefgh";
    // The first four bytes, read big-endian, are the word 0x61626364 of the vector test, so both
    // give 0x05B711CF. Seeding the last four bytes with that result gives the same CRC as all
    // eight bytes at once.
    EXPECT_EQ(vog::GetBufferCRC32(text, 4, 0), 0x05B711CFu);
    EXPECT_EQ(vog::GetBufferCRC32(text, 8, 0), 0xC6DFA8C7u);
    EXPECT_EQ(vog::GetBufferCRC32(text + 4, 4, 0x05B711CFu), 0xC6DFA8C7u);
}

TEST(BufferCrc32, RefusesUnusableBuffersAndPrintsNothing) {
    const unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    testing::internal::CaptureStdout();
    // Six bytes (one and a half words), an empty buffer and a null pointer all give 0 whatever the
    // seed, and the captured output shows that nothing is printed.
    EXPECT_EQ(vog::GetBufferCRC32(data, 6, 0), 0u);
    EXPECT_EQ(vog::GetBufferCRC32(data, 0, 0x1234), 0u);
    EXPECT_EQ(vog::GetBufferCRC32(nullptr, 8, 0x1234), 0u);
    EXPECT_NE(vog::GetBufferCRC32(data, 8, 0), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Marks picture k as carrying a CRC and stores the right one.
void SealWithCrc(CodedFrame& frame, uint32_t k) {
    // The check reads bit 0x10 of header byte 0x006. The CRC covers the picture up to its last
    // four bytes and is stored big-endian in them, where a picture without the flag has its
    // trailer.
    unsigned char* picture = frame.Picture(k);
    picture[0x006] |= 0x10;
    const uint32_t covered = frame.PictureBytes() - 4;
    vog::StoreBE32(picture + covered, vog::GetBufferCRC32(picture, covered, 0));
}

TEST(CheckFrameCRC, PassesFramesAsTheEncoderWritesThem) {
    for (uint32_t id : vog::valid_comp_ids) {
        const vog::struct_vc_id* entry = vog::find_vcid_struct(uint16_t(id));
        // Resolution-independent IDs are skipped, because without a completed profile the check
        // refuses them, as the sizing cases show.
        if (!entry->fixedRaster) continue;
        CodedFrame frame(id);
        frame.WriteFrame();
        EXPECT_EQ(vog::CheckFrameCRC(frame.bytes.data(), frame.bytes.size()), vog::kSuccessful) << id;
    }
}

TEST(CheckFrameCRC, ChecksEveryPicture) {
    CodedFrame frame(1241);
    frame.WriteFrame();
    // Damaging one picture at a time shows that the check goes on past the first picture.
    // Restoring the byte before the second change keeps the two failures apart.
    frame.bytes.back() ^= 1;  // second field's trailer
    EXPECT_EQ(vog::CheckFrameCRC(frame.bytes.data(), frame.bytes.size()), vog::kErrCrcNotOk);
    frame.bytes.back() ^= 1;
    frame.Picture(1)[-1] = 0;  // first field's trailer
    EXPECT_EQ(vog::CheckFrameCRC(frame.bytes.data(), frame.bytes.size()), vog::kErrCrcNotOk);
}

TEST(CheckFrameCRC, AcceptsTheCrcFormWhereTheHeaderSaysSo) {
    CodedFrame frame(1241);
    frame.WriteFrame();
    frame.Picture(0)[700] = 0x5A;  // some data, so the CRC is not trivially 0
    SealWithCrc(frame, 0);

    testing::internal::CaptureStdout();
    EXPECT_EQ(vog::CheckFrameCRC(frame.bytes.data(), frame.bytes.size()), vog::kSuccessful);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    frame.Picture(0)[701] = 1;  // damage covered by the CRC
    EXPECT_EQ(vog::CheckFrameCRC(frame.bytes.data(), frame.bytes.size()), vog::kErrCrcNotOk);
    frame.Picture(0)[701] = 0;

    // The flag set with the trailer in place of the CRC fails.
    vog::StoreBE32(frame.Picture(1) - 4, vog::Picture_Trailer_Encode);
    EXPECT_EQ(vog::CheckFrameCRC(frame.bytes.data(), frame.bytes.size()), vog::kErrCrcNotOk);
}

struct SizingCase {
    const char* name;
    uint32_t frameID;        // written into the frame
    int profileID;           // completed profile handed over; -1 none
    size_t shortBy;          // bytes cut off the frame
    int32_t status;
};

class CheckFrameCRCSizing : public ::testing::TestWithParam<SizingCase> {};

TEST_P(CheckFrameCRCSizing, SizesThePicturesOrRefuses) {
    const SizingCase& c = GetParam();
    // A resolution-independent frame of 1280x720 (one picture).
    CodedFrame frame(1272, 1280, 720);
    frame.WriteFrame();
    // The frame ID sits big-endian at 0x028, so overwriting it lets one written frame stand for
    // other IDs.
    vog::StoreBE32(frame.bytes.data() + 0x028, c.frameID);
    vog::struct_vc_id profile = *vog::find_vcid_struct(uint16_t(c.profileID < 0 ? 1272 : c.profileID));
    vog::CompleteResolutionIndependentEntry(profile, 1280, 720);

    std::vector<unsigned char> bytes(frame.bytes.begin(), frame.bytes.end() - c.shortBy);
    EXPECT_EQ(vog::CheckFrameCRC(bytes.data(), bytes.size(), c.profileID < 0 ? nullptr : &profile), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckFrameCRCSizing,
    ::testing::Values(SizingCase{"CompletedProfile", 1272, 1272, 0, vog::kSuccessful},
                      SizingCase{"NoProfileForResolutionIndependentID", 1272, -1, 0, vog::kErrVcidNotInList},
                      SizingCase{"ProfileOfAnotherID", 1272, 1273, 0, vog::kErrVcidNotInList},
                      SizingCase{"UnknownID", 4321, 1272, 0, vog::kErrVcidNotInList},
                      SizingCase{"FrameOneByteShort", 1272, 1272, 1, vog::kErrCrcNotOk},
                      // A 1235 frame is larger than this buffer: refused, not read.
                      SizingCase{"FixedRasterIDLargerThanFrame", 1235, 1272, 0, vog::kErrCrcNotOk}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckFrameCRC, ALongerBufferChecksOnlyTheProfilesFrame) {
    CodedFrame frame(1235);
    frame.WriteFrame();
    // The 4096 bytes of 0xFF lie beyond the size that the ID gives, so they never enter the CRC.
    frame.bytes.resize(frame.bytes.size() + 4096, 0xFF);
    EXPECT_EQ(vog::CheckFrameCRC(frame.bytes.data(), frame.bytes.size()), vog::kSuccessful);
}

TEST(CheckFrameCRC, FramesTooShortForTheID) {
    // 0x2B bytes end one byte before the end of the ID at 0x028 to 0x02B, so the ID cannot be
    // read. A null buffer fails even with a large size.
    std::vector<unsigned char> bytes(0x2B, 0);
    EXPECT_EQ(vog::CheckFrameCRC(bytes.data(), bytes.size()), vog::kErrCrcNotOk);
    EXPECT_EQ(vog::CheckFrameCRC(nullptr, 1 << 20), vog::kErrCrcNotOk);
}

}  // namespace
