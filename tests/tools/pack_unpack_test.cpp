// The demo's packers and unpackers must be each other's inverse in every
// layout, or a picture that goes through the codec comes back with other
// levels (an RGB road once came back as 0.86 x source + 16).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/TestPicture.h"

namespace pack_unpack_test {

using vogpic::Layout;
using vogpic::Rgb;

// Full-swing colours, one per pixel pair (4:2:2 layouts share chroma within
// a pair): black, white, the primaries and secondaries, then a ramp.
Rgb PairColour(uint32_t x, uint32_t y) {
    static const Rgb kFixed[] = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                 {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {0.5, 0.5, 0.5}};
    const uint32_t k = x / 2 + 25 * y;
    if (k < sizeof kFixed / sizeof kFixed[0]) return kFixed[k];
    const double t = (k % 23) / 22.0;
    return {t, 1 - t, 0.25 + 0.5 * t};
}

// Largest step of a code in the layout, as a share of full swing.
double Step(Layout l) {
    switch (l) {
        case Layout::YCbCr8_Y0CbY1Cr:
        case Layout::YCbCr8_CbY0CrY1:
        case Layout::ARGB8:
        case Layout::BGRA8:
        case Layout::YCbCr444_8: return 1.0 / 219;
        case Layout::YCbCr16_10_6:
        case Layout::V210:
        case Layout::YCbCr10_2_8:
        case Layout::ARGB16_10_6:
        case Layout::YCbCr444_16_10_6: return 1.0 / 876;
        case Layout::YCbCr16_12_4:
        case Layout::ARGB16_12_4:
        case Layout::YCbCr444_16_12_4: return 1.0 / 3504;
        case Layout::ARGB16: return 1.0 / 65535;
        default: return 1.0 / 16384;
    }
}

void ExpectRoundTrip(Layout layout, const char* name, uint32_t w) {
    const uint32_t lines = 3;
    const size_t rowBytes = vogpic::LineBytes(layout, w);
    std::vector<uint8_t> buffer(rowBytes * lines * 2, 0);  // room for the split layout's plane
    vogpic::PackFrom(layout, w, lines, rowBytes, buffer.data(), PairColour);
    // A chroma error reaches R and B through the matrix gains (up to 1.86).
    const bool matrix = layout != Layout::ARGB8 && layout != Layout::BGRA8 && layout != Layout::ARGB16_10_6 &&
                        layout != Layout::ARGB16_12_4 && layout != Layout::ARGB2_14 && layout != Layout::ARGB16;
    const double tolerance = Step(layout) * (matrix ? 2.0 : 0.5) + 1e-9;
    uint32_t seen = 0;
    vogpic::UnpackTo(layout, w, lines, rowBytes, buffer.data(), [&](uint32_t x, uint32_t y, const Rgb& c) {
        ++seen;
        const Rgb want = PairColour(x, y);
        EXPECT_NEAR(c.r, want.r, tolerance) << name << " red at " << x << "," << y;
        EXPECT_NEAR(c.g, want.g, tolerance) << name << " green at " << x << "," << y;
        EXPECT_NEAR(c.b, want.b, tolerance) << name << " blue at " << x << "," << y;
    });
    EXPECT_EQ(seen, w * lines) << name;
}

TEST(PackUnpack, EveryLayoutRoundTrips) {
    size_t n = 0;
    const vogpic::LayoutInfo* infos = vogpic::LayoutInfos(&n);
    for (size_t i = 0; i < n; ++i) ExpectRoundTrip(infos[i].layout, infos[i].name, 50);
    ExpectRoundTrip(Layout::YCbCr444_2_14, "yuv444 2.14", 50);
    ExpectRoundTrip(Layout::YCbCr444_16_10_6, "yuv444 10.6", 50);
    ExpectRoundTrip(Layout::YCbCr444_16_12_4, "yuv444 12.4", 50);
    ExpectRoundTrip(Layout::YCbCr444_8, "yuv444 8-bit", 37);
}

TEST(PackUnpack, OddWidthsRoundTripInPixelLayouts) {
    for (const char* name : {"argb8", "bgra8", "argb16", "argb12", "argb2.14", "argbs16"})
        ExpectRoundTrip(vogpic::FindLayout(name)->layout, name, 37);
}

TEST(PackUnpack, VideoRangeCodesMapToFullSwing) {
    // White and black of 8-bit ARGB are codes 235 and 16, not 255 and 0.
    uint8_t px[8] = {255, 235, 235, 235, 255, 16, 16, 16};
    std::vector<Rgb> got;
    vogpic::UnpackTo(Layout::ARGB8, 2, 1, 8, px, [&](uint32_t, uint32_t, const Rgb& c) { got.push_back(c); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[0].r, 1.0);
    EXPECT_DOUBLE_EQ(got[1].b, 0.0);
}

}  // namespace
