// Thin rasters decoded to the full frame width through the resampler: the
// picture comes out at the frame width, close to a linear stretch of the
// coded picture, the same on any thread count; reduced resolutions too.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/DecodeHarness.h"

namespace resampled_decode_test {

using namespace dectest;

struct ResampledCase {
    uint32_t id;
    uint32_t codedWidth, frameWidth, height;
    uint32_t layout;
    uint32_t resolution;
    double psnrFloor;  // against the linear stretch of the coded picture: measured less about 2 dB
};

const ResampledCase kCases[] = {
    {1259, 1440, 1920, 1080, 64, 1, 46.0}, {1258, 960, 1280, 720, 64, 1, 45.5},
    {1260, 1440, 1920, 1080, 1, 1, 46.0},  {1244, 1440, 1920, 1080, 1, 1, 47.0},
    {1259, 1440, 1920, 1080, 512, 2, 41.0}, {1259, 1440, 1920, 1080, 512, 4, 36.0},
    {1260, 1440, 1920, 1080, 16, 2, 42.5},  {1244, 1440, 1920, 1080, 16, 4, 36.0},
};

// The coded picture stretched linearly to `outW` samples per line, at the
// output's lines (every `lineStep`-th coded line), in
// interleaved Y0 Cb Y1 Cr 8-bit units.
std::vector<double> Stretch(const Picture422& p, uint32_t outW, uint32_t outLines, uint32_t lineStep) {
    std::vector<double> v;
    auto at = [](const std::vector<uint16_t>& plane, uint32_t w, uint32_t line, double x) {
        const double c = std::min(std::max(x, 0.0), double(w - 1));
        const uint32_t i = uint32_t(c);
        const uint32_t j = std::min(i + 1, w - 1);
        const double t = c - i;
        return plane[size_t(line) * w + i] * (1 - t) + plane[size_t(line) * w + j] * t;
    };
    const double scale = double(p.width) / outW;
    for (uint32_t ol = 0; ol < outLines; ++ol) {
        const uint32_t line = std::min(ol * lineStep, p.height - 1);
        for (uint32_t x = 0; x < outW; x += 2) {
            const double sx = (x + 0.5) * scale - 0.5, sx1 = (x + 1.5) * scale - 0.5;
            const double cx = (x / 2 + 0.5) * scale - 0.5;
            v.push_back(at(p.y, p.width, line, sx));
            v.push_back(at(p.cb, p.width / 2, line, cx));
            v.push_back(at(p.y, p.width, line, sx1));
            v.push_back(at(p.cr, p.width / 2, line, cx));
        }
    }
    return v;
}

class ResampledDecode : public testing::TestWithParam<ResampledCase> {};

TEST_P(ResampledDecode, FrameWidthOutput) {
    const ResampledCase& c = GetParam();
    vogtest::CodedFrame f(c.id);
    const Picture422 pic = NaturalPicture(c.codedWidth, c.height, 8);
    ASSERT_NE(SimpleEncoder(f.entry, pic).Encode(f), 0u);

    DecodeSetup s;
    s.id = c.id, s.fieldOrder = c.layout, s.resolution = c.resolution, s.widthSource = 1;
    std::vector<uint8_t> first;
    for (uint32_t threads : {1u, 5u}) {
        s.threads = threads;
        const GuardedDecode out = DecodeGuarded(s, f.bytes, 0xEE);
        ASSERT_EQ(out.created, 0);
        ASSERT_EQ(out.decoded, 0);
        EXPECT_TRUE(out.guardsIntact);
        const std::vector<uint8_t>& bytes = out.bytes;
        if (!first.empty()) {
            EXPECT_EQ(bytes, first) << threads << " threads";
            continue;
        }
        first = bytes;
        // Lines of the output: every frame line at full resolution, every
        // f-th line (of the kept field) at reduced resolution.
        const uint32_t outW = c.frameWidth / c.resolution;
        const uint32_t lines = c.height / c.resolution, step = c.resolution;
        const double psnr = Psnr(Stretch(pic, outW, lines, step), OutputYCbCr(out.bytes.data(), outW, lines, 2 * outW));
        std::printf("[ MEASURED ] ID %u layout %u resolution %u: %.2f dB against the stretched picture\n", c.id,
                    c.layout, c.resolution, psnr);
        EXPECT_GE(psnr, c.psnrFloor);
    }
}

INSTANTIATE_TEST_SUITE_P(ThinRasters, ResampledDecode, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ResampledCase>& i) {
                             return std::to_string(i.param.id) + "_layout" + std::to_string(i.param.layout) + "_res" +
                                    std::to_string(i.param.resolution);
                         });

}  // namespace
