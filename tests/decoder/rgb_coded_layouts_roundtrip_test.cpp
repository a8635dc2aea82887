// Round trips of RGB-coded frames (1256, and 1270 at sizes that are no
// multiple of 16 x 8) into every RGB layout: the decoder's SIMD output
// classes write every pixel of the picture (above a PSNR floor against the
// source), stay inside the buffer, and give the same bytes on 1, 2 and 8
// threads. The 8-bit layout also at half and quarter resolution.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/DecodeHarness.h"

namespace rgb_coded_layouts_roundtrip_test {

using namespace dectest;

struct Layout {
    const char* name;
    uint32_t type, order, volume, resolution;
    uint32_t bytesPerSample, comps;
    double floor;  // PSNR floor over the sizes below: the lowest measured less about 2 dB
};

// A component of output pixel x on line `line`, on the 10-bit scale.
double ComponentAt(const Layout& l, const uint8_t* row, uint32_t x, int k) {
    // Position of R, G, B in the pixel for the orders used here (4: A R G B, 64: R G B).
    const int pos = l.comps == 4 ? k + 1 : k;
    const uint8_t* p = row + (size_t(x) * l.comps + pos) * l.bytesPerSample;
    if (l.bytesPerSample == 1) return p[0] * 4.0;
    const uint16_t w = uint16_t(p[0] | p[1] << 8);
    switch (l.type) {
        case 0x4: return w / 64.0;
        case 0x20000: return w / 64.0;
        case 0x10: return w * 1023.0 / 65535.0;
        default: return 64.0 + int16_t(w) * 876.0 / 16384.0;  // signed 2.14, video levels
    }
}

const Layout kLayouts[] = {
    {"argb8", 0x1, 4, 2, 1, 1, 4, 47.4}, {"rgb8", 0x1, 64, 2, 1, 1, 3, 47.4},
    {"argb10_6", 0x4, 4, 2, 1, 2, 4, 47.9}, {"argb12_4", 0x20000, 4, 2, 1, 2, 4, 47.9},
    {"argb16", 0x10, 4, 2, 1, 2, 4, 49.7}, {"argb2_14", 0x8, 4, 2, 1, 2, 4, 47.9},
    // Reduced pictures against the source's box means: the reduced
    // transforms filter differently, most visibly on the small picture.
    {"argb8_half", 0x1, 4, 2, 2, 1, 4, 28.8}, {"rgb8_quarter", 0x1, 64, 2, 4, 1, 3, 22.0},
};

struct Case {
    uint32_t id, width, height;
};
const Case kCases[] = {{1256, 1920, 1080}, {1270, 1920, 1080}, {1270, 1000, 541}, {1270, 264, 130}};

class RgbCodedLayouts : public testing::TestWithParam<Case> {};

TEST_P(RgbCodedLayouts, EveryPixelWrittenAndSameOnAnyThreadCount) {
    const Case& c = GetParam();
    vogtest::CodedFrame f(c.id, c.width, c.height, 0, 1);
    const PictureRGB pic = NaturalPictureRGB(c.width, c.height);
    const uint32_t q = SimpleEncoder444(f.entry, pic, false).Encode(f);
    ASSERT_NE(q, 0u);
    for (const Layout& l : kLayouts) {
        DecodeSetup s;
        s.id = c.id, s.width = c.width, s.height = c.height, s.colorVolume = l.volume;
        s.componentType = l.type, s.order = l.order, s.resolution = l.resolution;
        s.fieldOrder = l.resolution == 1 ? 64 : 512;
        std::vector<uint8_t> first;
        for (uint32_t threads : {1u, 2u, 8u}) {
            s.threads = threads;
            // A fill no layout writes for this picture, so unwritten pixels show.
            const GuardedDecode out = DecodeGuarded(s, f.bytes, 0xEE);
            // The SDK admits some layouts only for some profiles (the size
            // rules take none of the others: -1005 at creation); 8-bit and
            // 10.6 RGB for both, and 12.4 for 1270, always.
            const bool required = l.type == 0x1 || l.type == 0x4 || (l.type == 0x20000 && c.id == 1270);
            if (out.created == -1005 && !required) {
                std::printf("[ REFUSED  ] ID %u %s by the SDK's checks\n", c.id, l.name);
                break;
            }
            ASSERT_EQ(out.created, 0) << l.name;
            ASSERT_EQ(out.decoded, 0) << l.name;
            EXPECT_TRUE(out.guardsIntact) << l.name;
            if (!first.empty()) {
                EXPECT_EQ(out.bytes, first) << l.name << " " << threads << " threads";
                continue;
            }
            first = out.bytes;
            const uint32_t r = l.resolution, w = c.width / r, h = c.height / r;
            const size_t rowBytes = size_t(w) * l.comps * l.bytesPerSample;
            ASSERT_GE(out.bytes.size(), rowBytes * h) << l.name;
            std::vector<double> want, got;
            want.reserve(size_t(w) * h * 3);
            got.reserve(want.capacity());
            for (uint32_t line = 0; line < h; ++line)
                for (uint32_t x = 0; x < w; ++x)
                    for (int k = 0; k < 3; ++k) {
                        double m = 0;
                        for (uint32_t dy = 0; dy < r; ++dy)
                            for (uint32_t dx = 0; dx < r; ++dx) m += pic.At(k, x * r + dx, line * r + dy);
                        want.push_back(m / (r * r) / 4.0);
                        got.push_back(ComponentAt(l, out.bytes.data() + line * rowBytes, x, k) / 4.0);
                    }
            const double psnr = Psnr(want, got);
            std::printf("[ MEASURED ] ID %u %ux%u %s PSNR %.2f dB\n", c.id, c.width, c.height, l.name, psnr);
            EXPECT_GE(psnr, l.floor) << l.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RgbCodedLayouts, testing::ValuesIn(kCases), [](const testing::TestParamInfo<Case>& i) {
    return std::to_string(i.param.id) + "_" + std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
});

}  // namespace
