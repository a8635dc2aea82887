// Round trips of a generated natural-looking picture through frames written
// by the test-side encoder and decoded through the C interface, for every
// accepted YCbCr 4:2:2 profile: the PSNR stays above a floor set from
// measurement, and 1, 2 and many decoding threads give identical pictures.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/DecodeHarness.h"

namespace decode_roundtrip_test {

using namespace dectest;

struct RoundTripCase {
    uint32_t id;
    uint32_t width, height;  // coded raster
    uint32_t fieldOrder;
    double psnrFloor;        // measured value less a margin
};

// Floors: the PSNR measured on this picture (8-bit units, all components)
// less about 2 dB. Resolution-independent rasters are small to keep the test
// quick. Thin rasters are decoded at their coded width.
const RoundTripCase kCases[] = {
    {1235, 1920, 1080, 64, 50.5}, {1237, 1920, 1080, 64, 49.5}, {1238, 1920, 1080, 64, 50.5},
    {1250, 1280, 720, 64, 50.5},  {1251, 1280, 720, 64, 50.5},  {1252, 1280, 720, 64, 50.0},
    {1241, 1920, 1080, 1, 50.5},  {1242, 1920, 1080, 1, 47.0},  {1243, 1920, 1080, 1, 50.5},
    {1244, 1440, 1080, 1, 49.5},  {1253, 1920, 1080, 64, 46.0}, {1258, 960, 720, 64, 47.0},
    {1259, 1440, 1080, 64, 47.0}, {1260, 1440, 1080, 1, 47.0},  {1271, 720, 480, 64, 50.5},
    {1272, 720, 480, 64, 50.5},   {1273, 720, 480, 64, 47.0},   {1274, 720, 480, 64, 45.5},
};

class DecodeRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(DecodeRoundTrip, AboveFloorAndSameOnAnyThreadCount) {
    const RoundTripCase& c = GetParam();
    DecodeSetup s;
    s.id = c.id;
    s.width = c.width;
    s.height = c.height;
    s.fieldOrder = c.fieldOrder;
    s.widthSource = 4;  // thin rasters decoded at their coded width

    vogtest::CodedFrame f(c.id, c.width, c.height);
    const Picture422 pic = NaturalPicture(c.width, c.height, f.entry.bitDepth);
    const uint32_t q = SimpleEncoder(f.entry, pic).Encode(f);
    ASSERT_NE(q, 0u);

    std::vector<uint8_t> first;
    for (uint32_t threads : {1u, 2u, 7u}) {
        s.threads = threads;
        const GuardedDecode out = DecodeGuarded(s, f.bytes, 0xEE);
        ASSERT_EQ(out.created, 0);
        ASSERT_EQ(out.decoded, 0);
        EXPECT_TRUE(out.guardsIntact);
        const std::vector<uint8_t>& bytes = out.bytes;
        if (first.empty()) {
            first = bytes;
            const double psnr = Psnr(ReferenceYCbCr(pic, c.width), OutputYCbCr(out.bytes.data(), c.width, c.height, 2 * c.width));
            std::printf("[ MEASURED ] ID %u scale %u PSNR %.2f dB\n", c.id, q, psnr);
            EXPECT_GE(psnr, c.psnrFloor);
        } else {
            EXPECT_EQ(bytes, first) << threads << " threads";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, DecodeRoundTrip, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RoundTripCase>& i) { return std::to_string(i.param.id); });

}  // namespace

namespace decode_roundtrip_test {

using namespace dectest;

struct RgbCase {
    uint32_t id;
    uint32_t width, height;
    bool colourTransform;
    double psnrFloor;  // measured less about 2 dB
};

const RgbCase kRgbCases[] = {{1270, 512, 256, false, 51.0}, {1270, 512, 256, true, 53.0}, {1256, 1920, 1080, true, 53.0}};

class RgbCodedRoundTrip : public testing::TestWithParam<RgbCase> {};

// RGB-coded frames, macroblocks coded as RGB or (DCT-domain converted) as
// YCbCr, decoded into 16-bit ARGB with 10 significant bits.
TEST_P(RgbCodedRoundTrip, AboveFloorAndSameOnAnyThreadCount) {
    const RgbCase& c = GetParam();
    vogtest::CodedFrame f(c.id, c.width, c.height, 0, 1);
    const PictureRGB pic = NaturalPictureRGB(c.width, c.height);
    const uint32_t q = SimpleEncoder444(f.entry, pic, c.colourTransform).Encode(f);
    ASSERT_NE(q, 0u);
    DecodeSetup s;
    s.id = c.id, s.width = c.width, s.height = c.height, s.colorVolume = 2, s.componentType = 0x4, s.order = 4;
    std::vector<uint8_t> first;
    for (uint32_t threads : {1u, 6u}) {
        s.threads = threads;
        const GuardedDecode out = DecodeGuarded(s, f.bytes, 0xEE);
        ASSERT_EQ(out.created, 0);
        ASSERT_EQ(out.decoded, 0);
        EXPECT_TRUE(out.guardsIntact);
        const std::vector<uint8_t>& bytes = out.bytes;
        if (!first.empty()) {
            EXPECT_EQ(bytes, first);
            continue;
        }
        first = bytes;
        std::vector<double> want, got;
        want.reserve(size_t(c.width) * c.height * 3);
        got.reserve(want.capacity());
        for (uint32_t line = 0; line < c.height; ++line)
            for (uint32_t x = 0; x < c.width; ++x)
                for (int k = 0; k < 3; ++k) {
                    const uint8_t* w = out.bytes.data() + (size_t(line) * c.width + x) * 8 + 2 * (k + 1);
                    got.push_back(((w[0] | w[1] << 8) >> 6) / 4.0);
                    want.push_back(pic.At(k, x, line) / 4.0);
                }
        const double psnr = Psnr(want, got);
        std::printf("[ MEASURED ] ID %u %s scale %u PSNR %.2f dB\n", c.id,
                    c.colourTransform ? "converted macroblocks" : "RGB macroblocks", q, psnr);
        EXPECT_GE(psnr, c.psnrFloor);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, RgbCodedRoundTrip, testing::ValuesIn(kRgbCases),
                         [](const testing::TestParamInfo<RgbCase>& i) {
                             return std::to_string(i.param.id) + (i.param.colourTransform ? "_converted" : "_rgb");
                         });

}  // namespace
