// Round trips of YCbCr-coded frames into every RGB layout and four-component
// order: the 8-bit and 10-bit fixed rasters at full, half and quarter
// resolution, and the thin rasters widened to the frame at full resolution.
// The oracle is the same decode into 8-bit YCbCr, converted to RGB in
// doubles: every pixel is written (above a PSNR floor per resolution), nothing
// outside the buffer, the same bytes on 1, 2 and 8 threads, and each order
// holds the same components as A R G B in its own positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/DecodeHarness.h"

namespace ycbcr_rgb_layouts_roundtrip_test {

using namespace dectest;

struct Layout {
    const char* name;
    uint32_t type, bytes;
};
const Layout kLayouts[] = {{"rgb8", 0x1, 1}, {"rgb16", 0x10, 2}, {"rgb10_6", 0x4, 2}, {"rgb2_14", 0x8, 2}};
// PSNR floors by resolution: the lowest measured over the layouts less about 2 dB.
double FloorAt(uint32_t res) { return res == 1 ? 46.0 : res == 2 ? 44.0 : 41.5; }

// Memory slot of A, R, G, B for each order.
struct Order {
    uint32_t code;
    int slot[4];
};
const Order kOrders[] = {{4, {0, 1, 2, 3}}, {8, {3, 2, 1, 0}}, {0x800, {3, 0, 1, 2}}, {0x1000, {0, 3, 2, 1}}};

// A component word of the layout in 8-bit units.
double Unit8(const Layout& l, const uint8_t* p) {
    if (l.bytes == 1) return p[0];
    const uint16_t w = uint16_t(p[0] | p[1] << 8);
    switch (l.type) {
        case 0x10: return w / 257.0;
        case 0x4: return w / 256.0;
        default: return 16.0 + int16_t(w) * 219.0 / 16384.0;  // signed 2.14, video levels
    }
}

// R, G, B (8-bit units, video levels) of an 8-bit Y0 Cb Y1 Cr picture, the
// odd pixels' chroma the mean of their neighbours', as the formatters
// interpolate.
std::vector<double> RgbOf(const std::vector<uint8_t>& yuv, uint32_t w, uint32_t lines, size_t rowBytes) {
    std::vector<double> v;
    v.reserve(size_t(w) * lines * 3);
    for (uint32_t l = 0; l < lines; ++l) {
        const uint8_t* row = yuv.data() + l * rowBytes;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t j = x / 2, n = (x & 1) != 0 && 2 * (j + 1) < w ? j + 1 : j;
            const double y = row[2 * x];
            const double cb = (row[4 * j + 1] + row[4 * n + 1]) / 2.0 - 128, cr = (row[4 * j + 3] + row[4 * n + 3]) / 2.0 - 128;
            // The layouts saturate (and the clamped ones keep off the extreme codes).
            auto limit = [](double c) { return std::min(std::max(c, 1.0), 254.0); };
            v.push_back(limit(y + 25226 / 16384.0 * cr));
            v.push_back(limit(y - (3001 * cb + 7499 * cr) / 16384.0));
            v.push_back(limit(y + 29724 / 16384.0 * cb));
        }
    }
    return v;
}

struct Case {
    uint32_t id;
    uint32_t fieldOrder;
    std::vector<uint32_t> resolutions;
    uint32_t widthSource;  // 1: thin rasters widened to the frame
};
const Case kCases[] = {
    {1238, 64, {1, 2, 4}, 4}, {1235, 64, {1, 2, 4}, 4}, {1243, 1, {1}, 4},
    {1244, 1, {1}, 1},        {1258, 64, {1}, 1},       {1259, 64, {1}, 1}, {1260, 1, {1}, 1},
};

class YCbCrRgbLayouts : public testing::TestWithParam<Case> {};

TEST_P(YCbCrRgbLayouts, EveryPixelEveryOrderSameOnAnyThreadCount) {
    const Case& c = GetParam();
    vogtest::CodedFrame f(c.id);
    const Picture422 pic = NaturalPicture(f.entry.width, f.entry.height, f.entry.bitDepth);
    ASSERT_NE(SimpleEncoder(f.entry, pic).Encode(f), 0u);
    for (uint32_t res : c.resolutions) {
        DecodeSetup s;
        s.id = c.id, s.widthSource = c.widthSource, s.resolution = res, s.threads = 4;
        // One field at reduced resolution for two-field profiles, the picture otherwise.
        s.fieldOrder = res == 1 ? c.fieldOrder : 512;
        s.colorVolume = 1, s.componentType = 0x1, s.order = 1;
        const GuardedDecode yuv = DecodeGuarded(s, f.bytes, 0xEE);
        ASSERT_EQ(0, yuv.created) << "res " << res;
        ASSERT_EQ(0, yuv.decoded);
        const uint32_t frameWidth = c.widthSource == 1 ? (c.id == 1258 ? 1280 : 1920) : f.entry.width;
        const uint32_t w = frameWidth / res, lines = f.entry.height / res;
        ASSERT_EQ(0u, yuv.bytes.size() % lines);
        const std::vector<double> want = RgbOf(yuv.bytes, w, lines, yuv.bytes.size() / lines);
        for (const Layout& l : kLayouts) {
            std::vector<uint8_t> argb;  // the order-4 decode's components, to compare the others with
            bool refused = false;
            for (const Order& o : kOrders) {
                if (refused) break;
                s.componentType = l.type, s.order = o.code, s.colorVolume = 2;  // RGB volume
                std::vector<uint8_t> first;
                for (uint32_t threads : {1u, 2u, 8u}) {
                    s.threads = threads;
                    const GuardedDecode out = DecodeGuarded(s, f.bytes, 0xEE);
                    const std::string at = std::string(l.name) + " order " + std::to_string(o.code) + " res " +
                                           std::to_string(res) + " threads " + std::to_string(threads);
                    // Layouts the SDK's size rules refuse for the profile (-1005)
                    // are not served. (16-bit RGB of YCbCr-coded streams; 10.6
                    // and 2.14 at reduced resolution.)
                    if (out.created == -1005 && !(l.type == 0x1 || (l.type == 0x4 && res == 1))) {
                        std::printf("[ REFUSED  ] ID %u res %u %s by the SDK's checks\n", c.id, res, l.name);
                        refused = true;
                        break;
                    }
                    ASSERT_EQ(0, out.created) << at;
                    ASSERT_EQ(0, out.decoded) << at;
                    EXPECT_TRUE(out.guardsIntact) << at;
                    if (!first.empty()) {
                        EXPECT_EQ(first, out.bytes) << at;
                        continue;
                    }
                    first = out.bytes;
                    ASSERT_EQ(0u, out.bytes.size() % lines) << at;
                    const size_t rowBytes = out.bytes.size() / lines;
                    ASSERT_GE(rowBytes, size_t(w) * 4 * l.bytes) << at;
                    // Components as A R G B, in order-4 memory positions.
                    std::vector<uint8_t> asArgb;
                    std::vector<double> got;
                    asArgb.reserve(size_t(w) * lines * 4 * l.bytes);
                    got.reserve(size_t(w) * lines * 3);
                    for (uint32_t line = 0; line < lines; ++line)
                        for (uint32_t x = 0; x < w; ++x) {
                            const uint8_t* px = out.bytes.data() + line * rowBytes + size_t(x) * 4 * l.bytes;
                            for (int k = 0; k < 4; ++k)
                                for (uint32_t b = 0; b < l.bytes; ++b) asArgb.push_back(px[o.slot[k] * l.bytes + b]);
                            for (int k = 1; k < 4; ++k) got.push_back(Unit8(l, px + o.slot[k] * l.bytes));
                        }
                    if (argb.empty()) {
                        argb = asArgb;
                        const double psnr = Psnr(want, got);
                        std::printf("[ MEASURED ] ID %u res %u %s PSNR %.2f dB\n", c.id, res, l.name, psnr);
                        EXPECT_GE(psnr, FloorAt(res)) << at;
                    } else {
                        EXPECT_EQ(argb, asArgb) << at << ": not the order-4 pixels in this order's positions";
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, YCbCrRgbLayouts, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::to_string(i.param.id); });

// The byte order of orders 0x800 and 0x1000 in an 8-bit buffer: a red
// picture comes out as R G B A and A B G R bytes.
TEST(YCbCrRgbLayouts, FourComponentOrdersPutTheirBytesInPlace) {
    vogtest::CodedFrame f(1238);
    Picture422 pic = NaturalPicture(f.entry.width, f.entry.height, f.entry.bitDepth);
    for (auto& y : pic.y) y = 81;
    for (auto& cb : pic.cb) cb = 90;
    for (auto& cr : pic.cr) cr = 240;
    ASSERT_NE(SimpleEncoder(f.entry, pic).Encode(f), 0u);
    DecodeSetup s;
    s.id = 1238, s.componentType = 0x1, s.colorVolume = 2;
    for (uint32_t order : {0x800u, 0x1000u}) {
        s.order = order;
        const GuardedDecode out = DecodeGuarded(s, f.bytes, 0xEE);
        ASSERT_EQ(0, out.created);
        ASSERT_EQ(0, out.decoded);
        const uint8_t* px = out.bytes.data() + 4 * (100 * f.entry.width + 100);
        const uint8_t r = order == 0x800 ? px[0] : px[3], g = order == 0x800 ? px[1] : px[2];
        const uint8_t b = order == 0x800 ? px[2] : px[1], a = order == 0x800 ? px[3] : px[0];
        EXPECT_EQ(255, a) << order;
        EXPECT_GT(r, 200) << order;
        EXPECT_LT(g, 50) << order;
        EXPECT_LT(b, 50) << order;
    }
}

}  // namespace
