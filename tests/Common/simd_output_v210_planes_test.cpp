// v210 output of the SIMD main class from 8-bit planes and from semi-planar
// data, against a small scalar model: whole 16-pixel blocks of each line,
// luma lines 2 x 16 floor(W / 16) bytes apart, each row cleared over its
// pitch, the 4:2:0 chroma schedule (the chroma lines beside the call read
// unless an edge flag says the picture ends there; planes at full resolution
// only, semi-planar data at every resolution), and the Rec.601/Rec.709
// correction of the pixel pairs. Rows carry guard bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace simd_output_v210_planes_test {

using namespace vog;
using vog_test::GuardedBuffer;

constexpr uint8_t kFill = 0x5A;

using vog_test::CapsForLevel;

std::vector<uint8_t> Bytes(std::mt19937& rng, size_t n) {
    static const uint8_t kEdges[] = {0, 1, 4, 16, 127, 128, 129, 235, 240, 254, 255};
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = rng() % 4 == 0 ? kEdges[rng() % 11] : uint8_t(rng());
    return v;
}

// ---- the model --------------------------------------------------------------

uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// One pixel pair corrected: mode 8 Rec.601 to Rec.709, mode 4 the reverse.
void Correct(int mode, int* y0, int* y1, int* cb, int* cr) {
    static const int k709[6] = {15145, 27255, 4886, 30046, 19674, 6639};
    static const int k601[6] = {13017, 25126, 2660, 29007, 18993, 4352};
    const int* k = mode == 4 ? k601 : k709;
    const int s = mode == 4 ? -1 : 1, b = *cb - 128, r = *cr - 128;
    const int dY = (k[0] * b + k[1] * r + 65536) >> 17;
    const int dB = (k[2] * b + k[3] * r + 131072) >> 18;
    const int dR = (k[4] * b + k[5] * r + 131072) >> 18;
    *y0 = Clamp255(*y0 - s * dY), *y1 = Clamp255(*y1 - s * dY);
    *cb = Clamp255(*cb + s * dB), *cr = Clamp255(*cr + s * dR);
}

// The line's sample sequence Cb0 Y0 Cr0 Y1 ..., three to a word.
void ModelLine(uint8_t* row, uint32_t clear, uint32_t w16, const uint8_t* y, const std::vector<int>& cb,
               const std::vector<int>& cr, int convertMode) {
    std::memset(row, 0, clear);
    std::vector<uint32_t> seq;
    for (uint32_t i = 0; i < w16 / 2; ++i) {
        int y0 = y[2 * i], y1 = y[2 * i + 1], b = cb[i], r = cr[i];
        if (convertMode != 0) Correct(convertMode, &y0, &y1, &b, &r);
        seq.insert(seq.end(), {uint32_t(b) * 4, uint32_t(y0) * 4, uint32_t(r) * 4, uint32_t(y1) * 4});
    }
    for (size_t k = 0; k < seq.size(); k += 3) {
        uint32_t w = 0;
        for (size_t j = 0; j < 3 && k + j < seq.size(); ++j) w |= seq[k + j] << (10 * j);
        std::memcpy(row + 4 * (k / 3), &w, 4);
    }
}

// Options of a call; `pairs` false: one chroma line per output line.
struct Call {
    uint32_t mode;  // sampling mode word
    bool singlePass, phase, top, bottom;
    uint8_t f;
    unsigned long first, lines;
};

// Chroma of output line n as (a, b): one line when a == b. Line -1 is the
// one before the call's, line p (N) the one after; an edge flag puts the
// picture's edge there and the edge line is taken alone.
std::pair<long, long> ChromaOf(const Call& c, long n) {
    const long N = long(c.lines), p = N / 2;
    if (c.mode == 1) return {n, n};
    if (c.singlePass) {
        if (!c.phase) return {n, n};
        // A flagged top comes first: one line with both flags takes line 0.
        if (c.top && n == 0) return {0, 0};
        if (c.bottom && n == N - 1) return {N - 2, N - 2};
        return {n - 1, n};
    }
    const long k = n / 2;
    if (!c.phase) {
        if (n % 2 == 0 || (c.bottom && n == 2 * p - 1)) return {k, k};
        return {k, k + 1};
    }
    if (n % 2 == 1) return {k, k};
    if (n == 0 && c.top) return {0, 0};
    return {k - 1, k};
}

OutPutFormattingStruct ToOpts(const Call& c) {
    OutPutFormattingStruct o;
    o.rowSpacing = c.f;
    o.chromaEveryRow = c.singlePass ? 1 : 0;
    o.chromaOnOddRows = c.phase ? 1 : 0;
    o.atPictureTop = c.top ? 1 : 0;
    o.atPictureBottom = c.bottom ? 1 : 0;
    return o;
}

// ---- the runs ---------------------------------------------------------------

struct Setup {
    uint16_t width;
    uint32_t rowBytes;  // 0: one v210 line
    int convertMode;    // 0 off, 8 or 4
    uint32_t resolution = 1;  // planes write sampling mode 256 at full resolution only
};

// planar: three planes, else luma and interleaved chroma.
void RunCase(CDCTOutputFormatter& fmt, const Setup& s, const Call& c, bool planar, std::mt19937& rng) {
    SCOPED_TRACE(testing::Message() << (planar ? "planar" : "semi-planar") << " width " << s.width << " rowBytes "
                                    << s.rowBytes << " convert " << s.convertMode << " resolution " << s.resolution
                                    << " mode " << c.mode << " single "
                                    << c.singlePass << " phase " << c.phase << " top " << c.top << " bottom "
                                    << c.bottom << " f " << int(c.f) << " first " << c.first << " lines "
                                    << c.lines);
    auto info = vog_test::OutputInfo(s.width, 64, 1, 2, s.resolution, 1);
    info.samplingMode = c.mode;
    info.dstRowBytes = s.rowBytes;
    info.colorConversion = s.convertMode != 0 ? 1 : 0;
    info.colorSpace = s.convertMode != 0 ? uint32_t(s.convertMode) : 8;
    ASSERT_EQ(0, fmt.OutputDataFormatSetParameters(&info));

    const uint32_t W = s.width, w16 = W & ~15u, S = 2 * w16;
    const uint32_t B = s.rowBytes != 0 ? s.rowBytes : V210LineBytes(W);
    const bool m256 = c.mode == 256;
    const uint32_t rowPitch = m256 || !planar ? (B & ~15u) : B;
    const uint32_t clear = rowPitch;
    const bool refused = planar && m256 && s.resolution != 1;
    const long N = long(c.lines), written = refused ? 0 : m256 && !c.singlePass ? 2 * (N / 2) : N;
    const unsigned long lumaLines = (m256 || !planar ? 0 : c.first) + c.lines;
    long chromaLines = m256 ? (c.singlePass ? N : N / 2) : long(lumaLines);
    // Planes hold exactly the lines the call owns (a vector, so that reads
    // beyond them are caught by the sanitizers); in mode 256 the chroma
    // planes also hold the lines before and after the call's.
    auto luma = Bytes(rng, std::max<size_t>(1, size_t(lumaLines) * S));
    const uint32_t chromaPitch = planar ? (m256 && c.singlePass ? w16 / 2 : w16) : (m256 && c.singlePass ? w16 : S);
    const long before = m256 ? 1 : 0;
    auto cb = Bytes(rng, std::max<size_t>(1, size_t(chromaLines + 2 * before) * chromaPitch));
    auto cr = Bytes(rng, cb.size());
    const size_t chroma0 = size_t(before) * chromaPitch;  // chroma line 0

    const size_t bytes = size_t(rowPitch) * c.f * std::max<long>(N, 1) + B;
    GuardedBuffer<uint8_t> got(bytes, kFill), want(bytes, kFill);
    for (long n = 0; n < written; ++n) {
        const long frameLine = m256 || !planar ? n : long(c.first) + n;
        const auto ch = ChromaOf(c, m256 || !planar ? n : frameLine);
        std::vector<int> b(w16 / 2), r(w16 / 2);
        for (uint32_t i = 0; i < w16 / 2; ++i) {
            auto at = [&](const std::vector<uint8_t>& p, long line, uint32_t k) {
                return int(p[size_t(int64_t(chroma0) + line * int64_t(chromaPitch)) + k]);
            };
            int ba, bb, ra, rb;
            if (planar) {
                ba = at(cb, ch.first, i), bb = at(cb, ch.second, i);
                ra = at(cr, ch.first, i), rb = at(cr, ch.second, i);
            } else {
                ba = at(cb, ch.first, 2 * i), bb = at(cb, ch.second, 2 * i);
                ra = at(cb, ch.first, 2 * i + 1), rb = at(cb, ch.second, 2 * i + 1);
            }
            b[i] = (ba + bb + 1) >> 1, r[i] = (ra + rb + 1) >> 1;
        }
        ModelLine(want.data() + size_t(n) * c.f * rowPitch, clear, w16, luma.data() + size_t(frameLine) * S, b, r,
                  s.convertMode);
    }
    OutPutFormattingStruct o = ToOpts(c);
    int status;
    if (planar)
        status = fmt.ExtractInterleavedDataFromPlanarData(luma.data(), cb.data() + chroma0, cr.data() + chroma0,
                                                          got.data(), c.first, c.lines, &o);
    else
        status = fmt.ExtractInterleavedDataFromMixedPlanarData(luma.data(), cb.data() + chroma0, got.data(), 12345,
                                                               c.lines, &o);
    ASSERT_EQ(0, status);
    const auto a = got.Copy(), e = want.Copy();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != e[i]) {
            ADD_FAILURE() << "first difference at byte " << i << " (row " << i / rowPitch << ", byte "
                          << i % rowPitch << "): got " << int(a[i]) << " want " << int(e[i]);
            break;
        }
    EXPECT_TRUE(got.GuardsIntact());
}


std::vector<Call> Calls() {
    std::vector<Call> v = {
        {1, false, false, false, false, 1, 0, 3},  {1, false, false, false, false, 2, 10, 2},
        {1, false, false, false, false, 1, 5, 1},  {1, false, false, false, false, 1, 0, 0},
    };
    for (bool single : {true, false})
        for (bool phase : {false, true})
            for (bool top : {false, true})
                for (bool bottom : {false, true})
                    for (unsigned long n : {2ul, 4ul, 5ul}) v.push_back({256, single, phase, top, bottom, 1, 0, n});
    v.push_back({256, false, false, false, false, 2, 0, 4});
    v.push_back({256, true, true, false, true, 2, 0, 3});
    v.push_back({256, true, false, false, false, 1, 0, 1});
    v.push_back({256, true, true, true, true, 1, 0, 1});
    v.push_back({256, true, true, false, true, 1, 0, 1});
    return v;
}

const Setup kSetups[] = {
    {16, 0, 0},     {40, 0, 0},     {1000, 0, 0},   {1001, 2688, 0}, {1280, 0, 0},     {1280, 3440, 0},
    {1920, 0, 0},   {1920, 5136, 0}, {1000, 0, 8},  {1001, 0, 4},    {1280, 3424, 8},  {1920, 0, 4},
    {8, 0, 0},      {30, 88, 8},
    // Below full resolution: semi-planar data as at full resolution, planes
    // in sampling mode 256 nothing.
    {1280, 0, 0, 2}, {1000, 0, 8, 4}, {40, 128, 4, 2},
};

void RunAll(bool planar) {
    std::mt19937 rng(vog_test::TestSeed());
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(CapsForLevel(level));
        for (bool clip : {false, true}) {
            SCOPED_TRACE(testing::Message() << "level " << level << " clip " << clip);
            std::unique_ptr<CDCTOutputFormatter> f(createOptDCTOutputFormatterYUV_V210(level, clip));
            ASSERT_NE(nullptr, f);
            for (const Setup& s : kSetups)
                for (const Call& c : Calls()) RunCase(*f, s, c, planar, rng);
        }
    }
}

TEST(SimdOutputV210Planes, EightBitPlanesMatchTheModelAtEveryLevel) { RunAll(true); }

TEST(SimdOutputV210Planes, SemiPlanarDataMatchesTheModelAtEveryLevel) { RunAll(false); }

// One line of 16 pixels, every pair alike, through both entries.
struct PairCase {
    int mode;
    uint8_t y0, y1, cb, cr;
    uint16_t want[4];  // Cb, Y0, Cr, Y1 fields
};

TEST(SimdOutputV210Planes, CorrectionAndScalingOfSinglePairs) {
    const PairCase cases[] = {
        {4, 100, 100, 200, 200, {764, 484, 776, 484}}, {4, 100, 100, 16, 16, {120, 268, 104, 268}},
        {4, 100, 100, 0, 0, {60, 252, 44, 252}},       {8, 20, 30, 250, 250, {1020, 0, 1020, 0}},
        {8, 235, 235, 240, 240, {1020, 796, 1004, 796}}, {8, 77, 99, 128, 128, {512, 308, 512, 396}},
        {4, 77, 99, 128, 128, {512, 308, 512, 396}},   {0, 0, 255, 16, 235, {64, 0, 940, 1020}},
    };
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(CapsForLevel(level));
        for (const PairCase& pc : cases)
            for (bool planar : {true, false}) {
                SCOPED_TRACE(testing::Message() << "level " << level << " mode " << pc.mode << " planar " << planar);
                std::unique_ptr<CDCTOutputFormatter> f(createOptDCTOutputFormatterYUV_V210(level, true));
                auto info = vog_test::OutputInfo(16, 2, 1, 2, 1, 1);
                info.colorConversion = pc.mode != 0;
                info.colorSpace = pc.mode != 0 ? uint32_t(pc.mode) : 8;
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                std::vector<uint8_t> y(32), cb(16), cr(16), cbcr(32);
                for (int i = 0; i < 16; i += 2) y[i] = pc.y0, y[i + 1] = pc.y1;
                for (int i = 0; i < 8; ++i) cb[i] = pc.cb, cr[i] = pc.cr, cbcr[2 * i] = pc.cb, cbcr[2 * i + 1] = pc.cr;
                OutPutFormattingStruct o;
                o.rowSpacing = 1;
                GuardedBuffer<uint8_t> out(48, kFill);
                ASSERT_EQ(0, planar ? f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(),
                                                                              out.data(), 0, 1, &o)
                                    : f->ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), out.data(),
                                                                                   0, 1, &o));
                uint32_t w[2];
                std::memcpy(w, out.data(), 8);
                EXPECT_EQ(pc.want[0], w[0] & 0x3FF);
                EXPECT_EQ(pc.want[1], (w[0] >> 10) & 0x3FF);
                EXPECT_EQ(pc.want[2], (w[0] >> 20) & 0x3FF);
                EXPECT_EQ(pc.want[3], w[1] & 0x3FF);
                EXPECT_TRUE(out.GuardsIntact());
            }
    }
}

TEST(SimdOutputV210Planes, RefusalsWriteNothing) {
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(CapsForLevel(level));
        SCOPED_TRACE(testing::Message() << "level " << level);
        std::vector<uint8_t> y(64 * 32, 1), c(64 * 32, 2);
        OutPutFormattingStruct o;
        o.rowSpacing = 1;
        GuardedBuffer<uint8_t> out(4096, kFill);
        auto untouched = [&] {
            for (size_t i = 0; i < out.size(); ++i)
                if (out[i] != kFill) return false;
            return out.GuardsIntact();
        };
        std::unique_ptr<CDCTOutputFormatter> f(createOptDCTOutputFormatterYUV_V210(level, false));
        // Not configured, then null buffers.
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromPlanarData(y.data(), c.data(), c.data(), nullptr, 0, 1, &o));
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), out.data(), 0, 1, &o));
        auto info = vog_test::OutputInfo(1280, 16, 1, 2, 1, 1);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromPlanarData(y.data(), nullptr, c.data(), out.data(), 0, 1, &o));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), nullptr, out.data(), 0, 1, &o));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), nullptr, 0, 1, &o));
        // Row bytes below one line (3424 bytes at width 1280), whatever the
        // pixels a line actually fills.
        info.dstRowBytes = 3416;
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        EXPECT_EQ(-3, f->ExtractInterleavedDataFromPlanarData(y.data(), c.data(), c.data(), out.data(), 0, 1, &o));
        EXPECT_EQ(-3, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), out.data(), 0, 1, &o));
        // Planes in sampling mode 256 below full resolution (semi-planar data
        // is written there), and other sampling modes.
        info.dstRowBytes = 0;
        info.samplingMode = 256;
        info.resolution = 2;
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        EXPECT_EQ(0, f->ExtractInterleavedDataFromPlanarData(y.data(), c.data(), c.data(), out.data(), 0, 1, &o));
        info.samplingMode = 2;
        info.resolution = 1;
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        EXPECT_EQ(0, f->ExtractInterleavedDataFromPlanarData(y.data(), c.data(), c.data(), out.data(), 0, 1, &o));
        EXPECT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), out.data(), 0, 1, &o));
        EXPECT_TRUE(untouched());
    }
}

}  // namespace
