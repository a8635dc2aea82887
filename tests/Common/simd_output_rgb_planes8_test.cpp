// SIMD RGB output from 8-bit Y, Cb and Cr planes and from semi-planar data
// (a luma plane and interleaved Cb, Cr pairs), in the four RGB families,
// against a scalar model: 4:2:2 lines and the four 4:2:0 chroma-row plans,
// exact-size planes (so a read outside the rows or past a line is a fault
// under the address sanitizer and a mismatch otherwise), guard bytes after
// every destination line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/ChromaRowPlan420.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"
#include "OutputTestUtil.h"
#include "Common/conformance/conformance_models.h"
#include "support/TestSupport.h"

namespace simd_output_rgb_planes8_test {

using namespace vog;
using Formatter = std::unique_ptr<CDCTOutputFormatter>;

enum class Fam { Short, Uchar, Ushort10_6, S214 };

struct Family {
    const char* name;
    Fam fam;
    Formatter (*make)(int level, bool clip);
    int bytes;  // per component
};
const Family kFamilies[] = {
    {"short", Fam::Short, [](int l, bool c) { return Formatter(createOptDCTOutputFormatter_RGB_SHORT(l, c)); }, 2},
    {"uchar", Fam::Uchar, [](int, bool c) { return Formatter(createOptDCTOutputFormatter_RGB_UCHAR(c)); }, 1},
    {"10_6", Fam::Ushort10_6,
     [](int l, bool c) { return Formatter(createOptDCTOutputFormatter_RGB_USHORT_10_6(l, c)); }, 2},
    {"2_14", Fam::S214, [](int l, bool c) { return Formatter(createOptOutputFormatter_RGB_USHORT_2_14(l, c)); }, 2},
};

// ---- the model -------------------------------------------------------------

struct Coeffs {
    int64_t kR, kGb, kGr, kB;
};
Coeffs CoeffsFor(bool rec601) { return rec601 ? Coeffs{22458, 5512, 11439, 28384} : Coeffs{25226, 3001, 7499, 29724}; }

int64_t FloorDiv(int64_t v, int64_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }
int64_t FloorShift14(int64_t v) { return FloorDiv(v, 16384); }
uint16_t Sat16(int64_t v) { return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v); }

// The layout's component from the 16-bit value; 2.14 through the level
// mapping of the configured formatter (its own tests cover the mapping).
uint16_t Layout(const Family& fm, bool clip, const CDCTOutputFormatter& f, uint16_t v) {
    switch (fm.fam) {
        case Fam::Short: return v;
        case Fam::Uchar: {
            const uint32_t t = (uint32_t(std::min<uint16_t>(v, 65407)) + 128) >> 8;
            return uint16_t(clip ? std::clamp<uint32_t>(t, 1, 254) : t);
        }
        case Fam::Ushort10_6: return uint16_t(v & 0xFFC0);
        case Fam::S214: return outkit::Finish2_14<false>(f).S(v);
    }
    return 0;
}
uint16_t Alpha(const Family& fm) { return fm.fam == Fam::Uchar ? 0xFF : fm.fam == Fam::S214 ? 0x4000 : 0xFFFF; }

// One line: luma bytes, the chroma bytes of each pair (already combined),
// the pixels written; RGB per pixel on the 16-bit scale. Sixteen-pixel
// groups; an odd pixel takes the floor of the mean of its pair's and the
// next pair's terms, the last pixel of a group its own pair's.
void ModelLine(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, unsigned pixels, int64_t scale, bool rec601,
               std::vector<uint16_t>& rgb) {
    const Coeffs k = CoeffsFor(rec601);
    rgb.assign(3 * size_t(pixels), 0);
    auto terms = [&](unsigned j, int64_t t[3]) {
        const int64_t b = (int64_t(cb[j]) - 128) * scale, r = (int64_t(cr[j]) - 128) * scale;
        t[0] = k.kR * r, t[1] = k.kGb * b + k.kGr * r, t[2] = k.kB * b;
    };
    for (unsigned x = 0; x < pixels; ++x) {
        const unsigned groupEnd = std::min(x / 16 * 16 + 16, pixels);
        int64_t t[3], u[3];
        terms(x / 2, t);
        if (x % 2 == 1 && x + 1 < groupEnd) {
            terms(x / 2 + 1, u);
            for (int c = 0; c < 3; ++c) t[c] = (t[c] + u[c]) >> 1;
        }
        const int64_t L = int64_t(y[x]) * scale * 16384 + 8192;
        rgb[3 * x] = Sat16(FloorShift14(L + t[0]));
        rgb[3 * x + 1] = Sat16(FloorShift14(L - t[1]));
        rgb[3 * x + 2] = Sat16(FloorShift14(L + t[2]));
    }
}

// A semi-planar line: the conformance model (Q13 table entry, chroma words
// 257 x code - 32768, odd pixels the rounded-up mean across groups).
void ModelSemiLine(const uint8_t* y, const uint8_t* cbcr, unsigned pixels, int64_t scale, unsigned index,
                   std::vector<uint16_t>& rgb) {
    std::vector<int64_t> wide;
    vog_test::models::planes8::Q13Line(y, cbcr, pixels, scale, index, wide);
    rgb.assign(wide.begin(), wide.end());
}

// The chroma rows of line i as the planar plans describe them: {a, b}, and
// whether the line is written. The per-line mean plan's last line at the
// bottom edge takes row n - 2 alone, or its own row (lastOwnRow: 10.6 planes).
struct RowPair {
    long a, b;
    bool written;
};
RowPair PlanRows(bool perLine, bool phase, bool top, bool bottom, long n, long i, bool lastOwnRow = false) {
    if (perLine && !phase) return {i, i, true};
    if (perLine) {
        if (top && i == 0) return {0, 0, true};
        if (bottom && i == n - 1) return lastOwnRow ? RowPair{i, i, true} : RowPair{n - 2, n - 2, true};
        return {i - 1, i, true};
    }
    if (i >= 2 * (n / 2)) return {0, 0, false};
    const long k = i / 2;
    if (!phase) {
        if (i % 2 == 0) return {k, k, true};
        return bottom && i == 2 * (n / 2) - 1 ? RowPair{k, k, true} : RowPair{k, k + 1, true};
    }
    if (i % 2 == 1) return {k, k, true};
    return top && i == 0 ? RowPair{0, 0, true} : RowPair{k - 1, k, true};
}

// ---- planes of exact size ----------------------------------------------------

// Rows lo..hi of a plane of `pitch`, each row `used` bytes; the last row
// ends the allocation.
struct Plane {
    long lo = 0, hi = 0;
    uint64_t pitch = 0, used = 0;
    std::vector<uint8_t> bytes;
    Plane(long l, long h, uint64_t p, uint64_t u, std::mt19937& rng, uint8_t lo8 = 0, uint8_t hi8 = 255)
        : lo(l), hi(h), pitch(p), used(u), bytes(size_t(uint64_t(h - l) * p + u)) {
        // lo8 above hi8: the two levels only (full swing when 255 and 0).
        std::uniform_int_distribution<int> d(std::min(lo8, hi8), std::max(lo8, hi8));
        for (auto& b : bytes) b = lo8 > hi8 ? ((rng() & 1) != 0 ? lo8 : hi8) : uint8_t(d(rng));
    }
    uint8_t* Row(long r) { return bytes.data() + int64_t(r - lo) * int64_t(pitch); }
};

struct Case {
    unsigned width;
    uint32_t mode;  // 1 or 256
    bool perLine, phase, top, bottom;
    long n;
    uint8_t spacing;
    uint32_t order;
    bool rec601;
    bool semi = false;     // semi-planar data
    unsigned index = 0;    // its table entry
};

std::string Name(const Family& fm, int level, bool clip, const Case& c) {
    return std::string(fm.name) + " level " + std::to_string(level) + (clip ? " clip" : "") + " width " +
           std::to_string(c.width) + " mode " + std::to_string(c.mode) + " perLine " + std::to_string(c.perLine) +
           " phase " + std::to_string(c.phase) + " top " + std::to_string(c.top) + " bottom " +
           std::to_string(c.bottom) + " n " + std::to_string(c.n) + " order " + std::to_string(c.order) +
           (c.semi ? " semi-planar entry " + std::to_string(c.index) : "");
}

// Converts one case and compares every destination byte with the model,
// guard bytes and untouched rows included.
void RunCase(const Family& fm, int level, bool clip, const Case& c, std::mt19937& rng, uint8_t lo8 = 0,
             uint8_t hi8 = 255) {
    const std::string where = Name(fm, level, clip, c);
    Formatter f = fm.make(level, clip);
    ASSERT_NE(nullptr, f) << where;
    const unsigned pb = 4 * unsigned(fm.bytes);
    const uint32_t rowBytes = c.width * pb + 16;  // 16 guard bytes after every line
    auto info = vog_test::OutputInfo(uint16_t(c.width), 16, 64, c.order);
    info.samplingMode = c.mode;
    info.dstRowBytes = rowBytes;
    info.matrixSelector = c.rec601 ? 1 : 0;
    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info)) << where;
    f->matrixIndex = uint16_t(c.index);

    const uint64_t W = c.width, C = (W + 1) / 2;
    const uint64_t lumaPitch = 32 * ((W + 15) / 16);
    const uint64_t cp = c.semi ? (c.mode == 256 && c.perLine ? lumaPitch / 2 : lumaPitch)
                        : c.mode == 256 && c.perLine ? 16 * ((C + 15) / 16)
                                                     : 16 * ((W + 15) / 16);
    const long first = c.mode == 1 ? 3 : 0;  // 4:2:2: planes from row 0, lines from `first`
    long cLo = first, cHi = first + c.n - 1;
    std::vector<RowPair> rows(size_t(c.n));
    for (long i = 0; i < c.n; ++i) {
        rows[size_t(i)] = c.mode == 1 ? RowPair{first + i, first + i, true}
                                      : PlanRows(c.perLine, c.phase, c.top, c.bottom, c.n, i,
                                                 fm.fam == Fam::Ushort10_6 && !c.semi);
        if (rows[size_t(i)].written) cLo = std::min({cLo, rows[size_t(i)].a, rows[size_t(i)].b}),
                                     cHi = std::max({cHi, rows[size_t(i)].a, rows[size_t(i)].b});
    }
    if (c.n == 0) cLo = cHi = first;
    Plane Y(c.mode == 1 ? 0 : 0, std::max<long>(first + c.n - 1, 0), lumaPitch, W, rng, lo8, hi8);
    Plane Cb(c.mode == 1 ? 0 : cLo, cHi, cp, c.semi ? 2 * C : C, rng, lo8, hi8), Cr(c.mode == 1 ? 0 : cLo, cHi, cp, C, rng, lo8, hi8);
    const long dstRows = std::max<long>(1, c.n) * std::max<int>(1, c.spacing);
    std::vector<uint8_t> dst(size_t(dstRows) * rowBytes, 0x5A), want = dst;

    OutPutFormattingStruct o;
    o.rowSpacing = c.spacing;
    o.chromaEveryRow = c.perLine ? 1 : 0;
    o.chromaOnOddRows = c.phase ? 1 : 0;
    o.atPictureTop = c.top, o.atPictureBottom = c.bottom;
    // Semi-planar calls start at their first line: the 4:2:2 planes too.
    const long base = c.semi ? first : 0;
    const int32_t status =
        c.semi ? f->ExtractInterleavedDataFromMixedPlanarData(Y.Row(base), Cb.Row(c.mode == 1 ? base : 0), dst.data(),
                                                              0, static_cast<unsigned long>(c.n), &o)
               : f->ExtractInterleavedDataFromPlanarData(Y.Row(0), Cb.Row(0), Cr.Row(0), dst.data(),
                                                         static_cast<unsigned long>(first),
                                                         static_cast<unsigned long>(c.n), &o);
    ASSERT_EQ(0, status) << where;

    const int64_t scale = fm.fam == Fam::Short ? 257 : 256;
    std::vector<uint8_t> cb(C), cr(C), cbcr(2 * C);
    std::vector<uint16_t> rgb;
    for (long i = 0; i < c.n; ++i) {
        const RowPair r = rows[size_t(i)];
        if (!r.written) continue;
        const long yRow = c.mode == 1 ? first + i : i;
        if (c.semi) {
            for (uint64_t j = 0; j < 2 * C; ++j) cbcr[j] = uint8_t((Cb.Row(r.a)[j] + Cb.Row(r.b)[j] + 1) >> 1);
            ModelSemiLine(Y.Row(yRow), cbcr.data(), c.width, scale, c.index, rgb);
        } else {
            for (uint64_t j = 0; j < C; ++j) {
                cb[j] = uint8_t((Cb.Row(r.a)[j] + Cb.Row(r.b)[j] + 1) >> 1);
                cr[j] = uint8_t((Cr.Row(r.a)[j] + Cr.Row(r.b)[j] + 1) >> 1);
            }
            ModelLine(Y.Row(yRow), cb.data(), cr.data(), c.width, scale, c.rec601, rgb);
        }
        uint8_t* line = want.data() + size_t(i) * c.spacing * rowBytes;
        for (unsigned x = 0; x < c.width; ++x) {
            uint16_t v[4];  // R G B A
            for (int k = 0; k < 3; ++k) v[k] = Layout(fm, clip && !c.semi, *f, rgb[3 * x + size_t(k)]);
            v[3] = Alpha(fm);
            static const int kARGB[4] = {1, 2, 3, 0}, kBGRA[4] = {2, 1, 0, 3}, kRGBA[4] = {0, 1, 2, 3},
                             kABGR[4] = {3, 2, 1, 0};
            // Semi-planar lines write any other order as A R G B.
            const int* pos = c.order == 8 ? kBGRA : c.order == 2048 ? kRGBA : c.order == 4096 ? kABGR : kARGB;
            for (int k = 0; k < 4; ++k) {
                uint8_t* p = line + x * pb + unsigned(pos[k]) * unsigned(fm.bytes);
                p[0] = uint8_t(v[k]);
                if (fm.bytes == 2) p[1] = uint8_t(v[k] >> 8);
            }
        }
    }
    for (size_t b = 0; b < dst.size(); ++b)
        if (dst[b] != want[b]) {
            FAIL() << where << ": byte " << b << " (row " << b / rowBytes << ", pixel " << (b % rowBytes) / pb
                   << ") is " << int(dst[b]) << ", model " << int(want[b]);
        }
}

const unsigned kWidths[] = {7, 8, 9, 16, 17, 32, 40, 48, 72, 100, 720, 1000, 1001, 1920};

TEST(SimdRgbPlanes8, EveryPlanAgainstTheModel) {
    std::mt19937 rng(vog_test::TestSeed());
    for (const Family& fm : kFamilies)
        for (int level : vog_test::SimdLevels())
            for (bool clip : {false, true})
                for (unsigned w : kWidths) {
                    RunCase(fm, level, clip, {w, 1, false, false, false, false, 3, 2, 8, false}, rng);
                    for (int plan = 0; plan < 4; ++plan)
                        for (int flags = 0; flags < 4; ++flags)
                            RunCase(fm, level, clip,
                                    {w, 256, plan >= 2, plan % 2 == 1, (flags & 1) != 0, (flags & 2) != 0, 5, 1, 4,
                                     w % 2 == 1},
                                    rng);
                    if (w < 32) continue;
                    Case semi{w, 1, false, false, false, false, 3, 2, 4, false, true, w % 9};
                    RunCase(fm, level, clip, semi, rng);
                    for (int plan = 0; plan < 4; ++plan)
                        for (int flags = 0; flags < 4; ++flags) {
                            semi = {w, 256, plan >= 2, plan % 2 == 1, (flags & 1) != 0, (flags & 2) != 0, 5, 1, 8,
                                    false, true, unsigned(plan + flags) % 9};
                            RunCase(fm, level, clip, semi, rng);
                        }
                }
}

// The row maps for line counts 1 to 5, with the edge flags on and off, and
// every order the layouts know (semi-planar lines also orders without a
// layout of their own); narrow widths keep it quick.
TEST(SimdRgbPlanes8, RowMapsForShortCallsAndEveryOrder) {
    std::mt19937 rng(vog_test::TestSeed() + 1);
    for (const Family& fm : kFamilies)
        for (int level : vog_test::SimdLevels())
            for (long n = 0; n <= 5; ++n)
                for (int plan = 0; plan < 4; ++plan)
                    for (int flags = 0; flags < 4; ++flags)
                        for (uint32_t order : {4u, 8u, 2048u, 4096u}) {
                            RunCase(fm, level, false,
                                    {40, 256, plan >= 2, plan % 2 == 1, (flags & 1) != 0, (flags & 2) != 0, n, 2,
                                     order, true},
                                    rng);
                            RunCase(fm, level, false,
                                    {40, 256, plan >= 2, plan % 2 == 1, (flags & 1) != 0, (flags & 2) != 0, n, 2,
                                     order, false, true, 0},
                                    rng);
                            if (plan == 0 && flags == 0) {
                                RunCase(fm, level, false, {17, 1, false, false, false, false, n, 1, order, true}, rng);
                                RunCase(fm, level, false,
                                        {33, 1, false, false, false, false, n, 1, order, true, true, 8}, rng);
                            }
                        }
    for (const Family& fm : kFamilies)
        for (int level : vog_test::SimdLevels())
            for (uint32_t order : {0u, 1u, 2u, 64u, 128u, 0x8000u})
                for (uint32_t mode : {1u, 256u}) {
                    RunCase(fm, level, false, {48, mode, mode == 256, mode == 256, false, true, 3, 1, order, false,
                                               true, order % 9},
                            rng);
                    if (testing::Test::HasFatalFailure()) return;
                }
}

// Extreme levels: chroma 0 and 255 (the centred 0 leaves the signed 16-bit
// range on the 257 scale), luma 0 and 255, full-swing two-level patterns.
TEST(SimdRgbPlanes8, ExtremeSamples) {
    std::mt19937 rng(vog_test::TestSeed() + 2);
    for (const Family& fm : kFamilies)
        for (int level : vog_test::SimdLevels())
            for (bool clip : {false, true})
                for (bool rec601 : {false, true})
                    for (int rep = 0; rep < 4; ++rep) {
                        RunCase(fm, level, clip, {1001, 1, false, false, false, false, 2, 1, 4, rec601}, rng, 255, 0);
                        RunCase(fm, level, clip, {720, 256, false, false, false, false, 4, 1, 8, rec601}, rng, 255, 0);
                        RunCase(fm, level, clip, {100, 256, false, true, false, false, 4, 1, 8, rec601}, rng, 254, 255);
                        RunCase(fm, level, clip, {72, 256, true, true, false, true, 3, 1, 4, rec601}, rng, 0, 0);
                        RunCase(fm, level, clip, {48, 1, false, false, false, false, 1, 1, 8, rec601}, rng, 255, 255);
                        for (unsigned index : {0u, 7u, 8u}) {
                            RunCase(fm, level, clip,
                                    {1001, 1, false, false, false, false, 2, 1, 4, rec601, true, index}, rng, 255, 0);
                            RunCase(fm, level, clip,
                                    {720, 256, false, true, false, false, 4, 1, 8, rec601, true, index}, rng, 0, 0);
                            RunCase(fm, level, clip,
                                    {100, 256, true, false, false, false, 3, 1, 8, rec601, true, index}, rng, 255,
                                    255);
                        }
                    }
}

// Pictures cut into calls: simd_output_420_call_split_test.cpp, with every
// other 4:2:0 line plan.

// Statuses: -1 before the pointers are looked at, -2 for a null plane or
// destination, the family's answer to another sampling mode, and orders
// without four components refused; nothing written in any of them.
TEST(SimdRgbPlanes8, RefusalsWriteNothing) {
    std::vector<uint8_t> plane(4096, 128), dst(4096, 0x5A);
    const std::vector<uint8_t> untouched = dst;
    OutPutFormattingStruct o;
    o.rowSpacing = 1;
    for (const Family& fm : kFamilies) {
        Formatter f = fm.make(3, false);
        uint8_t* p = plane.data();
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromPlanarData(nullptr, nullptr, nullptr, nullptr, 0, 1, &o)) << fm.name;
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromPlanarData(p, p, p, dst.data(), 0, 1, &o)) << fm.name;
        auto info = vog_test::OutputInfo(32, 16, 64, 8);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromPlanarData(p, p, nullptr, dst.data(), 0, 1, &o)) << fm.name;
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromPlanarData(p, p, p, nullptr, 0, 1, &o)) << fm.name;
        info.samplingMode = 2;
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        const int32_t otherMode = f->ExtractInterleavedDataFromPlanarData(p, p, p, dst.data(), 0, 1, &o);
        if (fm.fam == Fam::Short || fm.fam == Fam::Ushort10_6) {
            EXPECT_EQ(fm.fam == Fam::Short ? 0 : 12, otherMode) << fm.name;
            EXPECT_TRUE(untouched == dst) << fm.name;
        }
        dst = untouched;
        for (uint32_t order : {64u, 128u, 2u}) {
            info = vog_test::OutputInfo(32, 16, 64, order);
            if (f->OutputDataFormatSetParameters(&info) != 0) continue;
            EXPECT_EQ(0, f->ExtractInterleavedDataFromPlanarData(p, p, p, dst.data(), 0, 1, &o)) << fm.name;
        }
        EXPECT_TRUE(untouched == dst) << fm.name;
    }
}

// The semi-planar entry refuses what it cannot convert, writing nothing:
// not configured (-1), a null plane or destination (-2), a sampling mode
// neither 1 nor 256 (12; the 8-bit family runs every mode but 1 as 4:2:0),
// fewer than two groups or a table entry above 8 (-8).
TEST(SimdRgbPlanes8, SemiPlanarRefusals) {
    std::vector<uint8_t> plane(8192, 100), dst(8192, 0x5A);
    const std::vector<uint8_t> untouched = dst;
    OutPutFormattingStruct o;
    o.rowSpacing = 1;
    for (const Family& fm : kFamilies) {
        Formatter f = fm.make(3, false);
        uint8_t* p = plane.data();
        EXPECT_EQ(-1, f->ExtractInterleavedDataFromMixedPlanarData(nullptr, nullptr, nullptr, 0, 1, &o)) << fm.name;
        auto info = vog_test::OutputInfo(64, 16, 64, 8);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMixedPlanarData(p, nullptr, dst.data(), 0, 1, &o)) << fm.name;
        EXPECT_EQ(-2, f->ExtractInterleavedDataFromMixedPlanarData(p, p, nullptr, 0, 1, &o)) << fm.name;
        f->matrixIndex = 9;
        EXPECT_EQ(-8, f->ExtractInterleavedDataFromMixedPlanarData(p, p, dst.data(), 0, 1, &o)) << fm.name;
        info = vog_test::OutputInfo(31, 16, 64, 8);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        f->matrixIndex = 0;
        EXPECT_EQ(-8, f->ExtractInterleavedDataFromMixedPlanarData(p, p, dst.data(), 0, 1, &o)) << fm.name;
        if (fm.fam != Fam::Uchar)
            for (uint32_t mode : {0u, 2u, 4u, 8u, 32u, 255u, 257u}) {
                info = vog_test::OutputInfo(64, 16, 64, 8);
                info.samplingMode = mode;
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                EXPECT_EQ(12, f->ExtractInterleavedDataFromMixedPlanarData(p, p, dst.data(), 0, 1, &o))
                    << fm.name << " mode " << mode;
                // Refused before the width is looked at.
                f->width = 16;
                EXPECT_EQ(12, f->ExtractInterleavedDataFromMixedPlanarData(p, p, dst.data(), 0, 1, &o))
                    << fm.name << " mode " << mode;
            }
        // A null record is a zeroed one: 4:2:2 lines all on the first row.
        info = vog_test::OutputInfo(64, 16, 64, 8);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        EXPECT_TRUE(untouched == dst) << fm.name;
        EXPECT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(p, p, dst.data(), 0, 2, nullptr)) << fm.name;
        EXPECT_TRUE(std::equal(dst.begin() + 64 * 4 * fm.bytes, dst.end(), untouched.begin() + 64 * 4 * fm.bytes))
            << fm.name;
        dst = untouched;
    }
}

// The semi-planar worked pixels of table entry 0 in 8-bit RGB: grey is not
// neutral (the chroma centre lies between codes 127 and 128).
TEST(SimdRgbPlanes8, SemiPlanarWorkedPixels) {
    struct Row {
        uint8_t y, cb, cr, r, g, b;
    };
    const Row rows[] = {{100, 128, 128, 101, 100, 101}, {0, 128, 128, 1, 0, 1}, {255, 128, 128, 255, 255, 255},
                        {16, 16, 16, 0, 99, 0},         {235, 240, 240, 255, 151, 255}};
    for (const Row& r : rows) {
        Formatter f = kFamilies[1].make(3, true);
        auto info = vog_test::OutputInfo(32, 16, 64, 4);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        std::vector<uint8_t> y(64, r.y), cbcr(64), dst(32 * 4, 0);
        for (size_t i = 0; i < cbcr.size(); i += 2) cbcr[i] = r.cb, cbcr[i + 1] = r.cr;
        OutPutFormattingStruct o;
        o.rowSpacing = 1;
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), cbcr.data(), dst.data(), 0, 1, &o));
        for (unsigned x : {0u, 15u, 16u, 31u}) {
            EXPECT_EQ(255, dst[4 * x]);
            EXPECT_EQ(r.r, dst[4 * x + 1]) << int(r.y) << " pixel " << x;
            EXPECT_EQ(r.g, dst[4 * x + 2]) << int(r.y) << " pixel " << x;
            EXPECT_EQ(r.b, dst[4 * x + 3]) << int(r.y) << " pixel " << x;
        }
    }
}

// Worked pixels: neutral grey takes its luma in every layout, and a block
// and the pixels after the last 32-pixel unit carry the same precision.
TEST(SimdRgbPlanes8, WorkedPixels) {
    struct Row {
        int family;
        uint8_t y, cb, cr;
        uint16_t r, g, b;
    };
    const Row rows[] = {
        {0, 235, 128, 128, 235 * 257, 235 * 257, 235 * 257},
        {1, 235, 128, 128, 235, 235, 235},
        {1, 16, 128, 128, 16, 16, 16},
        {2, 128, 128, 128, 512 << 6, 512 << 6, 512 << 6},
        {2, 0, 128, 255, 782 << 6, 0, 0},
        {3, 235, 128, 128, 16384, 16384, 16384},
        {3, 16, 128, 128, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const Family& fm = kFamilies[r.family];
        Formatter f = fm.make(3, false);
        auto info = vog_test::OutputInfo(48, 16, 64, 4);
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        std::vector<uint8_t> y(96, r.y), cb(48, r.cb), cr(48, r.cr), dst(48 * 4 * size_t(fm.bytes), 0);
        OutPutFormattingStruct o;
        o.rowSpacing = 1;
        ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(y.data(), cb.data(), cr.data(), dst.data(), 0, 1, &o));
        for (unsigned x : {0u, 31u, 32u, 47u})
            for (int k = 0; k < 3; ++k) {
                const uint8_t* p = dst.data() + (x * 4 + unsigned(k) + 1) * unsigned(fm.bytes);
                const uint16_t got = fm.bytes == 1 ? p[0] : uint16_t(p[0] | p[1] << 8);
                EXPECT_EQ(k == 0 ? r.r : k == 1 ? r.g : r.b, got) << fm.name << " pixel " << x << " component " << k;
            }
    }
}

}  // namespace
