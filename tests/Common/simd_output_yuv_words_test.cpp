// SIMD output into 16-bit YCbCr words (10.6, 12.4, signed 2.14 4:2:2 and
// 4:4:4): creation, worked values, narrow widths against the conformance
// models, and the faults of the classic forms that these classes mend
// (wrapping 2.14 tails, aligned stores, writes past the line, fixed
// scratch, odd widths written before being refused). The sweep over shapes
// and levels is the conformance test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/OutputTestUtil.h"
#include "Common/conformance/conformance_registry.h"
#include "support/TestSupport.h"

namespace simd_output_yuv_words_test {

using namespace vog;
using vog_test::GuardedBuffer;

// Tests build a formatter through one of the factory functions typed as Create, configure it with
// a FormatterInfo_t through Make, push macroblock rows or planar lines through one of its entries,
// and read the result back as little-endian 16-bit words with WordAt. Output buffers are first
// filled with kFill so untouched bytes stay recognisable, and GuardedBuffer reports any store
// outside its range. Variants supplies the level and clamp pairs most tests loop over, and Row422
// or vog_test::Macroblocks422 supply the input samples. The last test compares whole output
// buffers, padding included, with the conformance registry's models.
constexpr uint8_t kFill = 0x5A;
using Create = CDCTOutputFormatter* (*)(int, bool);

// Every level the processor runs, with the clamp variants it builds there.
struct Variant {
    // Passed as the factory's first argument.
    int level;
    // Passed as the factory's second argument; the tests use it to choose between the clamped and
    // unclamped expected words.
    bool clip;
};
// Yields one clamped variant for each level vog_test::SimdLevels() lists, then a single unclamped
// variant at level 3.
std::vector<Variant> Variants() {
    std::vector<Variant> v;
    for (int level : vog_test::SimdLevels()) v.push_back({level, true});
    v.push_back({3, false});
    return v;
}

// Returns null without configuring when the factory refuses the variant. The configuration result
// is checked with EXPECT_EQ, so a nonzero answer is reported but the test keeps going with the
// object.
std::unique_ptr<CDCTOutputFormatter> Make(Create create, const Variant& v, FormatterInfo_t& info) {
    std::unique_ptr<CDCTOutputFormatter> f(create(v.level, v.clip));
    if (f != nullptr) {
        EXPECT_EQ(0, f->OutputDataFormatSetParameters(&info));
    }
    return f;
}

// Assembles the word from bytes 2i (low) and 2i+1 (high), so the result does not depend on host
// byte order; bytes 0x00, 0xFE give 0xFE00.
uint16_t WordAt(const uint8_t* p, size_t i) { return uint16_t(p[2 * i] | p[2 * i + 1] << 8); }

// One macroblock row of constant samples per component: luma, Cb, Cr.
std::vector<uint16_t> Row422(uint32_t mbCount, uint16_t y, uint16_t cb, uint16_t cr) {
    // The generator's second argument is the block index: blocks 0 to 3 take y, blocks 4 and 5
    // take cb, and every later block takes cr.
    return vog_test::Macroblocks422(mbCount, [&](int, int b, int, int) { return b < 4 ? y : b < 6 ? cb : cr; });
}

TEST(SimdOutputYuvWords, CreationByLevelAndClamp) {
    const Create cc[] = {createOptDCTOutputFormatterYUV_USHORT_10_6, createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn,
                         createOptDCTRGBOutputFormatter_YUV_USHORT_10_6, createOptDCTOutputFormatterYUV_USHORT_12_4,
                         createOptDCTOutputFormatterYUV_USHORT_2_14, createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn,
                         createOptDCTOutputFormatter_YUV444_USHORT_2_14};
    for (Create c : cc) {
        // Among the levels tried, clamped objects exist only at levels 3 and 4, while unclamped
        // ones are also made at level 0. The unique_ptr frees any object that is returned.
        for (int level : {0, 2, 5}) EXPECT_EQ(nullptr, std::unique_ptr<CDCTOutputFormatter>(c(level, true)));
        for (int level : {0, 3, 4}) EXPECT_NE(nullptr, std::unique_ptr<CDCTOutputFormatter>(c(level, false)));
        for (int level : {3, 4}) EXPECT_NE(nullptr, std::unique_ptr<CDCTOutputFormatter>(c(level, true)));
    }
    // The RGB-coded 2.14 class ignores the level.
    for (int level : {0, 2, 3, 4})
        for (bool clip : {false, true})
            EXPECT_NE(nullptr, std::unique_ptr<CDCTOutputFormatter>(createOptDCTRGBOutputFormatter_YUV_USHORT_2_14(level, clip)));
    // Unconfigured objects answer -1 to both macroblock entries.
    std::unique_ptr<CDCTOutputFormatter> f(createOptDCTOutputFormatterYUV_USHORT_12_4(3, true));
    std::vector<uint16_t> mb = Row422(1, 0, 0, 0);
    // 64 bytes is one line at width 16, with 4 bytes per pixel.
    uint8_t out[64];
    OutPutFormattingStruct o;
    EXPECT_EQ(-1, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out, 0, 1, &o));
    EXPECT_EQ(-1, f->ExtractInterleavedDataFromMBData2(reinterpret_cast<uint8_t*>(mb.data()), out, 16, &o));
}

// Words of a pixel pair (samples y0 = y1 = y, Cb, Cr) on both macroblock
// entries: whole macroblocks (width 16) and a width's last pair (width 18).
struct PairCase {
    Create create;
    // Copied into info.blackLevel, info.whiteLevel and info.chromaExcursion before configuration.
    uint16_t black, white, chroma;
    // 14-bit input samples (0 to 16383) for luma, Cb and Cr.
    uint16_t y, cb, cr;
    uint16_t clamped[3], unclamped[3];      // Y, Cb, Cr words of whole macroblocks
    uint16_t tailClamped[3], tailUnclamped[3];  // ... of the last pair of width 18
};

TEST(SimdOutputYuvWords, WorkedWordsOnBothEntries) {
    // Turns a signed value into its two's-complement word, so -8192 becomes 0xE000 and -32768
    // becomes 0x8000.
    const auto I = [](int v) { return uint16_t(int16_t(v)); };
    // In the first case, unclamped 14-bit 16368 keeps its top ten bits, 1023, and gives 0xFFC0.
    // The clamped variants stop at 0xFE00 above and 0x0100 below. A Cb sample of 0 shows the low
    // clamp, and 8192 gives 0x8000 both ways.
    const PairCase cases[] = {
        // 10.6: 10-bit 1023 and 0; 8-bit 128.
        {createOptDCTOutputFormatterYUV_USHORT_10_6, 16, 235, 112, 16368, 0, 8192, {0xFE00, 0x0100, 0x8000},
         {0xFFC0, 0x0000, 0x8000}, {0xFE00, 0x0100, 0x8000}, {0xFFC0, 0x0000, 0x8000}},
        // 12.4: 12-bit 4095 and 0, 2048.
        {createOptDCTOutputFormatterYUV_USHORT_12_4, 16, 235, 112, 16380, 0, 8192, {0xFE00, 0x0100, 0x8000},
         {0xFFF0, 0x0000, 0x8000}, {0xFE00, 0x0100, 0x8000}, {0xFFF0, 0x0000, 0x8000}},
        // 12.4 tail rounding: 14-bit 16382 rounds to 4096, kept at 4095.
        {createOptDCTOutputFormatterYUV_USHORT_12_4, 16, 235, 112, 16382, 16381, 2, {0xFE00, 0xFE00, 0x0100},
         {0xFFF8, 0xFFF4, 0x0008}, {0xFE00, 0xFE00, 0x0100}, {0xFFF0, 0xFFF0, 0x0010}},
        // 2.14 at the default levels: white and the extremes.
        {createOptDCTOutputFormatterYUV_USHORT_2_14, 16, 235, 112, 15040, 15360, 1024, {16384, 8192, I(-8192)},
         {16384, 8192, I(-8192)}, {16384, 8192, I(-8192)}, {16384, 8192, I(-8192)}},
        {createOptDCTOutputFormatterYUV_USHORT_2_14, 16, 235, 112, 16383, 0, 16383, {17805, I(-9289), 9216},
         {17954, I(-9362), 9361}, {17805, I(-9289), 9216}, {17954, I(-9362), 9361}},
        // Full range: 14-bit 16320 (code 255) is 1.0 unclamped.
        {createOptDCTOutputFormatterYUV_USHORT_2_14, 0, 255, 128, 16320, 8192, 8292, {16320, 0, 100},
         {16384, 0, 100}, {16320, 0, 100}, {16384, 0, 100}},
        // Range 200: the rounded (20972) and truncated (20971) luma factors.
        {createOptDCTOutputFormatterYUV_USHORT_2_14, 16, 216, 112, 16383, 8192, 8192, {19497, 0, 0},
         {19660, 0, 0}, {19496, 0, 0}, {19659, 0, 0}},
        // Narrow custom levels saturate on both entries (the classic tail
        // kept the low 16 bits and wrapped).
        {createOptDCTOutputFormatterYUV_USHORT_2_14, 16, 17, 112, 16383, 8192, 8192, {32767, 0, 0},
         {32767, 0, 0}, {32767, 0, 0}, {32767, 0, 0}},
        {createOptDCTOutputFormatterYUV_USHORT_2_14, 200, 220, 112, 0, 8192, 8192, {I(-32768), 0, 0},
         {I(-32768), 0, 0}, {I(-32768), 0, 0}, {I(-32768), 0, 0}},
        {createOptDCTOutputFormatterYUV_USHORT_2_14, 16, 100, 112, 16383, 8192, 8192, {32767, 0, 0},
         {32767, 0, 0}, {32767, 0, 0}, {32767, 0, 0}},
    };
    // Each case runs at every variant, for both pixel orders and both widths, which gives four
    // checks of each expectation per variant.
    for (const PairCase& c : cases)
        for (const Variant& v : Variants())
            for (uint32_t order : {1u, 2u})
                for (uint16_t width : {16, 18}) {
                    FormatterInfo_t info = vog_test::OutputInfo(width, 16, 1, order);
                    // The comma operator makes this one statement that sets three fields.
                    info.blackLevel = c.black, info.whiteLevel = c.white, info.chromaExcursion = c.chroma;
                    auto f = Make(c.create, v, info);
                    // Two macroblocks, so the width-18 call has samples for pixels 16 and 17.
                    std::vector<uint16_t> mb = Row422(2, c.y, c.cb, c.cr);
                    // Sixteen lines of 4 bytes per pixel; a pixel pair takes four 16-bit words.
                    GuardedBuffer<uint8_t> out(size_t(16) * 4 * width);
                    std::fill(out.data(), out.data() + out.size(), kFill);
                    OutPutFormattingStruct o;
                    uint8_t* m = reinterpret_cast<uint8_t*>(mb.data());
                    // Width 16 goes through the count entry with one macroblock, and width 18 goes
                    // through the width entry.
                    if (width == 16) ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(m, out.data(), 0, 1, &o));
                    else ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData2(m, out.data(), width, &o));
                    ASSERT_TRUE(out.GuardsIntact());
                    const bool tail = width == 18;
                    const uint16_t* w = tail ? (v.clip ? c.tailClamped : c.tailUnclamped)
                                             : (v.clip ? c.clamped : c.unclamped);
                    // Counted in pixel pairs: pair 8 covers pixels 16 and 17, and each pair is 4
                    // words.
                    const size_t pair = tail ? 8 : 0;  // the pair at pixels 16, 17
                    // Word index. A line holds 2 * width words, so for width 18 the checked words
                    // start at 4 * 8 + 36 * 15 = 572.
                    const size_t at = 4 * pair + 2 * size_t(width) * 15;  // on the last line
                    // Order 2 expects Cb, Y, Cr, Y and order 1 expects Y, Cb, Y, Cr, using w[0]
                    // for Y, w[1] for Cb and w[2] for Cr.
                    const uint16_t want[4] = {order == 2 ? w[1] : w[0], order == 2 ? w[0] : w[1],
                                              order == 2 ? w[2] : w[0], order == 2 ? w[0] : w[2]};
                    for (int k = 0; k < 4; ++k)
                        EXPECT_EQ(want[k], WordAt(out.data(), at + k))
                            << "level " << v.level << (v.clip ? " clamped" : "") << " order " << order << " width "
                            << width << " black " << c.black << " white " << c.white << " sample " << c.y << " word " << k;
                }
}

// Order 2, luma 64 and 940, chroma 512 and 256 (10-bit) on one pair.
TEST(SimdOutputYuvWords, PairOrderOf10_6) {
    for (const Variant& v : Variants())
        for (uint32_t order : {1u, 2u}) {
            FormatterInfo_t info = vog_test::OutputInfo(16, 16, 1, order);
            auto f = Make(createOptDCTOutputFormatterYUV_USHORT_10_6, v, info);
            std::vector<uint16_t> mb = vog_test::Macroblocks422(1, [](int, int b, int, int c) {
                // The generator's fourth argument c picks the luma by parity, so neighbouring
                // pixels differ. Every 10-bit value is shifted left 4 to make the 14-bit input.
                return uint16_t(b < 4 ? (c % 2 == 0 ? 64 : 940) << 4 : b < 6 ? 512 << 4 : 256 << 4);
            });
            // 1024 bytes, 16 lines of 64; this buffer is not guarded, because only the first pair
            // is read.
            std::vector<uint8_t> out(64 * 16, kFill);
            OutPutFormattingStruct o;
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
            // 10.6 places the 10-bit code in the top ten bits: 64 << 6 = 0x1000, 940 << 6 =
            // 0xEB00, 512 << 6 = 0x8000, 256 << 6 = 0x4000. The want2 order is Cb, Y, Cr, Y.
            const uint16_t want2[4] = {0x8000, 0x1000, 0x4000, 0xEB00}, want1[4] = {0x1000, 0x8000, 0xEB00, 0x4000};
            for (int k = 0; k < 4; ++k) EXPECT_EQ(order == 2 ? want2[k] : want1[k], WordAt(out.data(), k));
        }
}

// Client rows whose bytes are no multiple of 16 at a destination that is
// not 16-byte aligned: every store is unaligned and the rows are whole.
TEST(SimdOutputYuvWords, MisalignedRowsAndDestination) {
    const Create cc[] = {createOptDCTOutputFormatterYUV_USHORT_10_6, createOptDCTOutputFormatterYUV_USHORT_12_4,
                         createOptDCTOutputFormatterYUV_USHORT_2_14};
    for (Create c : cc)
        for (const Variant& v : Variants()) {
            FormatterInfo_t info = vog_test::OutputInfo(32, 16, 1, 2);
            // 134 bytes per line: 128 bytes of picture and 6 bytes of padding, so successive lines
            // start at offsets that are not multiples of 16.
            info.dstRowBytes = 4 * 32 + 6;
            auto f = Make(c, v, info);
            std::vector<uint16_t> mb = Row422(2, 9000, 7000, 11000);
            // Two bytes of headroom let the destination start at data() + 2.
            GuardedBuffer<uint8_t> out(size_t(info.dstRowBytes) * 16 + 2);
            std::fill(out.data(), out.data() + out.size(), kFill);
            OutPutFormattingStruct o;
            // Start 0 and count 2 cover the 32 pixels of the width.
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data() + 2, 0,
                                                             2, &o));
            ASSERT_TRUE(out.GuardsIntact());
            const uint8_t* first = out.data() + 2;
            for (uint32_t line = 0; line < 16; ++line) {
                const uint8_t* row = first + line * info.dstRowBytes;
                EXPECT_EQ(0, std::memcmp(row, first, 4 * 32)) << "line " << line;
                for (size_t i = 4 * 32; i < info.dstRowBytes && line < 15; ++i) ASSERT_EQ(kFill, row[i]);
            }
            for (int k = 0; k < 64; ++k) EXPECT_EQ(WordAt(first, k), WordAt(first, k % 4));
        }
}

// Widths that are no multiple of 16 into lines exactly as long as the
// picture: nothing past the line on any road.
TEST(SimdOutputYuvWords, NothingPastTheLine) {
    for (const Variant& v : Variants())
        for (uint16_t width : {2, 6, 8, 10, 40, 1000, 1922}) {
            // Macroblocks by count: the last macroblock is only partly in the picture.
            FormatterInfo_t info = vog_test::OutputInfo(width, 16, 1, 1);
            auto f = Make(createOptDCTOutputFormatterYUV_USHORT_2_14, v, info);
            // Ceiling division: width 1922 needs 121 macroblocks, and the last of them has only 2
            // columns inside the picture.
            const uint32_t mbCount = (width + 15) / 16;
            std::vector<uint16_t> mb = Row422(mbCount, 5000, 6000, 7000);
            // Exactly 16 lines of 4 * width bytes, so any store beyond the picture reaches the
            // guard.
            GuardedBuffer<uint8_t> out(size_t(4) * width * 16);
            OutPutFormattingStruct o;
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0,
                                                             mbCount, &o));
            EXPECT_TRUE(out.GuardsIntact()) << "width " << width;
            // 10-bit planar lines (the resampler's road) of the same width.
            for (Create c : {createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn,
                             createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn}) {
                FormatterInfo_t pinfo = vog_test::OutputInfo(width, 16, 1, 2);
                auto p = Make(c, v, pinfo);
                // 10-bit samples, with chroma at half the width; the calls below use order 2,
                // start 0, one line, and a null formatting struct.
                std::vector<uint16_t> y(width, 500), cb(width / 2, 600), cr(width / 2, 700);
                GuardedBuffer<uint8_t> line(size_t(4) * width);
                std::fill(line.data(), line.data() + line.size(), kFill);
                ASSERT_EQ(0, p->ExtractInterleavedDataFromPlanarData(reinterpret_cast<uint8_t*>(y.data()),
                                                                     reinterpret_cast<uint8_t*>(cb.data()),
                                                                     reinterpret_cast<uint8_t*>(cr.data()),
                                                                     line.data(), 0, 1, nullptr));
                EXPECT_TRUE(line.GuardsIntact()) << "width " << width;
                // Guards alone would pass if the tail were skipped; a changed final byte shows
                // that the last pixel was written.
                EXPECT_NE(kFill, line.data()[line.size() - 1]) << "width " << width << ": last pixel written";
            }
        }
}

// 8-bit planes: an odd width is refused before anything is written; 4:2:0
// planes write whole 32-pixel groups within the width and nothing more.
TEST(SimdOutputYuvWords, PlanarOddWidthAndGroupsWithinTheWidth) {
    for (Create c : {createOptDCTOutputFormatterYUV_USHORT_10_6, createOptDCTOutputFormatterYUV_USHORT_2_14}) {
        // Width 33 is odd, and this call is expected to return -5.
        FormatterInfo_t info = vog_test::OutputInfo(33, 4, 1, 2);
        auto f = Make(c, {3, true}, info);
        std::vector<uint8_t> y(256, 100), cb(128, 120), cr(128, 130);
        std::vector<uint8_t> out(4 * 34 * 4, kFill);
        OutPutFormattingStruct o;
        EXPECT_EQ(-5, f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), out.data(), 0, 2, &o));
        // The refusal has to come before any store, so every byte still holds kFill.
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == kFill; }));

        FormatterInfo_t i256 = vog_test::OutputInfo(48, 4, 1, 2);
        // Sampling mode 256 is the 4:2:0 case in the header comment. The rows are set to exactly 4
        // * 48 bytes, so nothing lies between lines.
        i256.samplingMode = 256;
        i256.dstRowBytes = 4 * 48;
        auto g = Make(c, {3, true}, i256);
        GuardedBuffer<uint8_t> rows(size_t(4) * 48 * 4);
        std::fill(rows.data(), rows.data() + rows.size(), kFill);
        // The same chroma buffer serves as both Cb and Cr.
        std::vector<uint8_t> y4(96 * 4, 100), c4(48 * 3, 128);
        ASSERT_EQ(0, g->ExtractInterleavedDataFromPlanarData(y4.data(), c4.data(), c4.data(), rows.data(), 0, 4, &o));
        ASSERT_TRUE(rows.GuardsIntact());
        for (uint32_t r = 0; r < 4; ++r)
            for (uint32_t b = 0; b < 4 * 48; ++b)
                ASSERT_EQ(b >= 4 * 32, rows.data()[r * 4 * 48 + b] == kFill) << "row " << r << " byte " << b;
    }
}

// Rec.709 to Rec.601 correction of one pair (Y 96, 97, Cb 77, Cr 31 gives
// 72, 73, 88, 36) on the 8-bit planar and semi-planar roads; in 4:2:0 the
// chroma lines are averaged first ((76, 30) and (78, 32)), then corrected.
TEST(SimdOutputYuvWords, CorrectedPairAfterAveraging) {
    // Order 1 words (Y, Cb, Y, Cr) in 2.14, with the negative chroma written as two's complement.
    const uint16_t want214[4] = {4190, uint16_t(int16_t(-2926)), 4264, uint16_t(int16_t(-6729))};
    // 10.6 from 8-bit input puts the code in the high byte, so Y 72 becomes 0x4800.
    const uint16_t want106[4] = {72 << 8, 88 << 8, 73 << 8, 36 << 8};
    for (Create c : {createOptDCTOutputFormatterYUV_USHORT_10_6, createOptDCTOutputFormatterYUV_USHORT_2_14})
        for (uint32_t mode : {1u, 256u})
            for (bool semi : {false, true}) {
                FormatterInfo_t info = vog_test::OutputInfo(32, 4, 1, 1);
                // Row bytes of 128 hold 32 pixels at 4 bytes each, with no padding.
                info.samplingMode = mode, info.colorSpace = 4, info.colorConversion = 1, info.dstRowBytes = 128;
                auto f = Make(c, {3, true}, info);
                // The semi-planar buffer interleaves Cb and Cr, so each of its lines is twice as
                // long as a planar chroma line.
                std::vector<uint8_t> y(64 * 4), cb(32 * 4), cr(32 * 4), cbcr(64 * 4);
                for (size_t i = 0; i < y.size(); ++i) y[i] = i % 2 ? 97 : 96;
                // Chroma lines: 4:2:2 lines all (77, 31); 4:2:0 lines (76, 30), (78, 32).
                for (size_t line = 0; line < 4; ++line)
                    for (size_t k = 0; k < 16; ++k) {
                        // Cr is always Cb minus 46: 77 gives 31, 76 gives 30 and 78 gives 32. In
                        // 4:2:0, even lines take 76 and odd lines take 78.
                        const uint8_t b = mode == 1 ? 77 : line % 2 ? 78 : 76, r = uint8_t(b - 46);
                        cb[line * 32 + k] = b, cr[line * 32 + k] = r;
                        cbcr[line * 64 + 2 * k] = b, cbcr[line * 64 + 2 * k + 1] = r;
                    }
                std::vector<uint8_t> out(128 * 4, kFill);
                OutPutFormattingStruct o;
                o.atPictureBottom = 1;
                const int32_t s = semi ? f->ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), out.data(),
                                                                                       0, 4, &o)
                                       : f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(),
                                                                                 out.data(), 0, 4, &o);
                ASSERT_EQ(0, s);
                // The 10.6 factory selects want106, and the 2.14 factory selects want214.
                const uint16_t* want = c == createOptDCTOutputFormatterYUV_USHORT_10_6 ? want106 : want214;
                // Row 1 of 4:2:0 averages chroma lines 0 and 1; 4:2:2 rows all carry the pair.
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(want[k], WordAt(out.data() + 128, k)) << "mode " << mode << (semi ? " semi-planar" : "");
            }
}

// 2.14 from 10-bit planes, sampling mode 256 with the correction: a row
// between two chroma lines corrects each line with the row's luma and takes
// the rounded mean of the results (the luma keeps the correction of the
// lines' plain mean); 10.6 corrects the plain mean once. Row 1 of a call of
// two lines is such a row.
TEST(SimdOutputYuvWords, TenBitRowsBetweenChromaLinesByFamily) {
    namespace w420 = vog_test::models::words420;
    constexpr uint32_t W = 16, C = W / 2;
    // Three lines per plane with a stride of W samples. Only the first C entries of each chroma
    // line are set, and only the first luma line is filled.
    std::vector<uint16_t> y(3 * W), cb(3 * W), cr(3 * W);
    for (uint32_t i = 0; i < W; ++i) y[i] = uint16_t(64 + 59 * i);
    // Chroma lines 0, 1 and 2 (the line after the call's own): sums of odd
    // and even codes, both far from the centre.
    for (uint32_t k = 0; k < C; ++k)
        for (uint32_t l = 0; l < 3; ++l) {
            cb[l * W + k] = uint16_t(97 + 101 * k + 37 * l), cr[l * W + k] = uint16_t(900 - 91 * k + 29 * l);
        }
    for (uint32_t space : {4u, 8u})
        for (const Variant& v : Variants())
            for (Create create : {createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn,
                                  createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn}) {
                const bool s214 = create == createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn;
                FormatterInfo_t info = vog_test::OutputInfo(W, 4, 1, 2);
                info.samplingMode = 256, info.colorConversion = 1, info.colorSpace = space;
                auto f = Make(create, v, info);
                ASSERT_NE(nullptr, f);
                // A reference converter configured from the same info computes the expected
                // corrections.
                BaseColorConversion conv;
                conv.SetParameters(&info);
                // The arguments are taken by value and converted in place, then returned as luma,
                // Cb, Cr.
                auto correct = [&](std::vector<uint16_t> l, std::vector<uint16_t> b, std::vector<uint16_t> r) {
                    conv.PerformPlanarColorConversion_10Bit(l.data(), b.data(), r.data(), l.data(), b.data(), r.data());
                    return std::vector<std::vector<uint16_t>>{l, b, r};
                };
                auto mean = [](const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
                    std::vector<uint16_t> m(a.size());
                    // Rounded mean: 3 and 4 give (3 + 4 + 1) >> 1 = 4.
                    for (size_t k = 0; k < a.size(); ++k) m[k] = uint16_t((a[k] + b[k] + 1) >> 1);
                    return m;
                };
                // The expected luma is taken from the samples 2W to 3W of y.
                const std::vector<uint16_t> luma(y.begin() + 2 * W, y.begin() + 3 * W);
                const std::vector<uint16_t> b0(cb.begin(), cb.begin() + C), b1(cb.begin() + W, cb.begin() + W + C);
                const std::vector<uint16_t> r0(cr.begin(), cr.begin() + C), r1(cr.begin() + W, cr.begin() + W + C);
                // Average the two chroma lines first, then correct them once.
                const auto plain = correct(luma, mean(b0, b1), mean(r0, r1));
                // Correct each chroma line separately with the same luma, to be averaged
                // afterwards.
                const auto first = correct(luma, b0, r0), second = correct(luma, b1, r1);
                const std::vector<uint16_t> eachB = mean(first[1], second[1]), eachR = mean(first[2], second[2]);
                // If the two orders agreed on this data, the test could not tell which one the
                // formatter follows.
                ASSERT_NE(eachB, plain[1]) << "the fixture must tell the two orders apart";
                ASSERT_NE(eachR, plain[2]) << "the fixture must tell the two orders apart";
                // The words420 model turns corrected 10-bit values into the expected words for the
                // family and clamp.
                w420::Call k;
                k.kind = s214 ? w420::Kind::Words2_14 : w420::Kind::Words10_6;
                k.clip = v.clip;
                std::vector<uint8_t> out(4 * W * 2, kFill);
                OutPutFormattingStruct o;
                auto u8 = [](std::vector<uint16_t>& p) { return reinterpret_cast<uint8_t*>(p.data()); };
                ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(u8(y), u8(cb), u8(cr), out.data(), 0, 2, &o));
                for (uint32_t p = 0; p < C; ++p) {
                    // 2.14 expects the mean of the separately corrected lines, and 10.6 expects
                    // the correction of the mean. Luma comes from plain for both families, and the
                    // last argument of Of10 marks luma.
                    const uint16_t b = uint16_t(w420::Of10(k, s214 ? eachB[p] : plain[1][p], false));
                    const uint16_t r = uint16_t(w420::Of10(k, s214 ? eachR[p] : plain[2][p], false));
                    const uint16_t y0 = uint16_t(w420::Of10(k, plain[0][2 * p], true));
                    const uint16_t y1 = uint16_t(w420::Of10(k, plain[0][2 * p + 1], true));
                    // Row 1 starts 4 * W bytes in; each pair takes 8 bytes in order 2 (Cb, Y, Cr,
                    // Y).
                    const uint8_t* px = out.data() + 4 * W + 8 * p;
                    EXPECT_EQ(b, WordAt(px, 0)) << (s214 ? "2.14" : "10.6") << " space " << space << " pair " << p;
                    EXPECT_EQ(y0, WordAt(px, 1)) << (s214 ? "2.14" : "10.6") << " space " << space << " pair " << p;
                    EXPECT_EQ(r, WordAt(px, 2)) << (s214 ? "2.14" : "10.6") << " space " << space << " pair " << p;
                    EXPECT_EQ(y1, WordAt(px, 3)) << (s214 ? "2.14" : "10.6") << " space " << space << " pair " << p;
                }
            }
}

// Line buffers that cannot be had: the configuration answers -4, the
// macroblock roads still write, the roads needing scratch answer -4.
TEST(SimdOutputYuvWords, FailedScratchIsReported) {
    // The destructor clears the hook even when an ASSERT leaves the test early, so later tests get
    // normal allocation.
    struct Restore {
        ~Restore() { CDCTOutputFormatter::SetLineReallocForTest(nullptr); }
    } restore;
    // Every line-buffer allocation through the hook returns null.
    CDCTOutputFormatter::SetLineReallocForTest([](void*, std::size_t) -> void* { return nullptr; });
    for (Create c : {createOptDCTOutputFormatterYUV_USHORT_10_6, createOptDCTOutputFormatterYUV_USHORT_2_14}) {
        FormatterInfo_t info = vog_test::OutputInfo(32, 16, 1, 1);
        info.colorSpace = 4, info.colorConversion = 1;
        std::unique_ptr<CDCTOutputFormatter> f(c(3, true));
        // The correction settings ask for line buffers, so configuration reports -4.
        EXPECT_EQ(-4, f->OutputDataFormatSetParameters(&info));
        std::vector<uint16_t> mb = Row422(2, 9000, 8192, 8192);
        std::vector<uint8_t> out(128 * 16, kFill);
        OutPutFormattingStruct o;
        // The width entry still succeeds, and the changed first byte shows that it wrote.
        EXPECT_EQ(0, f->ExtractInterleavedDataFromMBData2(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 32, &o));
        EXPECT_NE(kFill, out[0]);
        // The planar call passes cb as both Cb and Cr; cbcr is the interleaved chroma for the
        // semi-planar call.
        std::vector<uint8_t> y(64 * 2, 100), cb(32, 128), cbcr(128, 128);
        EXPECT_EQ(-4, f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cb.data(), out.data(), 0, 1, &o));
        EXPECT_EQ(-4, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), out.data(), 0, 1, &o));
    }
}

// Narrow and odd widths through the width entry (and by count where the
// width allows), against the conformance models, at every level.
TEST(SimdOutputYuvWords, NarrowWidthsMatchTheModels) {
    // The seed is printed with each failure so that a run can be repeated.
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    const FactoryProduct products[] = {FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_10_6,
                                       FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_12_4,
                                       FactoryProduct::createOptDCTOutputFormatterYUV_USHORT_2_14,
                                       FactoryProduct::createOptDCTRGBOutputFormatter_YUV_USHORT_10_6,
                                       FactoryProduct::createOptDCTRGBOutputFormatter_YUV_USHORT_2_14,
                                       FactoryProduct::createOptDCTOutputFormatter_YUV444_USHORT_2_14};
    for (const conformance::OutputRow& row : conformance::OutputRows()) {
        // Only registry rows whose product is in this test's list are exercised.
        if (std::find(std::begin(products), std::end(products), row.product) == std::end(products)) continue;
        for (const Variant& v : Variants())
            for (uint16_t width : {7, 8, 9, 17, 33})
                for (uint32_t order : row.layout->orders)
                    for (unsigned road : {conformance::kByCount, conformance::kByWidth}) {
                        // The count road needs whole pixel pairs, so odd widths use only the width
                        // road.
                        if (road == conformance::kByCount && width % 2 == 1) continue;
                        FormatterInfo_t info = vog_test::OutputInfo(width, 16, 1, order);
                        // Adds at least 16 bytes of padding and rounds to a multiple of 16: a
                        // 36-byte line gives (36 + 31) & ~15 = 64.
                        info.dstRowBytes = (row.layout->lineBytes(width, 1, order) + 31) & ~15u;
                        // The color volume is the row's own when it is nonnegative. Otherwise
                        // clamped variants pass 1 for compressed RGB in the RGB space and 0 for
                        // the rest, and unclamped variants pass 5.
                        FactoryChoice ch = ChooseOutputFormatter(false, row.compressedRGB, row.componentType, 1, false,
                                                                 row.colorSpace,
                                                                 row.volume >= 0 ? ColorVolume(row.volume)
                                                                                 : v.clip ? (row.compressedRGB && row.colorSpace == DF_COLORSPACE_RGB ? 1 : 0) : 5,
                                                                 v.level);
                        // The factory's choice must land on the row being checked; otherwise the
                        // model would not describe the object.
                        ASSERT_EQ(row.product, ch.product);
                        std::unique_ptr<CDCTOutputFormatter> f(Factory::Construct(ch).output);
                        ASSERT_NE(nullptr, f);
                        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                        const uint32_t mbCount = (width + 15) / 16;
                        // 768 samples per macroblock for RGB-coded rows and 512 for the rest.
                        std::vector<uint16_t> mb(size_t(mbCount) * (row.rgbCoded ? 768 : 512));
                        // About a quarter of the samples take the extremes 0 or 16383, and the
                        // rest are uniform over 14 bits.
                        for (auto& s : mb) s = rng() % 4 == 0 ? (rng() % 2 ? 0 : 16383) : uint16_t(rng() % 16384);
                        // The model reads this copy, taken before the formatter runs.
                        const std::vector<uint16_t> samples = mb;
                        const size_t bytes = size_t(info.dstRowBytes) * 16;
                        GuardedBuffer<uint8_t> got(bytes);
                        std::fill(got.data(), got.data() + bytes, kFill);
                        // The expectation starts filled with kFill like got, so bytes the model
                        // leaves untouched must also be untouched in got.
                        std::vector<uint8_t> want(bytes, kFill);
                        OutPutFormattingStruct o;
                        uint8_t* m = reinterpret_cast<uint8_t*>(mb.data());
                        ASSERT_EQ(0, road == conformance::kByWidth
                                         ? f->ExtractInterleavedDataFromMBData2(m, got.data(), width, &o)
                                         : f->ExtractInterleavedDataFromMBData(m, got.data(), 0, mbCount, &o));
                        ASSERT_TRUE(got.GuardsIntact());
                        row.model(conformance::OutputCall{&info, samples.data(), road, ch.clip, info.dstRowBytes},
                                  want.data());
                        // Compares the whole buffer, padding included, and names the product,
                        // variant, width, order, road and seed on failure.
                        ASSERT_EQ(want, got.Copy()) << FactoryProductName(row.product) << " level " << v.level
                                                    << (ch.clip ? " clamped" : "") << " width " << width << " order "
                                                    << order << " road " << road << " seed " << seed;
                    }
    }
}

}  // namespace
