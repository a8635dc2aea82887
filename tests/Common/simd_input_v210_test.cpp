// The SIMD v210 input formatter: its macroblock rows against the reference
// class on extreme fields and awkward widths; the planar path's 16-bit
// planes against a scalar model of the v210 fields over every picture
// structure and the widths that matter; the 8-bit planes, and their
// refusals before writing.
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <memory>

#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_V210.h"
#include "Common/SimdInputModel.h"

namespace simd_input_v210_test {

using namespace vog;
using namespace vog_test;

// Field k (0..) of a line in stream order: Cb0 Y0 Cr0 Y1 Cb1 Y2 ...
uint32_t Field(const uint8_t* line, unsigned k) {
    uint32_t w;
    std::memcpy(&w, line + 4 * (k / 3), 4);
    return (w >> (10 * (k % 3))) & 0x3FF;
}
// Stream positions of luma x and of chroma pair p.
unsigned LumaField(unsigned x) { return x / 6 * 12 + (const unsigned[]){1, 3, 5, 7, 9, 11}[x % 6]; }
unsigned CbField(unsigned p) { return p / 3 * 12 + (const unsigned[]){0, 4, 8}[p % 3]; }
unsigned CrField(unsigned p) { return p / 3 * 12 + (const unsigned[]){2, 6, 10}[p % 3]; }

int32_t Code(uint32_t v, unsigned d, int32_t shift) {
    const int32_t c = d == 8 ? int32_t((v + 2) >> 2) : int32_t(v);
    return std::min(std::max(c, 0), (1 << d) - 1) - shift;
}

ModelLine V210Model(const uint8_t* line, const PictureShape& s, int32_t shift) {
    ModelLine m;
    for (unsigned x = 0; x < s.width; ++x) m.comp[0].push_back(Code(Field(line, LumaField(x)), s.depth, shift));
    for (unsigned p = 0; p < s.width / 2; ++p) {
        m.comp[1].push_back(Code(Field(line, CbField(p)), s.depth, shift));
        m.comp[2].push_back(Code(Field(line, CrField(p)), s.depth, shift));
    }
    return m;
}

// Fields of the macroblock-row cases, by frame line and stream position:
// random fields with the top two bits set, the extreme codes 0 and 1023,
// the codes 4 and 1019 the output side clamps away, and a full-swing
// two-level pattern that flips every pixel and every line.
enum class Fields { Random, Extremes, NearExtremes, FullSwing };

uint32_t FieldOf(Fields kind, unsigned line, unsigned k, std::mt19937& rng) {
    switch (kind) {
        case Fields::Random: return rng() & 0x3FF;
        case Fields::Extremes: return (rng() & 1) ? 1023 : 0;
        case Fields::NearExtremes: return (rng() & 1) ? 1019 : 4;
        case Fields::FullSwing: return ((k / 2 + line) & 1) ? 1023 : 0;
    }
    return 0;
}

// A v210 frame of `lines` lines of `pitch` bytes that ends right after the
// last line's groups (ASan then catches a read past it); bits 30 and 31 of
// every word set, which no field may take in.
std::vector<uint8_t> V210Frame(Fields kind, unsigned width, unsigned lines, size_t pitch, std::mt19937& rng) {
    const size_t lineBytes = (width + 5) / 6 * 16;
    std::vector<uint8_t> frame(pitch * (lines - 1) + lineBytes, 0xEE);
    for (unsigned L = 0; L < lines; ++L)
        for (size_t w = 0; w < lineBytes / 4; ++w) {
            uint32_t word = 0xC0000000u;
            for (unsigned f = 0; f < 3; ++f) word |= FieldOf(kind, L, unsigned(3 * w + f), rng) << (10 * f);
            std::memcpy(&frame[L * pitch + 4 * w], &word, 4);
        }
    return frame;
}

// Every macroblock row of the vector walk equals the reference class's,
// byte for byte and through both entries, at both SIMD levels: widths that
// are and are not multiples of 6 and 16 (odd ones too), frame and field
// structures with a partial last row, padded pitches, both depths, with and
// without the level shift, and guard bytes around the output.
TEST(SimdInputV210, MacroblockRowsEqualTheReferenceClass) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    struct Shape {
        uint32_t structure;
        bool onePicture;
        unsigned lines;
    };
    const Shape shapes[] = {{64, true, 40}, {1, false, 44}, {4, true, 24}, {8, true, 24}, {4, false, 36}};
    const unsigned widths[] = {18, 34, 46, 48, 50, 94, 97, 143, 146, 1001, 1918, 1920, 64, 112};
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        unsigned i = 0;
        for (Fields kind : {Fields::Random, Fields::Extremes, Fields::NearExtremes, Fields::FullSwing})
            for (const Shape& sh : shapes)
                for (unsigned width : widths) {
                    ++i;
                    PictureShape s;
                    s.structure = sh.structure, s.onePicture = sh.onePicture, s.lines = sh.lines;
                    s.width = width, s.depth = i % 2 ? 10 : 8, s.order = 2;
                    const size_t lineBytes = (width + 5) / 6 * 16;
                    s.rowBytes = i % 3 == 0 ? uint32_t(lineBytes + 48) : 0;
                    const size_t pitch = s.rowBytes ? s.rowBytes : lineBytes;
                    std::vector<uint8_t> frame = V210Frame(kind, width, sh.lines, pitch, rng);
                    const FormatterInfo_t info = MakeInfo(s);
                    COptDCTInputFormatter_YUV_V210 simd;
                    CBaseInputFormatterYUV_V210 reference;
                    ASSERT_EQ(0, simd.InputDataFormatSetParameters(&info));
                    ASSERT_EQ(0, reference.InputDataFormatSetParameters(&info));
                    const unsigned mbs = (width + 15) / 16;
                    const std::string at = "level " + std::to_string(level) + " fields " +
                                           std::to_string(int(kind)) + " " + Describe(s);
                    for (unsigned f = 0; f < (s.onePicture ? 1u : 2u); ++f)
                        for (unsigned r = 0; r < MacroblockRows(s); ++r) {
                            InPutFormattingStruct o;
                            o.lastRowPartial = r + 1 == MacroblockRows(s) ? 1 : 0;
                            o.skipLevelShift = i % 5 == 0 ? 1 : 0;
                            uint8_t* src = frame.data() + RowStart(s, pitch, f, r);
                            GuardedBuffer<uint8_t> want(mbs * 1024, 0x5A), got(mbs * 1024, 0x5A),
                                gotWide(mbs * 1024, 0x5A);
                            ASSERT_EQ(0, reference.ExtractMBDataFromInterleavedData(src, want.bytes(), 0, mbs, &o));
                            ASSERT_EQ(0, simd.ExtractMBDataFromInterleavedData(src, got.bytes(), 0, mbs, &o)) << at;
                            ASSERT_EQ(0, simd.ExtractMBDataFromInterleavedData2(src, gotWide.bytes(), width, &o))
                                << at;
                            ASSERT_TRUE(got.GuardsIntact() && gotWide.GuardsIntact()) << at;
                            const std::vector<uint8_t> w = want.Copy(), g = got.Copy(), gw = gotWide.Copy();
                            for (size_t b = 0; b < w.size(); b += 2)
                                ASSERT_TRUE(w[b] == g[b] && w[b + 1] == g[b + 1] && w[b] == gw[b] &&
                                            w[b + 1] == gw[b + 1])
                                    << at << " field " << f << " row " << r << " macroblock " << b / 1024
                                    << " block " << b % 1024 / 128 << " sample " << b % 128 / 2;
                        }
                    if (HasFatalFailure()) return;
                }
    }
}

// 10-bit limits on both sides of those that clamp nothing (0 and 1023 or
// more for both components, where level 4 skips the clamp and folds the
// shift of 512 into a sign flip), with and without the shift, on pictures
// of the extreme codes: every macroblock as the reference class gives it.
TEST(SimdInputV210, MacroblockRowsAtTheEdgesOfTheUnclampedRoad) {
    std::mt19937 rng(TestSeed());
    struct Limits {
        uint16_t yHi, yLo, cHi, cLo;
    };
    const Limits limits[] = {{1023, 0, 1023, 0},    {1022, 0, 1023, 0},    {1023, 1, 1023, 0},
                             {1023, 0, 1022, 0},    {1023, 0, 1023, 1},    {1024, 0, 0x7FFF, 0},
                             {940, 64, 960, 64},    {0x7FFF, 0, 1023, 0}};
    PictureShape s;
    s.width = 1920, s.lines = 16, s.depth = 10, s.order = 2;
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        for (Fields kind : {Fields::Extremes, Fields::FullSwing, Fields::Random})
            for (const Limits& l : limits)
                for (int skip : {0, 1}) {
                    const std::vector<uint8_t> frame = V210Frame(kind, s.width, s.lines, 5120, rng);
                    FormatterInfo_t info = MakeInfo(s);
                    info.clipLimits[0] = l.yHi, info.clipLimits[1] = l.yLo;
                    info.clipLimits[2] = l.cHi, info.clipLimits[3] = l.cLo;
                    COptDCTInputFormatter_YUV_V210 simd;
                    CBaseInputFormatterYUV_V210 reference;
                    ASSERT_EQ(0, simd.InputDataFormatSetParameters(&info));
                    ASSERT_EQ(0, reference.InputDataFormatSetParameters(&info));
                    InPutFormattingStruct o;
                    o.skipLevelShift = uint32_t(skip);
                    GuardedBuffer<uint8_t> want(120 * 1024, 0x5A), got(120 * 1024, 0x5A);
                    uint8_t* src = const_cast<uint8_t*>(frame.data());
                    ASSERT_EQ(0, reference.ExtractMBDataFromInterleavedData(src, want.bytes(), 0, 120, &o));
                    ASSERT_EQ(0, simd.ExtractMBDataFromInterleavedData(src, got.bytes(), 0, 120, &o));
                    EXPECT_TRUE(got.GuardsIntact());
                    EXPECT_EQ(want.Copy(), got.Copy())
                        << "level " << level << " fields " << int(kind) << " limits " << l.yLo << ".." << l.yHi
                        << " " << l.cLo << ".." << l.cHi << " skip " << skip;
                }
    }
}

// The configurations the vector walk leaves to the reference class answer
// exactly as it does: not configured, null buffers, a refused structure,
// another sampling mode, a depth of 12, a one-macroblock row with its
// initial phase, and row bytes shorter than the line.
TEST(SimdInputV210, MacroblockRowsOutsideTheVectorWalkAreTheReferences) {
    std::mt19937 rng(TestSeed());
    PictureShape s;
    s.width = 64, s.lines = 16, s.depth = 10;
    std::vector<uint8_t> frame = V210Frame(Fields::Random, 64, 16, 176, rng);
    struct Case {
        uint32_t structure, mode;
        uint8_t depth;
        uint16_t width;
        uint32_t rowBytes;
        uint32_t phase;
    };
    const Case cases[] = {{16, 1, 10, 64, 0, 0},  {64, 2, 10, 64, 0, 0}, {64, 1, 12, 64, 0, 0},
                          {64, 1, 10, 16, 0, 10}, {64, 1, 10, 16, 0, 20}, {64, 1, 10, 64, 160, 0}};
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        COptDCTInputFormatter_YUV_V210 simd;
        CBaseInputFormatterYUV_V210 reference;
        GuardedBuffer<uint8_t> want(4 * 1024, 0x5A), got(4 * 1024, 0x5A);
        InPutFormattingStruct o;
        EXPECT_EQ(-1, simd.ExtractMBDataFromInterleavedData(frame.data(), got.bytes(), 0, 4, &o));
        FormatterInfo_t info = MakeInfo(s);
        simd.InputDataFormatSetParameters(&info);
        EXPECT_EQ(-2, simd.ExtractMBDataFromInterleavedData(nullptr, got.bytes(), 0, 4, &o));
        EXPECT_EQ(-2, simd.ExtractMBDataFromInterleavedData2(frame.data(), nullptr, 64, &o));
        for (const Case& c : cases) {
            info = MakeInfo(s);
            info.pictureStructure = c.structure, info.samplingMode = c.mode, info.bitDepth = c.depth;
            info.width = c.width, info.srcRowBytes = c.rowBytes;
            info.clipLimits[0] = info.clipLimits[2] = uint16_t((1u << c.depth) - 1);
            simd.InputDataFormatSetParameters(&info);
            reference.InputDataFormatSetParameters(&info);
            o.initialPhase = c.phase;
            want.Fill(0x5A), got.Fill(0x5A);
            const int32_t status = reference.ExtractMBDataFromInterleavedData(frame.data(), want.bytes(), 0, 4, &o);
            EXPECT_EQ(status, simd.ExtractMBDataFromInterleavedData(frame.data(), got.bytes(), 0, 4, &o))
                << c.structure << " " << c.mode << " " << int(c.depth) << " " << c.width;
            EXPECT_EQ(want.Copy(), got.Copy()) << c.structure << " " << c.mode << " " << int(c.depth) << " " << c.width;
            EXPECT_TRUE(got.GuardsIntact());
        }
    }
}

TEST(SimdInputV210, PlanesAgreeWithModelEverywhere) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        unsigned i = 0;
        for (const ShapeCase& c : ShapeCases()) {
            PictureShape s = ShapeOf(c, i % 2 ? 8 : 10, 2);
            ++i;
            const size_t lineBytes = (s.width + 5) / 6 * 16;
            const bool padded = i % 3 == 0;
            s.rowBytes = padded ? PaddedPitch(lineBytes, 16) : 0;
            ClientFrame frame(s, s.rowBytes ? s.rowBytes : lineBytes, lineBytes, padded ? 0 : 4, rng);
            COptDCTInputFormatter_YUV_V210 fmt;
            const FormatterInfo_t info = MakeInfo(s);
            fmt.InputDataFormatSetParameters(&info);
            const int32_t shift = 1 << (s.depth - 1);
            CheckPlanarRowsAgainst(s, frame, [&](unsigned L) { return V210Model(frame.Line(L), s, shift); },
                                   [&](uint8_t* src, uint8_t* p, unsigned first, unsigned end,
                                       InPutFormattingStruct& o) {
                                       return fmt.ExtractPlanarDataFromInterleavedData(src, p, first, end, &o);
                                   },
                                   "level " + std::to_string(level));
            if (HasFatalFailure()) return;
        }
    }
}

// 8-bit planes of a progressive 48 x 8 frame: luma saturated to bytes,
// chroma (c + 2) >> 2 per line (mode 1) or averaged over line pairs (256).
TEST(SimdInputV210, EightBitPlanes) {
    std::mt19937 rng(TestSeed());
    PictureShape s;
    s.width = 48, s.lines = 8, s.depth = 8;
    const size_t lineBytes = 128;
    ClientFrame frame(s, lineBytes, lineBytes, 0, rng);
    for (uint32_t mode : {1u, 256u}) {
        COptDCTInputFormatter_YUV_V210 fmt;
        FormatterInfo_t info = MakeInfo(s);
        info.modeWord = 1, info.samplingMode = mode;
        info.paddingLines = 0;  // planes of exactly the 8 lines
        fmt.InputDataFormatSetParameters(&info);
        InPutFormattingStruct o;
        o.skipLevelShift = 1;
        const unsigned chromaRows = mode == 1 ? 8 : 4;
        GuardedBuffer<uint8_t> planes(48 * 8 + 24 * chromaRows * 2, 0x5A);
        ASSERT_EQ(0, fmt.ExtractPlanarDataFromInterleavedData(frame.Base(), planes.bytes(), 0, 8, &o));
        ASSERT_TRUE(planes.GuardsIntact());
        for (unsigned L = 0; L < 8; ++L)
            for (unsigned x = 0; x < 48; ++x)
                ASSERT_EQ(uint32_t((Field(frame.Line(L), LumaField(x)) + 2) >> 2 > 255 ? 255 : (Field(frame.Line(L), LumaField(x)) + 2) >> 2),
                          planes[L * 48 + x]) << L << "," << x;
        const uint8_t* cb = planes.bytes() + 48 * 8;
        for (unsigned r = 0; r < chromaRows; ++r)
            for (unsigned p = 0; p < 24; ++p) {
                const uint32_t a = Field(frame.Line(mode == 1 ? r : 2 * r), CbField(p));
                const uint32_t v = mode == 1 ? a : (a + Field(frame.Line(2 * r + 1), CbField(p)) + 1) >> 1;
                ASSERT_EQ(std::min<uint32_t>((v + 2) >> 2, 255), cb[r * 24 + p]) << "mode " << mode << " " << r << "," << p;
            }
    }
}

// Refusals come before anything is written.
TEST(SimdInputV210, RefusalsWriteNothing) {
    PictureShape s;
    s.width = 48, s.lines = 16, s.depth = 10;
    std::vector<uint8_t> src(128 * 16, 0x40);
    GuardedBuffer<uint8_t> planes(48 * 16 * 4, 0x5A);
    InPutFormattingStruct o;
    COptDCTInputFormatter_YUV_V210 fmt;
    EXPECT_EQ(-1, fmt.ExtractPlanarDataFromInterleavedData(src.data(), planes.bytes(), 0, 16, &o));
    FormatterInfo_t info = MakeInfo(s);
    fmt.InputDataFormatSetParameters(&info);
    EXPECT_EQ(-2, fmt.ExtractPlanarDataFromInterleavedData(nullptr, planes.bytes(), 0, 16, &o));
    EXPECT_EQ(-2, fmt.ExtractPlanarDataFromInterleavedData(src.data(), nullptr, 0, 16, &o));
    struct Case {
        uint32_t structure, modeWord, mode;
        unsigned end;
        int32_t status;
    };
    const Case cases[] = {{16, 2, 1, 16, -3}, {1024, 2, 1, 16, -3}, {64, 3, 1, 16, -6}, {64, 2, 2, 16, 12},
                          {64, 1, 2, 16, 12}, {64, 1, 1, 5, -5},    {64, 1, 256, 7, -5}};
    for (const Case& c : cases) {
        info.pictureStructure = c.structure, info.modeWord = c.modeWord, info.samplingMode = c.mode;
        fmt.InputDataFormatSetParameters(&info);
        EXPECT_EQ(c.status, fmt.ExtractPlanarDataFromInterleavedData(src.data(), planes.bytes(), 0, c.end, &o))
            << c.structure << " " << c.modeWord << " " << c.mode << " " << c.end;
    }
    for (size_t i = 0; i < planes.size(); ++i) ASSERT_EQ(0x5A, planes[i]) << "written at " << i;
    info = MakeInfo(s);
    info.srcRowBytes = 112;  // shorter than the line's groups
    fmt.InputDataFormatSetParameters(&info);
    EXPECT_EQ(-8, fmt.ExtractPlanarDataFromInterleavedData(src.data(), planes.bytes(), 0, 16, &o));
}

}  // namespace
