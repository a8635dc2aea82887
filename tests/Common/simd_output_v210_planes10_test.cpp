// v210 from 16-bit planes of 10-bit codes (the quality resampler's class) in
// sampling mode 256 and the modes beside 1, against the scalar model of
// v210planes10: where each line of a call lands (frame rows two apart from
// the call's first line, or the first stored field area), which luma and
// chroma lines it takes, the odd count's last line, the correction left in
// the caller's luma plane, the fields cut to ten bits or clamped. Planes are
// exactly as long as the call's lines (a read past them is the sanitizers'
// to catch), the client buffer is compared whole with guard bytes around it,
// and the planes are compared as the call leaves them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/OutputTestUtil.h"
#include "Common/conformance/conformance_models.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace simd_output_v210_planes10_test {

using namespace vog;
using vog_test::GuardedBuffer;
namespace model = vog_test::models::v210planes10;

constexpr uint8_t kFill = 0x5A;

struct Case {
    uint32_t mode, structure;
    unsigned long first, n;
    bool record, phase, top, bottom;
    uint16_t width;
    uint32_t rowBytes;  // 0: one v210 line
    uint32_t space;     // correction to this colour space; 0: none
};

// The planes of a call: luma, and chroma from line -1 (sampling mode 256)
// to the line after the call's own.
struct Planes {
    std::vector<uint16_t> y, cb, cr;
    size_t chroma0 = 0;  // chroma line 0
};

Planes MakePlanes(const Case& c, std::mt19937& rng) {
    // Worst-case codes beside random ones: the clamp's and the mask's edges.
    static const uint16_t kEdges[] = {0, 1, 3, 4, 5, 512, 1015, 1016, 1017, 1023, 1024, 4095, 65535};
    const size_t W = c.width, C = W / 2;
    Planes p;
    if (c.mode == 256) {
        const size_t lines = c.n == 0 ? 1 : 2 * c.n - 1;  // line k reads luma line 2k
        const size_t h = (c.n + 1) / 2;                   // the call's own chroma lines
        p.y.resize(lines * W);
        p.chroma0 = W;
        p.cb.resize(W + h * W + C);
    } else {
        p.y.resize(std::max<size_t>(1, c.n * W));
        p.cb.resize(std::max<size_t>(1, c.n * C));
    }
    p.cr.resize(p.cb.size());
    const bool swing = rng() % 2 == 0;  // full-swing lines: 0 and 1023 alternating
    size_t i = 0;
    for (auto* v : {&p.y, &p.cb, &p.cr})
        for (auto& x : *v)
            x = swing ? uint16_t(++i % 2 ? 1023 : 0) : rng() % 3 == 0 ? kEdges[rng() % 13] : uint16_t(rng() % 1024);
    return p;
}

std::string Name(const Case& c) {
    return "mode " + std::to_string(c.mode) + " structure " + std::to_string(c.structure) + " first " +
           std::to_string(c.first) + " n " + std::to_string(c.n) + (c.record ? "" : " no record") + " phase " +
           std::to_string(c.phase) + " top " + std::to_string(c.top) + " bottom " + std::to_string(c.bottom) +
           " width " + std::to_string(c.width) + " row bytes " + std::to_string(c.rowBytes) + " space " +
           std::to_string(c.space);
}

void RunCase(const Case& c, int level, bool clip, std::mt19937& rng) {
    const std::string at = Name(c) + " level " + std::to_string(level) + (clip ? " clamped" : "");
    std::unique_ptr<CDCTOutputFormatter> f(createOptDCTOutputFormatterYUV_V210_10BitIn(level, clip));
    ASSERT_NE(nullptr, f) << at;
    auto info = vog_test::OutputInfo(c.width, 40, c.structure, 2);
    info.samplingMode = c.mode;
    info.dstRowBytes = c.rowBytes;
    info.interFieldGap = 48;
    info.colorConversion = c.space != 0 ? 1 : 0;
    info.colorSpace = c.space != 0 ? c.space : 8;
    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info)) << at;

    model::Call m;
    m.W = c.width, m.height = 40, m.structure = c.structure, m.mode = c.mode;
    m.rowBytes = c.rowBytes, m.gap = 48, m.first = c.first, m.n = c.n;
    m.record = c.record, m.phase = c.phase, m.top = c.top, m.bottom = c.bottom;
    m.clip = clip, m.convert = c.space != 0;
    const uint64_t R = c.rowBytes != 0 ? c.rowBytes : model::LineBytes(c.width);
    // Room for every placement: frame rows up to first + 2n, the second field.
    const size_t bytes = size_t(R) * (c.first + 2 * c.n + 2 + 20) + 48;
    GuardedBuffer<uint8_t> got(bytes, kFill);
    std::vector<uint8_t> want = got.Copy();

    Planes p = MakePlanes(c, rng);
    Planes after = p;
    BaseColorConversion conv;
    conv.SetParameters(&info);
    model::Write(m, after.y.data(), after.cb.data() + after.chroma0, after.cr.data() + after.chroma0,
                 [&](uint16_t* y, uint16_t* cb, uint16_t* cr) {
                     conv.PerformPlanarColorConversion_10Bit(y, cb, cr, y, cb, cr);
                 },
                 want.data());

    OutPutFormattingStruct o;
    o.rowSpacing = 3;  // never read by this class
    o.chromaOnOddRows = c.phase ? 1 : 0;
    o.atPictureTop = c.top ? 1 : 0;
    o.atPictureBottom = c.bottom ? 1 : 0;
    auto u8 = [](uint16_t* v) { return reinterpret_cast<uint8_t*>(v); };
    ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(u8(p.y.data()), u8(p.cb.data() + p.chroma0),
                                                         u8(p.cr.data() + p.chroma0), got.data(), c.first, c.n,
                                                         c.record ? &o : nullptr))
        << at;
    ASSERT_TRUE(got.GuardsIntact()) << at << ": guard bytes written";
    const std::vector<uint8_t> g = got.Copy();
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i] != want[i]) {
            FAIL() << at << ": first difference at byte " << i << " (row " << i / R << ", byte " << i % R
                   << "): got " << int(g[i]) << " want " << int(want[i]);
        }
    EXPECT_TRUE(p.y == after.y) << at << ": luma plane not as the call leaves it";
    EXPECT_TRUE(p.cb == after.cb && p.cr == after.cr) << at << ": chroma planes not as the call leaves them";
}

// What must hold, case by case.
const Case kCases[] = {
    // Frame rows two apart from the call's first line; the row after the
    // call's chroma read unless the bottom is flagged.
    {256, 1, 0, 4, true, false, false, false, 1920, 0, 0},
    {256, 1, 4, 4, true, false, false, true, 1280, 0, 0},
    {256, 64, 6, 5, true, false, false, true, 1280, 3440, 0},
    {256, 2, 2, 3, true, false, false, false, 96, 0, 8},
    {256, 1, 0, 1, true, false, true, true, 32, 0, 0},
    // Phase set: line -1 read unless the top is flagged, at any first line.
    {256, 1, 0, 4, true, true, false, false, 1280, 0, 0},
    {256, 16, 4, 4, true, true, true, false, 1920, 5136, 4},
    {256, 1024, 2, 5, true, true, true, true, 48, 0, 8},
    {256, 1, 0, 1, true, true, false, false, 32, 0, 0},
    // Field structures: consecutive rows of the first stored area.
    {256, 4, 4, 3, true, false, false, false, 1280, 0, 4},
    {256, 128, 2, 4, true, true, true, true, 96, 0, 0},
    {256, 8, 2, 4, true, false, true, false, 1920, 0, 8},
    {256, 256, 0, 5, true, true, false, true, 48, 0, 0},
    // No record: nothing beside the call is read.
    {256, 1, 2, 3, false, false, false, false, 1280, 0, 8},
    {256, 4, 0, 4, false, false, false, false, 96, 0, 0},
    // No lines.
    {256, 1, 2, 0, true, false, false, false, 96, 0, 0},
    // Other sampling modes: 4:2:2 lines corrected where they lie, placed
    // like sampling mode 256.
    {8, 1, 2, 3, true, false, false, false, 1280, 0, 8},
    {32, 64, 0, 4, false, false, false, false, 1920, 0, 0},
    {2, 4, 4, 3, true, false, false, false, 96, 0, 4},
    {8, 256, 2, 2, true, false, false, false, 48, 0, 0},
    {8, 4, 6, 1, true, false, false, false, 1280, 0, 8},
};

TEST(SimdOutputV210Planes10, LinesLandAndTakeTheirSamplesAsTheModelSays) {
    std::mt19937 rng(vog_test::TestSeed());
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(vog_test::CapsForLevel(level));
        for (bool clip : {false, true})
            for (const Case& c : kCases) {
                RunCase(c, level, clip, rng);
                if (HasFatalFailure()) return;
            }
    }
}

// Three lines from frame line 2, phase clear: rows 2, 4 and 6 take luma
// lines 0, 2 and 4 with chroma line 0, the mean of lines 0 and 1, and line 1
// (the odd count's last line); rows 3 and 5 and those beside the call stay
// as they were.
TEST(SimdOutputV210Planes10, WorkedOddCall) {
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(vog_test::CapsForLevel(level));
        std::unique_ptr<CDCTOutputFormatter> f(createOptDCTOutputFormatterYUV_V210_10BitIn(level, true));
        auto info = vog_test::OutputInfo(48, 16, 1, 2);
        info.samplingMode = 256;
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        std::vector<uint16_t> y(5 * 48), cb(2 * 48), cr(2 * 48);
        for (size_t l = 0; l < 5; ++l)
            for (size_t i = 0; i < 48; ++i) y[l * 48 + i] = uint16_t(100 + l);
        for (size_t l = 0; l < 2; ++l)
            for (size_t i = 0; i < 24; ++i)
                cb[l * 48 + i] = uint16_t(200 + 11 * l), cr[l * 48 + i] = uint16_t(300 + 11 * l);
        constexpr uint32_t R = 128;  // 48 pixels
        GuardedBuffer<uint8_t> out(8 * R, kFill);
        OutPutFormattingStruct o;
        auto u8 = [](std::vector<uint16_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); };
        ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(u8(y), u8(cb), u8(cr), out.data(), 2, 3, &o));
        EXPECT_TRUE(out.GuardsIntact());
        const uint32_t luma[3] = {100, 102, 104}, blue[3] = {200, 206, 211}, red[3] = {300, 306, 311};
        for (uint32_t row = 0; row < 8; ++row) {
            uint32_t w0;
            std::memcpy(&w0, out.data() + row * R, 4);
            if (row < 2 || row % 2 == 1) {
                EXPECT_EQ(0x5A5A5A5Au, w0) << "row " << row << " written";
                continue;
            }
            const uint32_t k = (row - 2) / 2;
            EXPECT_EQ(blue[k] | luma[k] << 10 | red[k] << 20, w0) << "row " << row << " level " << level;
        }
    }
}

}  // namespace
