/*
 * Checks the SDK entries that need no frame: the error text for each code, the version query, the
 * makers that fill parameter records, and process-wide initialisation. Text pre-fills its buffer
 * so that a text without a terminator shows up as a mismatch. Because initialisation is
 * process-wide and stays set once made, the uninitialised case runs in a freshly started child
 * process, while the other tests run in an initialised process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "VOG_SDK.h"
#include "sdk/SdkState.h"
#include "sdk/types/VOG_Status.h"

namespace interface_test {

// strnlen stops at 60 on the 'x' fill when no terminator was written, which makes the returned
// text differ from any expected one.
std::string Text(int32_t code) {
    char buffer[60];
    std::memset(buffer, 'x', sizeof buffer);
    VOG_GetErrorString(code, buffer);
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

// Codes 0 to -44 have engine texts and -1000 to -1010 have SDK texts. The rows -45, 1, -999 and
// -1011 show that codes outside those two ranges share the unknown-code text.
TEST(ErrorString, TextsOfCodes) {
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "VIDAVAD SUCCESSFUL"},
        {-3, "VIDAVAD ERROR in BitStream"},
        {-17, "VIDAVAD ERROR Encode Buffer Overflow"},
        {-24, "VIDAVAD ERROR Interfiled gap bytes for Encode unaligned"},
        {-44, "VIDAVAD ERROR Color conversions forbidden"},
        {-45, "Unknown error code."},
        {1, "Unknown error code."},
        {-999, "Unknown error code."},
        {-1000, "An unexpected error occurred"},
        {-1001, "The Compression ID is invalid"},
        {-1004, "The SDK state is invalid for the operation"},
        {-1010, "The version of parameter structure is incompatible with SDK"},
        {-1011, "Unknown error code."},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.code), c.text) << "code " << c.code;
}

// The -1010 text is 59 characters, so with its terminator it fills exactly 60 bytes, and the 'z'
// at index 60 proves nothing more is written.
TEST(ErrorString, LongestTextFillsTheBufferWithItsTerminator) {
    char buffer[61];
    buffer[60] = 'z';
    VOG_GetErrorString(-1010, buffer);
    EXPECT_EQ(std::strlen(buffer), 59u);
    EXPECT_EQ(buffer[60], 'z');
}

TEST(ErrorString, EveryEngineCodeHasItsOwnText) {
    for (int32_t code = 0; code >= -44; --code) {
        const std::string text = Text(code);
        EXPECT_EQ(text.rfind("VIDAVAD ", 0), 0u) << code;
        EXPECT_LT(text.size(), 60u);
        if (code < 0) {
            // Each engine text is compared only with its neighbour, code + 1.
            EXPECT_NE(text, Text(code + 1)) << code;
        }
    }
}

TEST(Version, StoresThroughEveryGivenPointer) {
    uint32_t a = 0, b = 0, c = 0, d = 0;
    char stage = 0;
    VOG_GetVersion(&a, &b, &c, &d, &stage);
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 4u);
    EXPECT_EQ(d, 25u);
    EXPECT_EQ(stage, 'r');
    // Null pointers are skipped one by one; these calls pass as long as they do not fault.
    VOG_GetVersion(nullptr, nullptr, nullptr, nullptr, nullptr);
    VOG_GetVersion(nullptr, &b, nullptr, nullptr, &stage);
}

TEST(RecordMakers, FillRecords) {
    VOG_CompressedParams_t cp;
    // Setting the bit depth before the HD maker runs shows that the maker leaves it untouched.
    cp.bitDepth = 12;
    ASSERT_EQ(VOG_MakeCompressedParamsHD(&cp, 1235), 0);
    EXPECT_EQ(cp.size, 24u);
    EXPECT_EQ(cp.compressionID, 1235u);
    EXPECT_EQ(cp.width, 0u);
    EXPECT_EQ(cp.height, 0u);
    EXPECT_EQ(cp.colorVolume, 0u);
    EXPECT_EQ(cp.bitDepth, 12u) << "the HD maker leaves the bit depth alone";

    ASSERT_EQ(VOG_MakeCompressedParamsRI(&cp, 1270, 3840, 2160, 2, 10), 0);
    EXPECT_EQ(cp.size, 24u);
    EXPECT_EQ(cp.compressionID, 1270u);
    EXPECT_EQ(cp.width, 3840u);
    EXPECT_EQ(cp.height, 2160u);
    EXPECT_EQ(cp.colorVolume, 2u);
    EXPECT_EQ(cp.bitDepth, 10u);

    VOG_UncompressedParams_t up;
    // The arguments fill componentType, componentOrder, fieldOrder, widthSource, interFieldGap and
    // rowBytes. For type 0x4 the maker supplies levels 16, 235 and 112 itself.
    ASSERT_EQ(VOG_MakeUncompressedParams(&up, 0x4, 2, 64, 0, 16, 7680), 0);
    EXPECT_EQ(up.size, 34u);
    EXPECT_EQ(up.componentType, 0x4u);
    EXPECT_EQ(up.componentOrder, 2u);
    EXPECT_EQ(up.fieldOrder, 64u);
    EXPECT_EQ(up.widthSource, 0u);
    EXPECT_EQ(up.interFieldGap, 16u);
    EXPECT_EQ(up.rowBytes, 7680u);
    EXPECT_EQ(up.blackLevel, 16);
    EXPECT_EQ(up.whiteLevel, 235);
    EXPECT_EQ(up.chromaExcursion, 112);

    // This maker always stores componentType 0x8. It takes the order, field order, width source,
    // three levels, gap and row bytes from the arguments, in that order.
    ASSERT_EQ(VOG_MakeUncompressedParamsCustomS214(&up, 1, 16, 4, 64, 940, 448, 32, 0), 0);
    EXPECT_EQ(up.componentType, 0x8u);
    EXPECT_EQ(up.componentOrder, 1u);
    EXPECT_EQ(up.fieldOrder, 16u);
    EXPECT_EQ(up.widthSource, 4u);
    EXPECT_EQ(up.interFieldGap, 32u);
    EXPECT_EQ(up.rowBytes, 0u);
    EXPECT_EQ(up.blackLevel, 64);
    EXPECT_EQ(up.whiteLevel, 940);
    EXPECT_EQ(up.chromaExcursion, 448);

    VOG_EncodeOperationParams_t ep;
    ASSERT_EQ(VOG_MakeEncodeOperationParams(&ep, 6), 0);
    EXPECT_EQ(ep.size, 8u);
    EXPECT_EQ(ep.threadCount, 6u);

    VOG_DecodeOperationParams_t dp;
    ASSERT_EQ(VOG_MakeDecodeOperationParams(&dp, 2, 8), 0);
    EXPECT_EQ(dp.size, 12u);
    EXPECT_EQ(dp.threadCount, 8u) << "arguments come resolution first, the record stores threads first";
    EXPECT_EQ(dp.resolution, 2u);
}

TEST(RecordMakers, NullRecordIsRefused) {
    EXPECT_EQ(VOG_MakeCompressedParamsHD(nullptr, 1235), -1005);
    EXPECT_EQ(VOG_MakeCompressedParamsRI(nullptr, 1270, 1, 1, 1, 8), -1005);
    EXPECT_EQ(VOG_MakeUncompressedParams(nullptr, 1, 1, 64, 0, 0, 0), -1005);
    EXPECT_EQ(VOG_MakeUncompressedParamsCustomS214(nullptr, 1, 64, 0, 16, 235, 112, 0, 0), -1005);
    EXPECT_EQ(VOG_MakeEncodeOperationParams(nullptr, 1), -1005);
    EXPECT_EQ(VOG_MakeDecodeOperationParams(nullptr, 1, 1), -1005);
}

// Initialisation is process-wide, so the uninitialised state is checked in a
// freshly started copy of this test program.
TEST(Initialize, CreateAndConfigureAnswerInvalidStateBeforeInitialisation) {
    // The threadsafe style re-runs this test program for the child, so the child starts
    // uninitialised even when other tests have already initialised this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if every stage holds: uninitialised state, -1004 refusals,
    // sizing, then a working decoder after VOG_Initialize.
    EXPECT_EXIT(
        {
            const bool before = vog::CheckSdkState() == vog::kSdkInvalidState && !vog::SdkInitialized();
            // The four entries answer -1004 first: before the handle and
            // before any record, good or not.
            VOG_CompressedParams_t c;
            VOG_MakeCompressedParamsRI(&c, 1273, 256, 128, 1, 8);
            VOG_UncompressedParams_t u;
            VOG_MakeUncompressedParams(&u, 1, 1, 64, 1, 0, 0);
            VOG_EncodeOperationParams_t e;
            VOG_MakeEncodeOperationParams(&e, 1);
            VOG_DecodeOperationParams_t d;
            VOG_MakeDecodeOperationParams(&d, 1, 1);
            _VOG_Encoder* encoder = nullptr;
            _VOG_Decoder* decoder = nullptr;
            bool refused = VOG_CreateEncoder(&c, &u, &e, &encoder) == -1004 && encoder == nullptr &&
                           VOG_CreateDecoder(&c, &u, &d, &decoder) == -1004 && decoder == nullptr &&
                           VOG_ConfigureEncoder(&c, &u, &e, nullptr) == -1004 &&
                           VOG_ConfigureDecoder(&c, &u, &d, nullptr) == -1004 &&
                           VOG_CreateEncoder(&c, &u, &e, nullptr) == -1004 &&
                           VOG_CreateDecoder(&c, &u, &d, nullptr) == -1004;
            c.size = 0;
            refused = refused && VOG_ConfigureEncoder(&c, &u, &e, nullptr) == -1004 &&
                      VOG_ConfigureDecoder(&c, &u, &d, nullptr) == -1004;
            c.size = sizeof c;
            // The size entry does not depend on initialisation.
            const bool sized = VOG_GetUncompressedBufferSize(&c, &u, 1) == 256u * 128 * 2;
            const bool after = VOG_Initialize() == 0 && vog::CheckSdkState() == vog::kSuccessful &&
                               VOG_CreateDecoder(&c, &u, &d, &decoder) == 0;
            VOG_DeleteDecoder(decoder);
            std::exit(before && refused && sized && after ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Initialize, IsOnceAndStaysInitialised) {
    EXPECT_EQ(VOG_Initialize(), 0);
    EXPECT_TRUE(vog::SdkInitialized());
    // A second initialisation also answers 0, and VOG_Finalize does not clear the initialised
    // state.
    EXPECT_EQ(VOG_Initialize(), 0);
    VOG_Finalize();
    EXPECT_TRUE(vog::SdkInitialized());
}

}  // namespace
