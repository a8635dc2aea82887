// The order of the checks of VOG_CreateEncoder, VOG_ConfigureEncoder and
// VOG_EncodeFrame: each case breaks one or two rules of a good configuration
// and expects the answer of the first rule in the order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "encoder/HDEncoder.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"
#include "sdk/types/VOG_Status.h"

namespace encoder_entries_test {

// Good records: each case changes a fresh copy of these, and the Good case shows they create an
// encoder unchanged.
struct Records {
    VOG_CompressedParams_t cp{};
    VOG_UncompressedParams_t up{};
    VOG_EncodeOperationParams_t op{};
    Records() {
        VOG_MakeCompressedParamsRI(&cp, 1273, 256, 128, 1, 8);
        VOG_MakeUncompressedParams(&up, 0x1, 2, 64, 1, 0, 0);
        VOG_MakeEncodeOperationParams(&op, 2);
    }
};

// change breaks the records; expected is the answer both VOG_CreateEncoder and
// VOG_ConfigureEncoder must give for them.
struct ConfigCase {
    const char* name;
    std::function<void(Records&)> change;
    int32_t expected;
};

const std::vector<ConfigCase>& ConfigCases() {
    // Paired cases fix the order of the checks: SizeBeforeID shows record sizes (-1010) come
    // before the ID (-1001), IDBeforeSmallPicture that the ID comes before the picture size
    // (-1005), and LevelsBeforeCompatibility that sample levels (-1005) come before the volume
    // flag (-1002).
    static const std::vector<ConfigCase> cases = {
        {"Good", [](Records&) {}, 0},
        {"CompressedRecordSize", [](Records& r) { r.cp.size = 20; }, -1010},
        {"UncompressedRecordSize", [](Records& r) { r.up.size = 36; }, -1010},
        {"OperationRecordSize", [](Records& r) { r.op.size = 12; }, -1010},
        {"SizeBeforeID", [](Records& r) { r.op.size = 4, r.cp.compressionID = 1254; }, -1010},
        {"RefusedID", [](Records& r) { r.cp.compressionID = 1254; }, -1001},
        {"TestID", [](Records& r) { r.cp.compressionID = 32768; }, -1001},
        {"IDBeforeSmallPicture", [](Records& r) { r.cp.compressionID = 1236, r.cp.width = 16; }, -1001},
        {"NarrowPicture", [](Records& r) { r.cp.width = 255; }, -1005},
        {"ShortPicture", [](Records& r) { r.cp.height = 119; }, -1005},
        // A buffer the size rules refuse answers -1005, whatever else is
        // wrong with it; -1002 names what is wrong with a buffer that has a
        // size.
        {"SizeZeroBeforeCompatibility", [](Records& r) { r.up.fieldOrder = 8; }, -1005},
        {"SplitLayoutOnResolutionIndependent",
         [](Records& r) { r.up.componentType = 0x40; }, -1005},
        {"RgbOrderOnYCbCrProfile", [](Records& r) { r.up.componentOrder = 4, r.cp.colorVolume = 2; }, -1005},
        // Records of a larger picture, refused: the handle keeps its sizes.
        {"LargerPictureRefused",
         [](Records& r) { r.cp.width = 4096, r.cp.height = 2160, r.up.fieldOrder = 8; }, -1005},
        {"LargerPictureRefusedForRowBytes",
         [](Records& r) { r.cp.width = 4096, r.cp.height = 2160, r.up.componentType = 0x400, r.up.rowBytes = 11000; },
         -22},
        {"TwelveBitFromTenBitSamples",
         [](Records& r) { r.cp.compressionID = 1271, r.up.componentType = 0x4, r.cp.bitDepth = 12; }, -1006},
        {"TwelveBitFromTwelveBitSamples",
         [](Records& r) { r.cp.compressionID = 1271, r.up.componentType = 0x20000, r.cp.bitDepth = 12; }, 0},
        {"TenBitProfileFromEightBitSamples", [](Records& r) { r.cp.compressionID = 1271; }, -1006},
        {"TenBitWithBitDepthTwelveIgnored",
         [](Records& r) { r.cp.compressionID = 1272, r.cp.bitDepth = 12; }, 0},
        {"SignedTwoFourteenLevelsReversed",
         [](Records& r) { r.up.componentType = 0x8, r.up.blackLevel = 200, r.up.whiteLevel = 100; }, -1005},
        {"YCbCrVolumeFlagOnFixedRaster",
         [](Records& r) { VOG_MakeCompressedParamsHD(&r.cp, 1238), r.cp.colorVolume = 4; }, -1002},
        {"LevelsBeforeCompatibility",
         [](Records& r) {
             // Flag 4 alone gives -1002, as YCbCrVolumeFlagOnFixedRaster shows; adding a white
             // level of 10 for type 0x8 turns the answer into -1005.
             VOG_MakeCompressedParamsHD(&r.cp, 1238), r.cp.colorVolume = 4;
             r.up.componentType = 0x8, r.up.whiteLevel = 10;
         },
         -1005},
        {"RowBytesUnalignedForV210", [](Records& r) { r.up.componentType = 0x400, r.up.rowBytes = 696; }, -22},
        {"RowBytesUnalignedFor8Bit", [](Records& r) { r.up.rowBytes = 520; }, 0},
        {"RowBytesTooSmall", [](Records& r) { r.up.rowBytes = 496; }, -1005},
        // Rows of 16-bit words start on a word: odd row bytes are refused.
        {"RowBytesOddFor10_6", [](Records& r) { r.up.componentType = 0x4, r.up.rowBytes = 1025; }, -22},
        {"RowBytesOddFor2_14", [](Records& r) { r.up.componentType = 0x8, r.up.rowBytes = 1027; }, -22},
        {"RowBytesOddFor12_4",
         [](Records& r) {
             // Same profile, type and depth as TwelveBitFromTwelveBitSamples, which passes, so
             // only the odd row bytes 1025 break it.
             r.cp.compressionID = 1271, r.up.componentType = 0x20000, r.cp.bitDepth = 12, r.up.rowBytes = 1025;
         },
         -22},
        {"RowBytesEvenUnalignedFor10_6", [](Records& r) { r.up.componentType = 0x4, r.up.rowBytes = 1026; }, 0},
        // 1256 takes flag 2 only: 0 is refused even with an RGB order.
        {"Profile1256VolumeFromOrder",
         [](Records& r) { VOG_MakeCompressedParamsHD(&r.cp, 1256), r.up.componentType = 0x4, r.up.componentOrder = 4; },
         -1002},
        {"Profile1256VolumeFromYCbCrOrder",
         [](Records& r) { VOG_MakeCompressedParamsHD(&r.cp, 1256), r.up.componentType = 0x4; }, -1002},
        // An RGB flag with a 4:4:4 YCbCr order codes the order's YCbCr volume.
        {"YCbCr444OrderWithRgbVolume",
         [](Records& r) {
             // Flag 2 with order 0x2000 passes; among these 1270 cases flags 2, 8 and 4 pass and
             // only 32 is refused.
             VOG_MakeCompressedParamsRI(&r.cp, 1270, 256, 128, 2, 10);
             r.up.componentType = 0x8, r.up.componentOrder = 0x2000;
         },
         0},
        {"FullRangeYCbCr444OrderWithRgbVolume",
         [](Records& r) {
             VOG_MakeCompressedParamsRI(&r.cp, 1270, 256, 128, 8, 10);
             r.up.componentType = 0x4, r.up.componentOrder = 0x4000;
         },
         0},
        {"YCbCr444OrderWithFullRangeVolume",
         [](Records& r) {
             // Flag 32 with the same 0x2000 order as the flag-2 case is the one refused, with
             // -1002.
             VOG_MakeCompressedParamsRI(&r.cp, 1270, 256, 128, 32, 10);
             r.up.componentType = 0x8, r.up.componentOrder = 0x2000;
         },
         -1002},
        {"YCbCr444OrderWithYCbCrVolume",
         [](Records& r) {
             VOG_MakeCompressedParamsRI(&r.cp, 1270, 256, 128, 4, 10);
             r.up.componentType = 0x8, r.up.componentOrder = 0x2000;
         },
         0},
        {"InterFieldGapUnaligned", [](Records& r) { r.up.interFieldGap = 8; }, -32},
        {"InterFieldGapAligned", [](Records& r) { r.up.interFieldGap = 32; }, 0},
        {"HundredThreads", [](Records& r) { r.op.threadCount = 100; }, 0},
        {"NoThreads", [](Records& r) { r.op.threadCount = 0; }, 0},
    };
    // The vector is built once and lives for the program, so the parameter values handed to each
    // test stay valid.
    return cases;
}

class ConfigureOrder : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigureOrder, CreateAndConfigureAnswerTheFirstBrokenRule) {
    ASSERT_EQ(VOG_Initialize(), 0);
    Records r;
    // Only the changed records go to create; the handle made from good records below is then
    // reconfigured with them.
    GetParam().change(r);
    _VOG_Encoder* created = nullptr;
    EXPECT_EQ(VOG_CreateEncoder(&r.cp, &r.up, &r.op, &created), GetParam().expected);
    // A handle comes back only when the answer is 0; VOG_DeleteEncoder is then called on whatever
    // came back, null included.
    EXPECT_EQ(created != nullptr, GetParam().expected == 0);
    VOG_DeleteEncoder(created);

    Records good;
    _VOG_Encoder* encoder = nullptr;
    ASSERT_EQ(VOG_CreateEncoder(&good.cp, &good.up, &good.op, &encoder), 0);
    const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&good.cp, &good.up, 1);
    const uint32_t codedBytes = VOG_GetCompressedBufferSize(&good.cp);
    std::vector<uint8_t> src(srcBytes), before(codedBytes), after(codedBytes);
    // Bytes cycle through 64..191 in steps of 7 mod 128, so the picture is not flat.
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(64 + (i * 7) % 128);
    ASSERT_EQ(VOG_EncodeFrame(encoder, src.data(), before.data(), srcBytes, codedBytes, nullptr), 0);
    EXPECT_EQ(VOG_ConfigureEncoder(&r.cp, &r.up, &r.op, encoder), GetParam().expected);
    // A refused configuration changes nothing a frame call reads: the handle
    // takes the same buffers and codes the same bytes as before it.
    if (GetParam().expected != 0) {
        EXPECT_EQ(VOG_EncodeFrame(encoder, src.data(), after.data(), srcBytes, codedBytes, nullptr), 0);
        // Byte-for-byte equal output shows the refused call left sizes, buffers and coding as they
        // were.
        EXPECT_TRUE(before == after);
    }
    // Both buffers grow to 1 << 20 = 1048576 bytes; the frame call must accept buffers larger than
    // it needs.
    src.assign(1 << 20, 128);
    std::vector<uint8_t> dst(1 << 20);
    // Good records must configure again after any case, refused or not.
    EXPECT_EQ(VOG_ConfigureEncoder(&good.cp, &good.up, &good.op, encoder), 0);
    EXPECT_EQ(VOG_EncodeFrame(encoder, src.data(), dst.data(), uint32_t(src.size()), uint32_t(dst.size()), nullptr),
              0);
    VOG_DeleteEncoder(encoder);
}

INSTANTIATE_TEST_SUITE_P(Entries, ConfigureOrder, testing::ValuesIn(ConfigCases()),
                         [](const testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

TEST(EncoderEntries, NullPointersAndHandles) {
    ASSERT_EQ(VOG_Initialize(), 0);
    Records r;
    // A null out-pointer is refused with -1005 and nothing is created.
    EXPECT_EQ(VOG_CreateEncoder(&r.cp, &r.up, &r.op, nullptr), -1005);
    EXPECT_EQ(VOG_ConfigureEncoder(&r.cp, &r.up, &r.op, nullptr), -1005);
    r.cp.size = 0;
    // With a record size broken as well, -1010 wins over the null handle.
    EXPECT_EQ(VOG_ConfigureEncoder(&r.cp, &r.up, &r.op, nullptr), -1010) << "record sizes come before the handle";
    uint8_t byte = 0;
    uint32_t written = 7;
    EXPECT_EQ(VOG_EncodeFrame(nullptr, &byte, &byte, 1, 1, &written), -1005);
    // written is cleared to 0 even when the call is refused.
    EXPECT_EQ(written, 0u);
    // Deleting a null handle is allowed.
    VOG_DeleteEncoder(nullptr);
}

TEST(EncoderEntries, ThreadCountIsCappedByTheInterfaceTheEngineAndThePicture) {
    ASSERT_EQ(VOG_Initialize(), 0);
    Records r;
    struct Case {
        uint32_t requested, id, width, height;
        uint32_t expected;
    };
    // 100 threads give 48 for 1238 and 8 for the 256 x 128 picture, matching its 128 / 16 = 8
    // macroblock rows; 0 gives 1 and 5 stays 5.
    for (const Case& c : {Case{100, 1238, 0, 0, 48}, Case{100, 1273, 256, 128, 8}, Case{0, 1273, 256, 128, 1},
                          Case{5, 1273, 256, 128, 5}}) {
        // The same Records are reused, with only cp and threadCount replaced on each pass.
        VOG_MakeCompressedParamsRI(&r.cp, c.id, c.width, c.height, 1, 8);
        r.op.threadCount = c.requested;
        _VOG_Encoder* encoder = nullptr;
        ASSERT_EQ(VOG_CreateEncoder(&r.cp, &r.up, &r.op, &encoder), 0);
        EXPECT_EQ(encoder->ThreadCount(), c.expected) << c.requested << " for " << c.id;
        // The handle and the engine behind it must report the same count.
        EXPECT_EQ(encoder->Engine()->ThreadCount(), long(c.expected));
        VOG_DeleteEncoder(encoder);
    }
}

TEST(EncoderEntries, FrameCallChecksBufferSizesFirst) {
    ASSERT_EQ(VOG_Initialize(), 0);
    Records r;
    _VOG_Encoder* encoder = nullptr;
    ASSERT_EQ(VOG_CreateEncoder(&r.cp, &r.up, &r.op, &encoder), 0);
    const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&r.cp, &r.up, 1);
    const uint32_t codedBytes = VOG_GetCompressedBufferSize(&r.cp);
    std::vector<uint8_t> src(srcBytes, 100), dst(codedBytes + 4, 0x5A);
    uint32_t written = 1;
    // A source one byte short is refused with -1005 and written is cleared.
    EXPECT_EQ(VOG_EncodeFrame(encoder, src.data(), dst.data(), srcBytes - 1, codedBytes, &written), -1005);
    EXPECT_EQ(written, 0u);
    // A destination one byte short is refused the same way, before any byte is written.
    EXPECT_EQ(VOG_EncodeFrame(encoder, src.data(), dst.data(), srcBytes, codedBytes - 1, &written), -1005);
    EXPECT_EQ(dst[0], 0x5A) << "nothing written on a refused call";
    EXPECT_EQ(VOG_EncodeFrame(encoder, src.data(), dst.data(), srcBytes, codedBytes, &written), 0);
    // On success written equals the compressed buffer size, and the spare byte after it keeps
    // 0x5A.
    EXPECT_EQ(written, codedBytes);
    EXPECT_EQ(dst[codedBytes], 0x5A) << "not a byte past the frame";
    // The written pointer may be null.
    EXPECT_EQ(VOG_EncodeFrame(encoder, src.data(), dst.data(), srcBytes, codedBytes, nullptr), 0);
    VOG_DeleteEncoder(encoder);
}

// A frame of two fields from a buffer holding one field: the size entry
// sizes the field (the decoder writes one), but the encoder has no source for
// the other, so create and configure refuse it with -18 instead of a handle
// whose every frame failed (-18, or -3 for 1260) with nothing written.
TEST(EncoderEntries, OneFieldBufferForTwoFieldProfileIsRefusedAtCreate) {
    ASSERT_EQ(VOG_Initialize(), 0);
    Records good;
    _VOG_Encoder* encoder = nullptr;
    ASSERT_EQ(VOG_CreateEncoder(&good.cp, &good.up, &good.op, &encoder), 0);
    // Five two-field profiles, each tried with the one-field layouts 16 and 32 and the layouts 1
    // and 4.
    for (uint32_t id : {1241u, 1242u, 1243u, 1244u, 1260u}) {
        for (uint32_t layout : {16u, 32u, 1u, 4u}) {
            SCOPED_TRACE(std::to_string(id) + " layout " + std::to_string(layout));
            Records r;
            VOG_MakeCompressedParamsHD(&r.cp, id);
            r.up.fieldOrder = layout;
            r.up.componentType = id == 1241 ? 0x4 : 0x1;  // 1241 codes 10 bits
            const bool oneField = layout == 16 || layout == 32;
            // The size entry answers non-zero for every layout, so the refusal has to come from
            // create and configure.
            EXPECT_NE(VOG_GetUncompressedBufferSize(&r.cp, &r.up, 1), 0u);
            _VOG_Encoder* created = nullptr;
            EXPECT_EQ(VOG_CreateEncoder(&r.cp, &r.up, &r.op, &created), oneField ? -18 : 0);
            EXPECT_EQ(created != nullptr, !oneField);
            VOG_DeleteEncoder(created);
            // Configure on the good handle gives the same answer as create.
            EXPECT_EQ(VOG_ConfigureEncoder(&r.cp, &r.up, &r.op, encoder), oneField ? -18 : 0);
        }
    }
    VOG_DeleteEncoder(encoder);
}

// The encoder reads rows of 16-bit words by the decoder's rule: even row
// bytes that are not a multiple of 16 give the frame of the packed buffer.
TEST(EncoderEntries, PaddedRowsOfSixteenBitWordsEncodeAsPackedRows) {
    ASSERT_EQ(VOG_Initialize(), 0);
    for (uint32_t type : {0x4u, 0x8u}) {
        SCOPED_TRACE("type " + std::to_string(type));
        // packed = 256 samples * 2 words * 2 bytes = 1024 bytes per row; the padded pitches 1026
        // and 1030 are even but not multiples of 16.
        const uint32_t width = 256, lines = 128, packed = width * 2 * 2;
        std::vector<std::vector<uint8_t>> frames;
        for (uint32_t rowBytes : {0u, packed + 2, packed + 6}) {
            Records r;
            r.up.componentType = type, r.up.rowBytes = rowBytes;
            // Row bytes 0 mean the packed pitch, so the buffer is lines * 1024 bytes there.
            const uint32_t pitch = rowBytes == 0 ? packed : rowBytes;
            const uint32_t size = VOG_GetUncompressedBufferSize(&r.cp, &r.up, 1);
            ASSERT_EQ(size, lines * pitch);
            std::vector<uint8_t> src(size, 0x77);
            // For type 0x8 the words run 2048 + 24k for k below 256, that is 2048..8168; otherwise
            // (256 + 2k) << 6 puts 256..766 in the top 10 bits.
            for (uint32_t line = 0; line < lines; ++line)
                for (uint32_t i = 0; i < packed; i += 2) {
                    // Cb Y0 Cr Y1 words of a diagonal ramp, mid-range for both types.
                    const uint16_t word = uint16_t(type == 0x8 ? 2048 + 24 * ((i / 2 + line) % 256)
                                                               : (256 + 2 * ((i / 2 + 3 * line) % 256)) << 6);
                    // Words are stored low byte first; each row's padding past 1024 bytes keeps
                    // 0x77 and must not change the frame.
                    src[size_t(line) * pitch + i] = uint8_t(word);
                    src[size_t(line) * pitch + i + 1] = uint8_t(word >> 8);
                }
            _VOG_Encoder* encoder = nullptr;
            ASSERT_EQ(VOG_CreateEncoder(&r.cp, &r.up, &r.op, &encoder), 0);
            std::vector<uint8_t> frame(VOG_GetCompressedBufferSize(&r.cp));
            EXPECT_EQ(VOG_EncodeFrame(encoder, src.data(), frame.data(), size, uint32_t(frame.size()), nullptr), 0);
            VOG_DeleteEncoder(encoder);
            frames.push_back(frame);
        }
        // Both padded pitches must give the same coded bytes as the packed one.
        EXPECT_TRUE(frames[1] == frames[0]);
        EXPECT_TRUE(frames[2] == frames[0]);
        // Odd row bytes split the words: refused by the size entry and at create.
        Records odd;
        odd.up.componentType = type, odd.up.rowBytes = packed + 1;
        // Odd row bytes 1025 make the size entry answer 0 and create answer -22, with no handle.
        EXPECT_EQ(VOG_GetUncompressedBufferSize(&odd.cp, &odd.up, 1), 0u);
        _VOG_Encoder* none = nullptr;
        EXPECT_EQ(VOG_CreateEncoder(&odd.cp, &odd.up, &odd.op, &none), -22);
        EXPECT_EQ(none, nullptr);
    }
}

// 1256 from a VOG_MakeCompressedParamsHD record (flag 0): the encoder takes
// flag 2 only, even with an RGB order; the decoder lets the RGB order decide
// an RGB volume, and the frame coded with flag 2 comes back through it.
TEST(EncoderEntries, Profile1256EncodesWithFlagTwoAndTheOrderDecidesForTheDecoder) {
    ASSERT_EQ(VOG_Initialize(), 0);
    Records r;
    VOG_MakeCompressedParamsHD(&r.cp, 1256);
    // Type 0x4 samples with order 4; the buffer holds 1920 * 1080 * 8 bytes, read as 16-bit words
    // below.
    VOG_MakeUncompressedParams(&r.up, 0x4, 4, 64, 1, 0, 0);
    const uint32_t size = VOG_GetUncompressedBufferSize(&r.cp, &r.up, 1);
    ASSERT_EQ(size, 1920u * 1080 * 8);
    std::vector<uint16_t> src(size / 2);
    // Every fourth word is 1023 in the top 10 bits, the rest cycle through 300..699, each shifted
    // left by 6.
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint16_t((i % 4 == 0 ? 1023 : 300 + (i / 4) % 400) << 6);
    _VOG_Encoder* encoder = nullptr;
    // The HD record's own volume flag is refused; a copy with flag 2 makes create succeed.
    EXPECT_EQ(VOG_CreateEncoder(&r.cp, &r.up, &r.op, &encoder), -1002);
    EXPECT_EQ(encoder, nullptr);
    VOG_CompressedParams_t rgb = r.cp;
    rgb.colorVolume = 2;
    ASSERT_EQ(VOG_CreateEncoder(&rgb, &r.up, &r.op, &encoder), 0);
    std::vector<uint8_t> frame(VOG_GetCompressedBufferSize(&r.cp));
    EXPECT_EQ(VOG_EncodeFrame(encoder, src.data(), frame.data(), size, uint32_t(frame.size()), nullptr), 0);
    VOG_DeleteEncoder(encoder);

    VOG_DecodeOperationParams_t op;
    VOG_MakeDecodeOperationParams(&op, 1, 2);
    _VOG_Decoder* decoder = nullptr;
    // The decoder is created from the original record with flag 0, not from the flag-2 copy.
    ASSERT_EQ(VOG_CreateDecoder(&r.cp, &r.up, &op, &decoder), 0);
    std::vector<uint16_t> out(size / 2 + 8);
    // Moves the output to the next 16-byte boundary: an address 6 past one moves 10 bytes, 5
    // words; the 8 spare words cover the largest move of 7.
    uint16_t* aligned = out.data() + (16 - reinterpret_cast<uintptr_t>(out.data()) % 16) % 16 / 2;
    EXPECT_EQ(VOG_DecodeFrame(decoder, frame.data(), aligned, uint32_t(frame.size()), size), 0);
    VOG_DeleteDecoder(decoder);
    double worst = 0;
    for (size_t i = 0; i < src.size(); i += 97)
        if (i % 4 != 0) worst = std::max(worst, std::abs(double(aligned[i] >> 6) - double(src[i] >> 6)));
    EXPECT_LE(worst, 8.0);
}

TEST(EncoderEntries, StatusTextsOfEngineCodes) {
    char text[60];
    // -17 is the engine's buffer overflow code; -45 and the positive 37 have no text of their own.
    VOG_GetErrorString(-17, text);
    EXPECT_STREQ(text, "VIDAVAD ERROR Encode Buffer Overflow");
    VOG_GetErrorString(-45, text);
    EXPECT_STREQ(text, "Unknown error code.");
    VOG_GetErrorString(37, text);
    EXPECT_STREQ(text, "Unknown error code.");
}

}  // namespace
