// The planar path of the SIMD v210 input formatter: 16-bit planes against a
// scalar model of the v210 fields over every picture structure and the
// widths that matter; the 8-bit planes, and their refusals before writing.
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <memory>

#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_V210.h"
#include "Common/SimdInputModel.h"

namespace {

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
