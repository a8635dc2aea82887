// The SIMD split 10-bit output family beyond what the conformance rows
// check: worked codes, the statuses, sampling mode 256, the 8-bit paths with
// their correction on wide lines and the failed allocation of the 4:2:0 row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitColor_simd.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptOutputFormatter_YUV_10Bit_2_8.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"

namespace simd_output_split10_test {

using namespace vog;
using Fmt = std::unique_ptr<CDCTOutputFormatter>;

// The 10-bit code of image byte i of a split row.
uint32_t CodeAt(const uint8_t* image, const uint8_t* plane, size_t i) {
    // The image byte holds the top eight bits of a code and the plane byte packs the low two bits
    // of four neighbouring image bytes, byte i at bits 2*(i%4). For example, image byte 1 with
    // plane byte 0x40 at i = 3 gives 1*4 + ((0x40 >> 6) & 3) = 5.
    return uint32_t(image[i]) * 4 + ((plane[i / 4] >> (2 * (i % 4))) & 3);
}

// Client planes of one frame: the low-bits plane of `lines` rows, then the
// image, sentinel-filled.
struct SplitClient {
    // The buffer holds a plane of lines * rowBytes / 4 bytes, then the image of lines * rowBytes
    // bytes, then 64 spare bytes, all set to 0xA5 so that any byte a formatter leaves alone can be
    // seen. For rowBytes 32 and 16 lines this is 128 + 512 + 64 = 704 bytes.
    SplitClient(size_t rowBytes, size_t lines) : pitch(rowBytes), rows(lines), bytes(lines * rowBytes * 5 / 4 + 64, 0xA5) {}
    // A plane row is a quarter of an image row, because each image byte takes two bits.
    uint8_t* Plane(size_t row = 0) { return bytes.data() + row * (pitch / 4); }
    // The image starts after the whole plane, so image rows do not share bytes with plane rows.
    uint8_t* Image(size_t row = 0) { return bytes.data() + rows * (pitch / 4) + row * pitch; }
    // Only the two destination pointers are set; the tests set any other fields on the returned
    // record themselves.
    OutPutFormattingStruct Record() {
        OutPutFormattingStruct o;
        o.lowBitsPlane = Plane(), o.highBitsImage = Image();
        return o;
    }
    size_t pitch, rows;
    std::vector<uint8_t> bytes;
};

// Creation can fail for some level and clip pairs. Parameters are set only on a formatter that
// exists, and status 0 is expected. A null result is passed back for the caller to deal with.
Fmt Make(CDCTOutputFormatter* (*create)(int, bool), int level, bool clip, const FormatterInfo_t& info) {
    Fmt f(create(level, clip));
    if (f != nullptr) {
        EXPECT_EQ(0, f->OutputDataFormatSetParameters(&info));
    }
    return f;
}

// Clipping is refused at level 0 and at level 5, while level 0 without clipping works. Levels 3
// and 4 with clipping pick the SSE2 and SSE4.1 clip instantiations.
TEST(SimdOutputSplit10, CreationFollowsLevelAndClip) {
    for (auto create : {createOptOutputFormatter_YUV_10Bit_2_8, createOptOutputFormatter_YUV_10Bit_2_8_10BitIn,
                        createOptDCTRGBOutputFormatter_YUV_10Bit_2_8}) {
        EXPECT_EQ(nullptr, Fmt(create(0, true)));
        EXPECT_EQ(nullptr, Fmt(create(5, true)));
        EXPECT_NE(nullptr, Fmt(create(0, false)));
    }
    Fmt a(createOptOutputFormatter_YUV_10Bit_2_8(3, true)), b(createOptOutputFormatter_YUV_10Bit_2_8(4, true));
    Fmt c(createOptOutputFormatter_YUV_10Bit_2_8_10BitIn(0, false));
    EXPECT_NE(nullptr, dynamic_cast<COptOutputFormatter_YUV_10Bit_2_8<kClipSSE2>*>(a.get()));
    EXPECT_NE(nullptr, dynamic_cast<COptOutputFormatter_YUV_10Bit_2_8<kClipSSE41>*>(b.get()));
    EXPECT_NE(nullptr, dynamic_cast<COptOutputFormatter_YUV_10Bit_2_8_10BitIn<kClipNone>*>(c.get()));
}

// Each status is checked against the bytes the client had before, so a call that fails must not
// write anything.
TEST(SimdOutputSplit10, StatusesOfTheMacroblockPaths) {
    for (auto create : {createOptOutputFormatter_YUV_10Bit_2_8, createOptDCTRGBOutputFormatter_YUV_10Bit_2_8}) {
        Fmt f(create(3, true));
        std::vector<uint16_t> mb(768, 8000);
        uint8_t* m = reinterpret_cast<uint8_t*>(mb.data());
        SplitClient client(32, 16);
        const std::vector<uint8_t> before = client.bytes;
        OutPutFormattingStruct o = client.Record();
        // Without parameters set, the call answers -1 before it looks at the pointers.
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromMBData(m, m, 0, 1, &o));
        auto info = vog_test::OutputInfo(16, 16);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        // A null source, destination or record each answers -2 once parameters are set.
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMBData(nullptr, m, 0, 1, &o));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMBData(m, nullptr, 0, 1, &o));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMBData(m, m, 0, 1, nullptr));
        EXPECT_EQ(-8, f->ExtractInterleavedDataFromMBData2(m, m, 16, &o));
        // A count of zero lines succeeds and writes nothing.
        EXPECT_EQ(0, f->ExtractInterleavedDataFromMBData(m, m, 0, 0, &o));
        EXPECT_EQ(before, client.bytes);
        // A reduced picture: the macroblock spans would not fit its buffer.
        for (uint32_t res : {2u, 4u}) {
            auto reduced = vog_test::OutputInfo(16, 16, 512, 1, res);
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&reduced));
            // A reduced picture answers 3 rather than a negative status, and the destination stays
            // untouched.
            EXPECT_EQ(3, f->ExtractInterleavedDataFromMBData(m, m, 0, 1, &o)) << res;
            EXPECT_EQ(before, client.bytes) << res;
        }
    }
}

// One macroblock, every sample s: the codes of each instantiation.
TEST(SimdOutputSplit10, MacroblockCodesOfEveryInstantiation) {
    // The 16-bit sample s becomes code s >> 4, and clipping limits that code to 4..1016. So 1000
    // gives 62, 16272 gives 1017 (clipped to 1016), and 0 gives 0 (clipped to 4).
    struct Case {
        uint16_t s;
        uint32_t unclamped, clamped;
    } cases[] = {{16383, 1023, 1016}, {0, 0, 4}, {1000, 62, 62}, {1015, 63, 63}, {1008, 63, 63}, {64, 4, 4},
                 {16271, 1016, 1016}, {16272, 1017, 1016}};
    // A fresh formatter is made for each level, clip flag and sample, so no state carries from one
    // case to the next.
    for (int level : vog_test::SimdLevels())
        for (bool clip : {false, true})
            for (const Case& c : cases) {
                auto info = vog_test::OutputInfo(16, 16);
                Fmt f = Make(createOptOutputFormatter_YUV_10Bit_2_8, level, clip, info);
                std::vector<uint16_t> mb(512, c.s);
                SplitClient client(32, 16);
                OutPutFormattingStruct o = client.Record();
                ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), client.Image(),
                                                                 0, 1, &o));
                // All 16 rows of the macroblock are checked, each with 16 pixels written as 32
                // bytes.
                for (size_t row = 0; row < 16; ++row)
                    for (size_t i = 0; i < 32; ++i)
                        ASSERT_EQ(clip ? c.clamped : c.unclamped, CodeAt(client.Image(row), client.Plane(row), i))
                            << "level " << level << " s " << c.s << " row " << row << " byte " << i;
                // Byte 32 of the last row lies past the image, so it must still hold the sentinel.
                EXPECT_EQ(0xA5, client.Image(15)[32]) << "past the line";
            }
}

// Order 2, all 32 codes of a line different: image bytes and plane bytes
// carry Cb0 Y0 Cr0 Y1 ... in that order.
TEST(SimdOutputSplit10, MacroblockLineInComponentOrder) {
    // Order 2 puts Cb first in each group of four bytes, unlike the Y0 Cb Y1 Cr order the default
    // tests expect.
    for (int level : vog_test::SimdLevels()) {
        auto info = vog_test::OutputInfo(16, 16, 1, 2);
        Fmt f = Make(createOptOutputFormatter_YUV_10Bit_2_8, level, false, info);
        auto mb = vog_test::Macroblocks422(1, [](int, int b, int, int c) {
            // Each code is b * 64 + 7c + 3. The low nibble below it is noise that the shift by
            // four must drop, and the test reads c as the column within the block.
            return uint16_t((b * 64 + c * 7 + 3) * 16 + (b + c) % 16);  // code b * 64 + 7c + 3
        });
        SplitClient client(32, 16);
        OutPutFormattingStruct o = client.Record();
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), client.Image(), 0, 1, &o));
        // Row 0: luma blocks 0 and 1, Cb block 4, Cr block 6.
        for (uint32_t p = 0; p < 8; ++p) {
            // Pair p takes columns 2p and 2p+1. Pairs 0 to 3 lie in luma block 0 and pairs 4 to 7
            // in block 1. For p = 5 this gives Y0 81, Y1 88, Cb 294 and Cr 422.
            const uint32_t y0 = p < 4 ? 14 * p + 3 : 64 + 14 * (p - 4) + 3;
            const uint32_t want[4] = {4 * 64 + 7 * p + 3, y0, 6 * 64 + 7 * p + 3, y0 + 7};
            for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(want[k], CodeAt(client.Image(), client.Plane(), 4 * p + k)) << p;
        }
    }
}

// RGB macroblocks are turned into split-layout YCbCr, and the checks are made on row 3, which
// shares the pixel pattern of every row.
TEST(SimdOutputSplit10, RgbCodedWorkedValues) {
    for (int level : vog_test::SimdLevels())
        for (bool clip : {false, true}) {
            auto info = vog_test::OutputInfo(16, 16, 64, 2);
            info.matrixSelector = 1;  // Rec.601
            Fmt f = Make(createOptDCTRGBOutputFormatter_YUV_10Bit_2_8, level, clip, info);
            // Pixel 0 pure red at full scale, pixel 1 grey 5000, the rest grey 9000.
            auto mb = vog_test::Macroblocks444(1, [](int, int b, int, int c) {
                // The sum b % 6 < 2 && b even holds only where b % 6 is 0, which here means blocks
                // 0 and 6.
                const bool red = b % 6 < 2 && b % 2 == 0;  // R blocks (upper 0, lower 6)
                // Pixel 0 has full-scale R and zero G and B, so it is pure red. In the red blocks,
                // pixel 1 still gets 5000.
                if (c == 0) return uint16_t(red ? 16383 : 0);
                return uint16_t(c == 1 ? 5000 : 9000);
            });
            SplitClient client(32, 16);
            OutPutFormattingStruct o = client.Record();
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), client.Image(),
                                                             0, 1, &o));
            // Row 3 is checked only to show that the result does not depend on the first row.
            const uint8_t* im = client.Image(3);
            const uint8_t* pl = client.Plane(3);
            // Cb Y0 Cr Y1 of pair 0: the chroma of the red pixel alone; Y =
            // 19595 (code 306), Cr 66282 limited to 65535 (1023) or 1016.
            EXPECT_EQ(306u, CodeAt(im, pl, 1));
            EXPECT_EQ(clip ? 1016u : 1023u, CodeAt(im, pl, 2));
            // A grey 5000 gives Y 20000 on the 16-bit scale, and the code is that value shifted
            // down six bits: 312.
            EXPECT_EQ(20000u / 64, CodeAt(im, pl, 3));  // grey: Y = 4s
            // Pair 1 grey: Cb = Cr = 32768 (code 512), Y = 36000 (562).
            EXPECT_EQ(512u, CodeAt(im, pl, 4));
            EXPECT_EQ(562u, CodeAt(im, pl, 5));
            EXPECT_EQ(512u, CodeAt(im, pl, 6));
        }
}

// ---- 10-bit planar lines ----------------------------------------------------

TEST(SimdOutputSplit10, TenBitWordsOfEveryInstantiation) {
    // The input is a 10-bit word. Unclipped output keeps only its low ten bits, so 1024 gives 0
    // and 65535 gives 1023. Clipping works on the whole word, so 1024 and 65535 both give 1016 and
    // 2 gives 4.
    struct Case {
        uint16_t v;
        uint32_t unclamped, clamped;
    } cases[] = {{1023, 1023, 1016}, {2, 2, 4}, {1024, 0, 1016}, {4, 4, 4}, {600, 600, 600}, {65535, 1023, 1016}};
    for (int level : vog_test::SimdLevels())
        for (bool clip : {false, true})
            for (const Case& c : cases) {
                const uint16_t W = 40;  // two groups and four pairs
                auto info = vog_test::OutputInfo(W, 16);
                Fmt f = Make(createOptOutputFormatter_YUV_10Bit_2_8_10BitIn, level, clip, info);
                std::vector<uint16_t> y(W, c.v), cb(W / 2, c.v), cr(W / 2, c.v);
                // An interleaved 4:2:2 row takes two bytes per pixel.
                SplitClient client(2 * W, 16);
                OutPutFormattingStruct o = client.Record();
                auto u8 = [](std::vector<uint16_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); };
                ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(u8(y), u8(cb), u8(cr), nullptr, 0, 1, &o));
                for (size_t i = 0; i < 2 * W; ++i)
                    ASSERT_EQ(clip ? c.clamped : c.unclamped, CodeAt(client.Image(), client.Plane(), i)) << c.v;
                // Byte 2W lies just past the row and must keep its sentinel.
                EXPECT_EQ(0xA5, client.Image()[2 * W]) << "past the line";
            }
}

// Cb 100 is split into image byte 25 and low bits 0, Cr 200 into 50 and 0, and Y 4 and 5 into 1
// with low bits 0 and 1. Only the fourth byte has nonzero low bits, at bits 6-7, so the plane byte
// is 0x40.
TEST(SimdOutputSplit10, TenBitOrderTwoWorkedPair) {
    auto info = vog_test::OutputInfo(16, 16, 1, 2);
    // All the values are inside 4..1016, so clipping at level 3 changes none of them.
    Fmt f = Make(createOptOutputFormatter_YUV_10Bit_2_8_10BitIn, 3, true, info);
    std::vector<uint16_t> y(16, 4), cb(8, 100), cr(8, 200);
    y[1] = 5;
    SplitClient client(32, 16);
    OutPutFormattingStruct o = client.Record();
    ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(reinterpret_cast<uint8_t*>(y.data()),
                                                         reinterpret_cast<uint8_t*>(cb.data()),
                                                         reinterpret_cast<uint8_t*>(cr.data()), nullptr, 0, 1, &o));
    EXPECT_EQ(std::vector<uint8_t>({25, 1, 50, 1}), std::vector<uint8_t>(client.Image(), client.Image() + 4));
    EXPECT_EQ(0x40, client.Plane()[0]);
}

TEST(SimdOutputSplit10, TenBitStatuses) {
    auto info = vog_test::OutputInfo(16, 16);
    Fmt f(createOptOutputFormatter_YUV_10Bit_2_8_10BitIn(3, true));
    std::vector<uint16_t> l(64, 500);
    uint8_t* p = reinterpret_cast<uint8_t*>(l.data());
    SplitClient client(32, 16);
    OutPutFormattingStruct o = client.Record();
    // Before parameters are set, the planar call answers -1, just as the macroblock call does.
    EXPECT_EQ(-1, f->ExtractInterleavedDataFromPlanarData(p, p, p, nullptr, 0, 1, &o));
    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
    EXPECT_EQ(-2, f->ExtractInterleavedDataFromPlanarData(p, nullptr, p, nullptr, 0, 1, &o));
    EXPECT_EQ(-2, f->ExtractInterleavedDataFromPlanarData(p, p, p, nullptr, 0, 1, nullptr));
    info.pictureStructure = 0;
    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
    // With pictureStructure 0, a count of two lines answers -3, while one line succeeds.
    EXPECT_EQ(-3, f->ExtractInterleavedDataFromPlanarData(p, p, p, nullptr, 0, 2, &o));
    EXPECT_EQ(0, f->ExtractInterleavedDataFromPlanarData(p, p, p, nullptr, 0, 1, &o));  // one line: a frame row
}

// Sampling mode 256: row r from luma line 2r, chroma line C(k) = line 2k of
// the chroma input, averaged first and corrected once, on a line wider than
// any fixed scratch.
TEST(SimdOutputSplit10, TenBitMode256AveragesThenCorrectsWideLines) {
    // A width of 4000 makes each output row 8000 bytes.
    const uint16_t W = 4000;
    for (bool phase : {false, true})
        for (bool convert : {false, true}) {
            auto info = vog_test::OutputInfo(W, 16);
            info.samplingMode = 256;
            info.colorConversion = convert ? 1 : 0;
            info.colorSpace = 4;
            Fmt f = Make(createOptOutputFormatter_YUV_10Bit_2_8_10BitIn, 3, false, info);
            std::mt19937 rng(vog_test::TestSeed());
            const unsigned long n = 4;
            // Chroma C(-1) .. C(2): lines -2 .. 4 of W / 2 words; luma 2n lines.
            std::vector<uint16_t> y(2 * n * W), cb(8 * W / 2), cr(8 * W / 2);
            for (auto* v : {&y, &cb, &cr})
                for (auto& x : *v) x = uint16_t(64 + rng() % 896);
            uint16_t* cb0 = cb.data() + 2 * (W / 2);
            uint16_t* cr0 = cr.data() + 2 * (W / 2);
            SplitClient client(2 * W, 16);
            OutPutFormattingStruct o = client.Record();
            // With chromaOnOddRows set, the chroma lines move up by one and output starts on row
            // 1.
            o.chromaOnOddRows = phase ? 1 : 0;
            o.rowSpacing = 1;
            ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(reinterpret_cast<uint8_t*>(y.data()),
                                                                 reinterpret_cast<uint8_t*>(cb0),
                                                                 reinterpret_cast<uint8_t*>(cr0), nullptr, 0, n, &o));
            // The expected line is built as the formatter is meant to build it: average the chroma
            // first, then apply the one conversion.
            OptColorConversion conv;
            conv.SetParameters(&info);
            for (uint32_t r = 0; r < n; ++r) {
                // The chroma lines of row r (phase 0: C(k), mean of C(k), C(k+1); phase set: shifted up).
                const long k = r / 2;
                long a = k, b = k;
                if (!phase && (r & 1)) b = k + 1;
                if (phase && !(r & 1)) a = k - 1;
                std::vector<uint16_t> ly(y.begin() + 2 * r * W, y.begin() + (2 * r + 1) * W), lb(W / 2), lr(W / 2);
                for (uint32_t i = 0; i < W / 2; ++i) {
                    // The mean rounds half up. When a equals b, (2x+1) >> 1 gives x back, so a
                    // single line passes through unchanged.
                    lb[i] = uint16_t((cb0[a * W + i] + cb0[b * W + i] + 1) >> 1);
                    lr[i] = uint16_t((cr0[a * W + i] + cr0[b * W + i] + 1) >> 1);
                }
                if (convert)
                    conv.PerformPlanarColorConversion_10Bit(ly.data(), lb.data(), lr.data(), ly.data(), lb.data(),
                                                            lr.data());
                const size_t row = r + (phase ? 1 : 0);
                for (uint32_t p = 0; p < W / 2; ++p) {
                    // The default order expected here is Y0 Cb Y1 Cr.
                    const uint32_t want[4] = {ly[2 * p], lb[p], ly[2 * p + 1], lr[p]};
                    for (uint32_t c = 0; c < 4; ++c)
                        ASSERT_EQ(want[c] & 0x3FF, CodeAt(client.Image(row), client.Plane(row), 4 * p + c))
                            << "row " << r << " pair " << p << " phase " << phase << " convert " << convert;
                }
            }
        }
}

// This allocator answers null to any request, so every line allocation fails.
void* FailingRealloc(void*, std::size_t) { return nullptr; }

TEST(SimdOutputSplit10, FailedRowAllocationAnswersMinus4WhereTheRowIsNeeded) {
    auto info = vog_test::OutputInfo(64, 16);
    Fmt f(createOptOutputFormatter_YUV_10Bit_2_8_10BitIn(3, true));
    // The hook is restored before the status is checked, so a failed expectation cannot leave
    // later tests with the failing allocator.
    const auto previous = CDCTOutputFormatter::SetLineReallocForTest(FailingRealloc);
    const int32_t configured = f->OutputDataFormatSetParameters(&info);
    CDCTOutputFormatter::SetLineReallocForTest(previous);
    // Setting parameters answers -4 when the row allocation fails, but the formatter is still kept
    // configured.
    EXPECT_EQ(-4, configured);
    std::vector<uint16_t> l(4 * 64, 500);
    uint8_t* p = reinterpret_cast<uint8_t*>(l.data());
    SplitClient client(128, 16);
    OutPutFormattingStruct o = client.Record();
    EXPECT_EQ(0, f->ExtractInterleavedDataFromPlanarData(p, p, p, nullptr, 0, 1, &o));  // mode 1 needs no row
    EXPECT_EQ(500u, CodeAt(client.Image(), client.Plane(), 0));
    info.samplingMode = 256;
    // The lambda restores the hook before ASSERT_EQ can leave the test.
    ASSERT_EQ(-4, [&] {
        CDCTOutputFormatter::SetLineReallocForTest(FailingRealloc);
        const int32_t s = f->OutputDataFormatSetParameters(&info);
        CDCTOutputFormatter::SetLineReallocForTest(previous);
        return s;
    }());
    const std::vector<uint8_t> before = client.bytes;
    // Sampling mode 256 needs the row that failed to allocate, so the call answers -4 and leaves
    // the client bytes unchanged.
    EXPECT_EQ(-4, f->ExtractInterleavedDataFromPlanarData(p, p, p, nullptr, 0, 2, &o));
    EXPECT_EQ(before, client.bytes);
}

// ---- 8-bit planes and semi-planar lines ----------------------------------------

struct Planes8 {
    // Luma line n starts at n * 32 * G and chroma line n at n * 16 * G. Two extra lines and one
    // extra group of space keep reads inside the vectors. For W = 34, G is 2 and y has (8 + 2) *
    // 32 * 3 = 960 bytes.
    Planes8(uint32_t width, uint32_t lines, uint32_t seed) : W(width), G(width >> 4) {
        std::mt19937 rng(seed);
        y.resize(size_t(lines + 2) * 32 * (G + 1));
        // Each chroma plane gets half the luma size plus 64 spare bytes.
        cb.resize(y.size() / 2 + 64), cr.resize(y.size() / 2 + 64);
        for (auto* v : {&y, &cb, &cr})
            for (auto& x : *v) x = uint8_t(rng());
    }
    uint32_t W, G;
    std::vector<uint8_t> y, cb, cr;
};

TEST(SimdOutputSplit10, EightBitPlanesIntoTheSplitLayout) {
    for (uint16_t W : {34, 64, 2, 40}) {
        auto info = vog_test::OutputInfo(W, 16, 1, 2);
        Fmt f = Make(createOptOutputFormatter_YUV_10Bit_2_8, 3, true, info);
        Planes8 pl(W, 8, vog_test::TestSeed());
        SplitClient client(2 * W, 16);
        OutPutFormattingStruct o = client.Record();
        o.rowSpacing = 2;
        ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(pl.y.data(), pl.cb.data(), pl.cr.data(), nullptr, 2, 3, &o));
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t n = 2 + k;  // absolute source line; destination rows 0, 2, 4
            const uint8_t* im = client.Image(2 * k);
            for (uint32_t p = 0; p < W / 2u; ++p) {
                // With order 2, each group of four bytes is Cb, Y0, Cr, Y1, and the 8-bit input is
                // copied unchanged.
                const uint8_t want[4] = {pl.cb[n * 16 * pl.G + p], pl.y[n * 32 * pl.G + 2 * p], pl.cr[n * 16 * pl.G + p],
                                         pl.y[n * 32 * pl.G + 2 * p + 1]};
                for (int c = 0; c < 4; ++c) ASSERT_EQ(want[c], im[4 * p + c]) << W << " line " << k << " pair " << p;
                // Eight-bit input has no low bits, so the plane bytes come out as zero.
                EXPECT_EQ(0, client.Plane(2 * k)[p]);
            }
            EXPECT_EQ(0xA5, im[2 * W]) << W;
            // Row spacing 2 skips the odd rows, so they keep their sentinels.
            EXPECT_EQ(0xA5, client.Image(2 * k + 1)[0]) << "row between lines";
        }
    }
}

TEST(SimdOutputSplit10, EightBitOddWidthRefusedBeforeAnyWrite) {
    // Odd widths answer -5 before any byte of the client is written.
    for (uint16_t W : {33, 31, 1001}) {
        auto info = vog_test::OutputInfo(W, 16);
        Fmt f = Make(createOptOutputFormatter_YUV_10Bit_2_8, 3, true, info);
        Planes8 pl(W, 4, 1);
        // The pitch has two more bytes than a row needs, so an even-width write would still fit.
        SplitClient client(2 * W + 2, 16);
        OutPutFormattingStruct o = client.Record();
        const std::vector<uint8_t> before = client.bytes;
        EXPECT_EQ(-5, f->ExtractInterleavedDataFromPlanarData(pl.y.data(), pl.cb.data(), pl.cr.data(), nullptr, 0, 2, &o));
        EXPECT_EQ(before, client.bytes) << W;
    }
}

// The Rec.709-to-Rec.601 correction, worked: (Y0 96, Cb 77, Cr 31) becomes (72, 88, 36).
TEST(SimdOutputSplit10, EightBitCorrectionWorkedPair) {
    // Parameters use order 1 with the correction from colour space 4.
    auto info = vog_test::OutputInfo(64, 16, 1, 1);
    info.colorConversion = 1;
    info.colorSpace = 4;
    Fmt f = Make(createOptOutputFormatter_YUV_10Bit_2_8, vog_test::SimdLevels().back(), true, info);
    // Every input sample has the same value, so all 32 pairs must give the same four bytes.
    std::vector<uint8_t> y(64 * 4, 96), cb(32 * 4, 77), cr(32 * 4, 31);
    SplitClient client(128, 16);
    OutPutFormattingStruct o = client.Record();
    ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), nullptr, 0, 1, &o));
    // With order 1 the bytes are Y0 Cb Y1 Cr, so the two lumas both become 72.
    for (uint32_t p = 0; p < 32; ++p)
        ASSERT_EQ(std::vector<uint8_t>({72, 88, 72, 36}),
                  std::vector<uint8_t>(client.Image() + 4 * p, client.Image() + 4 * p + 4)) << p;
}

// Sampling mode 256 of the 8-bit planes and of the semi-planar lines: the
// chroma line (or mean of two) each output line takes. Chroma line i holds
// the value 10 (i + 2) everywhere, so a mean of lines i and i+1 is
// 10 (i + 2) + 5.
TEST(SimdOutputSplit10, Mode256ChromaLines) {
    // Without perLine and phase, the lines take C(0), the mean of C(0) and C(1), C(1), then the
    // mean of C(1) and C(2), which gives 20, 25, 30 and 35. With bottom set, the last line takes
    // C(1) alone, so 30. With n = 3 only two lines are written, and with n = 1 none. Phase with
    // top set gives 20 in place of the mean of C(-1) and C(0), which would be 15.
    struct Case {
        bool perLine, phase, top, bottom;
        unsigned long n;
        std::vector<int> want;  // Cb of each written line (x10 for a line, +5 for a mean); -1 untouched
    } cases[] = {
        {false, false, false, false, 4, {20, 25, 30, 35}},
        {false, false, false, true, 4, {20, 25, 30, 30}},
        {false, false, false, false, 3, {20, 25, -1}},
        {false, true, false, false, 4, {15, 20, 25, 30}},
        {false, true, true, false, 4, {20, 20, 25, 30}},
        {true, false, false, false, 3, {20, 30, 40}},
        {true, true, false, false, 4, {15, 25, 35, 45}},
        {true, true, false, true, 4, {15, 25, 35, 40}},
        {false, false, false, false, 1, {-1}},
    };
    const uint16_t W = 64;
    for (bool semi : {false, true})
        for (const Case& c : cases) {
            auto info = vog_test::OutputInfo(W, 16, 1, 2);
            info.samplingMode = 256;
            info.dstRowBytes = 2 * W;
            Fmt f = Make(createOptOutputFormatter_YUV_10Bit_2_8, 3, true, info);
            const uint32_t G = W >> 4;
            // For W = 64, G is 4. The semi-planar pitch is then 64 or 128 bytes, and the planar
            // pitch 32 or 64. The expected values hold only if the formatter steps through chroma
            // lines by this pitch.
            const size_t chromaPitch = semi ? (c.perLine ? 16 * G : 32 * G) : (c.perLine ? 16 * (W >> 5) : 16 * G);
            std::vector<uint8_t> y(32 * G * 8, 50), chroma(chromaPitch * 12), cr(chromaPitch * 12);
            for (size_t i = 0; i < chroma.size(); ++i) {
                // The line holds 10 (line + 2), so C(-1) holds 10 and C(0) holds 20.
                const int line = int(i / chromaPitch) - 1;  // the first line is C(-1)
                chroma[i] = uint8_t(10 * (line + 2));
                cr[i] = uint8_t(200);
            }
            std::vector<uint8_t> out(2 * W * 6, 0xA5);
            OutPutFormattingStruct o;
            o.chromaEveryRow = c.perLine ? 1 : 0;
            o.chromaOnOddRows = c.phase ? 1 : 0;
            o.atPictureTop = c.top ? 1 : 0;
            o.atPictureBottom = c.bottom ? 1 : 0;
            o.rowSpacing = 1;
            // c0 starts one pitch in, so C(-1) lies readable just before it.
            uint8_t* c0 = chroma.data() + chromaPitch;
            const int32_t s = semi ? f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c0, out.data(), 0, c.n, &o)
                                   : f->ExtractInterleavedDataFromPlanarData(y.data(), c0, cr.data() + chromaPitch,
                                                                             out.data(), 0, c.n, &o);
            ASSERT_EQ(0, s);
            for (size_t r = 0; r < c.want.size(); ++r) {
                const uint8_t* line = out.data() + r * 2 * W;
                if (c.want[r] < 0) {
                    EXPECT_EQ(0xA5, line[0]) << "semi " << semi << " case n " << c.n << " line " << r;
                    continue;
                }
                EXPECT_EQ(c.want[r], line[0]) << "semi " << semi << " n " << c.n << " perLine " << c.perLine
                                              << " phase " << c.phase << " line " << r;
                // With order 2, byte 1 is Y0, and every luma sample here is 50.
                EXPECT_EQ(50, line[1]);
                // Semi-planar: Cb and Cr alternate in the chroma line (both the test value here).
                EXPECT_EQ(semi ? c.want[r] : 200, line[2]);
            }
        }
}

// Semi-planar lines with the correction on a line wider than any fixed
// scratch: every pair corrected as the scalar formula says.
TEST(SimdOutputSplit10, SemiPlanarCorrectionOnWideLines) {
    // Colour spaces 4 and 8 are each checked against the scalar correction, over 2000 pairs per
    // line.
    const uint16_t W = 4000;
    for (uint32_t space : {4u, 8u}) {
        auto info = vog_test::OutputInfo(W, 16, 1, 1);
        info.colorConversion = 1;
        info.colorSpace = space;
        info.dstRowBytes = 2 * W;
        Fmt f = Make(createOptOutputFormatter_YUV_10Bit_2_8, 3, true, info);
        std::mt19937 rng(vog_test::TestSeed());
        std::vector<uint8_t> y(2 * W * 2), c(2 * W * 2), out(2 * W * 2 + 64, 0xA5);
        for (auto* v : {&y, &c})
            for (auto& x : *v) x = uint8_t(rng() % 8 == 0 ? (rng() % 2 ? 0 : 255) : rng());
        OutPutFormattingStruct o;
        o.rowSpacing = 1;
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), out.data(), 0, 2, &o));
        for (uint32_t line = 0; line < 2; ++line)
            for (uint32_t p = 0; p < W / 2u; ++p) {
                const uint8_t* yl = y.data() + line * 2 * W;  // plane pitch 32 x (W / 16)
                const uint8_t* cl = c.data() + line * 2 * W;
                // The correction depends only on the Cb and Cr of the pair. Its dY is taken from
                // both lumas, and dCb and dCr are added to the chroma bytes.
                const auto k = outkit::Correction8For(space, cl[2 * p], cl[2 * p + 1]);
                const uint8_t want[4] = {outkit::Clamp255(yl[2 * p] - k.dY), outkit::Clamp255(cl[2 * p] + k.dCb),
                                         outkit::Clamp255(yl[2 * p + 1] - k.dY),
                                         outkit::Clamp255(cl[2 * p + 1] + k.dCr)};
                for (int i = 0; i < 4; ++i)
                    ASSERT_EQ(want[i], out[line * 2 * W + 4 * p + i]) << "space " << space << " pair " << p;
            }
        // Byte 4W lies just past the two written lines, so it must still hold the sentinel.
        EXPECT_EQ(0xA5, out[4 * W]);
    }
}

}  // namespace
