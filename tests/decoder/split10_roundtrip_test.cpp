// Round trips into the split 10-bit layout (8-bit image of the high bits and
// a plane of the low two bits) from every profile the SDK admits for it:
// above a PSNR floor against the source picture, inside the buffer, and the
// same bytes on 1, 2 and 8 threads. Thin rasters decoded at full width take
// the resampled path; they are held against the 8-bit decode of the same
// frame, which runs through the same resampler.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/DecodeHarness.h"

namespace split10_roundtrip_test {

using namespace dectest;

struct SplitCase {
    uint32_t id;
    uint32_t width, height;  // coded raster
    uint32_t fieldOrder;
    uint32_t widthSource;    // 4: the coded width; 1: the full raster (resampled)
    double psnrFloor;        // measured less about 2 dB
};

const SplitCase kCases[] = {
    {1235, 1920, 1080, 64, 4, 52.0}, {1237, 1920, 1080, 64, 4, 49.8}, {1238, 1920, 1080, 64, 4, 50.7},
    {1241, 1920, 1080, 1, 4, 51.8},  {1242, 1920, 1080, 1, 4, 47.1},  {1243, 1920, 1080, 1, 4, 50.7},
    {1250, 1280, 720, 64, 4, 52.1},  {1251, 1280, 720, 64, 4, 50.8},  {1252, 1280, 720, 64, 4, 50.1},
    {1253, 1920, 1080, 64, 4, 46.4}, {1244, 1440, 1080, 1, 4, 49.7},  {1258, 960, 720, 64, 4, 47.2},
    {1259, 1440, 1080, 64, 4, 47.1}, {1260, 1440, 1080, 1, 4, 47.1},
    // Against the 8-bit decode of the same resampled lines (these 8-bit
    // profiles resample to whole 8-bit codes, so the two agree exactly).
    {1244, 1440, 1080, 1, 1, 60.0},  {1258, 960, 720, 64, 1, 60.0},   {1259, 1440, 1080, 64, 1, 60.0},
    {1260, 1440, 1080, 1, 1, 60.0},
};

// Samples (8-bit units) of a split frame buffer in Y0 Cb Y1 Cr order: the
// low-bits plane of all lines (pitch / 4 a line), then the image.
std::vector<double> SplitSamples(const std::vector<uint8_t>& buf, uint32_t width, uint32_t lines) {
    const size_t pitch = 2 * size_t(width);
    const uint8_t* image = buf.data() + size_t(lines) * (pitch / 4);
    std::vector<double> v;
    v.reserve(size_t(lines) * 2 * width);
    for (uint32_t line = 0; line < lines; ++line)
        for (size_t i = 0; i < 2 * size_t(width); ++i) {
            const uint8_t low = buf[line * (pitch / 4) + i / 4];
            v.push_back((image[line * pitch + i] * 4 + ((low >> (2 * (i % 4))) & 3)) / 4.0);
        }
    return v;
}

class Split10RoundTrip : public testing::TestWithParam<SplitCase> {};

TEST_P(Split10RoundTrip, AboveFloorAndSameOnAnyThreadCount) {
    const SplitCase& c = GetParam();
    vogtest::CodedFrame f(c.id, c.width, c.height);
    const Picture422 pic = NaturalPicture(c.width, c.height, f.entry.bitDepth);
    ASSERT_NE(SimpleEncoder(f.entry, pic).Encode(f), 0u);

    DecodeSetup s;
    s.id = c.id, s.width = c.width, s.height = c.height, s.fieldOrder = c.fieldOrder, s.widthSource = c.widthSource;
    s.componentType = 0x40;
    std::vector<uint8_t> first;
    for (uint32_t threads : {1u, 2u, 8u}) {
        s.threads = threads;
        const GuardedDecode out = DecodeGuarded(s, f.bytes, 0xEE);
        ASSERT_EQ(out.created, 0);
        ASSERT_EQ(out.decoded, 0);
        EXPECT_TRUE(out.guardsIntact);
        if (!first.empty()) {
            EXPECT_EQ(out.bytes, first) << threads << " threads";
            continue;
        }
        first = out.bytes;
    }
    const bool resampled = c.widthSource == 1;
    const uint32_t w = resampled ? (c.width == 960 ? 1280 : 1920) : c.width;
    ASSERT_EQ(first.size(), size_t(w) * 2 * c.height * 5 / 4);
    const std::vector<double> got = SplitSamples(first, w, c.height);
    std::vector<double> want;
    if (resampled) {
        DecodeSetup e = s;
        e.componentType = 0x1;
        const GuardedDecode eight = DecodeGuarded(e, f.bytes, 0xEE);
        ASSERT_EQ(eight.decoded, 0);
        want = OutputYCbCr(eight.bytes.data(), w, c.height, 2 * w);
    } else {
        want = ReferenceYCbCr(pic, c.width);
    }
    const double psnr = Psnr(want, got);
    std::printf("[ MEASURED ] ID %u %ux%u%s PSNR %.2f dB\n", c.id, w, c.height, resampled ? " resampled" : "", psnr);
    EXPECT_GE(psnr, c.psnrFloor);
}

INSTANTIATE_TEST_SUITE_P(Profiles, Split10RoundTrip, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SplitCase>& i) {
                             return std::to_string(i.param.id) + (i.param.widthSource == 1 ? "_resampled" : "");
                         });

}  // namespace
