// SIMD 8-bit YCbCr 4:2:2 output against the reference formatter: macroblock
// rows (by count and by pixel width), 8-bit planar lines and 10-bit planar
// lines, at every SIMD level, with guard bytes around every client buffer.
// The clamped instances are compared with the reference fed the clamped
// samples, so the comparison also pins the clamp bounds.
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace simd_output_yuv_uchar_test {

using namespace vog;
using vog_test::GuardedBuffer;

// Fill for every client buffer; bytes the formatters must not touch keep this value.
constexpr uint8_t kFill = 0x5A;

using vog_test::CapsForLevel;

// Random decoded samples with the extremes a legal picture reaches mixed in.
std::vector<uint16_t> Samples(std::mt19937& rng, size_t n) {
    // 31/32 and 16287/16288 straddle the clamp bounds that Clamped14 applies; 0 and 16383 are the
    // extremes.
    static const uint16_t kEdges[] = {0, 31, 32, 16287, 16288, 16383, 16320, 64, 95, 96};
    std::vector<uint16_t> v(n);
    for (auto& s : v) s = rng() % 4 == 0 ? kEdges[rng() % 10] : uint16_t(rng() % 16384);
    return v;
}

// The samples the reference must see to give the clamped codes 1..254.
std::vector<uint16_t> Clamped14(std::vector<uint16_t> v) {
    // Taking the vector by value leaves the caller's samples unclamped for the SIMD side.
    for (auto& s : v) s = std::min<uint16_t>(std::max<uint16_t>(s, 32), 16287);
    return v;
}

// Structure, onePicture, resolution and order go to OutputInfo; with rowBytes 0 the pitch is 2
// bytes per pixel of the width divided by the resolution.
struct MBCase {
    uint32_t structure, onePicture, resolution;
    uint16_t width, lines;
    uint16_t overhang;  // lines of the row below the picture (partial row when not 0)
    uint32_t order;
    uint32_t rowBytes;  // 0: computed
    bool widthEntry;
    bool fieldCall = false;   // upper lines in one field, lower in the other
    bool sideBySide = false;  // lower lines beside the upper ones
};

// Trace text naming every field, so a failing case can be rebuilt.
std::string Describe(const MBCase& c) {
    return "structure " + std::to_string(c.structure) + " onePicture " + std::to_string(c.onePicture) + " res " +
           std::to_string(c.resolution) + " width " + std::to_string(c.width) + " overhang " +
           std::to_string(c.overhang) + " order " + std::to_string(c.order) + " rowBytes " +
           std::to_string(c.rowBytes) + (c.widthEntry ? " by width" : " by count") + (c.fieldCall ? " field call" : "") +
           (c.sideBySide ? " side by side" : "");
}

// Each of the six widths runs in orders 1 and 2, at full resolution and at resolutions 2 and 4,
// with whole and partial last rows.
std::vector<MBCase> MBCases() {
    std::vector<MBCase> cases;
    const uint16_t widths[] = {16, 40, 1000, 1001, 1280, 1920};
    for (uint16_t w : widths) {
        const bool whole = w % 16 == 0;
        for (uint32_t order : {1u, 2u}) {
            // Frames and field layouts at full resolution, whole and partial rows.
            cases.push_back({1, 1, 1, w, 32, 0, order, 0, !whole});
            cases.push_back({1, 1, 1, w, 29, 3, order, 0, true});
            // Pitch 2w + 48 leaves 48 bytes past each full-resolution row that must keep the fill.
            cases.push_back({64, 1, 1, w, 24, 8, order, uint32_t(2 * w + 48), !whole});
            cases.push_back({1, 0, 1, w, 64, 0, order, 0, false});
            cases.push_back({4, 0, 1, w, 64, 0, order, 0, false});
            cases.push_back({8, 1, 1, w, 32, 0, order, 0, false});
            cases.push_back({4, 1, 1, w, 28, 4, order, 0, false});
            cases.push_back({16, 1, 1, w, 32, 0, order, 0, false});
            cases.push_back({32, 1, 1, w, 20, 12, order, 0, false});
            // Reduced-resolution layouts, one picture and two fields.
            for (uint32_t res : {2u, 4u}) {
                cases.push_back({512, 1, res, w, 32, 0, order, 0, !whole});
                // Two fields at reduced resolution; the next case repeats it as a field call.
                cases.push_back({1024, 0, res, w, 64, 0, order, 0, false});
                cases.push_back({512, 1, res, w, 24, 8, order, 0, false});
                cases.push_back({16, 1, res, w, 27, 5, order, 0, true});
                cases.push_back({1024, 0, res, w, 64, 0, order, 0, false, true, false});
            }
            // The field-pair and strip options of the placement rules. (Strips
            // without field pairs put each macroblock's lower lines where the
            // next one's upper lines go: which write wins is not defined.)
            cases.push_back({1, 0, 1, w, 64, 0, order, 0, false, true, false});
            cases.push_back({4, 0, 1, w, 64, 0, order, 0, false, true, false});
            // These two cases combine field calls and side-by-side placement.
            cases.push_back({8, 0, 1, w, 64, 0, order, 0, false, true, true});
            cases.push_back({16, 1, 1, w, 28, 4, order, 0, false, true, true});
        }
    }
    return cases;
}

// Compares one case of the SIMD instance with or without clamp against the reference; with the
// clamp, the reference sees the samples clamped to 32..16287.
template <bool Clamp>
void RunMBCase(const MBCase& c, std::mt19937& rng) {
    SCOPED_TRACE(Describe(c));
    auto info = vog_test::OutputInfo(c.width, c.lines, c.structure, c.order, c.resolution, c.onePicture);
    info.paddingLines = c.overhang;
    info.dstRowBytes = c.rowBytes;
    COptDCTOutputFormatter_YUV_UCHAR<Clamp> opt;
    CBaseDCTOutputFormatter_YUV_UCHAR ref;
    ASSERT_EQ(0, opt.OutputDataFormatSetParameters(&info));
    ASSERT_EQ(0, ref.OutputDataFormatSetParameters(&info));

    const uint32_t mbCount = (c.width + 15) / 16;
    auto samples = Samples(rng, mbCount * 512);
    auto refSamples = Clamp ? Clamped14(samples) : samples;
    // Width 1001 at resolution 4 gives 2002 / 4 = 500 bytes.
    const uint32_t pitch = c.rowBytes != 0 ? c.rowBytes : 2 * c.width / c.resolution;
    const size_t bytes = size_t(pitch) * (c.lines + 40);
    GuardedBuffer<uint8_t> got(bytes, kFill), want(bytes, kFill);
    OutPutFormattingStruct o1, o2;
    // The options are set identically for both instances so only the formatters differ.
    o1.lastRowPartial = o2.lastRowPartial = c.overhang != 0 ? 1 : 0;
    o1.fieldCall = o2.fieldCall = c.fieldCall ? 1 : 0;
    o1.sideBySide = o2.sideBySide = c.sideBySide ? 1 : 0;
    uint8_t* mb1 = reinterpret_cast<uint8_t*>(samples.data());
    uint8_t* mb2 = reinterpret_cast<uint8_t*>(refSamples.data());
    if (c.widthEntry) {
        ASSERT_EQ(0, opt.ExtractInterleavedDataFromMBData2(mb1, got.data(), c.width, &o1));
        ASSERT_EQ(0, ref.ExtractInterleavedDataFromMBData2(mb2, want.data(), c.width, &o2));
    } else {
        ASSERT_EQ(0, opt.ExtractInterleavedDataFromMBData(mb1, got.data(), 0, mbCount, &o1));
        ASSERT_EQ(0, ref.ExtractInterleavedDataFromMBData(mb2, want.data(), 0, mbCount, &o2));
    }
    EXPECT_TRUE(got.GuardsIntact());
    const auto g = got.Copy(), w = want.Copy();
    const auto diff = std::mismatch(g.begin(), g.end(), w.begin());
    // The reported row is the byte offset over the pitch.
    ASSERT_TRUE(diff.first == g.end()) << "first difference at byte " << (diff.first - g.begin()) << " (row "
                                        << (diff.first - g.begin()) / pitch << ")";
    // Nothing past the picture's width in any row.
    const uint32_t visible = (uint32_t(c.width) / c.resolution) & ~1u;
    // Every row of the buffer is checked, the rows below the picture too.
    for (size_t r = 0; r < bytes / pitch; ++r)
        for (uint32_t x = 2 * visible; x < pitch; ++x) ASSERT_EQ(kFill, g[r * pitch + x]) << "row " << r;
}

TEST(SimdOutputYuvUchar, MacroblockRowsMatchTheReferenceAtEveryLevel) {
    std::mt19937 rng(vog_test::TestSeed());
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(CapsForLevel(level));
        SCOPED_TRACE(testing::Message() << "level " << level);
        for (const MBCase& c : MBCases()) {
            // Both clamp variants run at every level, the reference comparison catching
            // differences per level.
            RunMBCase<true>(c, rng);
            RunMBCase<false>(c, rng);
        }
    }
}

// A hard two-level picture: every code is one of the two extremes, so a
// clamp that misses one lane or a map that wraps shows at once.
TEST(SimdOutputYuvUchar, FullSwingPatternGivesTheBoundCodes) {
    for (bool clamp : {true, false}) {
        // Level 0 is accepted for the 8-bit formatter with and without clamp.
        std::unique_ptr<CDCTOutputFormatter> f(createOptDCTOutputFormatter_YUV_UCHAR(0, clamp));
        auto info = vog_test::OutputInfo(1920, 16, 1, 2);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        auto mb = vog_test::Macroblocks422(120, [](int m, int b, int r, int c) -> uint16_t {
            return ((m + b + r + c) & 1) != 0 ? 16383 : 0;
        });
        // 3840 bytes is one row at 2 bytes per pixel for width 1920; sixteen rows fill the buffer
        // exactly, so every byte is checked.
        GuardedBuffer<uint8_t> out(3840 * 16, kFill);
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 120, &o));
        EXPECT_TRUE(out.GuardsIntact());
        for (size_t i = 0; i < out.size(); ++i) {
            const uint8_t v = out[i];
            // Clamped output is 1 or 254, unclamped 0 or 255.
            ASSERT_TRUE(clamp ? (v == 1 || v == 254) : (v == 0 || v == 255)) << i << " " << int(v);
        }
    }
}

TEST(SimdOutputYuvUchar, CreationAndStatuses) {
    std::unique_ptr<CDCTOutputFormatter> a(createOptDCTOutputFormatter_YUV_UCHAR(0, true));
    // Level 7 creates the unclamped 8-bit-in instance.
    std::unique_ptr<CDCTOutputFormatter> b(createOptDCTOutputFormatter_YUV_UCHAR(7, false));
    EXPECT_NE(nullptr, dynamic_cast<COptDCTOutputFormatter_YUV_UCHAR<true>*>(a.get()));
    EXPECT_NE(nullptr, dynamic_cast<COptDCTOutputFormatter_YUV_UCHAR<false>*>(b.get()));
    // A clamped 10-bit-in instance is refused at levels 5 and 0; the unclamped one exists at level
    // 0.
    EXPECT_EQ(nullptr, std::unique_ptr<CDCTOutputFormatter>(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(5, true)));
    EXPECT_EQ(nullptr, std::unique_ptr<CDCTOutputFormatter>(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(0, true)));
    std::unique_ptr<CDCTOutputFormatter> c(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(0, false));
    EXPECT_NE(nullptr, dynamic_cast<COptDCTOutputFormatter_YUV_UCHAR_10BitIn<kClipNone>*>(c.get()));

    uint8_t buf[64] = {};
    // Snapshot to prove the refused and empty calls below write nothing.
    const std::vector<uint8_t> before(buf, buf + 64);
    OutPutFormattingStruct o;
    // All three entries give -1 before parameters are set.
    EXPECT_EQ(-1, a->ExtractInterleavedDataFromMBData(buf, buf, 0, 1, &o));
    EXPECT_EQ(-1, a->ExtractInterleavedDataFromMBData2(buf, buf, 16, &o));
    EXPECT_EQ(-1, a->ExtractInterleavedDataFromPlanarData(buf, buf, buf, buf, 0, 1, nullptr));
    auto info = vog_test::OutputInfo(16, 16);
    ASSERT_EQ(0, a->OutputDataFormatSetParameters(&info));
    // After configuration a null pointer gives -2.
    EXPECT_EQ(-2, a->ExtractInterleavedDataFromMBData(nullptr, buf, 0, 1, &o));
    EXPECT_EQ(-2, a->ExtractInterleavedDataFromMBData2(buf, nullptr, 16, &o));
    EXPECT_EQ(-2, a->ExtractInterleavedDataFromPlanarData(buf, buf, nullptr, buf, 0, 1, nullptr));
    // Planar extraction from macroblocks returns 0 even with null pointers and a zero count.
    EXPECT_EQ(0, a->ExtractPlanarDataFromMBData(nullptr, nullptr, 0, 0, nullptr));
    // A zero macroblock count returns 0 and writes nothing.
    EXPECT_EQ(0, a->ExtractInterleavedDataFromMBData(buf, buf, 0, 0, &o));
    EXPECT_EQ(before, std::vector<uint8_t>(buf, buf + 64));
    info.samplingMode = 8;
    ASSERT_EQ(0, a->OutputDataFormatSetParameters(&info));
    // Sampling mode 8 makes the by-width entry return 12 without writing.
    EXPECT_EQ(12, a->ExtractInterleavedDataFromMBData2(buf, buf, 16, &o));
    EXPECT_EQ(before, std::vector<uint8_t>(buf, buf + 64));
}

// ---- 8-bit planar lines ----------------------------------------------------

TEST(SimdOutputYuvUchar, PlanarLinesMatchTheReference) {
    std::mt19937 rng(vog_test::TestSeed());
    for (uint16_t w : {16, 40, 1000, 1280, 1920, 34, 2}) {
        for (uint32_t order : {1u, 2u}) {
            // Row bytes of 0, one line plus 16, and w, which is half a line.
            for (uint32_t rowBytes : {0u, uint32_t(2 * w + 16), uint32_t(w)}) {
                SCOPED_TRACE(testing::Message() << "width " << w << " order " << order << " rowBytes " << rowBytes);
                auto info = vog_test::OutputInfo(w, 16, 1, order);
                info.dstRowBytes = rowBytes;
                COptDCTOutputFormatter_YUV_UCHAR<true> opt;
                CBaseDCTOutputFormatter_YUV_UCHAR ref;
                ASSERT_EQ(0, opt.OutputDataFormatSetParameters(&info));
                ASSERT_EQ(0, ref.OutputDataFormatSetParameters(&info));
                std::vector<uint8_t> y(w), cb(w / 2), cr(w / 2);
                for (auto* v : {&y, &cb, &cr})
                    for (auto& s : *v) s = uint8_t(rng());
                // Puts the extremes in the first pair when the width allows.
                if (w >= 4) y[0] = 0, y[1] = 255, cb[0] = 255, cr[1] = 0;
                // Room for the longer of one line and the row bytes, plus 32 bytes.
                const size_t bytes = std::max<size_t>(2 * w, rowBytes) + 32;
                GuardedBuffer<uint8_t> got(bytes, kFill), want(bytes, kFill);
                ASSERT_EQ(0, opt.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), got.data(), 5, 1,
                                                                      nullptr));
                ASSERT_EQ(0, ref.ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), want.data(), 5,
                                                                      1, nullptr));
                EXPECT_TRUE(got.GuardsIntact());
                EXPECT_EQ(want.Copy(), got.Copy());
                // The pitch member stays 2 bytes per pixel in all three row-byte settings, w
                // included.
                EXPECT_EQ(2u * w, opt.pitch);
            }
        }
    }
}

// Several lines per call: rows M x row bytes apart, planes read from the
// first line on with a luma stride of twice the width rounded down to 16.
TEST(SimdOutputYuvUchar, PlanarLineBatchesFollowTheirStrides) {
    const uint16_t W = 64;
    auto info = vog_test::OutputInfo(W, 16, 1, 2);
    COptDCTOutputFormatter_YUV_UCHAR<false> f;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    // Eight luma lines of 2W bytes and eight chroma lines of W bytes, with distinct ramp values.
    std::vector<uint8_t> y(2 * W * 8), c(W * 8);
    for (size_t i = 0; i < y.size(); ++i) y[i] = uint8_t(i * 7 + 1);
    for (size_t i = 0; i < c.size(); ++i) c[i] = uint8_t(i * 5 + 3);
    // Cr is the chroma ramp reversed, so a swap of Cb and Cr shows.
    const std::vector<uint8_t> cr(c.rbegin(), c.rend());
    GuardedBuffer<uint8_t> out(2 * W * 6, kFill);
    OutPutFormattingStruct o;
    // Row spacing 2 places output line k at row 2k, skipping one row between lines.
    o.rowSpacing = 2;
    ASSERT_EQ(0, f.ExtractInterleavedDataFromPlanarData(y.data(), c.data(), const_cast<uint8_t*>(cr.data()),
                                                        out.data(), 2, 3, &o));
    EXPECT_TRUE(out.GuardsIntact());
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t L = 2 + k;
        for (uint32_t p = 0; p < W / 2; ++p) {
            // Output line k starts at k x 2 x 128 bytes; each pair takes 4 bytes, Cb Y0 Cr Y1.
            const uint8_t* px = out.data() + k * 2 * (2 * W) + 4 * p;
            // Luma stride 32 x (W / 16) = 2W bytes, chroma stride W bytes.
            ASSERT_EQ(c[L * W + p], px[0]) << k << " " << p;
            ASSERT_EQ(y[L * 2 * W + 2 * p], px[1]);
            ASSERT_EQ(cr[L * W + p], px[2]);
            ASSERT_EQ(y[L * 2 * W + 2 * p + 1], px[3]);
        }
        // The rows in between stay untouched.
        for (uint32_t x = 0; x < 2 * W; ++x) ASSERT_EQ(kFill, out[(2 * k + 1) * 2 * W + x]);
    }
    // A width of 41 is refused with -5, yet the pitch follows it: 2 x 41 = 82.
    info.width = 41;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    EXPECT_EQ(-5, f.ExtractInterleavedDataFromPlanarData(y.data(), c.data(), c.data(), out.data(), 0, 1, nullptr));
    EXPECT_EQ(82u, f.pitch);
}

// ---- 10-bit planar lines ---------------------------------------------------

struct PlanarCase {
    // One 10-bit planar case: structure, width, row bytes (0 for 2 bytes per pixel), first line,
    // line count and order.
    uint32_t structure;
    uint16_t width;
    uint32_t rowBytes;
    unsigned long first, lines;
    uint32_t order;
};

template <ClippingControl CC>
void RunPlanar10(const PlanarCase& c, std::mt19937& rng) {
    SCOPED_TRACE(testing::Message() << "CC " << int(CC) << " structure " << c.structure << " width " << c.width
                                    << " rowBytes " << c.rowBytes << " lines " << c.lines);
    auto info = vog_test::OutputInfo(c.width, 32, c.structure, c.order);
    info.dstRowBytes = c.rowBytes;
    // A nonzero inter-field gap is set on both instances.
    info.interFieldGap = 32;
    COptDCTOutputFormatter_YUV_UCHAR_10BitIn<CC> opt;
    CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn ref;
    ASSERT_EQ(0, opt.OutputDataFormatSetParameters(&info));
    ASSERT_EQ(0, ref.OutputDataFormatSetParameters(&info));
    // Values above 10 bits, up to 65535, test how out-of-range input saturates; 4/5 and 1016/1017
    // straddle the clamp.
    static const uint16_t kEdges[] = {0, 1, 2, 5, 6, 1013, 1014, 1016, 1017, 1018, 1023, 4095, 65533, 65535};
    const size_t n = size_t(c.width) * c.lines;
    std::vector<uint16_t> y(n), cb(n / 2 + 1), cr(n / 2 + 1);
    for (auto* v : {&y, &cb, &cr})
        for (auto& s : *v) s = rng() % 4 == 0 ? kEdges[rng() % 14] : uint16_t(rng() % 1024);
    auto yr = y, cbr = cb, crr = cr;
    if (CC != kClipNone)
        for (auto* v : {&yr, &cbr, &crr})
            for (auto& s : *v) s = std::min<uint16_t>(std::max<uint16_t>(s, 4), 1016);
    // With rowBytes 0 the pitch is 2 bytes per pixel.
    const uint32_t P = c.rowBytes != 0 ? c.rowBytes : 2 * c.width;
    const size_t bytes = size_t(P) * 40 + 64;
    GuardedBuffer<uint8_t> got(bytes, kFill), want(bytes, kFill);
    auto u8 = [](std::vector<uint16_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); };
    ASSERT_EQ(0, opt.ExtractInterleavedDataFromPlanarData(u8(y), u8(cb), u8(cr), got.data(), c.first, c.lines, nullptr));
    ASSERT_EQ(0, ref.ExtractInterleavedDataFromPlanarData(u8(yr), u8(cbr), u8(crr), want.data(), c.first, c.lines,
                                                          nullptr));
    EXPECT_TRUE(got.GuardsIntact());
    ASSERT_EQ(want.Copy(), got.Copy());
}

TEST(SimdOutputYuvUchar, TenBitPlanarLinesMatchTheReferenceAtEveryLevel) {
    std::mt19937 rng(vog_test::TestSeed());
    std::vector<PlanarCase> cases;
    for (uint16_t w : {16, 40, 1000, 1001, 1280, 1920, 34}) {
        for (uint32_t order : {1u, 2u}) {
            cases.push_back({1, w, 0, 0, 1, order});
            // Pitches 40 and 16 bytes longer than the line add guard bytes after each row.
            cases.push_back({64, w, uint32_t(2 * w + 40), 0, 3, order});
            cases.push_back({4, w, 0, 2, 4, order});
            cases.push_back({8, w, uint32_t(2 * w + 16), 4, 2, order});
            cases.push_back({16, w, 0, 1, 3, order});
        }
    }
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(CapsForLevel(level));
        for (const auto& c : cases) {
            RunPlanar10<kClipNone>(c, rng);
            // Each clamp runs only at the level that provides it; the unclamped instance runs at
            // every level.
            if (level == 3) RunPlanar10<kClipSSE2>(c, rng);
            if (level == 4) RunPlanar10<kClipSSE41>(c, rng);
        }
    }
}

// The per-sample map of every instance, against the stated rule, on every
// 16-bit input: the vector lanes and the scalar tail must agree.
TEST(SimdOutputYuvUchar, TenBitMapsCoverEveryInput) {
    auto check = [](auto tag, int level) {
        // The tag carries CC as a type, so it stays a constant inside the generic lambda.
        constexpr ClippingControl CC = decltype(tag)::value;
        std::vector<uint16_t> y(65536), cb(32768), cr(32768);
        for (uint32_t v = 0; v < 65536; ++v) y[v] = uint16_t(v);
        // Cb takes the even values and Cr the odd ones, so together they carry every value from 0
        // to 65535.
        for (uint32_t k = 0; k < 32768; ++k) cb[k] = uint16_t(2 * k), cr[k] = uint16_t(2 * k + 1);
        std::vector<uint8_t> out(2 * 65536 + 2);  // odd pair count: a scalar tail too
        if (CC == kClipSSE41) {
            // The SSE4.1 map runs only when level 4 is active.
            if (level != 4) return;
            outkit::Line10To422_SSE41(y.data(), cb.data(), cr.data(), 32767, false, out.data());
        } else if (CC == kClipSSE2) {
            outkit::PlanarLine16To422<outkit::Map10SSE2>(y.data(), cb.data(), cr.data(), 32767, false, out.data());
        } else {
            outkit::PlanarLine16To422<outkit::Map10None>(y.data(), cb.data(), cr.data(), 32767, false, out.data());
        }
        // Values 0..65533 are checked: pos is byte 0 of pair v / 2 for the even values from Cb and
        // byte 2 for the odd values from Cr.
        for (uint32_t v = 0; v < 2 * 32767; ++v) {
            uint32_t x = v;
            if (CC != kClipNone) x = std::min(std::max(x, 4u), 1016u);
            // Worked rule: 4 gives (4 + 2) >> 2 = 1, 1016 gives 254, and unclamped 1023 gives 256,
            // capped at 255; the inner cap keeps x + 2 within 16 bits.
            const uint32_t want = std::min(255u, std::min(x + 2, 65535u) >> 2);
            const uint32_t pos = (v / 2) * 4 + (v % 2) * 2;
            ASSERT_EQ(want, out[pos]) << "CC " << int(CC) << " v " << v;
        }
    };
    for (int level : vog_test::SimdLevels()) {
        // All three maps are checked at each level, the SSE4.1 one returning early below level 4.
        check(std::integral_constant<ClippingControl, kClipNone>(), level);
        check(std::integral_constant<ClippingControl, kClipSSE2>(), level);
        check(std::integral_constant<ClippingControl, kClipSSE41>(), level);
    }
}

}  // namespace
