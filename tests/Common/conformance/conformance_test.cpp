// One conformance run over every SIMD input and output product the factory
// builds, in the manner of a checkasm harness: at every SIMD level this
// processor allows, over random and extreme rows, widths that are and are
// not multiples of 16, partial last macroblock rows and guard bytes around
// every buffer, each product is checked against its reference twin where
// the two agree, else against its family's scalar model. The products and
// their oracles are the rows of conformance_registry.h; the per-family test
// files keep their worked examples, statuses and special cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "Common/conformance/conformance_registry.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace conformance {

// Test names and failure messages name the product.
void PrintTo(const InputRow& row, std::ostream* os) { *os << FactoryProductName(row.product); }
void PrintTo(const OutputRow& row, std::ostream* os) { *os << FactoryProductName(row.product); }

namespace conformance_test {

using namespace vog;
using namespace vog_test;
using vog_test::OutputInfo;

std::string Name(FactoryProduct p) { return FactoryProductName(p); }

// ---------------------------------------------------------------- input side

bool Separated(uint32_t structure) { return structure == 4 || structure == 8 || structure == 128 || structure == 256; }

// The shapes of the input run: frame and field structures coded as one
// picture and as two fields, widths that are and are not multiples of 16;
// 44 frame lines (one picture) and 2 x 20 (two fields) leave a partial last
// macroblock row.
std::vector<ShapeCase> InShapes() {
    std::vector<ShapeCase> cases;
    for (uint32_t st : {64u, 1u, 4u, 8u})
        for (bool one : {true, false})
            for (unsigned w : {16u, 40u, 48u, 1000u, 1001u}) cases.push_back({st, one, w});
    cases.push_back({64, true, 1920});
    cases.push_back({1, false, 1280});
    return cases;
}

// A client frame of the split layout (frame structures only): the 2-bit
// plane of every line first, then the 8-bit image.
struct SplitFrame {
    SplitFrame(const PictureShape& s, size_t rowPitch, std::mt19937& rng)
        : shape(s), pitch(rowPitch), bytes(s.lines * (rowPitch + rowPitch / 4)) {
        for (auto& b : bytes) {
            const uint32_t v = rng();
            b = uint8_t((v & 7) == 0 ? 0x00 : (v & 7) == 1 ? 0xFF : v >> 8);
        }
    }
    InPutFormattingStruct Options(unsigned field, unsigned row) {
        InPutFormattingStruct o;
        const size_t at = RowStart(shape, pitch, field, row);
        o.lowBitsPlane = bytes.data() + at / 4;
        o.highBitsImage = bytes.data() + size_t(shape.lines) * (pitch / 4) + at;
        return o;
    }
    PictureShape shape;
    size_t pitch;
    std::vector<uint8_t> bytes;
};

struct InputUnderTest {
    std::unique_ptr<CDCTInputFormatter> fmt;
    FactoryProduct product = FactoryProduct::None;
};

InputUnderTest MakeInput(const InputRow& row, bool baseline) {
    const FactoryChoice c =
        ChooseInputFormatter(baseline, row.compressedRGB, row.componentType, row.colorSpace, row.volume);
    InputUnderTest u;
    u.product = c.product;
    u.fmt.reset(Factory::Construct(c).input);
    return u;
}

FormatterInfo_t InInfo(const InputRow& row, const PictureShape& s) {
    FormatterInfo_t info = MakeInfo(s);
    info.colorSpace = row.colorSpace;
    if (row.layout->is444) info.samplingMode = (s.order == 64 || s.order == 128) ? 2 : 4;
    return info;
}

void Configure(CDCTInputFormatter& f, const InputRow& row, const PictureShape& s) {
    const FormatterInfo_t info = InInfo(row, s);
    ASSERT_EQ(0, f.InputDataFormatSetParameters(&info));
    f.SetRowBytes(s.rowBytes);
    f.SetInterFieldGap(s.gap);
}

// Macroblock output of one call, with the fill and guards the run checks.
struct MBOut {
    explicit MBOut(size_t bytes) : buf(bytes, 0x5A) {}
    GuardedBuffer<uint8_t> buf;
};

const char* RoadName(unsigned road) {
    return road == kByCount ? "by count" : road == kByWidth ? "by width" : "planar";
}

// Compares two macroblock rows sample by sample; lines below the picture on
// a flagged last row must hold 0 in the product (the reference twin fills
// them its own way, so they are not compared with it).
::testing::AssertionResult SameMacroblocks(const uint8_t* got, const uint8_t* want, unsigned mbCount, bool is444,
                                           unsigned insideLines) {
    const size_t mbBytes = is444 ? 1536 : 1024;
    const unsigned blocks = is444 ? 12 : 8;
    for (unsigned k = 0; k < mbCount; ++k)
        for (unsigned b = 0; b < blocks; ++b) {
            const bool lower = is444 ? b >= 6 : (b == 2 || b == 3 || b == 5 || b == 7);
            for (unsigned i = 0; i < 8; ++i) {
                const unsigned y = (lower ? 8 : 0) + i;
                for (unsigned c = 0; c < 8; ++c) {
                    const int16_t g = BlockSample(got, mbBytes, k, b, i, c);
                    const int16_t w = y < insideLines ? BlockSample(want, mbBytes, k, b, i, c) : 0;
                    if (g != w)
                        return ::testing::AssertionFailure() << "macroblock " << k << " block " << b << " line " << y
                                                             << " column " << c << ": got " << g << " want " << w;
                }
            }
        }
    return ::testing::AssertionSuccess();
}

// Every macroblock row of every coded field through one road of the product
// and of its oracle.
void RunInputShape(const InputRow& row, const PictureShape& s, std::mt19937& rng, const std::string& where) {
    InputUnderTest simd = MakeInput(row, false), twin = MakeInput(row, true);
    ASSERT_NE(nullptr, simd.fmt) << where;
    ASSERT_NO_FATAL_FAILURE(Configure(*simd.fmt, row, s));
    const bool haveTwin = twin.fmt != nullptr && row.twin != FactoryProduct::None;
    if (haveTwin) {
        ASSERT_NO_FATAL_FAILURE(Configure(*twin.fmt, row, s));
    }

    const bool is444 = row.layout->is444;
    const size_t lineBytes = row.layout->lineBytes(s.width, s.order);
    const size_t pitch = s.rowBytes;
    const bool split = row.layout->split;
    ClientFrame frame(s, pitch, lineBytes, 3, rng);
    SplitFrame splitFrame(s, pitch, rng);
    const unsigned fields = s.onePicture ? 1 : 2, rows = MacroblockRows(s);
    const size_t mbBytes = is444 ? 1536 : 1024;

    for (unsigned road : {kByCount, kByWidth, kPlanar}) {
        if (road == kByCount && s.width % 16 != 0) continue;
        // The planes serve the thin rasters (even widths); an odd width's last
        // pixel is the family tests' special case.
        if (road == kPlanar && (s.width & 1)) continue;
        const bool served = (row.roads & road) != 0;
        const unsigned mbCount = road == kByCount ? s.width / 16 : (s.width + 15) / 16;
        bool byTwin = haveTwin && (row.twinRoads & road) != 0;
        if (served && byTwin) {
            // A layout variant the twin does not serve (a component order it
            // lacks) is checked against the model.
            InPutFormattingStruct o = split ? splitFrame.Options(0, 0) : InPutFormattingStruct();
            uint8_t* src = split ? (road == kPlanar ? o.lowBitsPlane : nullptr) : frame.Base() + RowStart(s, pitch, 0, 0);
            MBOut scratch(road == kPlanar ? size_t(s.width) * (s.lines + LinesBeyond(s)) * 4 : mbCount * mbBytes);
            const int32_t st = road == kByCount   ? twin.fmt->ExtractMBDataFromInterleavedData(src, scratch.buf.bytes(),
                                                                                              0, mbCount, &o)
                               : road == kByWidth ? twin.fmt->ExtractMBDataFromInterleavedData2(
                                                        src, scratch.buf.bytes(), s.width, &o)
                                                  : twin.fmt->ExtractPlanarDataFromInterleavedData(
                                                        src, scratch.buf.bytes(), 0, std::min(16u, CodedLines(s)), &o);
            byTwin = st == 0;
        }
        const bool byModel = served && !byTwin && row.model != nullptr;
        ASSERT_TRUE(!served || byTwin || byModel) << where << " " << RoadName(road) << ": no oracle (register a model)";
        for (unsigned f = 0; f < fields; ++f)
            for (unsigned r = 0; r < rows; ++r) {
                const std::string at = where + " " + RoadName(road) + " field " + std::to_string(f) + " row " +
                                       std::to_string(r);
                const unsigned inside = std::min(16u, CodedLines(s) - 16 * r);
                InPutFormattingStruct o = split ? splitFrame.Options(f, r) : InPutFormattingStruct();
                o.lastRowPartial = r + 1 == rows ? 1 : 0;
                uint8_t* src = split ? (road == kPlanar ? o.lowBitsPlane : nullptr)
                                     : frame.Base() + RowStart(s, pitch, f, r);
                const size_t outBytes = road == kPlanar
                                            ? size_t(s.width) * (s.lines + LinesBeyond(s)) * 2 +
                                                  size_t(s.width / 2) * (s.lines + LinesBeyond(s)) * 4
                                            : mbCount * mbBytes;
                MBOut got(outBytes), want(outBytes);
                auto call = [&](CDCTInputFormatter& fmt, uint8_t* dst, InPutFormattingStruct opts) {
                    if (road == kByCount) return fmt.ExtractMBDataFromInterleavedData(src, dst, 0, mbCount, &opts);
                    if (road == kByWidth) return fmt.ExtractMBDataFromInterleavedData2(src, dst, s.width, &opts);
                    return fmt.ExtractPlanarDataFromInterleavedData(src, dst, 0, inside, &opts);
                };
                const int32_t status = call(*simd.fmt, got.buf.bytes(), o);
                if (!served) {
                    // A road the family does not serve answers as its twin does, writing nothing.
                    ASSERT_NE(0, status) << at;
                    if (haveTwin) {
                        ASSERT_EQ(call(*twin.fmt, want.buf.bytes(), o), status) << at;
                    }
                    ASSERT_EQ(want.buf.Copy(), got.buf.Copy()) << at << " wrote on refusal";
                    r = rows, f = fields;
                    continue;
                }
                ASSERT_EQ(0, status) << at;
                ASSERT_TRUE(got.buf.GuardsIntact()) << at << ": guard bytes written";
                ASSERT_TRUE(split || frame.Unchanged()) << at << ": wrote into the source";
                if (byTwin) {
                    ASSERT_EQ(0, call(*twin.fmt, want.buf.bytes(), o)) << at << " (reference twin)";
                    if (road == kPlanar) {
                        // Plane rows of the lines inside the picture, in pairs.
                        const unsigned planeRows = s.lines + LinesBeyond(s);
                        const size_t yBytes = size_t(s.width) * planeRows * 2;
                        const size_t cBytes = size_t(s.width / 2) * planeRows * 2;
                        const unsigned compared = inside & ~1u;
                        for (unsigned p = 0; p < 3; ++p) {
                            const size_t stride = p == 0 ? 2 * size_t(s.width) : 2 * size_t(s.width / 2);
                            const size_t base = p == 0 ? 0 : yBytes + (p - 1) * cBytes;
                            const int d = std::memcmp(got.buf.bytes() + base, want.buf.bytes() + base, stride * compared);
                            if (d != 0) {
                                for (size_t i = 0; i < stride * compared; ++i)
                                    if (got.buf.bytes()[base + i] != want.buf.bytes()[base + i])
                                        FAIL() << at << " plane " << p << " row " << i / stride << " byte "
                                               << i % stride << ": got " << int(got.buf.bytes()[base + i])
                                               << " want " << int(want.buf.bytes()[base + i]);
                            }
                        }
                    } else {
                        ASSERT_TRUE(SameMacroblocks(got.buf.bytes(), want.buf.bytes(), mbCount, is444, inside)) << at;
                    }
                }
            }
        if (byModel) {
            const LineModelFn model = [&](unsigned L) { return row.model(frame.Line(L), s, road); };
            const std::string what = where + " model";
            if (road == kPlanar)
                CheckPlanarRowsAgainst(s, frame, model,
                                       [&](uint8_t* src, uint8_t* p, unsigned first, unsigned end,
                                           InPutFormattingStruct& o) {
                                           return simd.fmt->ExtractPlanarDataFromInterleavedData(src, p, first, end, &o);
                                       },
                                       what + " planar");
            else
                CheckMacroblockRowsAgainst(s, frame, mbCount, is444, model,
                                           [&](uint8_t* src, uint8_t* dst, InPutFormattingStruct& o) {
                                               return road == kByCount
                                                          ? simd.fmt->ExtractMBDataFromInterleavedData(src, dst, 0,
                                                                                                       mbCount, &o)
                                                          : simd.fmt->ExtractMBDataFromInterleavedData2(src, dst,
                                                                                                        s.width, &o);
                                           },
                                           what + (road == kByCount ? " by count" : " by width"));
        }
        if (testing::Test::HasFatalFailure()) return;
    }
}

// One test per registered input product, all levels inside.
class ConformanceInput : public testing::TestWithParam<InputRow> {};

TEST_P(ConformanceInput, MatchesItsOracleAtEveryLevel) {
    const InputRow& row = GetParam();
    // The signed 2.14 kernels need SSE4.1 at both levels, whatever the level.
    if (row.available != nullptr && !row.available()) GTEST_SKIP() << "this processor does not run its code";
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        ASSERT_EQ(level, GetSimdLevel());
        ASSERT_EQ(row.product, MakeInput(row, false).product) << "the factory chose another product";
        unsigned i = 0;
        for (const ShapeCase& c : InShapes()) {
            const bool split = row.layout->split;
            if (split && Separated(c.structure)) continue;
            const std::vector<uint32_t>& orders = row.layout->orders;
            const std::vector<unsigned>& depths = row.depths;
            PictureShape s = ShapeOf(c, depths[i % depths.size()], orders[(i / 2) % orders.size()]);
            ++i;
            const size_t line = row.layout->lineBytes(s.width, s.order);
            // Row bytes: the line, or the line plus an odd pad; the split layout needs a multiple of 4.
            s.rowBytes = uint32_t(split ? (line + 3) / 4 * 4 + 4 * (i % 2) : line + (i % 3 == 0 ? 6 : 0));
            const std::string where = Name(row.product) + " level " + std::to_string(level) + " " + Describe(s);
            RunInputShape(row, s, rng, where);
            if (HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Registry, ConformanceInput, testing::ValuesIn(InputRows()),
                         [](const testing::TestParamInfo<InputRow>& i) { return Name(i.param.product); });

// ---------------------------------------------------------------- output side

struct OutputUnderTest {
    std::unique_ptr<CDCTOutputFormatter> fmt;
    FactoryChoice choice;
};

// The factory's product for the row's request; `resample` as a decoder that
// resamples asks (the planar roads).
OutputUnderTest MakeOutput(const OutputRow& row, bool baseline, uint32_t resolution, bool resample, bool clip,
                           int level) {
    OutputUnderTest u;
    // Clamped requests name a volume of the row's colour space (an RGB volume
    // keeps RGB output of signed 2.14 samples RGB); volume 5 asks unclamped.
    const ColorVolume volume = row.volume >= 0 ? ColorVolume(row.volume) : !clip ? 5 : row.colorSpace == kRGB ? 1 : 0;
    u.choice = ChooseOutputFormatter(baseline, row.compressedRGB, row.componentType, resolution, resample,
                                     row.colorSpace, volume, level);
    u.fmt.reset(Factory::Construct(u.choice).output);
    return u;
}

// The output shapes: (structure, one picture, lines, lines of the last row
// below the picture). RGB-coded profiles code progressive frames as one
// picture.
struct OutShape {
    uint32_t structure, onePicture;
    uint16_t lines, overhang;
};

std::vector<OutShape> OutShapes(const OutputRow& row, uint32_t resolution) {
    if (resolution != 1 && row.rgbCoded) return {{512, 1, 32, 0}, {512, 1, 24, 8}};
    if (resolution != 1) return {{512, 1, 32, 0}, {512, 1, 24, 8}, {1024, 0, 64, 0}, {16, 1, 27, 5}};
    if (row.rgbCoded) return {{1, 1, 32, 0}, {1, 1, 29, 3}, {64, 1, 24, 8}};
    return {{1, 1, 32, 0}, {1, 1, 29, 3}, {64, 1, 24, 8}, {1, 0, 64, 0}, {4, 0, 64, 0}, {4, 1, 28, 4}};
}

const uint16_t kWidths[] = {16, 48, 40, 1000, 1001, 1920, 34};

constexpr uint8_t kFill = 0x5A;

// Client rows: guard bytes around the whole buffer, a sentinel in every byte
// the call must not write, and (v210) the line areas cleared, since the SIMD
// form completes a line's last group with zero fields.
void PrepareClient(GuardedBuffer<uint8_t>& b, const OutputRow& row, size_t pitch, size_t line) {
    for (size_t i = 0; i < b.size(); ++i) b[i] = row.layout->clearLine && i % pitch < line ? 0 : kFill;
}

// The clamped variants keep output codes off the reserved ones (8-bit
// 1..254, 10-bit 4..1016): the twin fed samples clamped to the range that
// gives those codes. (RGB-coded streams, whose codes come out of a matrix,
// have their family's model.)
void ClampSamples(std::vector<uint16_t>& v, uint16_t lo, uint16_t hi) {
    for (auto& s : v) s = std::min(std::max(s, lo), hi);
}

std::vector<uint16_t> DecodedSamples(std::mt19937& rng, size_t n) {
    static const uint16_t kEdges[] = {0, 15, 16, 31, 32, 63, 64, 16271, 16272, 16287, 16288, 16383};
    std::vector<uint16_t> v(n);
    for (auto& s : v) s = rng() % 4 == 0 ? kEdges[rng() % 12] : uint16_t(rng() % 16384);
    return v;
}

void CompareClient(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, size_t pitch,
                   const std::string& at) {
    const auto d = std::mismatch(got.begin(), got.end(), want.begin());
    if (d.first != got.end()) {
        const size_t i = size_t(d.first - got.begin());
        FAIL() << at << ": first difference at byte " << i << " (row " << i / pitch << ", byte " << i % pitch
               << "): got " << int(*d.first) << " want " << int(*d.second);
    }
}

void RunOutputMacroblocks(const OutputRow& row, int level, bool clip, uint32_t resolution, std::mt19937& rng) {
    unsigned n = 0;  // turns the coded depths over the calls
    for (const OutShape& sh : OutShapes(row, resolution))
        for (uint16_t w : kWidths)
            for (unsigned road : {kByCount, kByWidth})
                for (uint32_t order : row.layout->orders) {
                    if ((row.roads & road) == 0) continue;
                    if (road == kByCount && w % 16 != 0 && resolution == 1 && (w & 1)) continue;
                    const bool split = row.layout->split;
                    if (split && Separated(sh.structure)) continue;
                    auto info = OutputInfo(w, sh.lines, sh.structure, order, resolution, sh.onePicture);
                    info.paddingLines = sh.overhang;
                    if (!row.depths.empty()) info.bitDepth = row.depths[n++ % row.depths.size()];
                    const uint32_t line = row.layout->lineBytes(w, resolution, order);
                    const bool padded = (w + sh.lines) % 2 == 0;
                    info.dstRowBytes = padded ? (line + 48) & ~15u : 0;
                    const size_t pitch = info.dstRowBytes != 0 ? info.dstRowBytes : line;
                    const std::string at = Name(row.product) + " level " + std::to_string(level) +
                                           (clip ? " clamped" : " unclamped") + " res " + std::to_string(resolution) +
                                           " structure " + std::to_string(sh.structure) + " width " + std::to_string(w) +
                                           " lines " + std::to_string(sh.lines) + " overhang " +
                                           std::to_string(sh.overhang) + " order " + std::to_string(order) +
                                           " depth " + std::to_string(info.bitDepth) + " " + RoadName(road);
                    OutputUnderTest simd = MakeOutput(row, false, resolution, false, clip, level);
                    ASSERT_EQ(row.product, simd.choice.product) << at;
                    ASSERT_NE(nullptr, simd.fmt) << at;
                    OutputUnderTest twin = MakeOutput(row, true, resolution, false, clip, level);
                    ASSERT_EQ(row.twin, twin.choice.product) << at;
                    const bool byTwin = (row.twinRoads & road) != 0;
                    ASSERT_TRUE(byTwin || row.model != nullptr) << at << ": no oracle (register a model)";
                    ASSERT_TRUE(!byTwin || twin.fmt != nullptr) << at << ": the twin is not built";
                    ASSERT_EQ(0, simd.fmt->OutputDataFormatSetParameters(&info)) << at;
                    if (twin.fmt != nullptr) {
                        ASSERT_EQ(0, twin.fmt->OutputDataFormatSetParameters(&info)) << at;
                    }
                    const uint32_t mbCount = (w + 15) / 16;
                    auto mb = DecodedSamples(rng, size_t(mbCount) * (row.rgbCoded ? 768 : 512));
                    auto mbTwin = mb;
                    if (clip && byTwin)
                        ClampSamples(mbTwin, row.layout->sampleLo, row.layout->sampleHi);
                    // Split layout: the low-bits plane of the frame, then its image.
                    const size_t imageOffset = split ? size_t(sh.lines) * (pitch / 4) : 0;
                    const size_t bytes = imageOffset + pitch * (sh.lines + 40);
                    GuardedBuffer<uint8_t> got(bytes), want(bytes);
                    PrepareClient(got, row, pitch, line);
                    PrepareClient(want, row, pitch, line);
                    OutPutFormattingStruct o1, o2;
                    o1.lastRowPartial = o2.lastRowPartial = sh.overhang != 0 ? 1 : 0;
                    if (split) {
                        o1.lowBitsPlane = got.data(), o1.highBitsImage = got.data() + imageOffset;
                        o2.lowBitsPlane = want.data(), o2.highBitsImage = want.data() + imageOffset;
                    }
                    uint8_t* m1 = reinterpret_cast<uint8_t*>(mb.data());
                    uint8_t* m2 = reinterpret_cast<uint8_t*>(mbTwin.data());
                    if (road == kByWidth) {
                        ASSERT_EQ(0, simd.fmt->ExtractInterleavedDataFromMBData2(m1, got.data(), w, &o1)) << at;
                        if (byTwin) {
                            ASSERT_EQ(0, twin.fmt->ExtractInterleavedDataFromMBData2(m2, want.data(), w, &o2)) << at;
                        }
                    } else {
                        ASSERT_EQ(0, simd.fmt->ExtractInterleavedDataFromMBData(m1, got.data(), 0, mbCount, &o1)) << at;
                        if (byTwin) {
                            ASSERT_EQ(0, twin.fmt->ExtractInterleavedDataFromMBData(m2, want.data(), 0, mbCount, &o2)) << at;
                        }
                    }
                    ASSERT_TRUE(got.GuardsIntact()) << at << ": guard bytes written";
                    std::vector<uint8_t> expected = want.Copy();
                    if (byTwin && row.twinAdapt != nullptr) row.twinAdapt(expected.data(), expected.size(), order);
                    if (!byTwin)
                        row.model(OutputCall{&info, mb.data(), road, simd.choice.clip, pitch, imageOffset},
                                  expected.data());
                    CompareClient(got.Copy(), expected, pitch, at);
                    if (testing::Test::HasFatalFailure()) return;
                }
}

// Planar lines of a resampler: one call of `count` lines from `first`,
// planes exactly as long as the lines the call owns (read past them is
// caught by the sanitizers).
void RunOutputLines(const OutputRow& row, int level, bool clip, std::mt19937& rng) {
    const uint32_t resolution = row.lines == Lines::Eight ? 2 : 1;
    struct LineCase {
        uint32_t structure;
        unsigned long first, count;
    };
    const LineCase cases[] = {{1, 0, 1}, {64, 0, 3}, {4, 2, 4}, {8, 4, 2}, {16, 1, 3}};
    static const uint16_t kEdges10[] = {0, 1, 2, 3, 4, 5, 1015, 1016, 1017, 1020, 1023, 4095, 65535};
    unsigned n = 0;  // turns the component orders over the cases
    for (uint16_t w : kWidths)
        for (const LineCase& lc : cases) {
            if (row.lines == Lines::Eight && (lc.count != 1 || (w & 1))) continue;
            const uint32_t order = row.layout->orders[n++ % row.layout->orders.size()];
            auto info = OutputInfo(w, 32, row.lines == Lines::Eight ? 512 : lc.structure, order, resolution, 1);
            info.interFieldGap = 32;
            const uint32_t line = row.layout->lineBytes(w, row.lines == Lines::Eight ? 1 : resolution, order);
            info.dstRowBytes = (w % 3 == 1) ? (line + 40) & ~15u : 0;
            const size_t pitch = info.dstRowBytes != 0 ? info.dstRowBytes : line;
            const std::string at = Name(row.product) + " level " + std::to_string(level) +
                                   (clip ? " clamped" : " unclamped") + " planar lines width " + std::to_string(w) +
                                   " structure " + std::to_string(lc.structure) + " first " +
                                   std::to_string(lc.first) + " count " + std::to_string(lc.count);
            OutputUnderTest simd = MakeOutput(row, false, resolution, true, clip, level);
            ASSERT_EQ(row.product, simd.choice.product) << at;
            ASSERT_NE(nullptr, simd.fmt) << at;
            OutputUnderTest twin = MakeOutput(row, true, resolution, true, clip, level);
            ASSERT_EQ(row.twin, twin.choice.product) << at;
            ASSERT_EQ(0, simd.fmt->OutputDataFormatSetParameters(&info)) << at;
            ASSERT_EQ(0, twin.fmt->OutputDataFormatSetParameters(&info)) << at;
            const size_t bytes = pitch * 48 + 64;
            GuardedBuffer<uint8_t> got(bytes), want(bytes);
            PrepareClient(got, row, pitch, line);
            PrepareClient(want, row, pitch, line);
            int32_t a, b;
            if (row.lines == Lines::Eight) {
                std::vector<uint8_t> y(w), cb(w / 2), cr(w / 2);
                for (auto* v : {&y, &cb, &cr})
                    for (auto& x : *v) x = rng() % 4 == 0 ? (rng() % 2 ? 0 : 255) : uint8_t(rng());
                a = simd.fmt->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), got.data(), 5, 1,
                                                                   nullptr);
                b = twin.fmt->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), want.data(), 5, 1,
                                                                   nullptr);
            } else {
                const size_t n = size_t(w) * lc.count;
                std::vector<uint16_t> y(n), cb(n / 2 + 1), cr(n / 2 + 1);
                for (auto* v : {&y, &cb, &cr})
                    for (auto& x : *v) x = rng() % 4 == 0 ? kEdges10[rng() % 13] : uint16_t(rng() % 1024);
                auto u8 = [](std::vector<uint16_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); };
                auto y2 = y, cb2 = cb, cr2 = cr;
                if (clip && row.layout->clamps)
                    for (auto* v : {&y2, &cb2, &cr2}) ClampSamples(*v, 4, 1016);
                // Split layout: each field's (or the frame's) low-bits plane, then its image.
                OutPutFormattingStruct s1, s2;
                OutPutFormattingStruct* r1 = nullptr;
                OutPutFormattingStruct* r2 = nullptr;
                if (row.layout->split) {
                    const size_t imageOffset = (Separated(lc.structure) ? 16 : 32) * (pitch / 4);
                    s1.lowBitsPlane = got.data(), s1.highBitsImage = got.data() + imageOffset;
                    s2.lowBitsPlane = want.data(), s2.highBitsImage = want.data() + imageOffset;
                    r1 = &s1, r2 = &s2;
                }
                a = simd.fmt->ExtractInterleavedDataFromPlanarData(u8(y), u8(cb), u8(cr), got.data(), lc.first,
                                                                   lc.count, r1);
                // Rows without a twin on this road: their model, from the same planes.
                if ((row.twinRoads & kPlanar) == 0) {
                    ASSERT_NE(nullptr, row.model) << at << ": no oracle (register a model)";
                    OutputCall call{&info, nullptr, kPlanar, clip, pitch};
                    call.planes[0] = y.data(), call.planes[1] = cb.data(), call.planes[2] = cr.data();
                    call.first = lc.first, call.count = lc.count;
                    std::vector<uint8_t> expected = want.Copy();
                    row.model(call, expected.data());
                    ASSERT_EQ(0, a) << at;
                    ASSERT_TRUE(got.GuardsIntact()) << at << ": guard bytes written";
                    CompareClient(got.Copy(), expected, pitch, at);
                    if (testing::Test::HasFatalFailure()) return;
                    continue;
                }
                b = twin.fmt->ExtractInterleavedDataFromPlanarData(u8(y2), u8(cb2), u8(cr2), want.data(), lc.first,
                                                                   lc.count, r2);
            }
            ASSERT_EQ(0, a) << at;
            ASSERT_EQ(0, b) << at << " (reference twin)";
            ASSERT_TRUE(got.GuardsIntact()) << at << ": guard bytes written";
            std::vector<uint8_t> expected = want.Copy();
            if (row.twinAdapt != nullptr) row.twinAdapt(expected.data(), expected.size(), order);
            // (8-bit lines are passed through as they are, clamped or not.)
            CompareClient(got.Copy(), expected, pitch, at);
            if (testing::Test::HasFatalFailure()) return;
        }
}

// ---- 8-bit planes and semi-planar data

// Rows lo..hi of a client plane, `pitch` bytes apart, `used` bytes of the
// last one ending the allocation (a read past it is caught by the
// sanitizers).
struct ClientPlane {
    long lo = 0;
    uint64_t pitch = 0;
    std::vector<uint8_t> bytes;
    ClientPlane(long l, long h, uint64_t p, uint64_t used, std::mt19937& rng)
        : lo(l), pitch(p), bytes(size_t(uint64_t(h - l) * p + used)) {
        for (auto& b : bytes) b = rng() % 4 == 0 ? (rng() % 2 ? 0 : 255) : uint8_t(rng());
    }
    uint8_t* Row(long r) { return bytes.data() + int64_t(r - lo) * int64_t(pitch); }
    // A poisoned row: each byte the complement of the row beside it, so a
    // read of it where the flags say it does not exist moves the output.
    void Poison(long r, long beside, uint64_t used) {
        for (uint64_t i = 0; i < used; ++i) Row(r)[i] = uint8_t(~Row(beside)[i]);
    }
};

const uint16_t kPlaneWidths[] = {16, 32, 40, 48, 72, 100, 720, 1000, 1001, 1920};

// The 8-bit YCbCr products' semi-planar lines and 10-bit 4:2:0 planes:
// the plane widths and one wider than any fixed line, line counts 0 to 6,
// the edge flags (the 10-bit planes one chroma line a pair), mode 1 with and
// without the compact-plane flag, the correction to either colour space or
// none, row bytes natural, padded and 0, component orders 1, 2 and 3 turned
// over the calls; planes with chroma line -1 before the chroma pointer, the
// client buffer compared whole, its guard bytes checked; odd widths refused
// before any write.
struct Yuv8Variant {
    uint32_t colorSpace;  // 0: no correction
    uint32_t order;
    uint8_t spacing;
    int rowBytesExtra;  // added to the natural row bytes; -1: row bytes 0
};
const Yuv8Variant kYuv8Variants[] = {{0, 2, 1, 0}, {8, 1, 2, 0}, {4, 3, 1, -1}, {8, 2, 1, 24}};

void RunYuv8PlaneRoad(const OutputRow& row, const PlaneRow& pr, unsigned road, int level, bool clip,
                      std::mt19937& rng) {
    const bool semi = road == kSemiPlanar8;
    const std::vector<uint32_t>& modes = semi && !pr.semiModes.empty() ? pr.semiModes : pr.modes;
    std::vector<uint16_t> widths(std::begin(kPlaneWidths), std::end(kPlaneWidths));
    widths.push_back(4000);
    const bool tenBitIn = row.lines == Lines::Ten;
    unsigned turn = 0;
    constexpr unsigned long kMaxLines = 6;
    for (uint16_t W : widths) {
        // One set of planes a width, enough for the longest call; chroma line
        // -1 lies before the chroma pointers.
        const size_t stride = 2 * size_t(W) + 32;
        std::vector<uint8_t> y8(stride * (2 * kMaxLines + 4)), ch8(stride * (2 * kMaxLines + 6));
        for (auto* p : {&y8, &ch8})
            for (auto& x : *p) x = uint8_t(rng() % 8 == 0 ? (rng() % 2 ? 0 : 255) : rng());
        static const uint16_t kEdges[] = {0, 1, 2, 3, 4, 5, 1016, 1017, 1018, 1023, 65535};
        std::vector<uint16_t> y16(size_t(W) * (4 * kMaxLines + 4)), cb16(size_t(W) * (2 * kMaxLines + 6)),
            cr16(cb16.size());
        for (auto* p : {&y16, &cb16, &cr16})
            for (auto& x : *p) x = rng() % 8 == 0 ? kEdges[rng() % 11] : uint16_t(rng() % 1024);
        const std::vector<uint8_t> y8Before = y8, ch8Before = ch8;
        const std::vector<uint16_t> y16Before = y16, cb16Before = cb16, cr16Before = cr16;
        for (uint32_t mode : modes)
            for (uint32_t res : pr.resolutions)
                for (int plan = 0; plan < (mode == 256 ? 16 : 2); ++plan)
                    for (unsigned long n = 0; n <= kMaxLines; ++n) {
                        // Mode 1: plan 1 sets the compact-plane flag; 10-bit planes take one
                        // chroma line a pair only.
                        const bool perLine = mode == 256 && (plan & 1) != 0;
                        if (!semi && perLine) continue;
                        const bool phase = (plan & 2) != 0, top = (plan & 4) != 0, bottom = (plan & 8) != 0;
                        const Yuv8Variant v = kYuv8Variants[turn++ % 4];
                        auto info = OutputInfo(W, 16, 1, v.order, res);
                        info.samplingMode = mode;
                        info.compactPlanes = mode == 1 ? uint32_t(plan & 1) : 0;
                        info.colorConversion = v.colorSpace != 0 ? 1 : 0;
                        info.colorSpace = v.colorSpace != 0 ? v.colorSpace : 8;
                        const uint32_t line = 2u * W / res;
                        info.dstRowBytes = v.rowBytesExtra < 0 ? 0 : line + uint32_t(v.rowBytesExtra);
                        const size_t pitch = line + 32;  // the buffer's row stride in messages
                        const std::string at =
                            Name(row.product) + " level " + std::to_string(level) + (clip ? " clamped" : " unclamped") +
                            (semi ? " semi-planar" : " 10-bit planes") + " mode " + std::to_string(mode) +
                            " resolution " + std::to_string(res) + " width " + std::to_string(W) + " plan " +
                            std::to_string(plan) + " n " + std::to_string(n) + " space " +
                            std::to_string(v.colorSpace) + " order " + std::to_string(v.order) + " row bytes " +
                            std::to_string(info.dstRowBytes) + " spacing " + std::to_string(v.spacing);
                        OutputUnderTest simd = MakeOutput(row, false, tenBitIn ? 1 : res, tenBitIn, clip, level);
                        ASSERT_EQ(row.product, simd.choice.product) << at;
                        ASSERT_NE(nullptr, simd.fmt) << at;
                        ASSERT_EQ(0, simd.fmt->OutputDataFormatSetParameters(&info)) << at;

                        OutPutFormattingStruct o;
                        o.rowSpacing = v.spacing;
                        o.chromaEveryRow = perLine ? 1 : 0;
                        o.chromaOnOddRows = phase ? 1 : 0;
                        o.atPictureTop = top, o.atPictureBottom = bottom;
                        const size_t bytes = (n + 1) * v.spacing * (size_t(line) + 48) + 256;
                        GuardedBuffer<uint8_t> got(bytes, kFill);
                        std::vector<uint8_t> expected = got.Copy();
                        OutputCall call{&info, nullptr, road, simd.choice.clip, pitch};
                        call.count = n, call.options = &o;
                        int32_t status;
                        if (semi) {
                            status = simd.fmt->ExtractInterleavedDataFromMixedPlanarData(
                                y8.data(), ch8.data() + 2 * stride, got.data(), 0, n, &o);
                            ASSERT_TRUE(y8 == y8Before && ch8 == ch8Before) << at << ": wrote into the planes";
                            call.planes8[0] = y8.data(), call.planes8[1] = ch8.data() + 2 * stride;
                        } else {
                            // Chroma line -1 (plane lines -2 and -1) lies before the pointers.
                            auto u8 = [](uint16_t* p) { return reinterpret_cast<uint8_t*>(p); };
                            uint16_t* cb = cb16.data() + 2 * size_t(W);
                            uint16_t* cr = cr16.data() + 2 * size_t(W);
                            status = simd.fmt->ExtractInterleavedDataFromPlanarData(u8(y16.data()), u8(cb), u8(cr),
                                                                                    got.data(), 7, n, &o);
                            // The planes are read only: a chroma line serving two rows is corrected once.
                            ASSERT_TRUE(y16 == y16Before && cb16 == cb16Before && cr16 == cr16Before)
                                << at << ": wrote into the planes";
                            call.planes[0] = y16.data(), call.planes[1] = cb, call.planes[2] = cr, call.first = 7;
                        }
                        if ((W & 1u) == 0) row.model(call, expected.data());
                        ASSERT_EQ((W & 1u) != 0 ? kFmtOddWidth : kFmtSuccess, status) << at;
                        ASSERT_TRUE(got.GuardsIntact()) << at << ": guard bytes written";
                        CompareClient(got.Copy(), expected, pitch, at);
                        if (testing::Test::HasFatalFailure()) return;
                    }
    }
}

// The 16-bit word and v210 products' 4:2:0 rows from 8-bit planes,
// semi-planar data and 10-bit planes: the plane widths (10-bit planes: the
// even ones), line counts 0 to 5, the four line plans (10-bit planes: the
// two paired ones) with the edge flags on and off, the correction to either
// colour space or none, row spacing 1 and 2, component orders turned over
// the calls (v210 from 10-bit planes also the frame and field structures
// with their first lines); planes exactly as long as the call's rows, the
// chroma planes with a poisoned row before and after, guard bytes after
// every row and around the buffer, the planes as the call leaves them.
void RunWordPlaneRoad(const OutputRow& row, unsigned road, int level, bool clip, std::mt19937& rng) {
    const bool semi = road == kSemiPlanar8, ten = road == kPlanes10, v210 = row.layout == &kOutV210;
    static const uint16_t kEdges10[] = {0, 1, 2, 3, 4, 5, 1015, 1016, 1017, 1020, 1023, 4095, 65535};
    auto word10 = [&]() { return rng() % 4 == 0 ? kEdges10[rng() % 13] : uint16_t(rng() % 1024); };
    unsigned turn = 0;
    for (uint16_t w : kPlaneWidths) {
        if (ten && (w & 1)) continue;
        for (int plan = 0; plan < 16; ++plan)
            for (long n = 0; n <= 5; ++n) {
                const bool perLine = (plan & 1) != 0, phase = (plan & 2) != 0;
                const bool top = (plan & 4) != 0, bottom = (plan & 8) != 0;
                if (ten && perLine) continue;
                const uint32_t order = row.layout->orders[turn % row.layout->orders.size()];
                const uint8_t spacing = uint8_t(1 + turn % 2);
                const uint32_t space = turn % 3 == 0 ? 0 : turn % 3 == 1 ? 8 : 4;
                ++turn;
                // v210 from 10-bit planes places rows by the structure and the
                // call's first line (fields: an even first line).
                static const struct {
                    uint32_t structure;
                    unsigned long first;
                } kPlacements[] = {{1, 3}, {4, 4}, {8, 2}, {64, 0}};
                const auto place = ten && v210 ? kPlacements[turn % 4] : kPlacements[0];
                auto info = OutputInfo(w, 32, place.structure, order, 1, 1);
                info.interFieldGap = 64;
                info.samplingMode = 256;
                info.colorConversion = space != 0 ? 1 : 0;
                info.colorSpace = space != 0 ? space : 8;
                const uint32_t line = row.layout->lineBytes(w, 1, order);
                info.dstRowBytes = (line + 16 + 15) & ~15u;  // guard bytes after every row
                const size_t pitch = info.dstRowBytes;
                const std::string at = Name(row.product) + " level " + std::to_string(level) +
                                       (clip ? " clamped" : " unclamped") +
                                       (ten ? " 10-bit planes" : semi ? " semi-planar" : " planes") + " width " +
                                       std::to_string(w) + " perLine " + std::to_string(perLine) + " phase " +
                                       std::to_string(phase) + " top " + std::to_string(top) + " bottom " +
                                       std::to_string(bottom) + " n " + std::to_string(n) + " order " +
                                       std::to_string(order) + " space " + std::to_string(space) + " spacing " +
                                       std::to_string(spacing) + " structure " + std::to_string(place.structure) +
                                       " first " + std::to_string(place.first);
                OutputUnderTest simd = MakeOutput(row, false, 1, ten, clip, level);
                ASSERT_EQ(row.product, simd.choice.product) << at;
                ASSERT_NE(nullptr, simd.fmt) << at;
                ASSERT_EQ(0, simd.fmt->OutputDataFormatSetParameters(&info)) << at;

                OutPutFormattingStruct o;
                o.rowSpacing = spacing;
                o.chromaEveryRow = perLine ? 1 : 0;
                o.chromaOnOddRows = phase ? 1 : 0;
                o.atPictureTop = top, o.atPictureBottom = bottom;
                const unsigned long first = place.first;
                const size_t rowsSpanned = ten && v210 ? first + 2 * size_t(n) + 1 : spacing * size_t(n + 1);
                GuardedBuffer<uint8_t> got(pitch * rowsSpanned + 64, kFill);
                std::vector<uint8_t> expected = got.Copy();
                OutputCall call{&info, nullptr, road, simd.choice.clip, pitch};
                call.count = static_cast<unsigned long>(n), call.options = &o;
                int32_t status;
                if (!ten) {
                    const uint64_t G = w / 16;
                    uint64_t lumaUsed = 16 * G, cp = perLine ? 16 * G : 32 * G, cUsed = 16 * G;
                    if (!semi && v210) cp = perLine ? 8 * G : 16 * G, cUsed = 8 * G;
                    if (!semi && !v210) lumaUsed = 32 * (w / 32), cp = perLine ? 16 * (w / 32) : 16 * G, cUsed = lumaUsed / 2;
                    lumaUsed = std::max<uint64_t>(lumaUsed, 1), cUsed = std::max<uint64_t>(cUsed, 1);
                    const long chromaRows = perLine ? n : n / 2;
                    ClientPlane Y(0, std::max<long>(n, 1) - 1, 32 * G, lumaUsed, rng);
                    ClientPlane Cb(-1, chromaRows, cp, cUsed, rng), Cr(-1, chromaRows, cp, cUsed, rng);
                    for (ClientPlane* c : {&Cb, &Cr}) {
                        c->Poison(-1, chromaRows > 0 ? 0 : -1, cUsed);
                        if (chromaRows > 0) c->Poison(chromaRows, chromaRows - 1, cUsed);
                    }
                    const unsigned long count = static_cast<unsigned long>(n);
                    status = semi ? simd.fmt->ExtractInterleavedDataFromMixedPlanarData(Y.Row(0), Cb.Row(0), got.data(),
                                                                                        0, count, &o)
                                  : simd.fmt->ExtractInterleavedDataFromPlanarData(Y.Row(0), Cb.Row(0), Cr.Row(0),
                                                                                   got.data(), 5, count, &o);
                    call.planes8[0] = Y.Row(0), call.planes8[1] = Cb.Row(0), call.planes8[2] = Cr.Row(0);
                    row.model(call, expected.data());
                } else {
                    // Row i reads luma plane line 2i; chroma line k is plane lines 2k and
                    // 2k + 1 (W words), line -1 before the pointers and the line after
                    // the call's own poisoned. The words write whole pairs of rows; v210
                    // writes every line, an odd count's last from a chroma line of its own.
                    const size_t W = w, rows = v210 ? size_t(n) : size_t(n / 2) * 2;
                    const size_t h = v210 ? size_t(n + 1) / 2 : size_t(n / 2);
                    std::vector<uint16_t> y(rows == 0 ? 1 : (2 * rows - 1) * W), cb(W + h * W + W / 2),
                        cr(cb.size());
                    for (auto* v : {&y, &cb, &cr})
                        for (auto& x : *v) x = word10();
                    if (h > 0)
                        for (auto* v : {&cb, &cr})
                            for (size_t k = 0; k < W / 2; ++k) {
                                (*v)[k] = uint16_t(~(*v)[W + k]);
                                (*v)[W + h * W + k] = uint16_t(~(*v)[W + (h - 1) * W + k]);
                            }
                    auto u8 = [](uint16_t* p) { return reinterpret_cast<uint8_t*>(p); };
                    std::vector<uint16_t> yAfter = y, cbAfter = cb, crAfter = cr;
                    status = simd.fmt->ExtractInterleavedDataFromPlanarData(u8(y.data()), u8(cb.data() + W),
                                                                            u8(cr.data() + W), got.data(), first,
                                                                            static_cast<unsigned long>(n), &o);
                    call.planes[0] = yAfter.data(), call.planes[1] = cbAfter.data() + W;
                    call.planes[2] = crAfter.data() + W;
                    call.planesAfter[0] = yAfter.data(), call.planesAfter[1] = cbAfter.data() + W;
                    call.planesAfter[2] = crAfter.data() + W;
                    call.first = first;
                    row.model(call, expected.data());
                    // The planes as the model leaves them: the words read them only; v210
                    // leaves its corrected luma lines in the caller's plane.
                    ASSERT_TRUE(y == yAfter && cb == cbAfter && cr == crAfter)
                        << at << ": planes not as the call leaves them";
                }
                ASSERT_EQ(kFmtSuccess, status) << at;
                ASSERT_TRUE(got.GuardsIntact()) << at << ": guard bytes written";
                CompareClient(got.Copy(), expected, pitch, at);
                if (testing::Test::HasFatalFailure()) return;
            }
    }
}

// Every plane road of a product: line counts 1 to 5, the four line plans
// with the edge flags on and off, the widths above, guard bytes after each
// row and around the buffer, chroma planes exactly as long as the call's
// rows plus a poisoned row before and after.
void RunOutputPlanes(const OutputRow& row, const PlaneRow& pr, int level, bool clip, std::mt19937& rng) {
    unsigned turn = 0;  // turns orders, matrices and row spacing over the calls
    for (unsigned road : {unsigned(kPlanes8), unsigned(kSemiPlanar8), unsigned(kPlanes10)}) {
        if ((pr.roads & road) == 0) continue;
        if (row.layout == &kOutYuv8 && road != kPlanes8) {
            RunYuv8PlaneRoad(row, pr, road, level, clip, rng);
            if (testing::Test::HasFatalFailure()) return;
            continue;
        }
        if (row.layout == &kOutYuv16 || row.layout == &kOutV210) {
            RunWordPlaneRoad(row, road, level, clip, rng);
            if (testing::Test::HasFatalFailure()) return;
            continue;
        }
        const bool semi = road == kSemiPlanar8;
        for (uint32_t resolution : pr.resolutions)
            for (uint32_t mode : pr.modes)
                for (uint16_t w : kPlaneWidths)
                    for (int plan = 0; plan < (mode == 256 ? 16 : 1); ++plan)
                        for (long n = 1; n <= 5; ++n) {
                            const bool perLine = (plan & 1) != 0, phase = (plan & 2) != 0;
                            const bool top = (plan & 4) != 0, bottom = (plan & 8) != 0;
                            const uint32_t order = row.layout->orders[turn % row.layout->orders.size()];
                            const uint8_t spacing = uint8_t(1 + turn % 2);
                            ++turn;
                            auto info = OutputInfo(w, 32, 1, order, resolution, 1);
                            info.samplingMode = mode;
                            info.matrixSelector = uint16_t(turn / 2 % 2);
                            info.matrixIndex = uint16_t(turn % 9);
                            const uint32_t line = row.layout->lineBytes(w, resolution, order);
                            info.dstRowBytes = (line + 16 + 15) & ~15u;  // guard bytes after every row
                            const size_t pitch = info.dstRowBytes;
                            const std::string at = Name(row.product) + " level " + std::to_string(level) +
                                                   (clip ? " clamped" : " unclamped") +
                                                   (semi ? " semi-planar" : " planes") + " mode " +
                                                   std::to_string(mode) + " resolution " + std::to_string(resolution) +
                                                   " width " + std::to_string(w) + " perLine " +
                                                   std::to_string(perLine) + " phase " + std::to_string(phase) +
                                                   " top " + std::to_string(top) + " bottom " +
                                                   std::to_string(bottom) + " n " + std::to_string(n) + " order " +
                                                   std::to_string(order);
                            OutputUnderTest simd = MakeOutput(row, false, resolution, false, clip, level);
                            ASSERT_EQ(row.product, simd.choice.product) << at;
                            ASSERT_NE(nullptr, simd.fmt) << at;
                            ASSERT_EQ(0, simd.fmt->OutputDataFormatSetParameters(&info)) << at;

                            // The planes as the caller lays them out.
                            const bool yuv = row.product == FactoryProduct::createOptDCTOutputFormatter_YUV_UCHAR;
                            const uint64_t W = w, C = (W + 1) / 2, G = W / 16;
                            const bool rows420 = mode == 256;
                            uint64_t lumaPitch = 32 * ((W + 15) / 16), lumaUsed = W, cp, cUsed = semi ? 2 * C : C;
                            if (yuv)
                                lumaPitch = 32 * G, lumaUsed = 16 * G, cp = perLine ? 8 * G : 16 * G, cUsed = 8 * G;
                            else if (semi) cp = rows420 && perLine ? lumaPitch / 2 : lumaPitch;
                            else cp = rows420 && perLine ? 16 * ((C + 15) / 16) : 16 * ((W + 15) / 16);
                            // 4:2:2 planes hold the picture from line 0 (semi-planar: from the
                            // call's first line); the call starts at line 3.
                            const long first = rows420 || semi ? 0 : 3;
                            const long lumaRows = rows420 && resolution == 4 ? n - 1 : first + n;
                            const long chromaRows = !rows420 ? first + n : perLine ? n : n / 2;
                            const long lo = rows420 ? -1 : 0, hi = rows420 ? chromaRows : chromaRows - 1;
                            ClientPlane Y(0, std::max<long>(lumaRows, 1) - 1, lumaPitch, lumaUsed, rng);
                            ClientPlane Cb(lo, hi, cp, cUsed, rng), Cr(lo, hi, cp, cUsed, rng);
                            if (rows420)
                                for (ClientPlane* c : {&Cb, &Cr}) {
                                    c->Poison(-1, chromaRows > 0 ? 0 : -1, cUsed);
                                    if (chromaRows > 0) c->Poison(chromaRows, chromaRows - 1, cUsed);
                                }

                            const size_t bytes = pitch * 2 * 6 + 64;
                            GuardedBuffer<uint8_t> got(bytes);
                            PrepareClient(got, row, pitch, line);
                            std::vector<uint8_t> expected = got.Copy();
                            OutPutFormattingStruct o;
                            o.rowSpacing = spacing;
                            o.chromaEveryRow = perLine ? 1 : 0;
                            o.chromaOnOddRows = phase ? 1 : 0;
                            o.atPictureTop = top, o.atPictureBottom = bottom;
                            const unsigned long count = static_cast<unsigned long>(n);
                            const int32_t status =
                                semi ? simd.fmt->ExtractInterleavedDataFromMixedPlanarData(Y.Row(first), Cb.Row(0),
                                                                                           got.data(), 0, count, &o)
                                     : simd.fmt->ExtractInterleavedDataFromPlanarData(
                                           Y.Row(0), Cb.Row(0), Cr.Row(0), got.data(),
                                           static_cast<unsigned long>(first), count, &o);
                            OutputCall call{&info, nullptr, road, clip, pitch};
                            call.planes8[0] = Y.Row(0), call.planes8[1] = Cb.Row(0), call.planes8[2] = Cr.Row(0);
                            if (semi) call.planes8[0] = Y.Row(first);
                            call.first = static_cast<unsigned long>(first), call.count = count, call.options = &o;
                            row.model(call, expected.data());
                            // Semi-planar data needs two 16-pixel groups.
                            ASSERT_EQ(semi && w < 32 ? kFmtNotProvided : kFmtSuccess, status) << at;
                            ASSERT_TRUE(got.GuardsIntact()) << at << ": guard bytes written";
                            CompareClient(got.Copy(), expected, pitch, at);
                            if (testing::Test::HasFatalFailure()) return;
                        }
    }
}

// One test per registered output product, all levels and both clamp
// variants inside.
class ConformanceOutput : public testing::TestWithParam<OutputRow> {};

TEST_P(ConformanceOutput, MatchesItsOracleAtEveryLevel) {
    const OutputRow& row = GetParam();
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        ASSERT_EQ(level, GetSimdLevel());
        for (bool clip : {false, true}) {
            for (uint32_t resolution : row.resolutions) {
                RunOutputMacroblocks(row, level, clip, resolution, rng);
                if (HasFatalFailure()) return;
            }
            if (row.lines != Lines::None) RunOutputLines(row, level, clip, rng);
            if (HasFatalFailure()) return;
            if (const PlaneRow* planes = PlaneRowOf(row.product)) RunOutputPlanes(row, *planes, level, clip, rng);
            if (HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Registry, ConformanceOutput, testing::ValuesIn(OutputRows()),
                         [](const testing::TestParamInfo<OutputRow>& i) { return Name(i.param.product); });

// ---------------------------------------------------------------- coverage

// Every product the factory can name, from its own product list.
const FactoryProduct kAllProducts[] = {
#define VOG_CONFORMANCE_PRODUCT(name) FactoryProduct::name,
    VOG_FACTORY_PRODUCTS(VOG_CONFORMANCE_PRODUCT)
#undef VOG_CONFORMANCE_PRODUCT
};

bool IsReferenceName(const std::string& n) { return n.rfind("CBase", 0) == 0 || n.rfind("Base", 0) == 0; }

// The formatter classes a product's construction yields at SIMD levels 3
// and 4, clamped and not (the objects are deleted at once).
std::set<std::type_index> ClassesOf(FactoryProduct p) {
    std::set<std::type_index> classes;
    for (int level : {3, 4})
        for (bool clip : {false, true}) {
            FactoryChoice c;
            c.product = p, c.level = level, c.clip = clip;
            const Factory::Product made = Factory::Construct(c);
            std::unique_ptr<CDCTInputFormatter> in(made.input);
            std::unique_ptr<CDCTOutputFormatter> out(made.output);
            std::unique_ptr<CInverseDCT> idct(made.inverseDCT);
            std::unique_ptr<CResampler> rs(made.resampler);
            if (const CDCTInputFormatter* i = in.get()) classes.insert(typeid(*i));
            if (const CDCTOutputFormatter* o = out.get()) classes.insert(typeid(*o));
        }
    return classes;
}

// A SIMD formatter product is one whose construction yields a class that no
// reference product yields (products still served by their reference class
// are not SIMD yet). Each must have its row; a new family fails here until
// it is registered.
TEST(ConformanceRegistry, CoversEverySimdFormatterProductTheFactoryBuilds) {
    std::set<std::type_index> reference;
    for (FactoryProduct p : kAllProducts)
        if (IsReferenceName(Name(p)))
            for (const std::type_index& t : ClassesOf(p)) reference.insert(t);
    std::set<FactoryProduct> registered;
    for (const InputRow& r : InputRows()) registered.insert(r.product);
    for (const OutputRow& r : OutputRows()) registered.insert(r.product);

    std::vector<std::string> simd;
    for (FactoryProduct p : kAllProducts) {
        if (IsReferenceName(Name(p))) continue;
        bool isSimd = false;
        for (const std::type_index& t : ClassesOf(p)) isSimd = isSimd || reference.count(t) == 0;
        if (!isSimd) continue;
        simd.push_back(Name(p));
        EXPECT_EQ(1u, registered.count(p)) << Name(p) << " is a SIMD product without a conformance row";
    }
    // And every row names a SIMD product.
    for (FactoryProduct p : registered)
        EXPECT_NE(simd.end(), std::find(simd.begin(), simd.end(), Name(p))) << Name(p) << " is not a SIMD product";
    std::string list;
    for (const std::string& n : simd) list += " " + n;
    RecordProperty("simd_products", list);
    std::printf("[ PRODUCTS ] %zu SIMD formatter products:%s\n", simd.size(), list.c_str());
}

}  // namespace
}  // namespace conformance
