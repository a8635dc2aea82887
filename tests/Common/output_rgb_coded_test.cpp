// Reference output of RGB-coded streams: 12-block macroblocks of red, green
// and blue into three- and four-component client pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_SHORT.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_10_6.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTRGBOutputFormatter_RGB.h"
#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/OutputRgbTestSupport.h"

namespace output_rgb_coded_test {

using namespace vog;
using namespace rgb_test;

// Maps each layout to its reference RGB-coded formatter; the default branch builds the 2.14 class
// for Ushort2_14 and for any other value.
std::unique_ptr<CDCTOutputFormatter> Make(Layout l) {
    switch (l) {
        case Layout::Short: return std::make_unique<CBaseDCTRGBOutputFormatter_RGB_SHORT>();
        case Layout::Uchar: return std::make_unique<CBaseDCTRGBOutputFormatter_RGB_UCHAR>();
        case Layout::Ushort10_6: return std::make_unique<CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6>();
        default: return std::make_unique<CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14>();
    }
}

// 12-block macroblocks: component c's top blocks are 2c and 2c + 1, its
// bottom blocks 6 + 2c and 7 + 2c.
struct Macroblocks {
    // Raw 14-bit samples, 768 per macroblock: twelve 8x8 blocks of 64 samples.
    std::vector<uint16_t> s;
    // Every sample starts at zero, so a component a test leaves unset reads as black.
    explicit Macroblocks(std::size_t n) : s(768 * n, 0) {}
    uint16_t& At(std::size_t m, int c, int line, int x) {
        const int block = (line < 8 ? 2 * c : 6 + 2 * c) + x / 8;
        // at() throws on an index past the buffer, so a wrong block formula fails loudly instead
        // of reading another macroblock.
        return s.at(768 * m + 64 * block + 8 * (line % 8) + x % 8);
    }
    // The formatter takes the samples as bytes in host order, two bytes per sample.
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(s.data()); }
};

// A decoded sample in the client layout, as the layouts define it.
int32_t Component(Layout l, uint32_t s) {
    // c is the 14-bit sample rounded to a 10-bit code and capped at 1023: 16376 gives (16376 + 8)
    // >> 4 = 1024, capped to 1023, so 12-bit white stays white.
    const uint32_t c = std::min((s + 8) >> 4, 1023u);
    switch (l) {
        // The signed 16-bit layout skips the 10-bit step: it caps the sample at 16320 and appends
        // its top bits, so 16320 gives 65280 + 255 = 65535 and 1024 gives 4096 + 16 = 4112.
        case Layout::Short: {
            const uint32_t t = std::min(s, 16320u);
            return int32_t(4 * t + (t >> 6));
        }
        // Eight bits round the code by (c + 2) >> 2 and never go below 1, so sample 0 gives 1 and
        // sample 1024 (code 64) gives 16.
        case Layout::Uchar: return std::clamp(int32_t((c + 2) >> 2), 1, 255);
        // 10.6 puts the code in the top ten bits, so code 1023 gives 65472.
        case Layout::Ushort10_6: return int32_t(c << 6);
        // 2.14 uses the shared Encode10 mapping, which goes below zero for low codes (code 0 gives
        // -1198).
        default: return Encode10(l, int32_t(c));
    }
}
// Full-scale alpha per layout: 255 for eight bits, 16384 for 2.14 and 65535 for the signed 16-bit
// and 10.6 layouts.
int32_t Alpha(Layout l) { return l == Layout::Uchar ? 255 : l == Layout::Ushort2_14 ? 16384 : 65535; }

// The last argument is 2 for orders 64 and 128 and 4 for orders 4 and 8, the pairings the refusal
// test accepts ({64, 2} and {8, 4} return 0, {64, 4} returns 3).
FormatterInfo_t Coded(uint16_t width, uint16_t lines, uint32_t order, uint32_t structure = 64, uint32_t res = 1) {
    return Description(width, lines, structure, order, res, 1, order == 64 || order == 128 ? 2 : 4);
}

// For each sample value, checks the model against the table, then runs one 16x16 macroblock
// through every layout's formatter with that sample as red.
TEST(OutputRgbCoded, ComponentValuesIncludingTwelveBitWhite) {
    struct Case {
        uint32_t sample;
        // Columns follow the order of kLayouts and are indexed by li below.
        int32_t expect[4];  // SHORT, UCHAR, 10.6, 2.14
    } cases[] = {
        {16368, {65535, 255, 65472, 17936}}, {0, {0, 1, 0, -1198}},
        {16320, {65535, 255, 65280, 17880}}, {1024, {4112, 16, 4096, -1}},
        // 12-bit white rounds past code 1023; it must not wrap to black.
        {16376, {65535, 255, 65472, 17936}}, {16380, {65535, 255, 65472, 17936}},
        {16383, {65535, 255, 65472, 17936}}, {15040, {60395, 235, 60160, 16383}},
    };
    for (const Case& k : cases) {
        for (int li = 0; li < 4; ++li) {
            const Layout l = kLayouts[li];
            // The model is checked on its own so a wrong table row is told apart from a wrong
            // formatter.
            EXPECT_EQ(k.expect[li], Component(l, k.sample)) << Name(l) << " model " << k.sample;
            auto f = Make(l);
            // Order 4 writes four samples per pixel: alpha first, then red, green and blue.
            FormatterInfo_t d = Coded(16, 16, 4);
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
            Macroblocks mb(1);
            // Red carries the case's sample, green black and blue 16368, so each colour slot
            // expects a different value and a swapped slot shows.
            for (int line = 0; line < 16; ++line)
                for (int x = 0; x < 16; ++x) {
                    mb.At(0, 0, line, x) = uint16_t(k.sample);
                    mb.At(0, 1, line, x) = 0;
                    mb.At(0, 2, line, x) = 16368;
                }
            Client c(16 * 16 * 4 * Bytes(l));
            OutPutFormattingStruct o;
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(mb.bytes(), c.data(), 0, 1, &o));
            const unsigned b = Bytes(l);
            // Pixel 0 starts at byte 0, and each sample is b bytes wide.
            EXPECT_EQ(Alpha(l), c.Sample(l, 0)) << Name(l);
            EXPECT_EQ(k.expect[li], c.Sample(l, b)) << Name(l) << " sample " << k.sample;
            EXPECT_EQ(Component(l, 0), c.Sample(l, 2 * b)) << Name(l);
            EXPECT_EQ(Component(l, 16368), c.Sample(l, 3 * b)) << Name(l);
        }
    }
}

// Every order, picture structure and resolution: each pixel takes its own
// samples of the three components from the right blocks; rows stop at the
// picture width; nothing else of the client buffer changes.
TEST(OutputRgbCoded, OrdersStructuresAndResolutionsPlaceEveryPixel) {
    // one sets onePicture; beyond sets paddingLines, the number of the last macroblock row's lines
    // that lie outside the picture.
    struct Case {
        uint32_t structure, res, one;
        uint16_t beyond;
    } cases[] = {
        {64, 1, 1, 0}, {1, 1, 0, 0}, {4, 1, 1, 0}, {8, 1, 1, 0}, {16, 1, 1, 0}, {32, 1, 0, 0},
        {64, 1, 1, 4},  // partial last row: 8 lines of the top blocks, 4 of the bottom
        {512, 2, 1, 0}, {1024, 4, 1, 0},
    };
    // Seeded from the test support so a failing run can be repeated.
    std::mt19937 rng(vog_test::TestSeed());
    for (Layout l : kLayouts) {
        // Orders 64 and 128 write three samples per pixel, orders 4 and 8 write four with alpha.
        for (uint32_t order : {64u, 128u, 4u, 8u}) {
            for (const Case& k : cases) {
                // The width ends 3 full-resolution pixels short of the second macroblock: res 1
                // gives 29 pixels, res 2 gives 26 / 2 = 13 and res 4 gives 20 / 4 = 5.
                const std::size_t n = 2, width = 16 * n - 3 * k.res;  // ends inside the last macroblock
                const std::size_t pixels = width / k.res, spp = order == 64 || order == 128 ? 3 : 4;
                // The 16 extra bytes per row are padding that must stay untouched.
                const std::size_t lines = 32, rowBytes = pixels * spp * Bytes(l) + 16;
                FormatterInfo_t d = Coded(uint16_t(width), uint16_t(lines), order, k.structure, k.res);
                d.onePicture = k.one;
                d.dstRowBytes = uint32_t(rowBytes);
                d.paddingLines = k.beyond;
                auto f = Make(l);
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
                Macroblocks mb(n);
                for (auto& v : mb.s) v = uint16_t(rng() % 16384);
                Client c(rowBytes * lines);
                OutPutFormattingStruct o;
                o.lastRowPartial = k.beyond != 0;
                ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(mb.bytes(), c.data(), 0, n, &o));

                // Client row and macroblock source line of each output line.
                struct Place {
                    std::size_t row;
                    int line;  // full-resolution macroblock line whose samples it takes
                };
                std::vector<Place> places;
                // With 4 lines beyond the picture, 12 source lines remain: 8 from the top blocks
                // and 4 from the bottom ones.
                const int visible = 16 - k.beyond;
                for (int line = 0; line < visible; ++line) {
                    // Structure 1 fills every other client row; 4 puts even lines in the first
                    // half of the buffer and odd lines from row lines / 2 on; 8 swaps the halves;
                    // 16 keeps only even lines; the rest map each line to its own row.
                    switch (k.structure) {
                        case 1: places.push_back({std::size_t(2 * line), line}); break;
                        case 4: places.push_back({(line % 2) * lines / 2 + line / 2, line}); break;
                        case 8: places.push_back({(1 - line % 2) * lines / 2 + line / 2, line}); break;
                        case 16: if (line % 2 == 0) places.push_back({std::size_t(line / 2), line}); break;
                        default: places.push_back({std::size_t(line), line}); break;
                    }
                }
                const std::string where = std::string(Name(l)) + " order " + std::to_string(order) +
                                          " structure " + std::to_string(k.structure);
                const unsigned b = Bytes(l);
                const bool reduced = k.res != 1;
                // Reduced resolutions ignore places and expect 16 / res rows: 8 at half and 4 at
                // quarter resolution.
                const std::size_t rows = reduced ? 16 / k.res : places.size();
                for (std::size_t i = 0; i < rows; ++i) {
                    for (std::size_t x = 0; x < pixels; ++x) {
                        // Each macroblock covers 16 / res output pixels, so x splits into
                        // macroblock m and column xi inside it.
                        const std::size_t m = x / (16 / k.res), xi = x % (16 / k.res);
                        std::size_t row;
                        auto sample = [&](int comp) -> uint32_t {
                            if (!reduced) return mb.At(m, comp, places[i].line, int(xi));
                            // Reduced blocks hold rows of 8 / res samples from their start.
                            const int per = 8 / int(k.res), half = int(rows) / 2;
                            const int top = int(i) < half, r = int(i) % half;
                            const int block = (top ? 2 * comp : 6 + 2 * comp) + int(xi) / per;
                            return mb.s[768 * m + 64 * block + r * per + int(xi) % per];
                        };
                        row = reduced ? i : places[i].row;
                        // A pixel is spp samples of b bytes, and rows lie rowBytes apart, padding
                        // included.
                        const std::size_t at = row * rowBytes + x * spp * b;
                        const uint32_t red = sample(0), green = sample(1), blue = sample(2);
                        // Orders 64 and 4 put red before blue; orders 128 and 8 put blue first.
                        const bool rgbFirst = order == 64 || order == 4;
                        // Order 4 keeps alpha in slot 0, so its colours start one slot later;
                        // order 8 has alpha in slot 3.
                        const std::size_t base = order == 4 ? 1 : 0;
                        if (spp == 4) {
                            EXPECT_EQ(Alpha(l), c.Sample(l, at + (order == 4 ? 0 : 3) * b)) << where;
                        }
                        EXPECT_EQ(Component(l, rgbFirst ? red : blue), c.Sample(l, at + base * b)) << where << " row " << row << " x " << x;
                        EXPECT_EQ(Component(l, green), c.Sample(l, at + (base + 1) * b)) << where;
                        EXPECT_EQ(Component(l, rgbFirst ? blue : red), c.Sample(l, at + (base + 2) * b)) << where;
                        // Marks this pixel's bytes as checked, so the Untouched check at the end
                        // covers only the padding and the rows left unwritten.
                        c.Expect(at, spp * b);
                        // Stops at the first failure so one misplaced row does not report every
                        // pixel after it.
                        if (HasFailure()) return;
                    }
                }
                EXPECT_TRUE(c.Untouched()) << where;
            }
        }
    }
}

// Checks status codes before and after parameters are set, which order and mode pairs are refused,
// and the entry points this family does not serve.
TEST(OutputRgbCoded, RefusedOrdersModesAndStubs) {
    for (Layout l : kLayouts) {
        auto f = Make(l);
        Macroblocks mb(1);
        OutPutFormattingStruct o;
        Client c(16 * 16 * 8);
        // A formatter with no parameters set returns -1.
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromMBData(nullptr, nullptr, 0, 1, &o));
        const struct {
            uint32_t order, mode;
            int32_t status;
        } cases[] = {{2, 4, 3}, {1, 2, 3}, {4, 2, 3}, {64, 4, 3}, {8, 1, 3}, {64, 2, 0}, {8, 4, 0}};
        for (const auto& k : cases) {
            FormatterInfo_t d = Description(16, 16, 64, k.order, 1, 1, k.mode);
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&d));
            Client fresh(16 * 16 * 8);
            // Refused pairs get one macroblock and accepted ones get none, so the fresh buffer
            // must stay unchanged in every case.
            EXPECT_EQ(k.status, f->ExtractInterleavedDataFromMBData(mb.bytes(), fresh.data(), 0, k.status ? 1 : 0, &o))
                << Name(l) << " order " << k.order << " mode " << k.mode;
            EXPECT_TRUE(fresh.Untouched());
        }
        // Once parameters are set, a null source or destination gives -2.
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMBData(nullptr, c.data(), 0, 1, &o));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMBData(mb.bytes(), nullptr, 0, 1, &o));
        EXPECT_EQ(-8, f->ExtractInterleavedDataFromMBData2(mb.bytes(), c.data(), 16, &o));
        // The planar entry points return 3, and the final Untouched check shows they write
        // nothing.
        EXPECT_EQ(3, f->ExtractPlanarDataFromMBData(mb.bytes(), c.data(), 0, 1, &o));
        EXPECT_EQ(3, f->ExtractInterleavedDataFromPlanarData(mb.bytes(), mb.bytes(), mb.bytes(), c.data(), 0, 1, &o));
        // The mixed planar call returns 0 for the signed 16-bit and 8-bit layouts and 3 for 10.6
        // and 2.14.
        const int32_t mixed = l == Layout::Short || l == Layout::Uchar ? 0 : 3;
        EXPECT_EQ(mixed, f->ExtractInterleavedDataFromMixedPlanarData(mb.bytes(), mb.bytes(), c.data(), 0, 1, &o));
        EXPECT_TRUE(c.Untouched());
    }
}

// With compressed RGB set, the factory must build the reference class in baseline mode and the
// SIMD class otherwise.
TEST(OutputRgbCoded, FactoryBuildsTheClassesForRgbCodedStreams) {
    Factory f;
    f.SetCompressedRGB(1);
    // Baseline factories build the reference classes; the others the SIMD
    // classes of each layout that has one (clamped, level 4 here).
    const struct {
        uint32_t type;
        const std::type_info& base;
        const std::type_info& opt;
    } cases[] = {
        {DF_COMPONENT_8BIT, typeid(CBaseDCTRGBOutputFormatter_RGB_UCHAR), typeid(COptDCTRGBOutputFormatter_RGB_UCHAR<true>)},
        {DF_COMPONENT_16BIT_10_6, typeid(CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6),
         typeid(COptDCTRGBOutputFormatter_RGB_USHORT_10_6<kClipSSE41>)},
        {DF_COMPONENT_S2_14, typeid(CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14),
         typeid(COptDCTRGBOutputFormatter_RGB_USHORT_2_14<kClipSSE41>)},
        {DF_COMPONENT_S16, typeid(CBaseDCTRGBOutputFormatter_RGB_SHORT),
         typeid(COptDCTRGBOutputFormatter_RGB_SHORT<kClipSSE41>)},
    };
    // The same factory is used with baseline 1 first, then 0.
    for (_zelBool baseline : {1, 0}) {
        f.SetBaseline(baseline);
        for (const auto& k : cases) {
            std::unique_ptr<CDCTOutputFormatter> o(f.NewCDCTOutputFormatter(
                DF_ComponentType_t(k.type), DF_RES_FULL, 0, DF_COLORSPACE_RGB, ColorVolume(1), 4));
            ASSERT_NE(nullptr, o) << k.type << " baseline " << baseline;
            const CDCTOutputFormatter& made = *o;
            // typeid of the dereferenced pointer gives the dynamic class, so only the exact class
            // matches.
            EXPECT_TRUE(typeid(made) == (baseline ? k.base : k.opt)) << k.type;
        }
    }
}

}  // namespace
