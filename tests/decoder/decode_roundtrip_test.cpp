// Round trips of a generated natural-looking picture through frames written
// by the test-side encoder and decoded through the C interface, for every
// accepted YCbCr 4:2:2 profile: the PSNR stays above a floor set from
// measurement, and 1, 2 and many decoding threads give identical pictures.
#include <gtest/gtest.h>

#include <cstdio>

#include "decoder/DecodeHarness.h"

namespace {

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
        DecoderHandle d;
        ASSERT_EQ(MakeDecoder(s, d), 0);
        GuardedOutput out(OutputBytes(s), 0xEE);
        ASSERT_EQ(VOG_DecodeFrame(d.get(), f.bytes.data(), out.data(), uint32_t(f.bytes.size()), uint32_t(out.size())),
                  0);
        EXPECT_TRUE(out.GuardsIntact());
        std::vector<uint8_t> bytes(out.data(), out.data() + out.size());
        if (first.empty()) {
            first = bytes;
            const double psnr = Psnr(ReferenceYCbCr(pic, c.width), OutputYCbCr(out.data(), c.width, c.height, 2 * c.width));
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
