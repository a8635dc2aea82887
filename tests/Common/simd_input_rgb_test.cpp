// SIMD input formatters for RGB pixels of YCbCr-coded profiles: macroblocks
// and planes of the four source layouts against a scalar model of their
// arithmetic (working value, Q14 matrix, chroma, one rounding), over random
// and extreme samples, every picture structure, partial last rows, odd and
// wide widths, misaligned rows, every component order, both matrices and
// both chroma modes; worked examples and statuses.
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_RGB.h"
#include "Common/SimdInputModel.h"
#include "Common/conformance/conformance_models.h"

namespace simd_input_rgb_test {

using namespace vog;
using namespace vog_test;
using namespace vog_test::models::rgb;

struct Family {
    Kind kind;
    const char* name;
    unsigned bytes() const { return kind == Kind::Uchar ? 1 : 2; }
    std::unique_ptr<CDCTInputFormatter> Make() const {
        switch (kind) {
            case Kind::Uchar: return std::make_unique<COptDCTInputFormatter_RGB_UCHAR>();
            case Kind::Short: return std::make_unique<COptDCTInputFormatter_RGB_SHORT>();
            case Kind::Ushort106: return std::make_unique<COptDCTInputFormatter_RGB_USHORT_10_6>();
            default: return std::make_unique<COptDCTInputFormatter_RGB_USHORT_2_14>();
        }
    }
};
const Family kFamilies[] = {{Kind::Uchar, "UCHAR"}, {Kind::Short, "SHORT"}, {Kind::Ushort106, "10_6"},
                            {Kind::S214, "2_14"}};

void Configure(CDCTInputFormatter& fmt, const PictureShape& s, const Settings& st) {
    FormatterInfo_t info = MakeInfo(s);
    info.matrixSelector = st.rec601 ? 1 : 0;
    info.flag = st.filter ? 1 : 0;
    info.blackLevel = uint16_t(st.black), info.whiteLevel = uint16_t(st.white);
    fmt.InputDataFormatSetParameters(&info);
    fmt.SetRowBytes(s.rowBytes);
    fmt.SetInterFieldGap(s.gap);
}

TEST(SimdInputRgb, AgreesWithModelEverywhere) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    const uint32_t orders[] = {4, 8, 0x800, 0x1000};
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (const Family& fam : kFamilies) {
            unsigned n = 0;
            for (const ShapeCase& c : ShapeCases()) {
                ++n;
                Settings st;
                st.depth = n % 2 ? 10 : 8;
                st.rec601 = n % 5 == 0;
                st.filter = n % 3 == 0;
                if (fam.kind == Kind::S214 && n % 4 == 1) st.black = 0, st.white = 255;
                PictureShape s = ShapeOf(c, st.depth, orders[n % 4]);
                const size_t lineBytes = size_t(4) * fam.bytes() * s.width;
                const bool padded = n % 2 == 0;
                s.rowBytes = padded ? PaddedPitch(lineBytes, 10) : 0;
                ClientFrame frame(s, s.rowBytes ? s.rowBytes : lineBytes, lineBytes, padded ? 2 : 1, rng);
                std::unique_ptr<CDCTInputFormatter> fmt = fam.Make();
                Configure(*fmt, s, st);
                const LineModelFn model = [&](unsigned L) {
                    return RgbModel(frame.Line(L), s, fam.kind, fam.bytes(), st);
                };
                const std::string what = std::string(fam.name) + " level " + std::to_string(level) + " filter " +
                                         std::to_string(st.filter) + " 601 " + std::to_string(st.rec601);
                if (s.width % 16 == 0)
                    CheckMacroblockRowsAgainst(s, frame, s.width / 16, false, model,
                                               [&](uint8_t* src, uint8_t* dst, InPutFormattingStruct& o) {
                                                   return fmt->ExtractMBDataFromInterleavedData(src, dst, 0,
                                                                                                s.width / 16, &o);
                                               },
                                               what + " macroblocks");
                CheckPlanarRowsAgainst(s, frame, model,
                                       [&](uint8_t* src, uint8_t* p, unsigned first, unsigned end,
                                           InPutFormattingStruct& o) {
                                           return fmt->ExtractPlanarDataFromInterleavedData(src, p, first, end, &o);
                                       },
                                       what + " planar");
                if (HasFatalFailure()) return;
            }
        }
    }
}

// 8-bit four-byte pixels in the patterns that drive the matrix and the
// chroma to their ends: one-pixel and two-pixel full-swing stripes (the
// left pixel of each pair decides the chroma), one component at full swing
// against the others, hard edges, flat extremes; every order, both chroma
// modes, both matrices, 8, 10 and 12 bits, at each SIMD level, with guard
// bytes around the macroblocks.
TEST(SimdInputRgb, UcharWorstCasePatterns) {
    using Pattern = uint8_t (*)(unsigned x, unsigned y, unsigned c);
    const std::pair<const char*, Pattern> patterns[] = {
        {"pixel stripes", [](unsigned x, unsigned, unsigned) { return uint8_t(x % 2 ? 0 : 255); }},
        {"pair stripes", [](unsigned x, unsigned, unsigned) { return uint8_t(x / 2 % 2 ? 255 : 0); }},
        {"one component swings",
         [](unsigned x, unsigned y, unsigned c) { return uint8_t(c == y % 4 ? (x % 2 ? 255 : 0) : (x % 2 ? 0 : 255)); }},
        {"hard edge", [](unsigned x, unsigned y, unsigned c) { return uint8_t(x + y < 20 ? 255 : c == 2 ? 255 : 0); }},
        {"flat white", [](unsigned, unsigned, unsigned) { return uint8_t(255); }},
        {"flat black", [](unsigned, unsigned, unsigned) { return uint8_t(0); }},
    };
    const std::pair<unsigned, bool> kDepthsAndMatrices[] = {{8, false}, {8, true}, {10, false}, {10, true},
                                                            {12, false}, {12, true}};
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (const auto& pattern : patterns)
            for (uint32_t order : {4u, 8u, 0x800u, 0x1000u})
                for (bool filter : {false, true})
                    for (const auto& [depth, rec601] : kDepthsAndMatrices) {
                        PictureShape s;
                        s.width = 48, s.lines = 16, s.depth = depth, s.order = order;
                        Settings st;
                        st.depth = depth, st.filter = filter, st.rec601 = rec601;
                        std::vector<uint8_t> src(4 * 48 * 16);
                        for (unsigned y = 0; y < 16; ++y)
                            for (unsigned x = 0; x < 48; ++x)
                                for (unsigned c = 0; c < 4; ++c) src[(y * 48 + x) * 4 + c] = pattern.second(x, y, c);
                        COptDCTInputFormatter_RGB_UCHAR fmt;
                        Configure(fmt, s, st);
                        GuardedBuffer<uint8_t> dst(3 * 1024, 0x5A);
                        InPutFormattingStruct opts;
                        ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 3, &opts));
                        ASSERT_TRUE(dst.GuardsIntact()) << pattern.first;
                        for (unsigned y = 0; y < 16; ++y) {
                            const ModelLine m = RgbModel(&src[y * 48 * 4], s, Kind::Uchar, 1, st);
                            for (unsigned x = 0; x < 48; ++x) {
                                const unsigned k = x / 16, b = 2 * (y / 8) + (x % 16) / 8;
                                ASSERT_EQ(m.comp[0][x], BlockSample(dst.bytes(), 1024, k, b, y % 8, x % 8))
                                    << pattern.first << " level " << level << " order " << order << " filter "
                                    << filter << " depth " << depth << " 601 " << rec601 << " luma y " << y << " x " << x;
                            }
                            for (unsigned j = 0; j < 24; ++j)
                                for (unsigned c = 1; c < 3; ++c)
                                    ASSERT_EQ(m.comp[c][j],
                                              BlockSample(dst.bytes(), 1024, j / 8, (c == 1 ? 4 : 6) + y / 8, y % 8, j % 8))
                                        << pattern.first << " level " << level << " order " << order << " filter "
                                        << filter << " depth " << depth << " 601 " << rec601 << " chroma " << c << " y "
                                        << y << " pair " << j;
                        }
                    }
    }
}

// Clamp limits inside what the matrix reaches: the 8-bit path must clamp
// before the level shift (with full limits it may fold the shift into its
// rounding instead). Expected values: the model with no level shift, then
// the narrow limits, then the shift; full-swing stripes and pure colours.
TEST(SimdInputRgb, UcharNarrowClipLimits) {
    struct Limits {
        uint16_t lumaLo, lumaHi, chromaLo, chromaHi;
    };
    const Limits cases[] = {{16, 235, 16, 240}, {0, 255, 40, 200}, {30, 200, 0, 255}, {0, 128, 128, 255}};
    PictureShape s;
    s.width = 32, s.lines = 16, s.depth = 8, s.order = 8;
    std::vector<uint8_t> src(32 * 4 * 16);
    const uint8_t colours[8][3] = {{255, 255, 255}, {0, 0, 0},   {255, 0, 0},   {0, 255, 0},
                                   {0, 0, 255},     {255, 255, 0}, {0, 255, 255}, {90, 30, 200}};
    for (unsigned i = 0; i < 32 * 16; ++i)
        for (unsigned c = 0; c < 3; ++c) src[4 * i + c] = colours[(i + i / 32) % 8][c];
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (const Limits& l : cases)
            for (bool rec601 : {false, true}) {
                Settings st;
                st.rec601 = rec601;
                st.skip = true;  // the model's values before the level shift
                COptDCTInputFormatter_RGB_UCHAR fmt;
                FormatterInfo_t info = MakeInfo(s);
                info.matrixSelector = rec601 ? 1 : 0;
                info.clipLimits[0] = l.lumaHi, info.clipLimits[1] = l.lumaLo;
                info.clipLimits[2] = l.chromaHi, info.clipLimits[3] = l.chromaLo;
                fmt.InputDataFormatSetParameters(&info);
                GuardedBuffer<uint8_t> dst(2 * 1024, 0x5A);
                InPutFormattingStruct opts;
                ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 2, &opts));
                ASSERT_TRUE(dst.GuardsIntact());
                auto stored = [](int32_t v, uint16_t lo, uint16_t hi) { return std::clamp<int32_t>(v, lo, hi) - 128; };
                for (unsigned y = 0; y < 16; ++y) {
                    const ModelLine m = RgbModel(&src[y * 32 * 4], s, Kind::Uchar, 1, st);
                    for (unsigned x = 0; x < 32; ++x)
                        ASSERT_EQ(stored(m.comp[0][x], l.lumaLo, l.lumaHi),
                                  BlockSample(dst.bytes(), 1024, x / 16, 2 * (y / 8) + (x % 16) / 8, y % 8, x % 8))
                            << "level " << level << " luma limits " << l.lumaLo << ".." << l.lumaHi << " y " << y
                            << " x " << x;
                    for (unsigned j = 0; j < 16; ++j)
                        for (unsigned c = 1; c < 3; ++c)
                            ASSERT_EQ(stored(m.comp[c][j], l.chromaLo, l.chromaHi),
                                      BlockSample(dst.bytes(), 1024, j / 8, (c == 1 ? 4 : 6) + y / 8, y % 8, j % 8))
                                << "level " << level << " chroma limits " << l.chromaLo << ".." << l.chromaHi
                                << " component " << c << " y " << y << " pair " << j;
                }
            }
    }
}

// 8-bit four-byte pixels with left-pixel chroma, whole rows of macroblocks:
// the SSE4.1 form must give the baseline form's bytes, everywhere the call
// writes. Random pixels mixed with extreme ones (components at 0 and 255,
// pure primaries), rows ending mid-macroblock (odd widths, a single pixel)
// or asked for beyond the picture, partial last rows, misaligned and padded
// sources, every order, both matrices, every depth, narrow limits, the
// level shift skipped; guard bytes around the output.
TEST(SimdInputRgb, UcharKernelMatchesBaselineForm) {
    if (!Level4Available()) GTEST_SKIP() << "no SSE4.1";
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    struct Case {
        unsigned width, lines, extraMBs;
    };
    const Case cases[] = {{16, 16, 0}, {64, 16, 0}, {40, 16, 0}, {35, 16, 1}, {1, 16, 0}, {48, 13, 0}};
    const uint32_t orders[] = {4, 8, 0x800, 0x1000};
    unsigned n = 0;
    for (const Case& c : cases)
        for (unsigned depth : {8u, 10u, 12u})
            for (bool rec601 : {false, true})
                for (unsigned variant = 0; variant < 4; ++variant, ++n) {
                    PictureShape s;
                    s.width = c.width, s.lines = c.lines, s.depth = depth, s.order = orders[n % 4];
                    const size_t lineBytes = size_t(4) * s.width;
                    s.rowBytes = variant & 1 ? uint32_t(lineBytes + 12) : 0;
                    const size_t pitch = s.rowBytes ? s.rowBytes : lineBytes;
                    const size_t misalign = n % 3;
                    std::vector<uint8_t> src(misalign + pitch * 16);
                    for (size_t i = 0; i < src.size(); i += 4) {
                        const uint32_t pick = rng() % 8, r = rng();
                        for (size_t b = 0; b < 4 && i + b < src.size(); ++b)
                            src[i + b] = pick < 4 ? uint8_t(r >> (8 * b)) : pick < 6 ? uint8_t(r & (1u << b) ? 255 : 0)
                                                                                    : uint8_t(pick == 6 ? 255 : 0);
                    }
                    FormatterInfo_t info = MakeInfo(s);
                    info.matrixSelector = rec601 ? 1 : 0;
                    if (variant & 2) {
                        const uint16_t top = uint16_t((1u << depth) - 1);
                        info.clipLimits[0] = uint16_t(top - top / 8), info.clipLimits[1] = uint16_t(top / 16);
                        info.clipLimits[2] = uint16_t(top - top / 10), info.clipLimits[3] = uint16_t(top / 12);
                    }
                    InPutFormattingStruct opts;
                    opts.skipLevelShift = n % 5 == 0 ? 1 : 0;
                    opts.lastRowPartial = c.lines < 16 ? 1 : 0;
                    const unsigned mbs = (s.width + 15) / 16 + c.extraMBs;
                    auto run = [&](int level, GuardedBuffer<uint8_t>& dst) {
                        ScopedSimdLevel forced(level);
                        COptDCTInputFormatter_RGB_UCHAR fmt;
                        fmt.InputDataFormatSetParameters(&info);
                        return fmt.ExtractMBDataFromInterleavedData(src.data() + misalign, dst.bytes(), 0, mbs, &opts);
                    };
                    GuardedBuffer<uint8_t> base(mbs * 1024, 0x5A), fast(mbs * 1024, 0x5A);
                    ASSERT_EQ(0, run(3, base));
                    ASSERT_EQ(0, run(4, fast));
                    ASSERT_TRUE(fast.GuardsIntact()) << Describe(s);
                    for (size_t i = 0; i < mbs * 1024; ++i)
                        ASSERT_EQ(base[i], fast[i])
                            << Describe(s) << " 601 " << rec601 << " variant " << variant << " byte " << i << " seed "
                            << seed;
                }
}

// One 16-pixel line of one repeated pixel; answers Y, Cb, Cr of pixel 0.
std::array<int16_t, 3> Convert(CDCTInputFormatter& fmt, const std::vector<uint8_t>& pixel, const Settings& st,
                               uint32_t order = 8) {
    PictureShape s;
    s.width = 16, s.lines = 16, s.depth = st.depth, s.order = order;
    Configure(fmt, s, st);
    std::vector<uint8_t> src;
    for (int i = 0; i < 16 * 16; ++i) src.insert(src.end(), pixel.begin(), pixel.end());
    GuardedBuffer<uint8_t> dst(1024);
    InPutFormattingStruct opts;
    opts.skipLevelShift = st.skip ? 1 : 0;
    EXPECT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src.data() + 0, dst.bytes(), 0, 1, &opts));
    return {BlockSample(dst.bytes(), 1024, 0, 0, 0, 0), BlockSample(dst.bytes(), 1024, 0, 4, 0, 0),
            BlockSample(dst.bytes(), 1024, 0, 6, 0, 0)};
}

std::vector<uint8_t> Words(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int x : v) out.push_back(uint8_t(x & 0xFF)), out.push_back(uint8_t((x >> 8) & 0xFF));
    return out;
}

TEST(SimdInputRgb, WorkedExamples) {
    using A = std::array<int16_t, 3>;
    COptDCTInputFormatter_RGB_UCHAR u8;
    Settings d8, d10;
    d10.depth = 10;
    EXPECT_EQ((A{-110, 127, -12}), Convert(u8, {255, 0, 0, 0}, d8));  // B G R A: pure blue
    EXPECT_EQ((A{-74, -30, 127}), Convert(u8, {0, 0, 255, 0}, d8));
    EXPECT_EQ((A{127, 0, 0}), Convert(u8, {255, 255, 255, 0}, d8));
    EXPECT_EQ((A{-438, 511, -48}), Convert(u8, {255, 0, 0, 0}, d10));
    EXPECT_EQ((A{-110, 127, -12}), Convert(u8, {0, 0, 0, 255}, d8, 4));          // A R G B
    EXPECT_EQ((A{-110, 127, -12}), Convert(u8, {0, 0, 255, 0}, d8, 0x800));      // R G B x
    EXPECT_EQ((A{-110, 127, -12}), Convert(u8, {0, 255, 0, 0}, d8, 0x1000));     // x B G R
    EXPECT_EQ((A{-230, 43, 337}), Convert(u8, {90, 30, 200, 0}, d10));
    Settings r601 = d10;
    r601.rec601 = true;
    EXPECT_EQ((A{-161, 5, 328}), Convert(u8, {90, 30, 200, 0}, r601));
    EXPECT_EQ((A{-58, 11, 84}), Convert(u8, {90, 30, 200, 0}, d8));
    Settings skip = d10;
    skip.skip = true;
    EXPECT_EQ(1020, Convert(u8, {255, 255, 255, 0}, skip)[0]);

    COptDCTInputFormatter_RGB_SHORT s16;
    EXPECT_EQ(127, Convert(s16, Words({0xFFFF, 0xFFFF, 0xFFFF, 0}), d8)[0]);
    EXPECT_EQ(508, Convert(s16, Words({0xFFFF, 0xFFFF, 0xFFFF, 0}), d10)[0]);
    EXPECT_EQ(-127, Convert(s16, Words({0x7F, 0x7F, 0x7F, 0}), d8)[0]);
    COptDCTInputFormatter_RGB_USHORT_10_6 u106;
    EXPECT_EQ(64, Convert(u106, Words({0xC000, 0xC000, 0xC000, 0}), d8)[0]);
    EXPECT_EQ(256, Convert(u106, Words({0xC000, 0xC000, 0xC000, 0}), d10)[0]);
    EXPECT_EQ(511, Convert(u106, Words({0xFFC0, 0xFFC0, 0xFFC0, 0}), d10)[0]);
    COptDCTInputFormatter_RGB_USHORT_2_14 s214;
    EXPECT_EQ((A{-448, 0, 0}), Convert(s214, Words({0, 0, 0, 0}), d10));
    EXPECT_EQ((A{428, 0, 0}), Convert(s214, Words({16384, 16384, 16384, 0}), d10));
    EXPECT_EQ(-512, Convert(s214, Words({-32768, -32768, -32768, 0}), d10)[0]);
    EXPECT_EQ(511, Convert(s214, Words({20000, 20000, 20000, 0}), d10)[0]);
    Settings full = d8;
    full.black = 0, full.white = 255;
    EXPECT_EQ(127, Convert(s214, Words({16384, 16384, 16384, 0}), full)[0]);
}

// Chroma filter: blue on even pixels and black on odd ones gives Cb 98 on
// the first pair of each macroblock and 65 on the others.
TEST(SimdInputRgb, ChromaFilterStaysInsideEachMacroblock) {
    PictureShape s;
    s.width = 32, s.lines = 16, s.depth = 8, s.order = 8;
    Settings st;
    st.filter = true;
    COptDCTInputFormatter_RGB_UCHAR fmt;
    Configure(fmt, s, st);
    std::vector<uint8_t> src(32 * 4 * 16, 0);
    for (unsigned i = 0; i < 32 * 16; i += 2) src[4 * i] = 255;
    GuardedBuffer<uint8_t> dst(2048);
    InPutFormattingStruct opts;
    ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 2, &opts));
    for (unsigned k = 0; k < 2; ++k)
        for (unsigned j = 0; j < 8; ++j) EXPECT_EQ(j == 0 ? 98 : 65, BlockSample(dst.bytes(), 1024, k, 4, 3, j));
}

// The macroblock walk places each block where the layout's offsets say,
// for the upper and the lower half alike: layouts that swap the chroma
// blocks must give the in-order layout's blocks moved, on a partial last
// row (12 lines) too; every source layout, each SIMD level, guard bytes.
TEST(SimdInputRgb, MacroblocksFollowTheBlockLayout) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    struct Layout {
        uint32_t type;
        unsigned block[8];  // where entry e of the in-order layout lands
    };
    const Layout layouts[] = {{3, {0, 1, 2, 3, 6, 7, 4, 5}}, {5, {0, 1, 2, 3, 4, 6, 5, 7}}};
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (const Family& fam : kFamilies)
            for (unsigned lines : {16u, 12u}) {
                PictureShape s;
                s.width = 48, s.lines = lines, s.depth = 10, s.order = 8;
                std::vector<uint8_t> src(size_t(4) * fam.bytes() * 48 * 16);
                for (uint8_t& b : src) b = uint8_t(rng());
                auto run = [&](uint32_t layout, GuardedBuffer<uint8_t>& dst) {
                    std::unique_ptr<CDCTInputFormatter> fmt = fam.Make();
                    FormatterInfo_t info = MakeInfo(s);
                    info.blockLayoutType = layout;
                    fmt->InputDataFormatSetParameters(&info);
                    InPutFormattingStruct opts;
                    opts.lastRowPartial = 1;
                    return fmt->ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 3, &opts);
                };
                GuardedBuffer<uint8_t> inOrder(3 * 1024, 0x5A);
                ASSERT_EQ(0, run(7, inOrder));
                for (const Layout& l : layouts) {
                    GuardedBuffer<uint8_t> dst(3 * 1024, 0x5A);
                    ASSERT_EQ(0, run(l.type, dst));
                    ASSERT_TRUE(dst.GuardsIntact()) << fam.name << " layout " << l.type;
                    for (unsigned k = 0; k < 3; ++k)
                        for (unsigned e = 0; e < 8; ++e)
                            ASSERT_EQ(0, std::memcmp(inOrder.bytes() + 1024 * k + 128 * e,
                                                     dst.bytes() + 1024 * k + 128 * l.block[e], 128))
                                << fam.name << " level " << level << " layout " << l.type << " lines " << lines
                                << " mb " << k << " entry " << e << " seed " << seed;
                }
            }
    }
}

TEST(SimdInputRgb, StatusesAndRefusals) {
    for (const Family& fam : kFamilies) {
        std::unique_ptr<CDCTInputFormatter> fmt = fam.Make();
        std::vector<uint8_t> src(16 * 8 * 32, 0x33);
        GuardedBuffer<uint8_t> dst(4096, 0x5A);
        InPutFormattingStruct opts;
        opts.lastRowPartial = 1;
        EXPECT_EQ(-1, fmt->ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &opts));
        EXPECT_EQ(-1, fmt->ExtractPlanarDataFromInterleavedData(src.data(), dst.bytes(), 0, 16, &opts));
        PictureShape s;
        s.width = 16, s.lines = 32;
        Configure(*fmt, s, Settings());
        EXPECT_EQ(4u, fmt->samplesPerPixel);
        EXPECT_EQ(-2, fmt->ExtractMBDataFromInterleavedData(src.data(), nullptr, 0, 1, &opts));
        EXPECT_EQ(-2, fmt->ExtractPlanarDataFromInterleavedData(nullptr, dst.bytes(), 0, 16, &opts));
        EXPECT_EQ(-8, fmt->ExtractMBDataFromInterleavedData2(src.data(), dst.bytes(), 16, &opts));
        for (uint32_t structure : {16u, 32u, 512u, 1024u}) {
            s.structure = structure;
            FormatterInfo_t info = MakeInfo(s);
            info.paddingLines = 4;
            fmt->InputDataFormatSetParameters(&info);
            EXPECT_EQ(-3, fmt->ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 1, &opts));
            EXPECT_EQ(-3, fmt->ExtractPlanarDataFromInterleavedData(src.data(), dst.bytes(), 0, 16, &opts));
            EXPECT_EQ(16u * 4 * fam.bytes(), fmt->pitch);
        }
        s.structure = 64;
        FormatterInfo_t info = MakeInfo(s);
        info.modeWord = 3;
        fmt->InputDataFormatSetParameters(&info);
        EXPECT_EQ(-6, fmt->ExtractPlanarDataFromInterleavedData(src.data(), dst.bytes(), 0, 16, &opts));
        info.modeWord = 2, info.samplingMode = 2;
        fmt->InputDataFormatSetParameters(&info);
        EXPECT_EQ(12, fmt->ExtractPlanarDataFromInterleavedData(src.data(), dst.bytes(), 0, 16, &opts));
        EXPECT_EQ(-8, fmt->ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 1, &opts));
        for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x5A, dst[i]) << fam.name << " wrote at " << i;
    }
}

// 8-bit pixels: red, blue or white by line and column, so each chroma
// sample shows which line and pixel it came from (bit depth 8, BT.709:
// red stores Y -74, Cb -30, Cr 127; blue -110, 127, -12; white 127, 0, 0).
enum class Colour { Red, Blue, White };
void PutPixel(uint8_t* px, Colour c) {  // B G R A
    px[0] = c == Colour::Red ? 0 : 255, px[1] = c == Colour::White ? 255 : 0;
    px[2] = c == Colour::Blue ? 0 : 255, px[3] = 0x11;
}

// Six-block macroblocks: 4:2:0 takes Cr rows 2k, 2k + 1 from lines 4k,
// 4k + 1 and Cb rows from lines 4k + 2, 4k + 3; 4:1:1 takes the chroma of
// pixels 0, 4, 8, 12 of lines 2r, 2r + 1 into row r. Four-block macroblocks
// (layouts 2 and 8) hold the upper 8 lines, Cb and Cr where the layout's
// table puts them. Two macroblocks, the second starting 768 (512) bytes on.
TEST(SimdInputRgb, MacroblockShapesWorkedValues) {
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        PictureShape s;
        s.width = 32, s.lines = 16, s.depth = 8, s.order = 8;
        std::vector<uint8_t> src(32 * 4 * 16);
        // Lines 4k red, 4k + 2 blue, the others white; in 4:1:1 also every
        // pixel 4i + 2 is blue.
        auto paint = [&](bool columns) {
            for (unsigned y = 0; y < 16; ++y)
                for (unsigned x = 0; x < 32; ++x) {
                    const Colour line = y % 4 == 0 ? Colour::Red : y % 4 == 2 ? Colour::Blue : Colour::White;
                    PutPixel(&src[(32 * y + x) * 4], columns && x % 4 == 2 ? Colour::Blue : line);
                }
        };
        struct Case {
            uint32_t mode, layout;
            size_t mbBytes;
        } cases[] = {{8, 7, 768}, {32, 7, 768}, {1, 2, 512}, {1, 8, 512}};
        for (const Case& c : cases) {
            paint(c.mode == 32);
            COptDCTInputFormatter_RGB_UCHAR fmt;
            FormatterInfo_t info = MakeInfo(s);
            info.samplingMode = c.mode, info.blockLayoutType = c.layout;
            fmt.InputDataFormatSetParameters(&info);
            GuardedBuffer<uint8_t> dst(2 * c.mbBytes, 0x5A);
            InPutFormattingStruct opts;
            ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src.data(), dst.bytes(), 0, 2, &opts));
            ASSERT_TRUE(dst.GuardsIntact());
            const std::string what = "mode " + std::to_string(c.mode) + " layout " + std::to_string(c.layout) +
                                     " level " + std::to_string(level);
            for (unsigned k = 0; k < 2; ++k) {
                // Luma: line 4 (red) at upper-left row 4; in six blocks line 10 (blue) at lower-right row 2.
                EXPECT_EQ(-74, BlockSample(dst.bytes(), c.mbBytes, k, 0, 4, 0)) << what;
                if (c.mbBytes == 768) {
                    EXPECT_EQ(-110, BlockSample(dst.bytes(), c.mbBytes, k, 3, 2, 7)) << what;
                }
                for (unsigned row = 0; row < 8; ++row)
                    for (unsigned col = 0; col < 8; ++col) {
                        const unsigned cbBlock = c.mbBytes == 768 ? 4 : c.layout == 8 ? 2 : 3;
                        const unsigned crBlock = c.mbBytes == 768 ? 5 : c.layout == 8 ? 3 : 2;
                        const int16_t cb = BlockSample(dst.bytes(), c.mbBytes, k, cbBlock, row, col);
                        const int16_t cr = BlockSample(dst.bytes(), c.mbBytes, k, crBlock, row, col);
                        int wantCb, wantCr;
                        if (c.mode == 8) {  // Cb from blue lines (even rows), Cr from red lines
                            wantCb = row % 2 == 0 ? 127 : 0, wantCr = row % 2 == 0 ? 127 : 0;
                        } else if (c.mode == 32) {  // pixels 0, 4, 8, 12 of lines 2row, 2row + 1
                            const unsigned y = 2 * row + col / 4;
                            wantCb = y % 4 == 0 ? -30 : y % 4 == 2 ? 127 : 0;
                            wantCr = y % 4 == 0 ? 127 : y % 4 == 2 ? -12 : 0;
                        } else {  // line `row`, pair col
                            wantCb = row % 4 == 0 ? -30 : row % 4 == 2 ? 127 : 0;
                            wantCr = row % 4 == 0 ? 127 : row % 4 == 2 ? -12 : 0;
                        }
                        ASSERT_EQ(wantCb, cb) << what << " mb " << k << " Cb row " << row << " column " << col;
                        ASSERT_EQ(wantCr, cr) << what << " mb " << k << " Cr row " << row << " column " << col;
                    }
            }
        }
    }
}

// 8-bit planes hold 8-bit codes (white 255, 128, 128; blue 18, 255, 116),
// whatever the coded depth; in sampling modes 256 and 512 each chroma row
// holds the rounded-up mean of two lines: lines 0 and 1 for frame
// structures, 0 and 2 for interleaved fields. Line 1 is blue, the rest white.
TEST(SimdInputRgb, Planes8WorkedValues) {
    struct Case {
        uint32_t mode, structure;
        std::vector<int> cb;  // chroma rows' Cb
    } cases[] = {{1, 64, {128, 255, 128, 128}}, {256, 64, {192, 128}}, {512, 128, {192, 128}},
                 {256, 1, {128, 192}}, {512, 2, {128, 192}}};
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (const Case& c : cases) {
            PictureShape s;
            s.width = 16, s.lines = 4, s.depth = 10, s.order = 8, s.structure = c.structure;
            std::vector<uint8_t> src(16 * 4 * 4);
            for (unsigned y = 0; y < 4; ++y)  // frame line y where the structure stores it
                for (unsigned x = 0; x < 16; ++x)
                    PutPixel(&src[StoredLine(s, 64, y) + 4 * x], y == 1 ? Colour::Blue : Colour::White);
            COptDCTInputFormatter_RGB_UCHAR fmt;
            FormatterInfo_t info = MakeInfo(s);
            info.modeWord = 1, info.samplingMode = c.mode, info.paddingLines = 0;
            fmt.InputDataFormatSetParameters(&info);
            const size_t chromaRows = c.cb.size();
            GuardedBuffer<uint8_t> planes(16 * 4 + 2 * 8 * chromaRows, 0x5A);
            InPutFormattingStruct opts;
            ASSERT_EQ(0, fmt.ExtractPlanarDataFromInterleavedData(src.data(), planes.bytes(), 0, 4, &opts));
            ASSERT_TRUE(planes.GuardsIntact());
            const std::string what = "mode " + std::to_string(c.mode) + " structure " + std::to_string(c.structure);
            for (unsigned y = 0; y < 4; ++y) EXPECT_EQ(y == 1 ? 18 : 255, planes[16 * y + 5]) << what;
            for (size_t r = 0; r < chromaRows; ++r) {
                EXPECT_EQ(c.cb[r], planes[64 + 8 * r + 3]) << what << " Cb row " << r;
                const int cr = c.cb[r] == 255 ? 116 : c.cb[r] == 192 ? 122 : 128;
                EXPECT_EQ(cr, planes[64 + 8 * chromaRows + 8 * r + 3]) << what << " Cr row " << r;
            }
        }
    }
}

// Planar sample size 1: -3 for an unserved structure (pitch the line),
// 12 for a sampling mode other than 1, 256, 512, -5 for an odd line count
// after the groups of four are written; sizes other than 1 and 2 give -6.
TEST(SimdInputRgb, Planes8Statuses) {
    for (const Family& fam : kFamilies) {
        PictureShape s;
        s.width = 16, s.lines = 16;
        // White: bytes 0xFF, or 1.0 (0x4000) in signed 2.14, which stores 235.
        std::vector<uint8_t> src(16 * 8 * 16, 0xFF);
        const bool s214 = fam.kind == Kind::S214;
        if (s214)
            for (size_t i = 0; i < src.size(); i += 2) src[i] = 0x00, src[i + 1] = 0x40;
        auto run = [&](uint32_t structure, uint32_t mode, uint32_t size, unsigned end, GuardedBuffer<uint8_t>& planes) {
            std::unique_ptr<CDCTInputFormatter> fmt = fam.Make();
            s.structure = structure;
            FormatterInfo_t info = MakeInfo(s);
            info.modeWord = size, info.samplingMode = mode;
            fmt->InputDataFormatSetParameters(&info);
            InPutFormattingStruct opts;
            const int32_t st = fmt->ExtractPlanarDataFromInterleavedData(src.data(), planes.bytes(), 0, end, &opts);
            EXPECT_EQ(16u * 4 * fam.bytes(), fmt->pitch) << fam.name;
            return st;
        };
        GuardedBuffer<uint8_t> planes(16 * 16 * 2, 0x5A);
        EXPECT_EQ(-3, run(16, 1, 1, 16, planes)) << fam.name;
        EXPECT_EQ(12, run(64, 2, 1, 16, planes)) << fam.name;
        EXPECT_EQ(12, run(64, 8, 1, 16, planes)) << fam.name;
        EXPECT_EQ(-6, run(64, 1, 3, 16, planes)) << fam.name;
        EXPECT_EQ(-6, run(64, 1, 0, 16, planes)) << fam.name;
        for (size_t i = 0; i < planes.size(); ++i) ASSERT_EQ(0x5A, planes[i]) << fam.name << " wrote at " << i;
        // 7 lines: the first four written, then -5.
        EXPECT_EQ(-5, run(64, 1, 1, 7, planes)) << fam.name;
        for (size_t i = 0; i < 16 * 16; ++i)
            ASSERT_EQ(i < 64 ? (s214 ? 235 : 255) : 0x5A, planes[i]) << fam.name << " Y byte " << i;
        ASSERT_TRUE(planes.GuardsIntact());
    }
}

TEST(SimdInputRgb, FactoryBuildsThemWithoutBaseline) {
    Factory f;
    f.SetBaseline(0);
    const uint32_t types[] = {DF_COMPONENT_8BIT, DF_COMPONENT_16BIT_10_6, DF_COMPONENT_S2_14, DF_COMPONENT_S16};
    for (uint32_t t : types) {
        std::unique_ptr<CDCTInputFormatter> fmt(f.NewCDCTInputFormatter(DF_ComponentType_t(t), DF_ColorSpace_t(2), 0));
        ASSERT_NE(nullptr, fmt) << t;
        EXPECT_NE(nullptr, dynamic_cast<COptDCTInputFormatter_RGB*>(fmt.get())) << t;
    }
}

}  // namespace
