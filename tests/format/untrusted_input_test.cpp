// Truncated and random input for the frame readers. Every buffer is a heap
// block of exactly the bytes offered, so that under the sanitizer preset a
// read or write past it stops the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/TestFrames.h"
#include "format/ByteOrder.h"
#include "format/FrameCRC.h"
#include "format/MetaDataPackets.h"
#include "format/VOGParser.h"
#include "sdk/types/VOG_Status.h"

namespace untrusted_input_test {

using vogtest::CodedFrame;
using Bytes = std::vector<unsigned char>;

// Each header is offered at every size from 0 to 8 bytes past its length; every shorter buffer
// must be refused and every whole one accepted.
TEST(UntrustedHeaders, TruncatedHeadersAreRefusedUntilWhole) {
    struct Written {
        uint32_t id, width, height, picture;
    };
    // 1241 is parsed at its second picture, and 1270 at a 2160-line size, so more than one header
    // length is covered.
    for (const Written& w : {Written{1235, 0, 0, 0}, Written{1241, 0, 0, 1}, Written{1270, 3840, 2160, 0}}) {
        CodedFrame frame(w.id, w.width, w.height);
        frame.WriteHeader(w.picture);
        // The header length is taken from the encoder rather than assumed.
        const uint32_t headerBytes = frame.encoder.HeaderBytes();
        const unsigned char* picture = frame.Picture(w.picture);
        for (uint32_t size = 0; size <= headerBytes + 8; ++size) {
            const Bytes exact(picture, picture + size);
            vog::VOGParser parser;
            parser.SetPictureStart(exact.data(), exact.size());
            const int32_t status = parser.ParsePictureHeader(frame.entry.height, frame.formatter.mbRows);
            ASSERT_EQ(status, size < headerBytes ? vog::kErrBitStream : vog::kSuccessful)
                << "ID " << w.id << ", " << size << " bytes";
        }
    }
}

TEST(UntrustedHeaders, RandomHeadersNeverLeadOutsideTheBuffer) {
    // A fixed seed keeps the 4000 headers the same on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const uint32_t ids[] = {1235, 1241, 1270, 1274, 1254, 32768, 4321};
    for (int i = 0; i < 4000; ++i) {
        const bool tall = random() % 2 == 0;
        const uint32_t headerBytes = tall ? 908 : 640;
        Bytes bytes(random() % 1200);
        for (auto& b : bytes) b = uint8_t(random());
        // Plant plausible fields so that most headers get deep into the parse.
        if (bytes.size() >= 0x170 && random() % 4 != 0) {
            // The size word, ID, scan index marker (2 in most cases) and row count are mostly
            // plausible, so the parse gets past the early checks and reaches the scan index.
            vog::StoreBE32(&bytes[0x000], random() % 8 != 0 ? headerBytes : uint32_t(random()));
            vog::StoreBE32(&bytes[0x028], ids[random() % 7]);
            vog::StoreBE32(&bytes[0x164], random() % 8 != 0 ? 2 : uint32_t(random() % 4));
            bytes[0x16C] = random() % 2 == 0 ? 0 : uint8_t(random());
            bytes[0x16D] = random() % 2 == 0 ? (tall ? 135 : 68) : uint8_t(random());
        }
        const unsigned long rows = tall ? 135 : 68;
        vog::VOGParser parser;
        parser.SetPictureStart(bytes.data(), bytes.size());
        const int32_t status = parser.ParsePictureHeader(tall ? 2160 : 1080, rows);
        // Random bytes may only be refused as a bit-stream error or an unknown format, never
        // answered with any other status.
        ASSERT_TRUE(status == vog::kSuccessful || status == vog::kErrBitStream || status == vog::kErrNonHDFormat)
            << status;
        if (status == vog::kSuccessful) {
            ASSERT_EQ(parser.ScanIndexRows(), rows);
            // On success the row offsets and the macroblock data must lie inside the offered
            // bytes.
            ASSERT_LE(parser.ScanIndex() + 4 * rows, bytes.data() + bytes.size());
            ASSERT_LE(parser.MacroblockData(), bytes.data() + bytes.size());
            // Each entry is read so that a load outside the buffer is caught by the sanitizer.
            for (uint32_t r = 0; r < rows; ++r) parser.ScanIndexEntry(r);
        } else {
            ASSERT_EQ(parser.ScanIndex(), nullptr);
        }
    }
}

TEST(UntrustedFrames, TruncatedFramesFailTheCheck) {
    CodedFrame frame(1272, 1280, 720);
    frame.WriteFrame();
    const size_t full = frame.bytes.size();
    // The sizes cut the frame before and at the end of the ID word at 0x2C, at the 640-byte
    // header, and four and one bytes short; only the full frame passes.
    for (size_t size : {size_t(0), size_t(1), size_t(0x2B), size_t(0x2C), size_t(640), full - 4, full - 1, full}) {
        const Bytes exact(frame.bytes.begin(), frame.bytes.begin() + size);
        EXPECT_EQ(vog::CheckFrameCRC(exact.data(), exact.size(), &frame.entry),
                  size == full ? vog::kSuccessful : vog::kErrCrcNotOk)
            << size << " bytes";
    }
}

TEST(UntrustedFrames, RandomFramesGetAnAnswerWithoutStrayReads) {
    std::mt19937 random(11);
    // The smallest resolution-independent frame: 8192 bytes.
    vog::struct_vc_id small = *vog::find_vcid_struct(1274);
    // A 256 x 120 resolution-independent entry is completed so that its coded frame is 8192 bytes.
    ASSERT_TRUE(vog::CompleteResolutionIndependentEntry(small, 256, 120));
    ASSERT_EQ(small.codedFrameBytes, 8192u);
    const uint32_t ids[] = {1274, 1274, 1274, 1270, 1235, 1241, 4321, 0xFFFF04FA};
    for (int i = 0; i < 600; ++i) {
        // Half the buffers are 8190 to 8197 bytes, around the coded frame size, and the rest are
        // under 100 bytes.
        Bytes bytes(random() % 2 == 0 ? 8190 + random() % 8 : random() % 100);
        for (auto& b : bytes) b = uint8_t(random());
        if (bytes.size() >= 0x2C) vog::StoreBE32(&bytes[0x028], ids[random() % 8]);
        // Exact-size buffers sometimes get bit 4 of byte 6 cleared and the picture trailer at the
        // end, so the check goes beyond the first refusals.
        if (bytes.size() == 8192 && random() % 2 == 0) {
            bytes[0x006] &= 0xEF;
            vog::StoreBE32(&bytes[8188], vog::Picture_Trailer_Encode);
        }
        // A quarter of the calls pass no entry, so the check must answer without a profile too.
        const int32_t status = vog::CheckFrameCRC(bytes.data(), bytes.size(), random() % 4 != 0 ? &small : nullptr);
        ASSERT_TRUE(status == vog::kSuccessful || status == vog::kErrVcidNotInList || status == vog::kErrCrcNotOk)
            << status;
    }
}

// A random packet list of exactly the bytes the insertion may read.
Bytes RandomPacketList(std::mt19937& random) {
    Bytes list(262);
    for (auto& b : list) b = uint8_t(random());
    size_t at = 0;
    // Packets are chained from offset 0: each starts with 0xFF, usually has bit 7 of its next byte
    // set, and has its length in byte 5; the next one starts at length + 7. A sixth of the time
    // the chain stops at random.
    while (at + 6 <= list.size() && random() % 6 != 0) {
        list[at] = 0xFF;
        if (random() % 8 != 0) list[at + 1] |= 0x80;
        list[at + 5] = uint8_t(random() % 4 == 0 ? random() : random() % 60);
        at += list[at + 5] + 7u;
    }
    // One list in ten has no 0xFF at the start.
    if (random() % 10 != 0) list[0] = 0xFF;
    return list;
}

TEST(UntrustedPacketLists, InsertionWritesOnlyTheUserDataAreaOfEachHeader) {
    std::mt19937 random(5);
    constexpr uint32_t kPicture = 1024;
    for (int i = 0; i < 3000; ++i) {
        // One or two 1024-byte pictures, each filled with random bytes so that any stray write
        // changes something.
        const bool onePicture = random() % 2 == 0;
        const uint32_t frameBytes = onePicture ? kPicture : 2 * kPicture;
        Bytes frame(frameBytes);
        for (auto& b : frame) b = uint8_t(random());
        const Bytes before = frame;
        const Bytes list = RandomPacketList(random);

        const int32_t status = vog::InsertMetaDataPackets(frame.data(), frameBytes, onePicture, list.data());
        ASSERT_TRUE(status == vog::kSuccessful || status == vog::kErrMetaDataInsertion);
        uint32_t total = 0;
        for (uint32_t k = 0; k < frameBytes / kPicture; ++k) {
            const unsigned char* h = frame.data() + k * kPicture;
            const unsigned char* was = before.data() + k * kPicture;
            for (uint32_t j = 0; j < kPicture; ++j) {
                // Apart from bit 4 of byte 6, only bytes 0x05F to 0x163 of each header may change.
                if (j == 0x006) {
                    ASSERT_EQ(h[j] | 0x10, was[j] | 0x10);
                } else if (j < 0x05F || j >= 0x164) {
                    ASSERT_EQ(h[j], was[j]) << "byte " << j << " of picture " << k;
                }
            }
            // When byte 0x05F changed, byte 0x060 is counted as that header's length, and the
            // totals over the headers may not pass 256.
            if (h[0x05F] != was[0x05F]) total += h[0x060];
        }
        ASSERT_LE(total, 256u);
        // A refused insertion must leave the whole frame as it was.
        if (status != vog::kSuccessful) {
            ASSERT_EQ(frame, before);
        }
    }
}

}  // namespace
