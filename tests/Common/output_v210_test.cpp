// Reference v210 output: packing, macroblock rows, planar lines and
// RGB-coded streams.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"

namespace output_v210_test {

using namespace vog;
using vog_test::GuardedBuffer;

// Reads four bytes through memcpy, so the offset needs no 4-byte alignment; the bytes are taken in
// host order, the order the packer's uint32_t stores use.
uint32_t Word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// Builds an expected v210 word with a in bits 0–9, b in bits 10–19 and c in bits 20–29. Nothing is
// masked, so each argument must already fit in 10 bits; W3(100, 1, 400) is 100 | 1 << 10 | 400 <<
// 20.
uint32_t W3(uint32_t a, uint32_t b, uint32_t c) { return a | b << 10 | c << 20; }

// Each case starts at phase 0 and covers 6, 2 or 4 pixels. The returned phase is the 10-bit slot
// where the next pixel's first sample goes: after 2 pixels it is the Cb1 slot at bit 10, after 4
// pixels the Cb2 slot at bit 20, after 6 pixels a fresh word.
TEST(OutputV210, PackGroupLayoutAndPhases) {
    // 10-bit values v as 14-bit samples v << 4, plus low bits that truncate.
    const uint16_t y[6] = {1 << 4, 2 << 4, 3 << 4, 4 << 4, 5 << 4, 0x3FFF};
    // The low nibble 0xF of Cb0 lies below the 10 kept bits and is dropped, so the first word
    // still holds 100.
    const uint16_t cb[3] = {100 << 4 | 0xF, 200 << 4, 300 << 4};
    const uint16_t cr[3] = {400 << 4, 500 << 4, 600 << 4};
    const struct {
        unsigned long pixels;
        V210_BROKEN_LONG phase;
        std::vector<uint32_t> words;
    } cases[] = {
        {6, V210_PHASE_0, {W3(100, 1, 400), W3(2, 200, 3), W3(500, 4, 300), W3(5, 600, 1023)}},
        {2, V210_PHASE_10, {W3(100, 1, 400), 2}},
        {4, V210_PHASE_20, {W3(100, 1, 400), W3(2, 200, 3), W3(500, 4, 0)}},
    };
    for (const auto& c : cases) {
        // The 0xFFFFFFFF sentinel shows which words are written: cleared high slots, such as the 0
        // in the 4-pixel case, come out as zeros, not ones.
        uint32_t out[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        EXPECT_EQ(c.phase, Pack_to_V210(y, cb, cr, out, V210_PHASE_0, c.pixels));
        for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(c.words[i], out[i]) << c.pixels << " word " << i;
        // The word after the last expected one must keep its sentinel, so a run never writes past
        // its final word.
        EXPECT_EQ(0xFFFFFFFFu, out[c.words.size()]);
    }
}

// A line packed in pieces from the phase each piece ends on is the line
// packed in one run, whatever the split points; bits 30 and 31 stay clear.
TEST(OutputV210, PackingInPiecesEqualsOneRun) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    for (int trial = 0; trial < 50; ++trial) {
        // n is even, from 2 to 80, because one Cb and one Cr sample serve each pair of pixels.
        const unsigned long n = 2 * (1 + rng() % 40);
        std::vector<uint16_t> y(n), cb(n / 2), cr(n / 2);
        for (auto& v : y) v = uint16_t(rng());
        for (auto& v : cb) v = uint16_t(rng());
        for (auto& v : cr) v = uint16_t(rng());
        // `pieces` starts all ones, so a slot that the piecewise run never writes shows up as a
        // mismatch against `whole`.
        std::vector<uint32_t> whole(n, 0), pieces(n, 0xFFFFFFFFu);
        Pack_to_V210(y.data(), cb.data(), cr.data(), whole.data(), V210_PHASE_0, n);
        unsigned long done = 0;
        V210_BROKEN_LONG phase = V210_PHASE_0;
        while (done < n) {
            // Each piece is an even count from 2 to 10 pixels, clamped to what is left, so the
            // split points vary from trial to trial.
            const unsigned long part = std::min<unsigned long>(n - done, 2 * (1 + rng() % 5));
            // The byte offset of the word in which pixel `done` starts. Together with the carried
            // phase, this lets each piece continue a half-filled word.
            const uint32_t byte = v210::ColumnByte(uint32_t(done));
            phase = Pack_to_V210(y.data() + done, cb.data() + done / 2, cr.data() + done / 2,
                                 reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pieces.data()) + byte), phase,
                                 part);
            done += part;
        }
        // Only the words that the first test shows a run writing are compared. A line ending 2
        // pixels into its last 16-byte group has written 2 of its 4 words, and one ending 4 pixels
        // in has written 3. The unwritten tail keeps different fills in the two buffers.
        const size_t words = V210LineBytes(uint32_t(n)) / 4 - (n % 6 == 0 ? 0 : n % 6 == 2 ? 2 : 1);
        for (size_t i = 0; i < words; ++i) {
            ASSERT_EQ(whole[i], pieces[i]) << "n " << n << " word " << i;
            // The three 10-bit slots fill bits 0–29 only.
            ASSERT_EQ(0u, whole[i] >> 30);
        }
    }
}

// The macroblock path writes each line exactly as one packing run over the
// picture's pixels, stops at the picture width, and leaves the row padding
// and everything around the buffer untouched.
TEST(OutputV210, MacroblockRowEqualsWholeLinePacking) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    const struct {
        uint16_t width;
        uint32_t rowBytes;  // 0: the packed line length
        uint32_t structure, onePicture;
    } cases[] = {{1280, 0, 64, 1}, {1920, 0, 64, 1}, {40, 0, 64, 1},  {36, 112, 64, 1}, {22, 0, 64, 1},
                 {48, 160, 64, 1}, {16, 0, 64, 1},   {1280, 3440, 64, 1}, {1920, 0, 4, 1}, {40, 128, 8, 1},
                 {1280, 0, 1, 0},  {36, 0, 128, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " rowBytes " << c.rowBytes << " structure "
                                        << c.structure << " onePicture " << c.onePicture);
        // Macroblocks are 16 pixels wide, so a width of 22 needs (22 + 15) / 16 = 2 of them.
        const uint32_t mbCount = (c.width + 15) / 16;
        const uint32_t pitch = c.rowBytes != 0 ? c.rowBytes : V210LineBytes(c.width);
        // The buffer has 32 rows but one macroblock row fills only 16 lines. This leaves room for
        // the field and every-other-row layouts, and the rows left over are checked to be
        // untouched.
        const int lines = 32;
        // Client row of macroblock line l.
        auto rowOf = [&](int l) {
            if (c.structure == 4) return l % 2 == 0 ? l / 2 : lines / 2 + l / 2;
            if (c.structure == 8) return l % 2 == 1 ? l / 2 : lines / 2 + l / 2;
            return c.structure == 1 && c.onePicture == 0 ? 2 * l : l;
        };
        CBaseDCTOutputFormatterYUV_V210 f;
        auto info = vog_test::OutputInfo(c.width, uint16_t(lines), c.structure, 1, 1, c.onePicture);
        info.dstRowBytes = c.rowBytes;
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        // Random 14-bit samples exercise the truncation of the low 4 bits on every position.
        auto mb = vog_test::Macroblocks422(mbCount, [&](int, int, int, int) { return uint16_t(rng() & 0x3FFF); });
        std::vector<uint16_t> mbCopy = mb;
        GuardedBuffer<uint8_t> out(size_t(pitch) * lines, 0xEE);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, mbCount, &o));
        ASSERT_TRUE(out.GuardsIntact());
        EXPECT_EQ(mbCopy, mb);  // no conversion, no pre-pass: the data is only read
        std::vector<bool> written(lines, false);
        // Builds each line independently of the formatter, from the sample sites of the 4:2:2
        // macroblock layout, then packs it in one run for comparison.
        for (int l = 0; l < 16; ++l) {
            std::vector<uint16_t> y(c.width), cb(c.width / 2), cr(c.width / 2);
            for (uint32_t x = 0; x < c.width; ++x) {
                const vog_test::Site s = vog_test::SiteOf(l, int(x % 16));
                // Each macroblock holds 512 samples, eight 64-sample blocks, and pixel x lies in
                // macroblock x / 16.
                const size_t m = x / 16 * 512;
                y[x] = mbCopy[m + s.lumaBlock * 64 + s.lumaRow * 8 + s.lumaCol];
                // Chroma is taken at even pixels only, one Cb and one Cr per pair.
                if (x % 2 == 0) {
                    cb[x / 2] = mbCopy[m + s.cbBlock * 64 + s.lumaRow * 8 + s.chromaCol];
                    cr[x / 2] = mbCopy[m + s.crBlock * 64 + s.lumaRow * 8 + s.chromaCol];
                }
            }
            // The reference row starts as 0xEE like the output, so the bytes after the packed
            // pixels must also still read 0xEE. This checks that the padding is untouched and that
            // writing stops at the picture width.
            std::vector<uint8_t> want(pitch, 0xEE);
            Pack_to_V210(y.data(), cb.data(), cr.data(), reinterpret_cast<uint32_t*>(want.data()), V210_PHASE_0,
                         c.width);
            written[rowOf(l)] = true;
            ASSERT_EQ(0, std::memcmp(want.data(), out.data() + size_t(rowOf(l)) * pitch, pitch)) << "line " << l;
        }
        // Rows that no macroblock line maps to must keep the 0xEE fill.
        for (int r = 0; r < lines; ++r) {
            if (written[r]) continue;
            const uint8_t* row = out.data() + size_t(r) * pitch;
            ASSERT_EQ(std::vector<uint8_t>(pitch, 0xEE), std::vector<uint8_t>(row, row + pitch)) << "row " << r;
        }
    }
}

// A Rec.601 buffer: the macroblocks are corrected in place before packing,
// exactly as the converter corrects them on its own.
TEST(OutputV210, Rec601BuffersAreCorrectedBeforePacking) {
    std::mt19937 rng(vog_test::TestSeed());
    auto info = vog_test::OutputInfo(32, 16, 64);
    info.colorSpace = 4;
    info.colorConversion = 1;
    // The samples are 10-bit values from 64 to 940, stored shifted left by 4 like the decoder's
    // 14-bit samples.
    auto mb = vog_test::Macroblocks422(2, [&](int, int, int, int) { return uint16_t((64 + rng() % 877) << 4); });
    std::vector<uint16_t> corrected = mb;
    OptColorConversion conv;
    conv.SetParameters(&info);
    OutPutFormattingStruct o;
    conv.PerformColorConversion(corrected.data(), corrected.data(), 2, &o);
    // Without a visible change, an equal result would not show that the conversion ran at all.
    ASSERT_NE(mb, corrected);

    CBaseDCTOutputFormatterYUV_V210 withConversion, plain;
    ASSERT_EQ(0, withConversion.OutputDataFormatSetParameters(&info));
    // The first formatter keeps the settings it was given, so changing `info` afterwards sets up
    // only the plain one.
    info.colorConversion = 0;
    ASSERT_EQ(0, plain.OutputDataFormatSetParameters(&info));
    // A 32-pixel line packs into 6 groups of 16 bytes, 96 bytes, and 16 lines are written.
    std::vector<uint8_t> a(96 * 16, 0xEE), b(96 * 16, 0xEE);
    ASSERT_EQ(0, withConversion.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), a.data(), 0, 2, &o));
    ASSERT_EQ(0, plain.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(corrected.data()), b.data(), 0, 2, &o));
    EXPECT_EQ(b, a);
    // The formatter with conversion on changed `mb` itself, leaving exactly the corrected samples.
    EXPECT_EQ(corrected, mb);  // in place
}

TEST(OutputV210, MacroblockOffsetsOfAWidth1280Row) {
    CBaseDCTOutputFormatterYUV_V210 f;
    auto info = vog_test::OutputInfo(1280, 16, 64);
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    // 1280 pixels need 214 six-pixel groups, and 214 × 16 = 3424 bytes.
    EXPECT_EQ(3424u, f.V210RowPitch());
    // Pixel 48 opens group 8, at byte 8 × 16 = 128 and phase 0.
    EXPECT_EQ(128u, v210::ColumnByte(48));
    EXPECT_EQ(0u, v210::ColumnPhase(48));
    // Pixel 1264 is 4 pixels into group 210. Its first sample, Cb2, goes in the bit-20 slot of
    // that group's third word, at 210 × 16 + 8 = 3368.
    EXPECT_EQ(3368u, v210::ColumnByte(79 * 16));
    EXPECT_EQ(20u, v210::ColumnPhase(79 * 16));
    auto mb = vog_test::Macroblocks422(80, [](int, int, int, int) -> uint16_t { return 0x3FFF; });
    std::vector<uint8_t> out(3424 * 16, 0xEE);
    OutPutFormattingStruct o;
    ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 80, &o));
    // The last group holds 2 pixels, 1280 − 213 × 6 = 2. Its second word, at byte 3412, carries
    // only Y1.
    EXPECT_EQ(0x3FFu, Word(out.data() + 3412));  // only the last Y1
    // The group's last two words are not written here, unlike the semi-planar path below.
    for (int b = 3416; b < 3424; ++b) EXPECT_EQ(0xEE, out[b]);
}

// One macroblock per call with the phase carried by the caller writes what
// the same macroblock writes inside a row of three.
TEST(OutputV210, CarriedPhaseOfSingleMacroblockCalls) {
    // Each sample is a distinct function of its position, so a misplaced sample changes the
    // output.
    auto mb = vog_test::Macroblocks422(3, [](int m, int b, int r, int c) {
        return uint16_t(((m * 512 + b * 64 + r * 8 + c) * 37 & 0x3FF) << 4);
    });
    CBaseDCTOutputFormatterYUV_V210 f;
    auto info = vog_test::OutputInfo(48, 16, 64);
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint8_t> row(128 * 16, 0), single(128 * 16, 0);
    OutPutFormattingStruct o;
    ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), row.data(), 0, 3, &o));
    for (uint32_t k = 0; k < 3; ++k) {
        // The carried phase tells the call where in a group its macroblock starts. For k = 1,
        // pixel 16 is 4 pixels into group 2, giving phase 20 and byte 32 + 8 = 40. For k = 2,
        // pixel 32 gives phase 10 and byte 80 + 4 = 84.
        o.carriedV210Phase = v210::ColumnPhase(16 * k);
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data() + 512 * k),
                                                        single.data() + v210::ColumnByte(16 * k), 0, 1, &o));
    }
    EXPECT_EQ(row, single);
}

TEST(OutputV210, RowBytesTooSmallAreRefusedAndPartialRowsStop) {
    CBaseDCTOutputFormatterYUV_V210 f;
    auto info = vog_test::OutputInfo(48, 16, 64);
    info.dstRowBytes = 112;  // a 48-pixel line needs 128
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    auto mb = vog_test::Macroblocks422(3, [](int, int, int, int) -> uint16_t { return 0x2000; });
    std::vector<uint8_t> out(128 * 16, 0xEE);
    OutPutFormattingStruct o;
    // A row pitch below the packed line length makes the call return −3 before any byte is
    // written.
    EXPECT_EQ(-3, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 3, &o));
    EXPECT_EQ(std::vector<uint8_t>(128 * 16, 0xEE), out);
    EXPECT_EQ(112u, f.dstRowBytes);  // the client's setting is kept

    // With lastRowPartial set, only 16 − paddingLines lines of the macroblock row are written.
    for (uint16_t padding : {4, 12}) {
        info.dstRowBytes = 0;
        info.paddingLines = padding;
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        std::fill(out.begin(), out.end(), 0xEE);
        o.lastRowPartial = 1;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 3, &o));
        // Samples of 0x2000 become 512 in every slot. Byte 1 of the first word holds bits 8–15,
        // where only bit 9 of Cb lands, so it reads 0x02.
        for (int l = 0; l < 16; ++l) EXPECT_EQ(l < 16 - padding ? 0x02 : 0xEE, out[l * 128 + 1]) << padding << " " << l;
    }
}

TEST(OutputV210, EightBitPlanesAndSemiPlanarLines) {
    CBaseDCTOutputFormatterYUV_V210 f;
    auto info = vog_test::OutputInfo(1280, 4, 64);
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint8_t> y(1280 * 2, 255), cb(640 * 2, 0), cr(640 * 2, 128);
    GuardedBuffer<uint8_t> out(3424 * 2, 0xEE);
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), out.data(), 0, 2, nullptr));
    EXPECT_TRUE(out.GuardsIntact());
    // 8-bit samples are scaled to 10 bits by ×4: luma 255 gives 1020, Cr 128 gives 512 and Cb 0
    // stays 0.
    EXPECT_EQ(W3(0, 1020, 512), Word(out.data()));
    EXPECT_EQ(1020u, Word(out.data() + 3412));  // 213 groups, then Cb0|Y0|Cr0 and Y1 alone
    EXPECT_EQ(0xEE, out[3416]);
    EXPECT_EQ(W3(0, 1020, 512), Word(out.data() + 3424));  // the second line at the row pitch

    std::vector<uint8_t> cbcr(1280 * 4, 0);
    out.Fill(0xEE);
    OutPutFormattingStruct o;
    ASSERT_EQ(0, f.ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), out.data(), 0, 1, &o));
    EXPECT_EQ(1020u, Word(out.data() + 3412));
    // The semi-planar path writes zeros into the unused words of the last group, where the planar
    // path leaves them alone.
    EXPECT_EQ(0u, Word(out.data() + 3416));  // the group is completed with zero words
    EXPECT_EQ(0u, Word(out.data() + 3420));

    info.width = 1281;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    // The odd width 1281 is refused by the planar call with −5. The semi-planar call, given a null
    // luma pointer, returns −2.
    EXPECT_EQ(-5, f.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), out.data(), 0, 1, nullptr));
    EXPECT_EQ(-2, f.ExtractInterleavedDataFromMixedPlanarData(nullptr, cbcr.data(), out.data(), 0, 1, &o));
}

TEST(OutputV210, TenBitPlanarPlacementAndStructureKept) {
    CBaseDCTOutputFormatterYUV_V210_10BitIn f;
    // A 12-pixel line is 2 groups, 32 bytes. With structure 4 the 8 rows hold two 4-row fields,
    // one after the other.
    auto info = vog_test::OutputInfo(12, 8, 4);  // fields one after the other
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint16_t> y(12 * 2, 0xFFFF), c(6 * 2, 0x0200);
    for (int i = 0; i < 12; ++i) y[12 + i] = 7;  // line 1
    GuardedBuffer<uint8_t> out(32 * 8, 0xEE);
    auto* yp = reinterpret_cast<uint8_t*>(y.data());
    auto* cp = reinterpret_cast<uint8_t*>(c.data());
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(yp, cp, cp, out.data(), 0, 2, nullptr));
    EXPECT_TRUE(out.GuardsIntact());
    // A 16-bit luma of 0xFFFF is packed as 1023 and chroma 0x0200 as 512.
    EXPECT_EQ(W3(512, 1023, 512), Word(out.data()));           // line 0: first field's row 0
    EXPECT_EQ(W3(512, 7, 512), Word(out.data() + 4 * 32));     // line 1: second field's row 0
    // Row 1 belongs to the first field and stays untouched.
    EXPECT_EQ(0xEE, out[32]);

    // A one-line call is a frame row; the configured structure stays.
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(yp, cp, cp, out.data(), 3, 1, nullptr));
    EXPECT_EQ(W3(512, 1023, 512), Word(out.data() + 3 * 32));
    EXPECT_EQ(4u, f.pictureStructure);

    info.pictureStructure = 3;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    // Structure 3 is refused with −3.
    EXPECT_EQ(-3, f.ExtractInterleavedDataFromPlanarData(yp, cp, cp, out.data(), 0, 2, nullptr));
}

TEST(OutputV210, RgbCodedWorkedValues) {
    const struct {
        uint16_t r, g, b;
        uint32_t y, cb, cr;
    } cases[] = {
        {0x3FFF, 0x3FFF, 0x3FFF, 1023, 512, 512},
        {0, 0, 0, 0, 512, 512},
        {0x3FFF, 0, 0, 217, 392, 1023},
    };
    for (const auto& c : cases) {
        CBaseDCTRGBOutputFormatter_YUV_V210 f;
        auto info = vog_test::OutputInfo(16, 16, 64);
        ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
        // Blocks 0–1 carry R, 2–3 carry G and 4–5 carry B, since (b % 6) / 2 maps block b to its
        // component.
        auto mb = vog_test::Macroblocks444(1, [&](int, int b, int, int) {
            const int comp = (b % 6) / 2;
            return comp == 0 ? c.r : comp == 1 ? c.g : c.b;
        });
        // A 16-pixel line packs into 3 groups, 48 bytes.
        std::vector<uint8_t> out(48 * 16, 0xEE);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
        EXPECT_EQ(W3(c.cb, c.y, c.cr), Word(out.data())) << c.r << " " << c.g << " " << c.b;
    }
    // A sampling mode other than 1 is refused after the stepping, writing nothing.
    CBaseDCTRGBOutputFormatter_YUV_V210 f;
    auto info = vog_test::OutputInfo(16, 16, 64);
    info.samplingMode = 4;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    std::vector<uint16_t> mb(768, 0);
    std::vector<uint8_t> out(48 * 16, 0xEE);
    OutPutFormattingStruct o;
    // The call returns 3 and leaves all 48 × 16 bytes at 0xEE.
    EXPECT_EQ(3, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
    EXPECT_EQ(std::vector<uint8_t>(48 * 16, 0xEE), out);
}

}  // namespace
