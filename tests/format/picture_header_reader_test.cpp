/*
 * Writes picture headers with the test frame helper, parses them back with VOGParser and checks
 * each decoded field against the profile entry. Every parse first needs SetPictureStart with a
 * buffer and its byte count, then ParsePictureHeader with the frame height and the expected
 * macroblock row count. A table of altered 1235 headers checks the status returned for wrong size
 * words, unknown IDs, bad scan index markers, wrong row counts and short buffers. Further tests
 * cover colour volume decoding, where the one-picture flag comes from, and that a failed parse
 * clears the scan index and macroblock pointers. They also cover the scan index row offsets and
 * that each block reader steps over exactly its block.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/TestFrames.h"
#include "format/ByteOrder.h"
#include "format/ScanIndex.h"
#include "format/VOGParser.h"
#include "sdk/tables/ProfileTable.h"
#include "sdk/types/VOG_Status.h"

namespace picture_header_reader_test {

using vogtest::CodedFrame;

// Maps a bit depth to the header's depth code, as BitDepthCode returns it: 8 gives 1, 10 gives 2,
// and any other depth (12 here) gives 3.
uint32_t DepthCode(uint16_t depth) { return depth == 8 ? 1 : depth == 10 ? 2 : 3; }

// One header to write; width and height stay zero for profiles whose entry has a fixed raster.
struct WrittenProfile {
    uint32_t id, width, height;
    uint16_t bitDepth;
};

// Every accepted ID at its own depth, the resolution-independent ones at a
// 1080-line and a taller size, and the 12-bit coding of 1270 and 1271.
std::vector<WrittenProfile> WrittenProfiles() {
    std::vector<WrittenProfile> out;
    for (uint32_t id : vog::valid_comp_ids) {
        const vog::struct_vc_id* entry = vog::find_vcid_struct(uint16_t(id));
        // A fixed-raster ID is written once with no size, while any other ID is written at two
        // sizes so that both a 1080-line and a taller geometry are parsed.
        if (entry->fixedRaster) {
            out.push_back({id, 0, 0, entry->bitDepth});
        } else {
            out.push_back({id, 1920, 1080, entry->bitDepth});
            out.push_back({id, 2048, 1556, entry->bitDepth});
        }
    }
    out.push_back({1270, 3840, 2160, 12});
    out.push_back({1271, 1280, 720, 12});
    return out;
}

TEST(PictureHeaderReader, ReadsBackEveryHeaderTheWriterProduces) {
    for (const WrittenProfile& p : WrittenProfiles()) {
        CodedFrame frame(p.id, p.width, p.height, p.bitDepth);
        const vog::struct_vc_id& e = frame.entry;
        // Whether the profile is interlaced is read from the entry's scan text, and it drives the
        // expected byte 6 bit 5, geometry bits and Interlaced flag.
        const bool interlaced = std::string(e.scan) == "Interlaced";
        const vog::Vog_Compression_Type family = vogtest::FamilyOf(e);
        // Two-picture profiles carry one field per picture, so each header holds half the lines:
        // 1080 gives 540.
        const uint16_t lines = e.onePicture == 1 ? e.height : e.height / 2;
        const uint32_t rows = frame.formatter.mbRows;
        // The header size depends only on the frame height; the case table below shows 640 bytes
        // for 1080 lines and 908 for 2160.
        const uint32_t headerBytes = vog::PictureHeaderBytes(e.height);
        // Volume codes 0 to 5 are written; the coding format must be set before WriteHeader so the
        // written header carries the volume.
        for (ColorVolume volume = 0; volume <= 5; ++volume) {
            frame.encoder.SetCodingFormat(&frame.formatter, p.bitDepth, family, volume);
            // Pictures() is 1 or 2, so for two-field profiles both field headers are checked.
            for (uint32_t k = 0; k < frame.Pictures(); ++k) {
                SCOPED_TRACE("ID " + std::to_string(p.id) + " " + std::to_string(p.width) + "x" +
                             std::to_string(p.height) + " depth " + std::to_string(p.bitDepth) + " volume " +
                             std::to_string(volume) + " picture " + std::to_string(k));
                frame.WriteHeader(k);
                const unsigned char* picture = frame.Picture(k);
                vog::VOGParser parser;
                // The parser is given only this picture's bytes, so a read into the next picture
                // would go past the buffer.
                parser.SetPictureStart(picture, frame.PictureBytes());
                // ASSERT stops this profile at a failed parse, so the field checks below never
                // read a header that was refused.
                ASSERT_EQ(parser.ParsePictureHeader(e.height, rows), vog::kSuccessful);

                EXPECT_EQ(parser.HeaderSize(), headerBytes);
                // Format 3 for resolution-independent profiles, 1 for fixed-raster standard
                // compression and 2 for the other fixed-raster families.
                EXPECT_EQ(parser.HeaderFormat(), !e.fixedRaster ? 3 : family == vog::kCompressionStandard ? 1 : 2);
                // A one-picture frame reads type 1; a two-field frame reads 2 for the first field
                // (k = 0) and 3 for the second (k = 1).
                EXPECT_EQ(parser.PictureType(), e.onePicture == 1 ? 1u : k + 2);
                EXPECT_EQ(parser.Byte6HighBits(), 2u);
                // Bit 5 of byte 6 is set only for interlaced profiles of the Vog100 family.
                EXPECT_EQ(parser.Byte6Bit5(), family == vog::kCompressionVog100 && interlaced ? 1u : 0u);
                EXPECT_EQ(parser.Byte6LowBits(), 0u);
                EXPECT_EQ(parser.Byte7Bit7(), 1u);
                EXPECT_EQ(parser.Byte7Bits6To4(), 2u);
                EXPECT_EQ(parser.CompressionID(), p.id);
                EXPECT_EQ(parser.OnePicture(), e.onePicture);
                EXPECT_EQ(parser.Flag444(), family == vog::kCompressionVog444 ? 1u : 0u);
                EXPECT_EQ(parser.ColorVolumeCode(), volume);
                // The low bit is set only for volumes 1 and 3; volume 5, though odd, reads 0.
                EXPECT_EQ(parser.ColorVolumeLowBit(), volume == 1 || volume == 3 ? 1u : 0u);
                EXPECT_EQ(parser.ActiveLines(), lines);
                EXPECT_EQ(parser.ActiveLinesAgain(), lines);
                EXPECT_EQ(parser.SamplesPerLine(), e.width);
                EXPECT_EQ(parser.GeometryByte1C(), 0);
                EXPECT_EQ(parser.GeometryField16(), 0);
                EXPECT_EQ(parser.BitDepthCode(), DepthCode(p.bitDepth));
                EXPECT_EQ(parser.GeometryField2(), 3u);
                EXPECT_EQ(parser.GeometryField4(), 1u);
                // The low geometry bits always hold 0x0800, with 0x0400 added when interlaced:
                // 0x0C00 for interlaced, 0x0800 for progressive.
                EXPECT_EQ(parser.GeometryLowBits(), (0x08u | (interlaced ? 4u : 0u)) << 8);
                EXPECT_EQ(parser.Interlaced(), interlaced ? 1u : 0u);
                for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(parser.IdentificationWords()[i], 0u);
                EXPECT_EQ(parser.TimeCodeFlag(), 0);
                EXPECT_EQ(parser.ScanIndexRows(), rows);
                // Four bytes per row plus a four-byte block head: 68 rows give 276 bytes.
                EXPECT_EQ(parser.ScanIndexLength(), 4 * rows + 4);
                // The row offsets start at 0x170 (368), after the four-byte block head at 0x16C.
                EXPECT_EQ(parser.ScanIndex(), picture + 0x170);
                // Parsing stops just after the row offsets: 368 + 4 x 68 = 640 for a 1080-line
                // header, which equals the header size.
                EXPECT_EQ(parser.Position(), picture + 0x170 + 4 * rows);
                EXPECT_EQ(parser.MacroblockData(), picture + headerBytes);
            }
        }
    }
}

// A written 1235 header, changed by each case.
struct ReaderCase {
    // change edits a 1024-byte copy of the written header; frameHeight and expectedRows go to
    // ParsePictureHeader, readable is how many bytes the parser is offered, and status is the
    // expected answer.
    const char* name;
    std::function<void(std::vector<unsigned char>&)> change;
    unsigned long frameHeight;
    unsigned long expectedRows;
    size_t readable;
    int32_t status;
};

// Stores v big-endian at byte offset at of the header copy.
void Put32(std::vector<unsigned char>& h, uint32_t at, uint32_t v) { vog::StoreBE32(&h[at], v); }

const std::vector<ReaderCase>& ReaderCases() {
    auto none = [](std::vector<unsigned char>&) {};
    // 0x000104D3 keeps 1235 (0x4D3) in its low bits, so only upper bits differ; a raw colour
    // volume code of 5 in byte 0x2C is refused, while 6 and 7 are read as 5 (see
    // ColourVolumeCode). The marker at 0x164 must not be 0 or 1, and byte 0x16D holds the row
    // count. With 69 rows the index ends at 0x170 + 276 = 644, past a 640-byte header. Buffers of
    // 639, 3 and 0 bytes stop before the header or even the four-byte size word ends.
    static const std::vector<ReaderCase> cases = {
        {"WrittenHeader", none, 1080, 68, 640, vog::kSuccessful},
        {"SizeWord908On1080Lines", [](auto& h) { Put32(h, 0x000, 908); }, 1080, 68, 1024, vog::kErrBitStream},
        {"FrameHeight2160Expects908", none, 2160, 68, 1024, vog::kErrBitStream},
        {"FrameHeightBeyondProfiles", none, 70000, 68, 1024, vog::kErrBitStream},
        {"UnknownCompressionID", [](auto& h) { Put32(h, 0x028, 4321); }, 1080, 68, 640, vog::kErrNonHDFormat},
        {"UpperIdBitsIgnored", [](auto& h) { Put32(h, 0x028, 0x000104D3); }, 1080, 68, 640, vog::kSuccessful},
        {"ColourVolumeCode5", [](auto& h) { h[0x02C] = 0x85; }, 1080, 68, 640, vog::kErrBitStream},
        {"NoScanIndexBlock", [](auto& h) { Put32(h, 0x164, 0); }, 1080, 68, 640, vog::kErrBitStream},
        {"ScanIndexMarkerOne", [](auto& h) { Put32(h, 0x164, 1); }, 1080, 68, 640, vog::kErrBitStream},
        {"HeaderRowCountDiffers", [](auto& h) { h[0x16D] = 67; }, 1080, 68, 640, vog::kErrBitStream},
        {"ConfiguredRowsDiffer", none, 1080, 34, 640, vog::kErrBitStream},
        {"ScanIndexPastHeaderEnd", [](auto& h) { h[0x16D] = 69; }, 1080, 69, 1024, vog::kErrBitStream},
        {"BufferShorterThanHeader", none, 1080, 68, 639, vog::kErrBitStream},
        {"BufferShorterThanSizeWord", none, 1080, 68, 3, vog::kErrBitStream},
        {"EmptyBuffer", none, 1080, 68, 0, vog::kErrBitStream},
    };
    // A function-local static, so the table is built once and outlives every parameterised test
    // that refers to it.
    return cases;
}

class PictureHeaderReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(PictureHeaderReaderCases, AnswersTheStatus) {
    const ReaderCase& c = GetParam();
    CodedFrame frame(1235);
    frame.WriteHeader(0);
    // Edits go to a copy, so the frame's own bytes are never changed by a case.
    std::vector<unsigned char> header(frame.bytes.begin(), frame.bytes.begin() + 1024);
    c.change(header);
    // Exactly `readable` bytes, so a read past them is a sanitizer error.
    std::vector<unsigned char> buffer(header.begin(), header.begin() + c.readable);

    vog::VOGParser parser;
    parser.SetPictureStart(buffer.data(), buffer.size());
    EXPECT_EQ(parser.ParsePictureHeader(c.frameHeight, c.expectedRows), c.status);
    // Any refusal must leave no scan index, no row count and no macroblock pointer behind.
    if (c.status != vog::kSuccessful) {
        EXPECT_EQ(parser.ScanIndex(), nullptr);
        EXPECT_EQ(parser.ScanIndexRows(), 0u);
        EXPECT_EQ(parser.MacroblockData(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureHeaderReaderCases, ::testing::ValuesIn(ReaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct VolumeCase {
    uint8_t codingByte;
    uint32_t volume;
    uint32_t lowBit;
};

class ColourVolumeCode : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(ColourVolumeCode, ReadsSixAndSevenAsFive) {
    CodedFrame frame(1235);
    frame.WriteHeader(0);
    // Only byte 0x2C of a valid 1235 header changes, so the parse reaches the colour volume
    // fields.
    frame.bytes[0x02C] = GetParam().codingByte;
    vog::VOGParser parser;
    parser.SetPictureStart(frame.bytes.data(), frame.bytes.size());
    ASSERT_EQ(parser.ParsePictureHeader(1080, 68), vog::kSuccessful);
    EXPECT_EQ(parser.ColorVolumeCode(), GetParam().volume);
    EXPECT_EQ(parser.ColorVolumeLowBit(), GetParam().lowBit);
}

// The low bit follows bit 0 of the byte: 0x87 and 0x83 give 1, while 0x86, 0xC4 and 0x8E give 0;
// low three bits of 6 or 7 read as 5.
INSTANTIATE_TEST_SUITE_P(Codes, ColourVolumeCode,
                         ::testing::Values(VolumeCase{0x86, 5, 0}, VolumeCase{0x87, 5, 1}, VolumeCase{0x83, 3, 1},
                                           VolumeCase{0xC4, 4, 0}, VolumeCase{0x8E, 5, 0}));

// Bit 7 of byte 0x2C is flipped against each profile, and the flag still follows the profile: 1235
// reads 1 with the bit cleared, 1241 reads 0 with it set.
TEST(PictureHeaderReader, OnePictureFlagComesFromTheProfile) {
    CodedFrame one(1235);
    one.WriteHeader(0);
    one.bytes[0x02C] &= 0x7F;
    vog::VOGParser parser;
    parser.SetPictureStart(one.bytes.data(), one.bytes.size());
    ASSERT_EQ(parser.ParsePictureHeader(1080, 68), vog::kSuccessful);
    EXPECT_EQ(parser.OnePicture(), 1u);

    CodedFrame fields(1241);
    fields.WriteHeader(0);
    fields.bytes[0x02C] |= 0x80;
    // The same parser is reused with a new start; 1241 has 34 rows per field.
    parser.SetPictureStart(fields.bytes.data(), fields.PictureBytes());
    ASSERT_EQ(parser.ParsePictureHeader(1080, 34), vog::kSuccessful);
    EXPECT_EQ(parser.OnePicture(), 0u);
}

// One parser is reused across pictures, so a failed parse must drop the pointers kept from the
// last good one.
TEST(PictureHeaderReader, NeverKeepsTheScanIndexOfAnEarlierPicture) {
    CodedFrame good(1235);
    good.WriteHeader(0);
    CodedFrame bad(1235);
    bad.WriteHeader(0);
    // A zero scan index marker makes the parse fail at that block, after the earlier fields have
    // been read.
    vog::StoreBE32(&bad.bytes[0x164], 0);

    vog::VOGParser parser;
    parser.SetPictureStart(good.bytes.data(), good.bytes.size());
    ASSERT_EQ(parser.ParsePictureHeader(1080, 68), vog::kSuccessful);
    ASSERT_NE(parser.ScanIndex(), nullptr);

    parser.SetPictureStart(bad.bytes.data(), bad.bytes.size());
    EXPECT_EQ(parser.ParsePictureHeader(1080, 68), vog::kErrBitStream);
    EXPECT_EQ(parser.ScanIndex(), nullptr);
    EXPECT_EQ(parser.ScanIndexEntry(0), 0u);
    EXPECT_EQ(parser.MacroblockData(), nullptr);
    // The position stays at the marker offset 0x164, where the parse stopped.
    EXPECT_EQ(parser.Position(), bad.bytes.data() + 0x164);

    // A header that fails earlier forgets it too.
    parser.SetPictureStart(good.bytes.data(), good.bytes.size());
    ASSERT_EQ(parser.ParsePictureHeader(1080, 68), vog::kSuccessful);
    // The ID is changed after a good parse, and the same start is parsed again without a new
    // SetPictureStart, so the parse is expected to read from the picture start again.
    vog::StoreBE32(&good.bytes[0x028], 4321);
    EXPECT_EQ(parser.ParsePictureHeader(1080, 68), vog::kErrNonHDFormat);
    EXPECT_EQ(parser.ScanIndex(), nullptr);
}

TEST(PictureHeaderReader, ScanIndexEntriesAreTheRowOffsets) {
    CodedFrame frame(1241);
    frame.WriteHeader(1);
    // Row 0 is 1024 bytes and rows 1 to 33 are 256 bytes each, for the 34 rows of a 1241 field.
    std::vector<uint64_t> rows(34, 256);
    rows[0] = 1024;
    // FillScanIndex writes each row's offset as the sum of the rows before it into the second
    // field's header.
    vog::FillScanIndex(frame.Picture(1), rows.data(), 34);

    vog::VOGParser parser;
    parser.SetPictureStart(frame.Picture(1), frame.PictureBytes());
    ASSERT_EQ(parser.ParsePictureHeader(1080, 34), vog::kSuccessful);
    EXPECT_EQ(parser.ScanIndexEntry(0), 0u);
    EXPECT_EQ(parser.ScanIndexEntry(1), 1024u);
    // Entry 33 sums row 0 and rows 1 to 32: 1024 + 32 x 256 = 9216.
    EXPECT_EQ(parser.ScanIndexEntry(33), 1024u + 32 * 256);
    // Index 34 is one past the 34 entries and reads as 0 rather than from beyond the index.
    EXPECT_EQ(parser.ScanIndexEntry(34), 0u) << "outside the index";
    EXPECT_EQ(parser.PictureType(), 3u);
    EXPECT_EQ(parser.ParsePictureTrailer(), 0);
}

// The block readers read one block at the position and step past it; a
// block that is not wholly readable is refused without moving.
struct BlockCase {
    const char* name;
    int32_t (vog::VOGParser::*parse)();
    uint32_t offset;
    size_t bytes;
};

class HeaderBlockReader : public ::testing::TestWithParam<BlockCase> {};

TEST_P(HeaderBlockReader, StepsOverItsBlock) {
    const BlockCase& c = GetParam();
    CodedFrame frame(1241);
    frame.WriteHeader(0);
    const unsigned char* block = frame.bytes.data() + c.offset;

    // Exactly the block is offered, so a read of one byte more is caught by the sanitizer.
    std::vector<unsigned char> exact(block, block + c.bytes);
    vog::VOGParser parser;
    parser.SetPictureStart(exact.data(), exact.size());
    EXPECT_EQ((parser.*c.parse)(), vog::kSuccessful);
    EXPECT_EQ(parser.Position(), exact.data() + c.bytes);

    // One byte short must be refused, and the position must not move.
    std::vector<unsigned char> short_(block, block + c.bytes - 1);
    parser.SetPictureStart(short_.data(), short_.size());
    EXPECT_EQ((parser.*c.parse)(), vog::kErrBitStream);
    EXPECT_EQ(parser.Position(), short_.data());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, HeaderBlockReader,
    ::testing::Values(BlockCase{"Geometry", &vog::VOGParser::ParseImageGeometry, 0x018, 16},
                      BlockCase{"Identification", &vog::VOGParser::ParseImageIdentification, 0x030, 44},
                      BlockCase{"TimeCode", &vog::VOGParser::ParseTimeCode, 0x050, 12},
                      BlockCase{"UserData", &vog::VOGParser::ParseUserData, 0x060, 256},
                      BlockCase{"ScanIndex", &vog::VOGParser::ParseImageScanIndex, 0x16C, 4 + 4 * 34}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderBlockReader, GeometryAndTimeCodeFields) {
    // Bytes 0-1 are 540 lines, 2-3 are 1920 samples, byte 4 is 0x5A, bytes 5-6 are 539 and bytes
    // 7-8 are 0x1234; bytes 9-11 carry the packed depth, field and low bits traced below.
    const unsigned char geometry[16] = {0x02, 0x1C, 0x07, 0x80, 0x5A, 0x02, 0x1B, 0x12, 0x34,
                                        0x6F, 0x8C, 0x42, 0, 0, 0, 0};
    vog::VOGParser parser;
    parser.SetPictureStart(geometry, sizeof geometry);
    ASSERT_EQ(parser.ParseImageGeometry(), vog::kSuccessful);
    EXPECT_EQ(parser.ActiveLines(), 540);
    EXPECT_EQ(parser.SamplesPerLine(), 1920);
    EXPECT_EQ(parser.GeometryByte1C(), 0x5A);
    EXPECT_EQ(parser.ActiveLinesAgain(), 539);
    EXPECT_EQ(parser.GeometryField16(), 0x1234);
    EXPECT_EQ(parser.BitDepthCode(), 3u);     // 0x6F = 011 01 111
    EXPECT_EQ(parser.GeometryField2(), 1u);
    EXPECT_EQ(parser.GeometryField4(), 0xFu);  // 111 and bit 7 of 0x8C
    // Bit 7 of 0x8C went to GeometryField4, leaving 0x0C42 from bytes 10 and 11.
    EXPECT_EQ(parser.GeometryLowBits(), 0x0C42u);
    // Interlaced reads 1 here, matching the 0x0400 bit of the low bits as in the round-trip test.
    EXPECT_EQ(parser.Interlaced(), 1u);

    // Only bit 7 of the first byte is set, and TimeCodeFlag reads it as 1.
    const unsigned char timeCode[12] = {0x80};
    parser.SetPictureStart(timeCode, sizeof timeCode);
    ASSERT_EQ(parser.ParseTimeCode(), vog::kSuccessful);
    EXPECT_EQ(parser.TimeCodeFlag(), 1);
}

}  // namespace
