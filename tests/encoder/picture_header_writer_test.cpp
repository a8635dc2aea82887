/*
 * Checks the picture header writer of vog::HDEncoder byte for byte against known header images,
 * using CodedFrame to hold an encoder over a frame buffer that is pre-filled with a marker byte,
 * so any stray write shows up. The parameterized cases cover several IDs, bit depths, colour
 * volumes and both fields. Each block writer is also run alone from its own header offset and
 * compared with the same span of a whole header. Further tests cover picture starts and types, the
 * trailer at the profile's picture size, refusal without a profile, and metadata placed in the
 * second field.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "encoder/HDEncoder.h"
#include "format/ByteOrder.h"
#include "support/TestFrames.h"
#include "sdk/types/VOG_Status.h"

namespace picture_header_writer_test {

using vogtest::CodedFrame;
using Bytes = std::vector<uint8_t>;

// One run of expected bytes, placed at a byte offset from the picture start.
struct Span {
    uint32_t offset;
    Bytes bytes;
};

// A header that is zero except for the given spans.
Bytes HeaderImage(uint32_t size, std::initializer_list<Span> spans) {
    Bytes image(size, 0);
    // The copy is unchecked, so each span must end within size. Where spans overlap, the later
    // span wins; bytes that no span covers stay zero.
    for (const Span& s : spans) std::copy(s.bytes.begin(), s.bytes.end(), image.begin() + s.offset);
    return image;
}

// One known header. The name becomes the test name, and the size of expected is also the byte
// count the writer must report.
struct HeaderCase {
    const char* name;
    uint32_t id;
    uint32_t width, height;  // resolution-independent IDs only
    uint16_t bitDepth;       // 0: the profile's
    ColorVolume colorVolume;
    uint32_t picture;
    Bytes expected;
};

// Static, so the vector is built once and the reference handed to ValuesIn stays valid for the
// whole run.
const std::vector<HeaderCase>& HeaderCases() {
    static const std::vector<HeaderCase> cases = {
        {"Id1235TenBit", 1235, 0, 0, 10, 0, 0,
         HeaderImage(640, {{0x000, {0x00, 0x00, 0x02, 0x80, 0x01, 0x01, 0x80, 0xA0}},
                           {0x018, {0x04, 0x38, 0x07, 0x80, 0x00, 0x04, 0x38, 0x00, 0x00, 0x58, 0x88}},
                           {0x028, {0x00, 0x00, 0x04, 0xD3, 0x80}},
                           {0x05F, {0x01}},
                           {0x164, {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 0x14, 0x00, 0x44, 0x00, 0x10}}})},
        {"Id1241FirstField", 1241, 0, 0, 0, 0, 0,
         HeaderImage(640, {{0x000, {0x00, 0x00, 0x02, 0x80, 0x01, 0x02, 0x80, 0xA0}},
                           {0x018, {0x02, 0x1C, 0x07, 0x80, 0x00, 0x02, 0x1C, 0x00, 0x00, 0x58, 0x8C}},
                           {0x028, {0x00, 0x00, 0x04, 0xD9, 0x00}},
                           {0x05F, {0x01}},
                           {0x164, {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x8C, 0x00, 0x22, 0x00, 0x10}}})},
        {"Id1241SecondField", 1241, 0, 0, 0, 0, 1,
         HeaderImage(640, {{0x000, {0x00, 0x00, 0x02, 0x80, 0x01, 0x03, 0x80, 0xA0}},
                           {0x018, {0x02, 0x1C, 0x07, 0x80, 0x00, 0x02, 0x1C, 0x00, 0x00, 0x58, 0x8C}},
                           {0x028, {0x00, 0x00, 0x04, 0xD9, 0x00}},
                           {0x05F, {0x01}},
                           {0x164, {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x8C, 0x00, 0x22, 0x00, 0x10}}})},
        {"Id1260Vog100Interlaced", 1260, 0, 0, 0, 0, 0,
         HeaderImage(640, {{0x000, {0x00, 0x00, 0x02, 0x80, 0x02, 0x01, 0xA0, 0xA0}},
                           {0x018, {0x04, 0x38, 0x05, 0xA0, 0x00, 0x04, 0x38, 0x00, 0x00, 0x38, 0x8C}},
                           {0x028, {0x00, 0x00, 0x04, 0xEC, 0x80}},
                           {0x05F, {0x01}},
                           {0x164, {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 0x14, 0x00, 0x44, 0x00, 0x10}}})},
        {"Id1270UltraHdTwelveBitRgb", 1270, 3840, 2160, 12, 1, 0,
         HeaderImage(908, {{0x000, {0x00, 0x00, 0x03, 0x8C, 0x03, 0x01, 0x80, 0xA0}},
                           {0x018, {0x08, 0x70, 0x0F, 0x00, 0x00, 0x08, 0x70, 0x00, 0x00, 0x78, 0x88}},
                           {0x028, {0x00, 0x00, 0x04, 0xF6, 0xC1}},
                           {0x05F, {0x01}},
                           {0x164, {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x02, 0x20, 0x00, 0x87, 0x00, 0x10}}})},
        {"ColorVolume5WrittenAs6", 1235, 0, 0, 10, 5, 0,
         HeaderImage(640, {{0x000, {0x00, 0x00, 0x02, 0x80, 0x01, 0x01, 0x80, 0xA0}},
                           {0x018, {0x04, 0x38, 0x07, 0x80, 0x00, 0x04, 0x38, 0x00, 0x00, 0x58, 0x88}},
                           {0x028, {0x00, 0x00, 0x04, 0xD3, 0x86}},
                           {0x05F, {0x01}},
                           {0x164, {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 0x14, 0x00, 0x44, 0x00, 0x10}}})},
        {"Id1256Vog444", 1256, 0, 0, 0, 3, 0,
         HeaderImage(640, {{0x000, {0x00, 0x00, 0x02, 0x80, 0x02, 0x01, 0x80, 0xA0}},
                           {0x018, {0x04, 0x38, 0x07, 0x80, 0x00, 0x04, 0x38, 0x00, 0x00, 0x58, 0x88}},
                           {0x028, {0x00, 0x00, 0x04, 0xE8, 0xC3}},
                           {0x05F, {0x01}},
                           {0x164, {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 0x14, 0x00, 0x44, 0x00, 0x10}}})},
    };
    return cases;
}

class PictureHeaderWriter : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PictureHeaderWriter, WritesTheHeaderByteForByteAndNothingElse) {
    const HeaderCase& c = GetParam();
    // The last argument is the fill the buffer is expected to keep wherever the writer does not
    // write.
    CodedFrame frame(c.id, c.width, c.height, c.bitDepth, c.colorVolume, 0xAA);
    frame.WriteHeader(c.picture);

    const unsigned char* picture = frame.Picture(c.picture);
    // The writer must start where the frame layout puts this picture; for a second field that is
    // not the buffer's start.
    ASSERT_EQ(frame.encoder.PictureStart(), picture);
    EXPECT_EQ(Bytes(picture, picture + c.expected.size()), c.expected);
    // The writer stops at the header's end, on a word boundary.
    EXPECT_EQ(frame.encoder.HeaderWriter().ByteCount(), c.expected.size());
    EXPECT_EQ(frame.encoder.HeaderWriter().BitCount(), 0u);
    EXPECT_FALSE(frame.encoder.HeaderWriter().Overflowed());
    // Scans the whole frame, not just the header: every byte outside [picture, picture + expected
    // size) must still hold 0xAA.
    for (size_t i = 0; i < frame.bytes.size(); ++i) {
        const bool inHeader = frame.bytes.data() + i >= picture && frame.bytes.data() + i < picture + c.expected.size();
        if (!inHeader && frame.bytes[i] != 0xAA) FAIL() << "byte " << i << " outside the header was written";
    }
}

// The name generator gives each instance its case name, so a failure names the header that
// differs.
INSTANTIATE_TEST_SUITE_P(KnownHeaders, PictureHeaderWriter, ::testing::ValuesIn(HeaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ID 1241 codes two fields; the test takes 917504 bytes as its frame, so the second field starts
// 458752 bytes in. Calling StartPicture with 0 after 1 shows the type follows the index passed,
// not the previous call.
TEST(PictureHeaderWriter, PictureStartsAndTypesFollowTheFrameLayout) {
    CodedFrame fields(1241);
    fields.encoder.StartPicture(fields.bytes.data(), 1);
    EXPECT_EQ(fields.encoder.PictureStart(), fields.bytes.data() + 917504 / 2);
    EXPECT_EQ(fields.encoder.PictureType(), vog::kPictureSecondField);
    fields.encoder.StartPicture(fields.bytes.data(), 0);
    EXPECT_EQ(fields.encoder.PictureType(), vog::kPictureFirstField);

    CodedFrame one(1235);
    one.encoder.StartPicture(one.bytes.data(), 0);
    EXPECT_EQ(one.encoder.PictureType(), vog::kPictureOneFrame);
}

// Samples per line are taken from the formatter's width, not from the profile: with 1920 set, the
// big-endian word at 0x1A reads 1920.
TEST(PictureHeaderWriter, SamplesPerLineComeFromTheFormatterDescription) {
    // A thin-raster profile fed at full width writes the full width.
    CodedFrame frame(1259);
    frame.formatter.width = 1920;
    frame.WriteHeader(0);
    EXPECT_EQ(vog::LoadBE16(frame.bytes.data() + 0x1A), 1920);
    EXPECT_EQ(frame.bytes[0x004], 2);
}

// At 68 rows, 0x170 + 4 * 68 = 640, the size of the 1080-line headers above. At 70 rows the size
// grows to 648, and the writer counts all 648 bytes.
TEST(PictureHeaderWriter, ScanIndexPastTheHeaderSizeGrowsTheSizeWord) {
    // More rows than a 1080-line header holds: nothing is cut, the size word tells.
    CodedFrame frame(1235);
    frame.formatter.mbRows = 70;
    frame.WriteHeader(0);
    EXPECT_EQ(vog::LoadBE32(frame.bytes.data()), 0x170u + 4 * 70);
    EXPECT_EQ(frame.encoder.HeaderWriter().ByteCount(), 0x170u + 4 * 70);
}

// Each block writer writes exactly its block, the same bytes the whole
// header holds at that offset.
struct BlockCase {
    // Member pointer to the writer of one block, called on the encoder under test.
    const char* name;
    void (vog::HDEncoder::*put)();
    uint32_t offset;
    uint32_t bytes;
};

class HeaderBlockWriter : public ::testing::TestWithParam<BlockCase> {};

// The reference whole header is written for the second field of 1241, and the single frame starts
// on the same field. Only the block under test is written into the 0xAA-filled frame.
TEST_P(HeaderBlockWriter, WritesItsBlockAlone) {
    const BlockCase& c = GetParam();
    CodedFrame whole(1241);
    whole.WriteHeader(1);
    CodedFrame single(1241, 0, 0, 0, 0, 0xAA);
    single.encoder.StartPicture(single.bytes.data(), 1);
    // Start each block at its header offset, so the bytes can be compared.
    single.encoder.HeaderWriter().Reset(single.Picture(1) + c.offset, single.PictureBytes() - c.offset);
    (single.encoder.*c.put)();

    EXPECT_EQ(single.encoder.HeaderWriter().ByteCount(), c.bytes);
    EXPECT_EQ(single.encoder.HeaderWriter().BitCount(), 0u);
    const unsigned char* got = single.Picture(1) + c.offset;
    const unsigned char* want = whole.Picture(1) + c.offset;
    EXPECT_EQ(Bytes(got, got + c.bytes), Bytes(want, want + c.bytes));
    // The byte just past the block keeps its fill, so the writer wrote nothing beyond its block.
    EXPECT_EQ(got[c.bytes], 0xAA);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, HeaderBlockWriter,
    ::testing::Values(BlockCase{"Geometry", &vog::HDEncoder::PutImage_Geometry, 0x018, 16},
                      BlockCase{"Identification", &vog::HDEncoder::PutImage_Identification, 0x030, 44},
                      BlockCase{"TimeCode", &vog::HDEncoder::Puttime_code, 0x050, 12},
                      BlockCase{"UserData", &vog::HDEncoder::PutUserData, 0x060, 256},
                      BlockCase{"ScanIndex", &vog::HDEncoder::PutImageScanIndex, 0x16C, 4 + 4 * 34}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureTrailerWriter, UsesThePictureSizeOfTheProfile) {
    CodedFrame fields(1241, 0, 0, 0, 0, 0xAA);
    const uint32_t half = 917504 / 2;
    // With a 640-byte header, the trailer word lands in the last 4 bytes of the second field,
    // which are the frame's last bytes. The bytes from offset 640 up to the trailer are written as
    // zeros, while the header bytes before 640 keep their fill.
    ASSERT_EQ(fields.encoder.PutPictureTrailer(640, fields.Picture(1)), vog::kSuccessful);
    EXPECT_EQ(vog::LoadBE32(fields.bytes.data() + 2 * half - 4), vog::Picture_Trailer_Encode);
    EXPECT_EQ(fields.bytes[half + 639], 0xAA);
    EXPECT_EQ(fields.bytes[half + 640], 0x00);
    EXPECT_EQ(fields.bytes[half - 1], 0xAA) << "the first field is not touched";

    // A header size of a whole field leaves no room for the trailer. The call fails with an
    // overflow and leaves the byte before the field unchanged.
    EXPECT_EQ(fields.encoder.PutPictureTrailer(half, fields.Picture(0)), vog::kErrEncodeBufferOverflow);
    EXPECT_EQ(fields.bytes[half - 1], 0xAA);
}

TEST(HDEncoderWithoutProfile, RefusesFrameWork) {
    // A default-constructed encoder has no profile.
    vog::HDEncoder encoder;
    unsigned char frame[1024] = {};
    unsigned char packets[8] = {0xFF, 0x95, 0x00, 0, 0, 0, 0, 0x00};
    EXPECT_EQ(encoder.PutPictureTrailer(0, frame), vog::kErrNoInitialization);
    EXPECT_EQ(encoder.InsertMetaData(frame, packets), vog::kErrNoInitialization);
    // These calls return nothing to check, so the test requires instead that the frame stays all
    // zero.
    encoder.StartPicture(frame, 0);
    encoder.PutPictureHeader();
    for (unsigned char b : frame) ASSERT_EQ(b, 0);
}

TEST(HDEncoderMetaData, FindsTheSecondFieldAtHalfTheFrame) {
    // WriteFrame writes both fields first, so the metadata lands in complete pictures.
    CodedFrame fields(1241);
    fields.WriteFrame();
    // Line 600: 600 & 0x7F = 0x58, 600 >> 7 = 4.
    unsigned char packets[] = {0xFF, 0x80 | 0x58, 0x04, 0x11, 0x22, 0x01, 0x33, 0x44, 0x00};
    ASSERT_EQ(fields.encoder.InsertMetaData(fields.bytes.data(), packets), vog::kSuccessful);
    const unsigned char* second = fields.Picture(1);
    // Byte 0x060 of the second field's user data block counts the 8 bytes inserted, and those
    // bytes sit just before offset 0x164.
    EXPECT_EQ(second[0x060], 8);
    EXPECT_EQ(Bytes(second + 0x164 - 8, second + 0x164), Bytes(packets, packets + 8));
    EXPECT_EQ(fields.Picture(0)[0x05F], 0x01);
}

}  // namespace
