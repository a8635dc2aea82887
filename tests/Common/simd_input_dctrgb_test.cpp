// SIMD input formatters of RGB-coded (4:4:4) profiles: both macroblock
// entries of the five source layouts against a scalar model of their sample
// tables (whole macroblocks, and the by-pixel rule of a width's last
// partial macroblock) over random and extreme samples, every picture
// structure, partial last rows, odd and wide widths, misaligned rows and all
// six component orders; worked examples and statuses.
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <memory>

#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/input/reference/BaseDCTRGBInputFormatter.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTRGBInputFormatter.h"
#include "Common/SimdInputModel.h"
#include "Common/conformance/conformance_models.h"

namespace simd_input_dctrgb_test {

using namespace vog;
using namespace vog_test;
using namespace vog_test::models::dctrgb;

// Binds one source layout to its label and its SIMD formatter class; the WorkedExamples test picks
// entries of kFamilies by position, so the array order here is part of that test's meaning.
struct Family {
    Kind kind;
    const char* name;
    // Only the 8-bit layout stores one byte per component; every other kind is a 16-bit word. The
    // sweep uses this to size its line buffers.
    unsigned bytes() const { return kind == Kind::Uchar ? 1 : 2; }
    // Only these two layouts are swept at 12 bits as well as 10; every other family is driven at
    // 10 bits alone.
    bool ownDepth() const { return kind == Kind::Ushort124 || kind == Kind::S214; }
    std::unique_ptr<CDCTInputFormatter> Make() const {
        switch (kind) {
            case Kind::Uchar: return std::make_unique<COptDCTRGBInputFormatter_RGB_UCHAR>();
            case Kind::Short: return std::make_unique<COPtDCTRGBInputFormatter_RGB_SHORT>();
            case Kind::Ushort106: return std::make_unique<COptDCTRGBInputFormatter_RGB_USHORT_10_6>();
            case Kind::Ushort124: return std::make_unique<COptDCTRGBInputFormatter_RGB_USHORT_12_4>();
            // Any kind not named above, S214 included, builds the 2.14 class.
            default: return std::make_unique<COptDCTRGBInputFormatter_RGB_USHORT_2_14>();
        }
    }
};
const Family kFamilies[] = {{Kind::Uchar, "UCHAR"},
                            {Kind::Short, "SHORT"},
                            {Kind::Ushort106, "10_6"},
                            {Kind::Ushort124, "12_4"},
                            {Kind::S214, "2_14"}};

// Fixes sampling mode 2 and colour space 2 for every case, and the bit depth from the settings. It
// then sets the upper clip limits (indices 0 and 2) to the depth's top code and the lower ones (1
// and 3) to 0. Row bytes and the inter-field gap are applied after the parameters.
void Configure(CDCTInputFormatter& fmt, const PictureShape& s, const Settings& st) {
    FormatterInfo_t info = MakeInfo(s);
    info.samplingMode = 2;
    info.colorSpace = 2;
    info.bitDepth = uint8_t(st.depth);
    // The top code is 2^depth - 1, for example 4095 at 12 bits or 1023 at 10.
    const uint16_t top = uint16_t((1u << st.depth) - 1);
    info.clipLimits[0] = info.clipLimits[2] = top, info.clipLimits[1] = info.clipLimits[3] = 0;
    // A zero lumaMax keeps the full luma limits; a nonzero one replaces both luma limits with the
    // settings' pair.
    if (st.lumaMax) info.clipLimits[0] = st.lumaMax, info.clipLimits[1] = st.lumaMin;
    info.blackLevel = uint16_t(st.black), info.whiteLevel = uint16_t(st.white);
    fmt.InputDataFormatSetParameters(&info);
    fmt.SetRowBytes(s.rowBytes);
    fmt.SetInterFieldGap(s.gap);
}

// Every SIMD level, family and shape case is run through the aligned entry (whole macroblocks
// only) and the by-width entry, each against the scalar model.
TEST(SimdInputDctRgb, AgreesWithModelEverywhere) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    // Six component orders, chosen by the case counter n modulo 6, so successive shapes rotate
    // through them.
    const uint32_t orders[] = {4, 8, 0x800, 0x1000, 64, 128};
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (const Family& fam : kFamilies) {
            unsigned n = 0;
            for (const ShapeCase& c : ShapeCases()) {
                ++n;
                Settings st;
                // Depth 12 only on odd-numbered cases of the two own-depth families; all other
                // cases run at 10 bits.
                st.depth = fam.ownDepth() && n % 2 ? 12 : 10;
                st.skip = n % 3 == 0;
                // One in four 2.14 cases (n = 1, 5, 9, ...) switches to black 0 and white 255
                // instead of the default levels.
                if (fam.kind == Kind::S214 && n % 4 == 1) st.black = 0, st.white = 255;
                PictureShape s = ShapeOf(c, st.depth, orders[n % 6]);
                unsigned comps = 0, place[3] = {0, 0, 0};
                // Places reports how many components a pixel of this order carries. The line
                // length derives from it: three 2-byte components over 20 pixels give 120 bytes.
                Places(s.order, &comps, place);
                const size_t lineBytes = size_t(comps) * fam.bytes() * s.width;
                const bool padded = n % 2 == 0;
                // Even cases get a padded pitch and pass it to the formatter; odd cases pass 0 row
                // bytes, and the frame then uses the bare line length as its pitch.
                s.rowBytes = padded ? PaddedPitch(lineBytes, 14) : 0;
                ClientFrame frame(s, s.rowBytes ? s.rowBytes : lineBytes, lineBytes, padded ? 3 : 1, rng);
                std::unique_ptr<CDCTInputFormatter> fmt = fam.Make();
                Configure(*fmt, s, st);
                const std::string what = std::string(fam.name) + " level " + std::to_string(level) + " skip " +
                                         std::to_string(st.skip);
                // skipLevelShift is rewritten before each call, so both entries see the same
                // option for this case.
                auto withSkip = [&](InPutFormattingStruct& o) { o.skipLevelShift = st.skip ? 1 : 0; };
                // The aligned entry only takes a width that is a whole number of macroblocks, and
                // it is given width / 16 of them. Its model is asked for whole-macroblock rules
                // (last argument false).
                if (s.width % 16 == 0)
                    CheckMacroblockRowsAgainst(
                        s, frame, s.width / 16, true,
                        [&](unsigned L) { return DctRgbModel(frame.Line(L), s, fam.kind, st, false); },
                        [&](uint8_t* src, uint8_t* dst, InPutFormattingStruct& o) {
                            withSkip(o);
                            return fmt->ExtractMBDataFromInterleavedData(src, dst, 0, s.width / 16, &o);
                        },
                        what + " aligned");
                // The by-width entry is skipped for SHORT, which answers -8 to it (see
                // StatusesAndRefusals). It covers the rounded-up macroblock count, for example 2
                // for width 20, and its model applies the by-pixel rule of the last partial
                // macroblock.
                if (fam.kind != Kind::Short)
                    CheckMacroblockRowsAgainst(
                        s, frame, (s.width + 15) / 16, true,
                        [&](unsigned L) { return DctRgbModel(frame.Line(L), s, fam.kind, st, true); },
                        [&](uint8_t* src, uint8_t* dst, InPutFormattingStruct& o) {
                            withSkip(o);
                            return fmt->ExtractMBDataFromInterleavedData2(src, dst, s.width, &o);
                        },
                        what + " by width");
                // Stops the whole sweep at the first fatal assertion rather than repeating it for
                // every later shape and level.
                if (HasFatalFailure()) return;
            }
        }
    }
}

// One 20-pixel line (one whole and one partial macroblock) of one repeated
// pixel: pixel 0 of the whole macroblock and of the partial one, component R.
std::pair<int16_t, int16_t> WholeAndPartial(const Family& fam, uint16_t value, const Settings& st) {
    // Order 64 takes three components per pixel, so the source holds 20 * 3 * 16 = 960 components.
    PictureShape s;
    s.width = 20, s.lines = 16, s.order = 64;
    std::unique_ptr<CDCTInputFormatter> fmt = fam.Make();
    Configure(*fmt, s, st);
    std::vector<uint8_t> src;
    for (int i = 0; i < 20 * 3 * 16; ++i) {
        // Words are pushed low byte first.
        if (fam.bytes() == 1) src.push_back(uint8_t(value));
        else src.push_back(uint8_t(value & 0xFF)), src.push_back(uint8_t(value >> 8));
    }
    // Each output macroblock is 1536 bytes: 3 components * 4 blocks * 64 samples * 2 bytes. Two of
    // them cover width 20.
    GuardedBuffer<uint8_t> dst(2 * 1536);
    InPutFormattingStruct opts;
    opts.skipLevelShift = st.skip ? 1 : 0;
    // Passing width 20 has the entry write one whole and one partial macroblock.
    EXPECT_EQ(0, fmt->ExtractMBDataFromInterleavedData2(src.data(), dst.bytes(), 20, &opts));
    EXPECT_TRUE(dst.GuardsIntact());
    // The partial macroblock's columns 4 to 7 and its right blocks stay 0.
    EXPECT_EQ(0, BlockSample(dst.bytes(), 1536, 1, 0, 0, 4));
    EXPECT_EQ(0, BlockSample(dst.bytes(), 1536, 1, 1, 0, 0));
    // First is block 0 of macroblock 0 (the whole one); second is block 0 of macroblock 1 (the
    // partial one), both at row 0, column 0.
    return {BlockSample(dst.bytes(), 1536, 0, 0, 0, 0), BlockSample(dst.bytes(), 1536, 1, 0, 0, 0)};
}

// The expected pairs show how the whole macroblock rounds and the partial one truncates. For 12_4
// at 12 bits, 0x0008 gives (8 + 8) >> 4 = 1 in the whole macroblock, so 1 - 2048 = -2047. The
// partial one gives 8 >> 4 = 0, so -2048.
TEST(SimdInputDctRgb, WorkedExamples) {
    using P = std::pair<int16_t, int16_t>;
    // Indices 0, 2, 3 and 4 are UCHAR, 10_6, 12_4 and 2_14 in kFamilies' order.
    const Family& u8 = kFamilies[0];
    const Family& u106 = kFamilies[2];
    const Family& u124 = kFamilies[3];
    const Family& s214 = kFamilies[4];
    Settings d10, d12;
    d12.depth = 12;
    EXPECT_EQ((P{-2048, -2048}), WholeAndPartial(u124, 0x0007, d12));
    EXPECT_EQ((P{-2047, -2048}), WholeAndPartial(u124, 0x0008, d12));
    // 0x8000 >> 4 = 2048, the level shift itself, so both store 0.
    EXPECT_EQ((P{0, 0}), WholeAndPartial(u124, 0x8000, d12));
    // In the whole macroblock, (0xFFFF + 8) >> 4 = 4096 clips to 4095, which stores 2047.
    EXPECT_EQ((P{2047, 2047}), WholeAndPartial(u124, 0xFFFF, d12));
    // At 10 bits the word is shifted right by 6: (32 + 32) >> 6 = 1 gives -511, and 32 >> 6 = 0
    // gives -512.
    EXPECT_EQ((P{-511, -512}), WholeAndPartial(u124, 0x0020, d10));
    EXPECT_EQ((P{511, 511}), WholeAndPartial(u124, 0xFFE0, d10));
    EXPECT_EQ((P{-511, -512}), WholeAndPartial(u106, 0x0020, d10));
    EXPECT_EQ((P{511, 511}), WholeAndPartial(u106, 0xFFC0, d10));
    // 8-bit samples move up 2 bits at depth 10: 1 * 4 - 512 = -508, and 255 * 4 - 512 = 508.
    EXPECT_EQ((P{-508, -508}), WholeAndPartial(u8, 1, d10));
    EXPECT_EQ((P{508, 508}), WholeAndPartial(u8, 255, d10));
    EXPECT_EQ((P{-2048, -2047}), WholeAndPartial(s214, uint16_t(-1193), d12));
    EXPECT_EQ((P{-2048, -2048}), WholeAndPartial(s214, uint16_t(-1195), d12));
    // 2.14 zero codes as 256 at 12 bits and 1.0 (16384) as 3760, so the stored values are 256 -
    // 2048 and 3760 - 2048.
    EXPECT_EQ((P{-1792, -1792}), WholeAndPartial(s214, 0, d12));
    EXPECT_EQ((P{1712, 1712}), WholeAndPartial(s214, 16384, d12));
    // At 10 bits the same levels are 64 and 940, less 512.
    EXPECT_EQ((P{-448, -448}), WholeAndPartial(s214, 0, d10));
    EXPECT_EQ((P{428, 428}), WholeAndPartial(s214, 16384, d10));
    EXPECT_EQ((P{511, 511}), WholeAndPartial(s214, 32767, d10));
    Settings skip = d12;
    skip.skip = true;
    // With the level shift skipped, 0 stays at its 12-bit code 256.
    EXPECT_EQ((P{256, 256}), WholeAndPartial(s214, 0, skip));
    Settings limited = d12;
    limited.lumaMax = 4079;
    EXPECT_EQ((P{2047, 2031}), WholeAndPartial(u124, 0xFFF0, limited));
    // 2031 is the luma limit 4079 less 2048.
    EXPECT_EQ((P{2031, 2031}), WholeAndPartial(s214, 32767, limited));
    Settings full = d12;
    full.black = 0, full.white = 255;
    // With black 0 and white 255, 1.0 codes as 4080, so 4080 - 2048 = 2032.
    EXPECT_EQ(2032, WholeAndPartial(s214, 16384, full).first);
}

// Full-range 16-bit words through the aligned entry.
TEST(SimdInputDctRgb, FullRangeWords) {
    // One full macroblock of SHORT words with order 128 (three components per pixel), through the
    // aligned entry.
    PictureShape s;
    s.width = 16, s.lines = 16, s.order = 128;
    COPtDCTRGBInputFormatter_RGB_SHORT fmt;
    Configure(fmt, s, Settings());
    const uint16_t values[4] = {32, 33, 0x8000, 0xFFFF};
    const int16_t want[4] = {-512, -511, -2, 508};
    std::vector<uint8_t> src;
    for (int i = 0; i < 16 * 16 * 3; ++i) {
        // All three components of a pixel take the same value, and the value cycles every 4
        // pixels, so columns x and x + 4 expect the same code.
        const uint16_t v = values[(i / 3) % 4];
        src.push_back(uint8_t(v & 0xFF)), src.push_back(uint8_t(v >> 8));
    }
    GuardedBuffer<uint8_t> dst(1536);
    InPutFormattingStruct opts;
    ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 1, &opts));
    for (unsigned x = 0; x < 8; ++x)
        for (unsigned blk : {0u, 2u, 4u}) EXPECT_EQ(want[x % 4], BlockSample(dst.bytes(), 1536, 0, blk, 5, x));
}

// Each family's refusal statuses, checked in a fixed order: unreadable order, unconfigured, null
// output, planar request, the by-width entry for SHORT, then unserved structures. The output must
// stay at 0x5A throughout.
TEST(SimdInputDctRgb, StatusesAndRefusals) {
    for (const Family& fam : kFamilies) {
        std::unique_ptr<CDCTInputFormatter> fmt = fam.Make();
        std::vector<uint8_t> src(16 * 8 * 32, 0x33);
        GuardedBuffer<uint8_t> dst(2 * 1536, 0x5A);
        InPutFormattingStruct opts;
        opts.lastRowPartial = 1;
        // An order no class reads answers 3 before the ready flag is looked at.
        fmt->componentOrder = 1;
        EXPECT_EQ(3, fmt->ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &opts));
        fmt->componentOrder = 0x800;
        // With a readable order but no parameters set yet, a null source answers -1.
        EXPECT_EQ(-1, fmt->ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &opts));
        PictureShape s;
        s.width = 16, s.lines = 32, s.order = 0x1000;
        Configure(*fmt, s, Settings());
        // Once configured, a null destination answers -2.
        EXPECT_EQ(-2, fmt->ExtractMBDataFromInterleavedData(src.data(), nullptr, 0, 1, &opts));
        // Order 0x1000 reads four samples per pixel.
        EXPECT_EQ(4u, fmt->samplesPerPixel);
        // These formatters answer 3 to a planar request.
        EXPECT_EQ(3, fmt->ExtractPlanarDataFromInterleavedData(src.data(), dst.bytes(), 0, 16, &opts));
        if (fam.kind == Kind::Short) {
            EXPECT_EQ(-8, fmt->ExtractMBDataFromInterleavedData2(src.data(), dst.bytes(), 20, &opts));
        }
        // None of these four picture structures is served with 4 padding lines; both macroblock
        // entries answer -3.
        for (uint32_t structure : {16u, 32u, 512u, 1024u}) {
            s.structure = structure;
            FormatterInfo_t info = MakeInfo(s);
            info.paddingLines = 4;
            fmt->InputDataFormatSetParameters(&info);
            EXPECT_EQ(-3, fmt->ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 1, &opts));
            if (fam.kind != Kind::Short) {
                EXPECT_EQ(-3, fmt->ExtractMBDataFromInterleavedData2(src.data(), dst.bytes(), 20, &opts));
            }
        }
        // No refusal may touch the output buffer.
        for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x5A, dst[i]) << fam.name << " wrote at " << i;
    }
}

// 8-bit and full-range 16-bit sources code exactly as the reference classes
// do wherever the picture fills the macroblocks.
TEST(SimdInputDctRgb, EqualsTheReferenceWhereTheArithmeticAgrees) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    for (bool wide : {false, true})
        for (uint32_t order : {4u, 8u, 64u, 128u})
            for (uint32_t structure : {64u, 4u}) {
                PictureShape s;
                s.structure = structure, s.width = 48, s.lines = 32, s.order = order, s.depth = 10;
                // Orders 64 and 128 carry three components per pixel and 4 and 8 carry four,
                // doubled for 16-bit words. For example, order 8 wide gives 48 * 4 * 2 = 384
                // bytes.
                const size_t pitch = size_t(48) * (order >= 64 ? 3 : 4) * (wide ? 2 : 1);
                ClientFrame frame(s, pitch, pitch, 0, rng);
                std::unique_ptr<CDCTInputFormatter> simd, reference;
                if (wide) {
                    simd = std::make_unique<COPtDCTRGBInputFormatter_RGB_SHORT>();
                    reference = std::make_unique<CBaseDCTRGBInputFormatter_RGB_SHORT>();
                } else {
                    simd = std::make_unique<COptDCTRGBInputFormatter_RGB_UCHAR>();
                    reference = std::make_unique<CBaseDCTRGBInputFormatter_RGB_UCHAR>();
                }
                Configure(*simd, s, Settings());
                Configure(*reference, s, Settings());
                // Rows 0 and 1 of macroblocks, three macroblocks each, compared byte for byte
                // against the reference class.
                for (unsigned r = 0; r < 2; ++r) {
                    std::vector<uint8_t> a(3 * 1536), b(3 * 1536);
                    InPutFormattingStruct opts;
                    uint8_t* src = frame.Base() + RowStart(s, pitch, 0, r);
                    ASSERT_EQ(0, simd->ExtractMBDataFromInterleavedData(src, a.data(), 0, 3, &opts));
                    ASSERT_EQ(0, reference->ExtractMBDataFromInterleavedData(src, b.data(), 0, 3, &opts));
                    ASSERT_EQ(a, b) << Describe(s) << " wide " << wide;
                }
            }
}

// With baseline off and compressed RGB on, each of the five component types with colour space 2
// must yield a SIMD DCT-RGB formatter.
TEST(SimdInputDctRgb, FactoryBuildsThemWithoutBaseline) {
    Factory f;
    f.SetBaseline(0);
    f.SetCompressedRGB(1);
    const uint32_t types[] = {DF_COMPONENT_8BIT, DF_COMPONENT_16BIT_10_6, DF_COMPONENT_S2_14, DF_COMPONENT_S16,
                              DF_COMPONENT_16BIT_12_4};
    for (uint32_t t : types) {
        std::unique_ptr<CDCTInputFormatter> fmt(f.NewCDCTInputFormatter(DF_ComponentType_t(t), DF_ColorSpace_t(2), 1));
        ASSERT_NE(nullptr, fmt) << t;
        EXPECT_NE(nullptr, dynamic_cast<COptDCTRGBInputFormatter*>(fmt.get())) << t;
    }
}

}  // namespace
