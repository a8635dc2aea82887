// Reference 8-bit YCbCr 4:2:2 output: macroblock rows, 8-bit planes and
// semi-planar data.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"

namespace output_yuv_uchar_test {

using vog::CBaseDCTOutputFormatter_YUV_UCHAR;
using vog::OutPutFormattingStruct;
using vog_test::GuardedBuffer;

constexpr uint8_t kFill = 0xEE;

// Sample naming its site: block, row and column folded into 8 bits, x 64.
uint16_t Named(int m, int b, int r, int c) { return uint16_t(((m * 97 + b * 29 + r * 8 + c) & 0xFF) << 6); }

TEST(OutputYuvUchar, SampleMappingRoundsSixFractionBits) {
    const struct {
        uint16_t sample;
        uint8_t byte;
    } cases[] = {
        {255 << 6, 255}, {0, 0}, {1 << 4, 0}, {2 << 4, 1}, {1017 << 4, 254}, {1018 << 4, 255}, {1023 << 4, 255},
        {0xFFFF, 255},  // beyond 14 bits: clipped, never past the table
        {31, 0},         {32, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.byte, CBaseDCTOutputFormatter_YUV_UCHAR::MapSample(c.sample)) << c.sample;
}

TEST(OutputYuvUchar, ComponentOrderOfAPixelPair) {
    for (uint32_t order : {1u, 2u, 8u}) {
        CBaseDCTOutputFormatter_YUV_UCHAR f;
        auto info = vog_test::OutputInfo(16, 16, 1, order);
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        auto mb = vog_test::Macroblocks422(1, [](int, int b, int, int c) -> uint16_t {
            if (b < 4) return uint16_t((c % 2 == 0 ? 16 : 235) << 6);
            return uint16_t((b < 6 ? 128 : 64) << 6);
        });
        std::vector<uint8_t> out(32 * 16, kFill);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
        const std::vector<uint8_t> want =
            order == 2 ? std::vector<uint8_t>{128, 16, 64, 235} : std::vector<uint8_t>{16, 128, 235, 64};
        EXPECT_EQ(want, std::vector<uint8_t>(out.begin(), out.begin() + 4)) << order;
    }
}

// Every picture structure at full resolution: which macroblock line each
// client row receives, checked pixel by pixel, with guard bytes around the
// buffer and the padding of every row untouched. Widths that are not a
// multiple of 16 stop at the picture's edge.
TEST(OutputYuvUchar, MacroblockRowPlacementByStructure) {
    struct Case {
        uint32_t structure, onePicture;
        uint16_t width;
        // client row of macroblock line l, or -1 when the line is not written
        int (*row)(int l, int fieldRows);
    };
    const Case cases[] = {
        {1, 1, 48, [](int l, int) { return l; }},
        {64, 1, 40, [](int l, int) { return l; }},
        {2, 0, 40, [](int l, int) { return 2 * l; }},
        {4, 1, 32, [](int l, int f) { return l % 2 == 0 ? l / 2 : f + l / 2; }},
        {128, 0, 30, [](int l, int) { return l; }},
        {8, 1, 34, [](int l, int f) { return l % 2 == 1 ? l / 2 : f + l / 2; }},
        {16, 1, 18, [](int l, int) { return l % 2 == 0 ? l / 2 : -1; }},
        {32, 1, 48, [](int l, int) { return l % 2 == 1 ? l / 2 : -1; }},
        {512, 0, 16, [](int l, int) { return l; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "structure " << c.structure << " onePicture " << c.onePicture << " width "
                                        << c.width);
        const uint32_t mbCount = (c.width + 15) / 16;
        const uint32_t rowBytes = (2 * c.width + 15) / 16 * 16 + 16;  // padded rows
        const uint16_t lines = 32;
        const int fieldRows = lines / 2;
        CBaseDCTOutputFormatter_YUV_UCHAR f;
        f.SetRowBytes(rowBytes);
        auto info = vog_test::OutputInfo(c.width, lines, c.structure, 1, 1, c.onePicture);
        info.dstRowBytes = rowBytes;
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        auto mb = vog_test::Macroblocks422(mbCount, Named);
        GuardedBuffer<uint8_t> out(size_t(rowBytes) * lines, kFill);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, mbCount, &o));
        ASSERT_TRUE(out.GuardsIntact());

        std::vector<int> lineOfRow(lines, -1);
        for (int l = 0; l < 16; ++l)
            if (c.row(l, fieldRows) >= 0) lineOfRow[c.row(l, fieldRows)] = l;
        for (int r = 0; r < lines; ++r) {
            const uint8_t* row = out.data() + size_t(r) * rowBytes;
            for (uint32_t byte = 0; byte < rowBytes; ++byte) {
                const int l = lineOfRow[r];
                const uint32_t x = byte / 2;  // pixel
                if (l < 0 || x >= c.width) {
                    ASSERT_EQ(kFill, row[byte]) << "row " << r << " byte " << byte;
                    continue;
                }
                const int m = int(x / 16), px = int(x % 16);
                const vog_test::Site s = vog_test::SiteOf(l, px);
                const uint16_t want = byte % 2 == 0 ? Named(m, s.lumaBlock, s.lumaRow, s.lumaCol)
                                      : byte % 4 == 1 ? Named(m, s.cbBlock, s.lumaRow, s.chromaCol)
                                                      : Named(m, s.crBlock, s.lumaRow, s.chromaCol);
                ASSERT_EQ(want >> 6, row[byte]) << "row " << r << " byte " << byte;
            }
        }
    }
}

TEST(OutputYuvUchar, PartialLastRowWritesOnlyLinesInsideThePicture) {
    const struct {
        uint16_t padding;
        int lines;  // rows written
    } cases[] = {{0, 16}, {3, 13}, {8, 8}, {12, 4}, {15, 1}, {16, 0}, {40, 0}};
    for (const auto& c : cases) {
        CBaseDCTOutputFormatter_YUV_UCHAR f;
        auto info = vog_test::OutputInfo(16, 16);
        info.paddingLines = c.padding;
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        auto mb = vog_test::Macroblocks422(1, [](int, int, int, int) -> uint16_t { return 100 << 6; });
        GuardedBuffer<uint8_t> out(32 * 16, kFill);
        OutPutFormattingStruct o;
        o.lastRowPartial = 1;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(r < c.lines ? 100 : kFill, out[size_t(r) * 32]) << "padding " << c.padding << " row " << r;
        EXPECT_TRUE(out.GuardsIntact());
        o.lastRowPartial = 2;  // only 1 means partial
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
        EXPECT_EQ(100, out[15 * 32]);
    }
}

// Half and quarter resolution: a macroblock gives 8 (4) pixels per line from
// rows of four (two) samples packed from each block's start. Profiles coded
// as two field pictures take a second pass 16 / divisor samples further on
// for the rows in between.
TEST(OutputYuvUchar, ReducedResolutionReadsPackedBlockRows) {
    for (uint32_t onePicture : {1u, 0u}) {
        for (uint32_t res : {2u, 4u}) {
            SCOPED_TRACE(testing::Message() << "resolution " << res << " onePicture " << onePicture);
            CBaseDCTOutputFormatter_YUV_UCHAR f;
            auto info = vog_test::OutputInfo(32, 32, 512, 1, res, onePicture);
            ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
            const uint32_t n = 8 / res;  // samples per reduced block row
            auto mb = vog_test::Macroblocks422(2, [&](int m, int b, int r, int c) -> uint16_t {
                const int i = r * 8 + c;  // position in the packed block
                return uint16_t(((m * 64 + b * 8 + i) & 0xFF) << 6);
            });
            const uint32_t pxPerMB = 16 / res, rows = (onePicture ? 16 : 32) / res;
            const uint32_t pitch = 2 * 32 / res;
            GuardedBuffer<uint8_t> out(pitch * rows, kFill);
            OutPutFormattingStruct o;
            ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 2, &o));
            EXPECT_TRUE(out.GuardsIntact());
            for (uint32_t r = 0; r < rows; ++r) {
                const uint32_t l = onePicture ? r * res : (r / 2) * res;  // macroblock line
                const uint32_t pass = onePicture ? 0 : r % 2;
                const uint32_t shift = pass * 32 / res;  // the second pass's offset into each block
                const int half = l < 8 ? 0 : 2;
                const uint32_t blockRow = (l % 8) / res;
                for (uint32_t x = 0; x < 2 * pxPerMB; ++x) {
                    const int m = int(x / pxPerMB);
                    const uint32_t px = x % pxPerMB;
                    const int lumaBlock = half + (px < pxPerMB / 2 ? 0 : 1);
                    const uint32_t li = blockRow * n + px % (pxPerMB / 2) + shift;
                    ASSERT_EQ((m * 64 + lumaBlock * 8 + int(li)) & 0xFF, out[r * pitch + 2 * x]) << r << " " << x;
                    const int cbBlock = l < 8 ? 4 : 5;
                    if (x % 2 == 0) {
                        ASSERT_EQ((m * 64 + cbBlock * 8 + int(blockRow * n + px / 2 + shift)) & 0xFF,
                                  out[r * pitch + 2 * x + 1]);
                    }
                }
            }
        }
    }
}

TEST(OutputYuvUchar, StatusesAndEmptyCalls) {
    CBaseDCTOutputFormatter_YUV_UCHAR f;
    uint8_t buf[64] = {};
    OutPutFormattingStruct o;
    EXPECT_EQ(-1, f.ExtractInterleavedDataFromMBData(nullptr, nullptr, 0, 1, &o));  // not configured first
    auto info = vog_test::OutputInfo(16, 16);
    EXPECT_EQ(-2, f.OutputDataFormatSetParameters(nullptr));
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    EXPECT_EQ(-2, f.ExtractInterleavedDataFromMBData(nullptr, buf, 0, 1, &o));
    EXPECT_EQ(-2, f.ExtractInterleavedDataFromMBData(buf, nullptr, 0, 1, &o));
    std::vector<uint8_t> before(buf, buf + 64);
    o.twoPlaneLayout = 1;
    EXPECT_EQ(0, f.ExtractInterleavedDataFromMBData(buf, buf, 0, 0, &o));
    EXPECT_EQ(before, std::vector<uint8_t>(buf, buf + 64));
    EXPECT_EQ(0, o.twoPlaneLayout);
    EXPECT_EQ(0, f.ExtractInterleavedDataFromMBData2(buf, buf, 0, &o));
    EXPECT_EQ(before, std::vector<uint8_t>(buf, buf + 64));
    EXPECT_EQ(0, f.ExtractPlanarDataFromMBData(buf, buf, 0, 0, &o));
}

// Field-pair and strip macroblocks (which the decoder never passes), with and
// without partial last rows, at every structure: every write stays inside
// the rows and columns the layout gives them.
TEST(OutputYuvUchar, FieldPairAndStripOptionsStayInsideTheBuffer) {
    const uint16_t width = 32, lines = 32;
    const uint32_t rowBytes = 4 * width;  // room for the strip's second macroblock column
    for (uint32_t structure : {1u, 4u, 8u, 16u, 32u, 64u, 128u, 256u, 512u, 1024u}) {
        for (uint32_t res : {1u, 2u, 4u}) {
            for (uint32_t onePicture : {0u, 1u}) {
                for (int flags = 0; flags < 4; ++flags) {
                    for (uint16_t padding : {0, 4, 12}) {
                        CBaseDCTOutputFormatter_YUV_UCHAR f;
                        auto info = vog_test::OutputInfo(width, lines, structure, 1, res, onePicture);
                        info.dstRowBytes = rowBytes;
                        info.paddingLines = padding;
                        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
                        auto mb = vog_test::Macroblocks422(2, Named);
                        GuardedBuffer<uint8_t> out(size_t(rowBytes) * (lines + 2), kFill);
                        OutPutFormattingStruct o;
                        o.fieldCall = flags & 1;
                        o.sideBySide = uint8_t(flags >> 1);
                        o.lastRowPartial = padding != 0;
                        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()),
                                                                        out.data(), 0, 2, &o));
                        ASSERT_TRUE(out.GuardsIntact()) << structure << " " << res << " " << onePicture << " "
                                                        << flags << " " << padding;
                    }
                }
            }
        }
    }
}

// The exact-width entry writes what the macroblock entry writes for the
// macroblocks covering the width, and nothing past the picture.
TEST(OutputYuvUchar, ExactWidthEntryMatchesMacroblockEntry) {
    for (uint16_t width : {24, 30, 32}) {
        CBaseDCTOutputFormatter_YUV_UCHAR f;
        auto info = vog_test::OutputInfo(width, 16);
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        auto mb = vog_test::Macroblocks422(2, Named);
        GuardedBuffer<uint8_t> a(size_t(2) * width * 16, kFill), b(size_t(2) * width * 16, kFill);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), a.data(), 0, 2, &o));
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData2(reinterpret_cast<uint8_t*>(mb.data()), b.data(), width, &o));
        EXPECT_EQ(a.Copy(), b.Copy());
        EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact());
    }
}

// Slot 6 copies 8-bit planes in the configured order; slot 7 pairs 4:2:0
// chroma lines with output lines.
TEST(OutputYuvUchar, EightBitPlanesAndSemiPlanarChroma) {
    CBaseDCTOutputFormatter_YUV_UCHAR f;
    auto info = vog_test::OutputInfo(4, 4, 1, 2);
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint8_t> y = {16, 235, 0, 255}, cb = {128, 0}, cr = {64, 255};
    GuardedBuffer<uint8_t> out(8, kFill);
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), out.data(), 3, 1, nullptr));
    EXPECT_EQ((std::vector<uint8_t>{128, 16, 64, 235, 0, 0, 255, 255}), out.Copy());
    EXPECT_EQ(0, f.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), out.data(), 0, 0, nullptr));
    info.width = 7;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    EXPECT_EQ(-5, f.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), out.data(), 0, 1, nullptr));

    // 4:2:0, two output lines per chroma line, phase 0, four lines and no
    // edge flag: lines 0 and 2 take chroma lines 0 and 1, line 1 their mean,
    // line 3 line 1 alone (no chroma line beyond the call's is read).
    info = vog_test::OutputInfo(4, 4, 1, 1);
    info.samplingMode = 256;
    info.dstRowBytes = 8;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint8_t> yp(32, 50), cp(16, 0);
    cp[0] = 10, cp[8] = 21;  // Cb of chroma lines 0 and 1
    GuardedBuffer<uint8_t> semi(32, kFill);
    OutPutFormattingStruct o;
    ASSERT_EQ(0, f.ExtractInterleavedDataFromMixedPlanarData(yp.data(), cp.data(), semi.data(), 0, 4, &o));
    EXPECT_EQ(10, semi[1]);
    EXPECT_EQ(16, semi[8 + 1]);
    EXPECT_EQ(21, semi[16 + 1]);
    EXPECT_EQ(21, semi[24 + 1]);
    EXPECT_TRUE(semi.GuardsIntact());
    // Half resolution: every second luma line and sample, one chroma line per
    // output line, the last odd line repeating the edge chroma line.
    info.resolution = 2;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    for (int i = 0; i < 32; ++i) yp[i] = uint8_t(i);
    semi.Fill(kFill);
    ASSERT_EQ(0, f.ExtractInterleavedDataFromMixedPlanarData(yp.data(), cp.data(), semi.data(), 0, 2, &o));
    EXPECT_EQ((std::vector<uint8_t>{0, 10, 2, 0}), std::vector<uint8_t>(semi.data(), semi.data() + 4));
    EXPECT_EQ(16, semi[8]);  // luma line 2
    EXPECT_EQ(10, semi[9]);  // chroma line 1 does not exist in a two-line call: line 0 repeated
    EXPECT_TRUE(semi.GuardsIntact());

    info.dstRowBytes = 0;  // no row length: nothing written
    info.resolution = 1;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    semi.Fill(kFill);
    ASSERT_EQ(0, f.ExtractInterleavedDataFromMixedPlanarData(yp.data(), cp.data(), semi.data(), 0, 4, &o));
    EXPECT_EQ(std::vector<uint8_t>(32, kFill), semi.Copy());
}

// Semi-planar 4:2:2 lines (sampling mode 1) at reduced resolution: line j
// reads luma and chroma j x 2R (half) or j x 8R (quarter, n / 2 lines)
// bytes on, or half as far when the description's compactPlanes is exactly
// 1; full resolution reads j x R either way. Pair k takes luma 2fk and
// 2fk + f and chroma 2fk and 2fk + 1 (f the resolution). Lines land
// rowSpacing x R bytes apart. R = 16, four lines.
TEST(OutputYuvUchar, SemiPlanarReducedLinesOneWidthApartWhenCompact) {
    const uint32_t R = 16;
    const unsigned long n = 4;
    std::mt19937 rng(vog_test::TestSeed());
    const struct {
        uint32_t res, compact;
        uint64_t span;  // bytes from one source line to the next
    } cases[] = {
        {2, 0, 2 * R}, {2, 1, R}, {2, 2, 2 * R}, {4, 0, 8 * R}, {4, 1, 4 * R}, {4, 2, 8 * R}, {1, 1, R}, {1, 0, R},
    };
    for (const auto& c : cases)
        for (uint8_t spacing : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "resolution " << c.res << " compact " << c.compact << " spacing "
                                            << int(spacing));
            CBaseDCTOutputFormatter_YUV_UCHAR f;
            auto info = vog_test::OutputInfo(uint16_t(R / 2 * c.res), 8, 1, 1, c.res);
            info.dstRowBytes = R;
            info.compactPlanes = c.compact;
            ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
            // Room for the farthest lines any reading would take.
            std::vector<uint8_t> y(8 * R * n), cbcr(8 * R * n);
            for (auto* v : {&y, &cbcr})
                for (auto& b : *v) b = uint8_t(rng());
            OutPutFormattingStruct o;
            o.rowSpacing = spacing;
            GuardedBuffer<uint8_t> out(size_t(n) * spacing * R, kFill);
            ASSERT_EQ(0, f.ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), out.data(), 0, n, &o));
            std::vector<uint8_t> want(out.size(), kFill);
            const unsigned long lines = c.res == 4 ? n / 2 : n;
            for (unsigned long j = 0; j < lines; ++j)
                for (uint32_t k = 0; 4 * k < R; ++k) {
                    const uint8_t* yl = y.data() + j * c.span;
                    const uint8_t* cl = cbcr.data() + j * c.span;
                    const uint32_t at = 2 * c.res * k;
                    const uint8_t px[4] = {yl[at], cl[at], yl[at + c.res], cl[at + 1]};
                    std::copy(px, px + 4, want.begin() + j * spacing * R + 4 * k);
                }
            EXPECT_EQ(want, out.Copy());
            EXPECT_TRUE(out.GuardsIntact());
        }
}

// ---------------------------------------------- 16-bit planes (resampled path)

using vog::CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn;

struct Planes10 {
    std::vector<uint16_t> y, cb, cr;
    Planes10(uint32_t width, uint32_t lines, uint16_t yv, uint16_t cv)
        : y(size_t(width) * lines, yv), cb(size_t(width / 2) * lines, cv), cr(size_t(width / 2) * lines, cv) {}
    uint8_t* Y() { return reinterpret_cast<uint8_t*>(y.data()); }
    uint8_t* Cb() { return reinterpret_cast<uint8_t*>(cb.data()); }
    uint8_t* Cr() { return reinterpret_cast<uint8_t*>(cr.data()); }
};

TEST(OutputYuvUchar10BitIn, SampleMappingAndPlacement) {
    CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn f;
    auto info = vog_test::OutputInfo(10, 8, 4, 1);
    info.dstRowBytes = 32;  // padded rows
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    Planes10 p(10, 3, 0, 512);
    const uint16_t samples[] = {0, 1, 2, 1021, 1023, 0xFFFF, 514, 7, 9, 11};
    const uint8_t bytes[] = {0, 0, 1, 255, 255, 255, 129, 2, 2, 3};
    for (int i = 0; i < 10; ++i) p.y[i] = samples[i];
    for (int i = 10; i < 20; ++i) p.y[i] = 40;  // line 1
    GuardedBuffer<uint8_t> out(32 * 8, kFill);

    // One line: a frame row at the first line; the structure stays.
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), out.data(), 3, 1, nullptr));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], out[3 * 32 + 2 * i]) << i;
    for (int b = 20; b < 32; ++b) EXPECT_EQ(kFill, out[3 * 32 + b]);  // row padding untouched
    EXPECT_EQ(4u, f.pictureStructure);
    EXPECT_EQ(32u, f.pitch);

    // Two lines, first field first: row f/2 of each field area.
    out.Fill(kFill);
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), out.data(), 2, 2, nullptr));
    EXPECT_EQ(0, out[1 * 32]);
    EXPECT_EQ(10, out[(4 + 1) * 32]);
    EXPECT_TRUE(out.GuardsIntact());

    info.pictureStructure = 8;  // second field first
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    out.Fill(kFill);
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), out.data(), 0, 2, nullptr));
    EXPECT_EQ(0, out[4 * 32 + 2]);
    EXPECT_EQ(10, out[0]);

    info.pictureStructure = 3;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    EXPECT_EQ(-3, f.ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), out.data(), 0, 2, nullptr));
    EXPECT_EQ(20u, f.pitch);
}

TEST(OutputYuvUchar10BitIn, ReducedResolutionSingleLineWritesNothing) {
    for (uint32_t res : {2u, 4u}) {
        CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn f;
        auto info = vog_test::OutputInfo(16, 8, 512, 1, res);
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        Planes10 p(16, 8, 400, 512);
        GuardedBuffer<uint8_t> out(32 * 8, kFill);
        ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), out.data(), 0, 1, nullptr));
        EXPECT_EQ(std::vector<uint8_t>(32 * 8, kFill), out.Copy());
        ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), out.data(), 0, 8, nullptr));
        EXPECT_EQ(100, out[0]);
        EXPECT_TRUE(out.GuardsIntact());
    }
}

// 4:2:0 planes at half and quarter resolution: half-resolution rows 2k and
// 2k + 1 take luma lines 4k and 4k + 2 and chroma line k (plane line 2k) at
// either phase and edge, quarter-resolution row r luma line 4r and chroma
// line r; pairs from every second (fourth) sample, rows the row spacing
// times the row bytes apart. Nothing beside the call is read: the planes
// hold the call's lines only.
TEST(OutputYuvUchar10BitIn, FourTwoZeroAtReducedResolution) {
    const uint32_t W = 16;
    for (uint32_t res : {2u, 4u})
        for (int flags = 0; flags < 4; ++flags) {
            CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn f;
            auto info = vog_test::OutputInfo(W, 8, 1, 1, res);
            info.samplingMode = 256;
            info.dstRowBytes = 16;
            ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
            const unsigned long n = 4;
            // Luma line L, sample x: code 16L + x; chroma plane line j, sample i: 100 + 10j + i.
            Planes10 p(W, 2 * n, 0, 0);
            for (uint32_t L = 0; L < 2 * n; ++L)
                for (uint32_t x = 0; x < W; ++x) p.y[L * W + x] = uint16_t(4 * (16 * L + x));
            for (uint32_t j = 0; j < n; ++j)
                for (uint32_t i = 0; i < W / 2; ++i)
                    p.cb[j * W / 2 + i] = uint16_t(4 * (100 + 10 * j + i)), p.cr[j * W / 2 + i] = uint16_t(4 * (50 + 10 * j + i));
            OutPutFormattingStruct o;
            o.rowSpacing = 2;
            o.chromaOnOddRows = flags & 1;
            o.atPictureTop = o.atPictureBottom = (flags & 2) != 0;
            GuardedBuffer<uint8_t> out(16 * 2 * 4, kFill);
            ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), out.data(), 0, n, &o));
            EXPECT_TRUE(out.GuardsIntact());
            std::vector<uint8_t> want(16 * 2 * 4, kFill);
            const uint32_t rows = res == 2 ? 4 : 2, pairs = W / (2 * res);
            for (uint32_t r = 0; r < rows; ++r) {
                const uint32_t luma = res == 2 ? 2 * r : 4 * r, chroma = 2 * (res == 2 ? r / 2 : r);
                for (uint32_t k = 0; k < pairs; ++k) {
                    uint8_t* px = want.data() + r * 32 + 4 * k;
                    px[0] = uint8_t(16 * luma + 2 * res * k), px[2] = uint8_t(16 * luma + 2 * res * k + res);
                    px[1] = uint8_t(100 + 10 * chroma + res * k), px[3] = uint8_t(50 + 10 * chroma + res * k);
                }
            }
            EXPECT_EQ(want, out.Copy()) << "resolution " << res << " flags " << flags;
        }
}

// 4:2:0 planes at full resolution, H = n / 2 row pairs, even row k at
// k x S and odd row k at S / 2 + k x S (S = 2 x spacing x row bytes). Phase
// clear: even row k from luma line 4k and chroma line 2k, odd row k from luma
// line 4k + 2 and the mean of chroma lines 2k and 2k + 2, but chroma line 2k
// alone for the last odd row at a flagged bottom. Phase set: odd row k from
// luma line 4k + 2 and chroma line 2k, even row k >= 1 from luma line 4k and
// the mean of chroma lines 2k - 2 and 2k, row 0 from chroma line 0 alone at a
// flagged top and otherwise the mean with line -2. Chroma lines count width /
// 2 samples from the pointers; the mean (a + b + 1) >> 1 is taken before the
// mapping min((v + 2) >> 2, 255). The planes hold exactly the lines these
// rules name.
TEST(OutputYuvUchar10BitIn, FourTwoZeroFullResolutionChromaRows) {
    const uint32_t W = 8, C = W / 2, R = 2 * W;
    std::mt19937 rng(vog_test::TestSeed());
    auto map10 = [](uint32_t v) { return uint8_t(std::min<uint32_t>((v + 2) >> 2, 255)); };
    for (int flags = 0; flags < 8; ++flags)
        for (unsigned long n : {2ul, 4ul, 5ul, 6ul})
            for (uint32_t spacing : {1u, 2u}) {
                const bool phase = flags & 1, top = (flags & 2) != 0, bottom = (flags & 4) != 0;
                const long H = long(n / 2);
                CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn f;
                auto info = vog_test::OutputInfo(uint16_t(W), 16, 1, 1);
                info.samplingMode = 256;
                info.dstRowBytes = R;
                ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
                // Luma lines 0 .. 4H - 1; chroma lines lo .. hi, the ones named.
                const long lo = phase && !top ? -2 : 0, hi = !phase && !bottom ? 2 * H : 2 * H - 1;
                std::vector<uint16_t> y(size_t(4 * H) * W), cb(size_t(hi - lo + 1) * C), cr(cb.size());
                for (auto* v : {&y, &cb, &cr})
                    for (auto& x : *v) x = uint16_t(rng() % 1100);  // past 1023 as well: capped at 255
                auto Y = [&](long line) { return y.data() + line * W; };
                auto Cb = [&](long line) { return cb.data() + (line - lo) * C; };
                auto Cr = [&](long line) { return cr.data() + (line - lo) * C; };

                const uint64_t S = 2ull * spacing * R;
                std::vector<uint8_t> want(size_t(H) * S, kFill);
                auto row = [&](uint64_t at, long luma, long a, long b) {
                    for (uint32_t k = 0; k < C; ++k) {
                        uint8_t* px = want.data() + at + 4 * k;
                        px[0] = map10(Y(luma)[2 * k]), px[2] = map10(Y(luma)[2 * k + 1]);
                        px[1] = map10((Cb(a)[k] + Cb(b)[k] + 1u) >> 1);
                        px[3] = map10((Cr(a)[k] + Cr(b)[k] + 1u) >> 1);
                    }
                };
                for (long k = 0; k < H; ++k) {
                    const uint64_t even = uint64_t(k) * S, odd = S / 2 + uint64_t(k) * S;
                    if (!phase) {
                        row(even, 4 * k, 2 * k, 2 * k);
                        if (bottom && k == H - 1) row(odd, 4 * k + 2, 2 * k, 2 * k);
                        else row(odd, 4 * k + 2, 2 * k, 2 * k + 2);
                    } else {
                        row(odd, 4 * k + 2, 2 * k, 2 * k);
                        if (k == 0 && top) row(even, 0, 0, 0);
                        else row(even, 4 * k, 2 * k - 2, 2 * k);
                    }
                }

                OutPutFormattingStruct o;
                o.rowSpacing = uint8_t(spacing);
                o.chromaOnOddRows = phase;
                o.atPictureTop = top, o.atPictureBottom = bottom;
                GuardedBuffer<uint8_t> out(want.size(), kFill);
                ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(
                                 reinterpret_cast<uint8_t*>(y.data()), reinterpret_cast<uint8_t*>(Cb(0)),
                                 reinterpret_cast<uint8_t*>(Cr(0)), out.data(), 0, n, &o));
                EXPECT_EQ(want, out.Copy()) << "phase " << phase << " top " << top << " bottom " << bottom
                                            << " lines " << n << " spacing " << spacing;
                EXPECT_TRUE(out.GuardsIntact());
            }
}

// With the correction, a chroma line serving two half-resolution rows is
// corrected once for each and the planes stay as they were.
TEST(OutputYuvUchar10BitIn, CorrectedReducedFourTwoZeroLeavesThePlanes) {
    CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn f;
    auto info = vog_test::OutputInfo(16, 8, 1, 1, 2);
    info.samplingMode = 256;
    info.dstRowBytes = 16;
    info.colorSpace = 4;
    info.colorConversion = 1;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    Planes10 p(16, 4, 500, 700);
    const Planes10 before = p;
    vog::BaseColorConversion ref;
    ref.SetParameters(&info);
    std::vector<uint16_t> y(16, 500), cb(8, 700), cr(8, 700);
    ASSERT_EQ(0, ref.PerformPlanarColorConversion_10Bit(y.data(), cb.data(), cr.data(), y.data(), cb.data(), cr.data()));
    GuardedBuffer<uint8_t> out(16 * 2, kFill);
    OutPutFormattingStruct o;
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), out.data(), 0, 2, &o));
    EXPECT_TRUE(p.y == before.y && p.cb == before.cb && p.cr == before.cr);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ((y[0] + 2) >> 2, out[16 * r]) << r;
        EXPECT_EQ((cb[0] + 2) >> 2, out[16 * r + 1]) << r;
        EXPECT_EQ((cr[0] + 2) >> 2, out[16 * r + 3]) << r;
    }
}

// Rec.601 buffers: each line is corrected before it is written, also 4:2:0
// lines wider than any fixed scratch would hold.
TEST(OutputYuvUchar10BitIn, CorrectedLinesAtAnyWidth) {
    for (uint32_t mode : {1u, 256u}) {
        const uint16_t W = 4000;
        CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn f;
        auto info = vog_test::OutputInfo(W, 4, 1, 1);
        info.samplingMode = mode;
        info.colorSpace = 4;
        info.colorConversion = 1;
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        Planes10 p(W, 8, 500, 700);
        vog::BaseColorConversion ref;
        ref.SetParameters(&info);
        std::vector<uint16_t> y(W, 500), cb(W / 2, 700), cr(W / 2, 700);
        ASSERT_EQ(0, ref.PerformPlanarColorConversion_10Bit(y.data(), cb.data(), cr.data(), y.data(), cb.data(), cr.data()));
        GuardedBuffer<uint8_t> out(size_t(2) * W * 4, kFill);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(p.Y(), p.Cb(), p.Cr(), out.data(), 0, 4, &o));
        EXPECT_TRUE(out.GuardsIntact());
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ((y[0] + 2) >> 2, out[size_t(r) * 2 * W]) << mode;
            EXPECT_EQ((cb[0] + 2) >> 2, out[size_t(r) * 2 * W + 1]) << mode;
            EXPECT_EQ((cr[W / 2 - 1] + 2) >> 2, out[size_t(r) * 2 * W + 2 * W - 1]) << mode;
        }
    }
}

// ------------------------------------------------------- RGB-coded streams

TEST(OutputYuvUcharRgbCoded, WorkedPixelPairs) {
    const struct {
        uint8_t r0, g0, b0, r1, g1, b1;
        uint32_t matrix;
        uint8_t y0, cb, y1, cr;
    } cases[] = {
        {235, 235, 235, 235, 235, 235, 0, 235, 128, 235, 128},
        {235, 235, 235, 235, 235, 235, 1, 235, 128, 235, 128},
        {16, 16, 16, 16, 16, 16, 0, 16, 128, 16, 128},
        {16, 16, 16, 16, 16, 16, 1, 16, 128, 16, 128},
        {235, 16, 16, 235, 16, 16, 0, 63, 102, 63, 240},
        {235, 16, 16, 235, 235, 235, 0, 63, 115, 235, 184},  // chroma: truncated mean of the pair
    };
    for (const auto& c : cases) {
        auto mb = vog_test::Macroblocks444(1, [&](int, int b, int, int col) -> uint16_t {
            const int comp = (b % 6) / 2;
            const bool odd = col % 2 == 1;
            const uint8_t v = comp == 0 ? (odd ? c.r1 : c.r0) : comp == 1 ? (odd ? c.g1 : c.g0) : (odd ? c.b1 : c.b0);
            return uint16_t(v << 6 | 0x3F);  // fraction bits are truncated
        });
        vog::CBaseDCTRGBOutputFormatter_YUV_UCHAR f;
        auto info = vog_test::OutputInfo(16, 16, 64);
        info.matrixSelector = c.matrix;
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        GuardedBuffer<uint8_t> out(32 * 16, kFill);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
        EXPECT_EQ((std::vector<uint8_t>{c.y0, c.cb, c.y1, c.cr}), std::vector<uint8_t>(out.data(), out.data() + 4));
        EXPECT_EQ(c.y1, out[15 * 32 + 30]);
        EXPECT_TRUE(out.GuardsIntact());
    }
    vog::CBaseDCTRGBOutputFormatter_YUV_UCHAR f;
    auto info = vog_test::OutputInfo(16, 16, 64);
    info.samplingMode = 2;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint16_t> mb(768, 0);
    std::vector<uint8_t> out(32 * 16, kFill);
    OutPutFormattingStruct o;
    EXPECT_EQ(3, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
    EXPECT_EQ(std::vector<uint8_t>(32 * 16, kFill), out);
    info.samplingMode = 1;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    EXPECT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 0, &o));
    EXPECT_EQ(std::vector<uint8_t>(32 * 16, kFill), out);
}

}  // namespace
