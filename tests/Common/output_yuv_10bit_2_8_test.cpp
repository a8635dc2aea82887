// Reference split 10-bit YCbCr output: the 8-bit image and the 2-bit plane
// from macroblocks, planes, semi-planar data and RGB-coded streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseOutputFormatter_YUV_10Bit_2_8.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"

namespace output_yuv_10bit_2_8_test {

using namespace vog;
using vog_test::GuardedBuffer;

constexpr uint8_t kFill = 0xEE;

TEST(OutputYuv10Bit2_8, PairPackingAndPlaneBitOrder) {
    // Cb, Y0, Cr, Y1 ending in the bits 01, 10, 11, 00.
    const uint16_t y[2] = {uint16_t(0x3FF0 & ~0x30) | (2 << 4), uint16_t(0x0040)};
    const uint16_t cb[1] = {uint16_t((513) << 4)};
    const uint16_t cr[1] = {uint16_t((515) << 4)};
    const uint16_t order2[4] = {1, 0, 3, 2}, order1[4] = {0, 1, 2, 3};
    uint8_t image[4], plane = 0;
    YUVtoYUV10_2_8(image, &plane, order2, y, cb, cr);
    EXPECT_EQ(0x39, plane);
    EXPECT_EQ(128, image[0]);   // Cb 513
    EXPECT_EQ(255, image[1]);   // Y0 1022
    EXPECT_EQ(1, image[3]);     // Y1 4
    YUVtoYUV10_2_8(image, &plane, order1, y, cb, cr);
    EXPECT_EQ(0xC6, plane);
    const uint16_t w[2] = {0xFFC0, 0x0100};
    YUVtoYUV10_2_8_16Bit(image, &plane, order1, w, w, w);
    EXPECT_EQ(255, image[0]);
    EXPECT_EQ(3 | 3 << 2 | 0 << 4, plane & 0x3F);
}

// Macroblock rows land through the record's two pointers, the plane a
// quarter as wide; both pointers advance past the row; widths that are not
// a multiple of 16 stop at the picture edge; the second field area lies one
// field of both planes on.
TEST(OutputYuv10Bit2_8, MacroblockRowsThroughBothPointers) {
    const struct {
        uint32_t structure;
        uint16_t width;
    } cases[] = {{64, 32}, {64, 24}, {4, 40}};
    std::mt19937 rng(vog_test::TestSeed());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "structure " << c.structure << " width " << c.width);
        const uint32_t mbCount = (c.width + 15) / 16, P = 2 * 48, lines = 32;
        CBaseOutputFormatter_YUV_10Bit_2_8 f;
        auto info = vog_test::OutputInfo(c.width, uint16_t(lines), c.structure, 1);
        info.dstRowBytes = P;
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        auto mb = vog_test::Macroblocks422(mbCount, [&](int, int, int, int) { return uint16_t(rng() & 0x3FFF); });
        // Per field area: image rows, then plane rows.
        const uint32_t fieldRows = c.structure == 4 ? lines / 2 : lines;
        const size_t areaBytes = size_t(fieldRows) * P * 5 / 4;
        GuardedBuffer<uint8_t> buf(areaBytes * (c.structure == 4 ? 2 : 1), kFill);
        OutPutFormattingStruct o;
        o.highBitsImage = buf.data();
        o.lowBitsPlane = buf.data() + size_t(fieldRows) * P;
        uint8_t dummy = 0;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), &dummy, 0, mbCount, &o));
        EXPECT_EQ(1, o.twoPlaneLayout);
        EXPECT_EQ(buf.data() + 32 * mbCount, o.highBitsImage);
        EXPECT_EQ(buf.data() + size_t(fieldRows) * P + 8 * mbCount, o.lowBitsPlane);
        EXPECT_TRUE(buf.GuardsIntact());
        for (int l = 0; l < 16; ++l) {
            const int field = c.structure == 4 ? l % 2 : 0;
            const int row = c.structure == 4 ? l / 2 : l;
            const uint8_t* image = buf.data() + field * areaBytes + size_t(row) * P;
            const uint8_t* plane = buf.data() + field * areaBytes + size_t(fieldRows) * P + size_t(row) * P / 4;
            for (uint32_t x = 0; x < 48; x += 2) {
                if (x >= c.width) {
                    for (int b = 0; b < 4; ++b) EXPECT_EQ(kFill, image[2 * x + b]) << "line " << l << " x " << x;
                    EXPECT_EQ(kFill, plane[x / 2]);
                    continue;
                }
                const size_t m = x / 16 * 512;
                const vog_test::Site s0 = vog_test::SiteOf(l, int(x % 16)), s1 = vog_test::SiteOf(l, int(x % 16) + 1);
                auto at = [&](int block, int col) { return uint32_t(mb[m + block * 64 + s0.lumaRow * 8 + col] >> 4) & 0x3FF; };
                const uint32_t v[4] = {at(s0.lumaBlock, s0.lumaCol), at(s0.cbBlock, s0.chromaCol),
                                       at(s1.lumaBlock, s1.lumaCol), at(s0.crBlock, s0.chromaCol)};
                uint32_t bits = 0;
                for (int k = 0; k < 4; ++k) {
                    ASSERT_EQ(v[k] >> 2, image[2 * x + k]) << "line " << l << " x " << x << " k " << k;
                    bits |= (v[k] & 3) << (2 * k);
                }
                ASSERT_EQ(bits, plane[x / 2]) << "line " << l << " x " << x;
            }
        }
    }
}

TEST(OutputYuv10Bit2_8, PlanarSemiPlanarAndRgbCoded) {
    CBaseOutputFormatter_YUV_10Bit_2_8 f;
    auto info = vog_test::OutputInfo(8, 4, 64, 2);
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint8_t> y(16, 200), cb(8, 100), cr(8, 50);
    GuardedBuffer<uint8_t> image(16 * 2, kFill), plane(4 * 2, kFill);
    OutPutFormattingStruct o;
    o.highBitsImage = image.data();
    o.lowBitsPlane = plane.data();
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), image.data(), 5, 2, &o));
    EXPECT_EQ((std::vector<uint8_t>{100, 200, 50, 200}), std::vector<uint8_t>(image.data(), image.data() + 4));
    EXPECT_EQ(std::vector<uint8_t>(8, 0), plane.Copy());  // 8-bit planes carry no low bits
    EXPECT_TRUE(image.GuardsIntact() && plane.GuardsIntact());
    EXPECT_EQ(-2, f.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), image.data(), 0, 1, nullptr));

    // Semi-planar: the image only, at the destination.
    info.dstRowBytes = 16;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint8_t> cbcr(32, 0);
    cbcr[0] = 90, cbcr[1] = 160;
    std::vector<uint8_t> out(32, kFill);
    ASSERT_EQ(0, f.ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), out.data(), 0, 1, &o));
    EXPECT_EQ((std::vector<uint8_t>{90, 200, 160, 200}), std::vector<uint8_t>(out.begin(), out.begin() + 4));
    EXPECT_EQ(kFill, out[16]);

    // RGB-coded grey: neutral chroma, no low bits.
    CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8 g;
    auto rinfo = vog_test::OutputInfo(16, 16, 64, 1);
    ASSERT_EQ(0, g.OutputDataFormatSetParameters(&rinfo));
    auto mb = vog_test::Macroblocks444(1, [](int, int, int, int) -> uint16_t { return 500 << 4; });
    GuardedBuffer<uint8_t> rimage(32 * 16, kFill), rplane(8 * 16, kFill);
    o.highBitsImage = rimage.data();
    o.lowBitsPlane = rplane.data();
    ASSERT_EQ(0, g.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), rimage.data(), 0, 1, &o));
    EXPECT_EQ((std::vector<uint8_t>{125, 128, 125, 128}), std::vector<uint8_t>(rimage.data(), rimage.data() + 4));
    EXPECT_EQ(0, rplane[0]);
    EXPECT_EQ(125, rimage[15 * 32 + 30]);
    EXPECT_TRUE(rimage.GuardsIntact() && rplane.GuardsIntact());
    EXPECT_EQ(rimage.data() + 32, o.highBitsImage);
}

// 8-bit planes: a plane line holds ceil(W / 2) pairs (luma lines lie
// 2 x ceil(W / 2) bytes apart, chroma lines ceil(W / 2)). Row i lies at
// i x p in the image (p = row bytes, or 2W) and at i x (p / 4) in the plane;
// of the row's ceil(W / 2) pairs every image byte and plane byte that lies
// inside the row's pitch is written, none past it. The image and the plane
// end at the last row's pitch, guard bytes after them.
struct SplitPlanarRowsModel {
    uint32_t width, pitch, order;
    std::vector<uint8_t> image, plane;  // as the call leaves them

    SplitPlanarRowsModel(uint32_t w, uint32_t p, uint32_t o, uint32_t lines, const std::vector<uint8_t>& y,
                         const std::vector<uint8_t>& cb, const std::vector<uint8_t>& cr)
        : width(w), pitch(p), order(o), image(size_t(p) * lines, kFill), plane(size_t(p / 4) * lines, kFill) {
        const uint32_t half = (w + 1) / 2;
        for (uint32_t i = 0; i < lines; ++i)
            for (uint32_t q = 0; q < half; ++q) {
                const uint8_t y0 = y[2 * half * i + 2 * q], y1 = y[2 * half * i + 2 * q + 1];
                const uint8_t b = cb[half * i + q], r = cr[half * i + q];
                const uint8_t px[4] = {order == 2 ? b : y0, order == 2 ? y0 : b, order == 2 ? r : y1,
                                       order == 2 ? y1 : r};
                for (uint32_t j = 0; j < 4; ++j)
                    if (4 * q + j < p) image[size_t(p) * i + 4 * q + j] = px[j];
                if (q < p / 4) plane[size_t(p / 4) * i + q] = 0;  // 8-bit samples: no low bits
            }
    }
};

TEST(OutputYuv10Bit2_8, EightBitPlanesOfOddWidthsFillEachRowToItsPitch) {
    const struct {
        uint16_t width;
        uint32_t rowBytes;  // 0: 2 x width
    } cases[] = {
        {5, 0}, {5, 10}, {5, 12}, {5, 16},  // none, exact, the whole last pair, room for one more pair
        {7, 0}, {3, 8}, {1, 0}, {6, 0}, {9, 12},
    };
    const uint32_t lines = 3;
    for (const auto& c : cases)
        for (uint32_t order : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "width " << c.width << " row bytes " << c.rowBytes << " order "
                                            << order);
            CBaseOutputFormatter_YUV_10Bit_2_8 f;
            auto info = vog_test::OutputInfo(c.width, 4, 64, order);
            info.dstRowBytes = c.rowBytes;
            ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
            const uint32_t half = (c.width + 1u) / 2, pitch = c.rowBytes != 0 ? c.rowBytes : 2u * c.width;
            std::vector<uint8_t> y(2 * half * lines), cb(half * lines), cr(half * lines);
            for (size_t k = 0; k < y.size(); ++k) y[k] = uint8_t(k);
            for (size_t k = 0; k < cb.size(); ++k) cb[k] = uint8_t(100 + k), cr[k] = uint8_t(200 + k);
            const SplitPlanarRowsModel want(c.width, pitch, order, lines, y, cb, cr);
            GuardedBuffer<uint8_t> image(want.image.size(), kFill), plane(want.plane.size(), kFill);
            OutPutFormattingStruct o;
            o.highBitsImage = image.data();
            o.lowBitsPlane = plane.data();
            ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), image.data(), 0,
                                                                lines, &o));
            EXPECT_EQ(want.image, image.Copy());
            EXPECT_EQ(want.plane, plane.Copy());
            EXPECT_TRUE(image.GuardsIntact()) << "image written past its last row";
            EXPECT_TRUE(plane.GuardsIntact()) << "plane written past its last row";
        }
    // By hand, width 5 in order 1 at a pitch of 10: two pairs and Y4, Cb2 of
    // the third; line 1 starts at luma 6 and chroma 3.
    const std::vector<uint8_t> y = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, cb = {100, 101, 102, 103, 104, 105},
                               cr = {200, 201, 202, 203, 204, 205};
    const SplitPlanarRowsModel byHand(5, 10, 1, 2, y, cb, cr);
    EXPECT_EQ((std::vector<uint8_t>{0, 100, 1, 200, 2, 101, 3, 201, 4, 102, 6, 103, 7, 203, 8, 104, 9, 204, 10, 105}),
              byHand.image);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), byHand.plane);
}

TEST(OutputYuv10Bit2_8, TenBitPlanarRowsInBothPlanes) {
    CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn f;
    auto info = vog_test::OutputInfo(8, 4, 4, 1);
    info.dstRowBytes = 32;  // padded: 16 bytes of pixels per row
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint16_t> y(16, 1023), c(8, 513);
    for (int i = 8; i < 16; ++i) y[i] = 4;
    const size_t field = 2 * 32 * 5 / 4;  // one field of both planes
    GuardedBuffer<uint8_t> buf(2 * field, kFill);
    OutPutFormattingStruct o;
    o.highBitsImage = buf.data();
    o.lowBitsPlane = buf.data() + 64;
    auto* yp = reinterpret_cast<uint8_t*>(y.data());
    auto* cp = reinterpret_cast<uint8_t*>(c.data());
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(yp, cp, cp, buf.data(), 0, 2, &o));
    EXPECT_TRUE(buf.GuardsIntact());
    EXPECT_EQ(255, buf[0]);                      // line 0, first field
    EXPECT_EQ(128, buf[1]);
    EXPECT_EQ(3 | 1 << 2 | 3 << 4 | 1 << 6, buf[64]);
    EXPECT_EQ(1, buf[field]);                    // line 1, second field
    for (int b = 16; b < 32; ++b) EXPECT_EQ(kFill, buf[b]);  // row padding untouched
    EXPECT_EQ(4u, f.pictureStructure);
    info.pictureStructure = 2048;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    EXPECT_EQ(-3, f.ExtractInterleavedDataFromPlanarData(yp, cp, cp, buf.data(), 0, 2, &o));
}

}  // namespace
