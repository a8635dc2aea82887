/*
 * Checks WritePictureTrailer, which is given a picture start, the picture size and how many bytes
 * of coded data it holds. On success it zero-fills from the data end up to four bytes before the
 * picture end and stores 0x600DC0DE big-endian in the last four bytes. When fewer than four bytes
 * remain after the data, it answers an overflow and leaves the picture unchanged. A guard byte
 * past the picture checks that nothing is written behind it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "format/ByteOrder.h"
#include "format/FrameLayout.h"
#include "format/PictureTrailer.h"
#include "sdk/types/VOG_Status.h"

namespace picture_trailer_test {

struct TrailerCase {
    const char* name;
    uint64_t dataBytes;
    int32_t status;
};

class PictureTrailer : public ::testing::TestWithParam<TrailerCase> {};

constexpr uint32_t kPicture = 64;

TEST_P(PictureTrailer, FillsBehindTheDataAndEndsWithTheTrailer) {
    const TrailerCase& c = GetParam();
    // Every byte starts as 0xAA, so each byte the call touches shows up, including the guard byte
    // at index kPicture.
    std::vector<unsigned char> picture(kPicture + 1, 0xAA);  // one guard byte behind
    ASSERT_EQ(vog::WritePictureTrailer(picture.data(), kPicture, c.dataBytes), c.status);
    for (uint32_t i = 0; i <= kPicture; ++i) {
        uint8_t want = 0xAA;
        // Only the gap between the data end and the trailer is expected to become zero; on failure
        // every byte keeps 0xAA.
        if (c.status == vog::kSuccessful && i >= c.dataBytes && i < kPicture - 4) want = 0;
        // The trailer bytes are skipped here and checked as one word below.
        if (c.status == vog::kSuccessful && i >= kPicture - 4 && i < kPicture) continue;
        ASSERT_EQ(picture[i], want) << "byte " << i;
    }
    if (c.status == vog::kSuccessful) {
        EXPECT_EQ(vog::LoadBE32(&picture[kPicture - 4]), 0x600DC0DEu);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureTrailer,
                         ::testing::Values(TrailerCase{"ZeroFillAndTrailer", 40, vog::kSuccessful},
                                           TrailerCase{"FourBytesLeftGetOnlyTheTrailer", kPicture - 4,
                                                       vog::kSuccessful},
                                           TrailerCase{"ThreeBytesLeft", kPicture - 3,
                                                       vog::kErrEncodeBufferOverflow},
                                           TrailerCase{"ExactFill", kPicture, vog::kErrEncodeBufferOverflow},
                                           TrailerCase{"DataPastThePicture", kPicture + 8,
                                                       vog::kErrEncodeBufferOverflow},
                                           TrailerCase{"EmptyPicture", 0, vog::kSuccessful}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureTrailerBytes, AreStoredBigEndian) {
    unsigned char picture[8] = {};
    // With no data in an 8-byte picture, bytes 0 to 3 are zeroed and the trailer occupies bytes 4
    // to 7, most significant byte first.
    ASSERT_EQ(vog::WritePictureTrailer(picture, 8, 0), vog::kSuccessful);
    EXPECT_EQ(picture[4], 0x60);
    EXPECT_EQ(picture[5], 0x0D);
    EXPECT_EQ(picture[6], 0xC0);
    EXPECT_EQ(picture[7], 0xDE);
}

}  // namespace
