// Conformance of the 8-bit YCbCr output paths that take semi-planar lines
// (sampling modes 1 and 256, every resolution, with the correction) and
// 4:2:0 planes of 10-bit samples (full, half and quarter resolution),
// against scalar models written from the rules of those paths, at SIMD
// levels 3 and 4: widths 16, 40, 1000, 1001, 1920 and 4000 (wider than any
// fixed line), short and odd calls, guard bytes, row bytes 0. Then the
// faults these paths once had, one focused test each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/ChromaPrePass_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitColor_simd.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/OutputTestUtil.h"
#include "Common/SimdInputModel.h"
#include "support/TestSupport.h"

namespace {

using namespace vog;
using Fmt = std::unique_ptr<CDCTOutputFormatter>;
using vog_test::ScopedSimdLevel;

constexpr uint8_t kUntouched = 0xA5;
const uint16_t kWidths[] = {16, 40, 1000, 1001, 1920, 4000};

// Index of the first byte that differs, -1 when none does.
long FirstDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const auto m = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return m.first == a.end() && m.second == b.end() ? -1 : long(m.first - a.begin());
}

uint8_t Clamp8(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

void PutPair(uint8_t* p, int y0, int y1, int cb, int cr, uint32_t order) {
    if (order == 1) p[0] = uint8_t(y0), p[1] = uint8_t(cb), p[2] = uint8_t(y1), p[3] = uint8_t(cr);
    else p[0] = uint8_t(cb), p[1] = uint8_t(y0), p[2] = uint8_t(cr), p[3] = uint8_t(y1);
}

// Per-call options and configuration varied together (a table, not a product).
struct Variant {
    uint32_t colorSpace;   // 0: no correction
    uint32_t order;
    uint8_t spacing;
    int rowBytesExtra;     // added to the natural row bytes; -1: row bytes 0
};
const Variant kVariants[] = {{0, 2, 1, 0}, {8, 1, 2, 0}, {4, 3, 1, -1}, {8, 2, 1, 24}};

struct Flags {
    bool perLine, phase, top, bottom;
};

OutPutFormattingStruct Record(const Flags& fl, uint8_t spacing) {
    OutPutFormattingStruct o;
    o.chromaEveryRow = fl.perLine ? 1 : 0;
    o.chromaOnOddRows = fl.phase ? 1 : 0;
    o.atPictureTop = fl.top ? 1 : 0;
    o.atPictureBottom = fl.bottom ? 1 : 0;
    o.rowSpacing = spacing;
    return o;
}

// ---- semi-planar lines: the model ------------------------------------------

struct SemiCase {
    uint32_t W, mode, res, compact, n;
    Flags fl;
    Variant v;
};

// One output line of a semi-planar line: chroma the rounded mean of lines a
// and b, every sample corrected by its own pair before sampling (or, with
// sampledPairs, both luma samples of an output pair by the sampled pair).
void ModelSemiLine(const uint8_t* y, const uint8_t* ca, const uint8_t* cb, uint32_t step, uint32_t pairs,
                   bool sampledPairs, const Variant& v, uint8_t* out) {
    auto chroma = [&](uint32_t k, int* b, int* r) {
        *b = (ca[2 * k] + cb[2 * k] + 1) / 2;
        *r = (ca[2 * k + 1] + cb[2 * k + 1] + 1) / 2;
    };
    for (uint32_t p = 0; p < pairs; ++p) {
        const uint32_t x0 = 2 * step * p, x1 = x0 + step;
        int b, r;
        chroma(step * p, &b, &r);
        int y0 = y[x0], y1 = y[x1];
        if (v.colorSpace != 0) {
            const auto k0 = outkit::Correction8For(v.colorSpace, b, r);
            int b1, r1;
            chroma(sampledPairs ? step * p : x1 / 2, &b1, &r1);
            const auto k1 = outkit::Correction8For(v.colorSpace, b1, r1);
            y0 -= k0.dY, y1 -= k1.dY, b += k0.dCb, r += k0.dCr;
        }
        PutPair(out + 4 * p, Clamp8(y0), Clamp8(y1), Clamp8(b), Clamp8(r), v.order);
    }
}

// Chroma lines (a, b) of output line `row` of a 4:2:0 call, or false for a
// line the call does not write.
bool ChromaOf(const SemiCase& c, uint32_t row, long* a, long* b) {
    const long n = long(c.n), j = long(row);
    if (c.fl.perLine) {
        if (j >= n) return false;
        *a = *b = j;
        if (c.fl.phase) {
            *a = j - 1;
            if (c.fl.bottom && j == n - 1) *a = *b = n - 2;
        }
        return true;
    }
    const long h = n / 2;
    if (j >= 2 * h) return false;
    const long k = j / 2;
    if (!c.fl.phase) {
        *a = *b = k;
        if (j % 2 == 1) *b = (c.fl.bottom && k == h - 1) ? k : k + 1;
    } else {
        *a = *b = k;
        if (j % 2 == 0) *a = (c.fl.top && k == 0) ? 0 : k - 1;
    }
    return true;
}

uint64_t NaturalRowBytes(uint32_t W, uint32_t res, const Variant& v) {
    return v.rowBytesExtra < 0 ? 0 : 2ull * W / res + uint64_t(v.rowBytesExtra);
}

void ModelSemi(const SemiCase& c, const uint8_t* y, const uint8_t* ch, uint8_t* out) {
    const uint32_t W = c.W, f = c.res, W16 = W & ~15u;
    const uint64_t R = NaturalRowBytes(W, f, c.v), m = c.v.spacing;
    uint32_t pairs = f == 1 ? W16 / 2 : f == 2 ? W16 / 4 : W / 8;
    if (R != 0) pairs = std::min<uint32_t>(pairs, uint32_t(R / 4));
    const uint64_t pitch16 = m * 16 * (R / 16);
    if (c.mode == 1) {
        const uint64_t lp = f == 1 ? 2 * W16 : f == 2 ? (c.compact ? W16 : 2 * W16) : (c.compact ? W : 2 * W);
        const uint32_t count = f == 4 ? c.n / 2 : c.n;
        for (uint32_t j = 0; j < count; ++j) {
            const uint64_t at = (f == 4 ? 2 * j : j) * lp;
            ModelSemiLine(y + at, ch + at, ch + at, f, pairs, false, c.v, out + j * (f == 4 ? m * R : pitch16));
        }
        return;
    }
    if (f != 4) {
        const int64_t cp = c.fl.perLine ? W16 : 2 * W16;
        // Lines in ascending order: with row bytes 0 they all land on the
        // first row and the last one stays.
        for (uint32_t j = 0; j < c.n; ++j) {
            long a, b;
            if (!ChromaOf(c, j, &a, &b)) continue;
            const uint8_t* cb = ch + b * cp;
            const uint8_t* ca = f == 1 ? ch + a * cp : cb;
            ModelSemiLine(y + uint64_t(j) * 2 * W16, ca, cb, f, pairs, false, c.v, out + j * pitch16);
        }
        return;
    }
    const int64_t cp = c.fl.perLine ? W : 2 * int64_t(W);
    const uint64_t pitch = W % 32 ? m * R : pitch16;
    for (uint32_t r = 0; r < c.n / 2; ++r) {
        long a = c.fl.perLine ? 2 * long(r) : long(r), b = a;
        if (c.fl.phase) a = (!c.fl.perLine && r == 0 && c.fl.top) ? 0 : b - 1;
        ModelSemiLine(y + uint64_t(r) * 4 * W, ch + a * cp, ch + b * cp, 4, pairs, c.fl.phase, c.v, out + r * pitch);
    }
}

// Random planes with extremes; chroma line -1 sits before the chroma pointer.
struct SemiPlanes {
    SemiPlanes(uint32_t W, uint32_t n, std::mt19937& rng) {
        const size_t line = 2 * size_t(W) + 32;
        y.resize(line * (2 * n + 4));
        c.resize(line * (2 * n + 6));
        for (auto* v : {&y, &c})
            for (auto& x : *v) x = uint8_t(rng() % 8 == 0 ? (rng() % 2 ? 0 : 255) : rng());
        c0 = c.data() + 2 * line;
    }
    std::vector<uint8_t> y, c;
    uint8_t* c0;
};

TEST(YuvUcharSemiPlanarConformance, EveryModeResolutionAndWidthMatchesTheModel) {
    const uint32_t seed = vog_test::TestSeed();
    const Flags kFlags[] = {{false, false, false, false}, {false, false, false, true}, {false, true, false, false},
                            {false, true, true, false},   {true, false, false, false}, {true, true, false, false},
                            {true, true, false, true},    {true, true, true, true}};
    for (int level : vog_test::SimdLevels()) {
        ScopedSimdLevel forced(level);
        std::mt19937 rng(seed + level);
        size_t runs = 0;
        for (uint16_t W : kWidths)
            for (uint32_t mode : {1u, 256u})
                for (uint32_t res : {1u, 2u, 4u})
                    for (uint32_t k = 0; k < (mode == 1 ? 2u : 8u); ++k)
                        for (uint32_t n : {0u, 1u, 2u, 5u, 6u}) {
                            SemiCase c{W, mode, res, mode == 1 ? k : 0, n, mode == 1 ? kFlags[0] : kFlags[k],
                                       kVariants[(runs++) % 4]};
                            auto info = vog_test::OutputInfo(W, 16, 1, c.v.order, res);
                            info.samplingMode = mode;
                            info.compactPlanes = c.compact;
                            info.colorConversion = c.v.colorSpace != 0 ? 1 : 0;
                            info.colorSpace = c.v.colorSpace != 0 ? c.v.colorSpace : 8;
                            info.dstRowBytes = uint32_t(NaturalRowBytes(W, res, c.v));
                            // The 10-bit-input classes inherit the operation: the cases alternate.
                            {
                                auto create = (runs / 4) % 2 == 0 ? createOptDCTOutputFormatter_YUV_UCHAR
                                                            : createOptDCTOutputFormatter_YUV_UCHAR_10BitIn;
                                const bool clip = runs % 3 == 0;
                                Fmt f(create(level, clip));
                                ASSERT_NE(nullptr, f);
                                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                                SemiPlanes p(W, n, rng);
                                const size_t bytes = (2 * size_t(n) + 2) * (4 * size_t(W) + 64) * c.v.spacing + 256;
                                std::vector<uint8_t> got(bytes, kUntouched), want(bytes, kUntouched);
                                OutPutFormattingStruct o = Record(c.fl, c.v.spacing);
                                const int32_t s =
                                    f->ExtractInterleavedDataFromMixedPlanarData(p.y.data(), p.c0, got.data(), 0, n, &o);
                                if (W & 1u) {
                                    ASSERT_EQ(-5, s);
                                } else {
                                    ASSERT_EQ(0, s);
                                    ModelSemi(c, p.y.data(), p.c0, want.data());
                                }
                                ASSERT_EQ(-1, FirstDiff(want, got)) << "level " << level << " W " << W << " mode " << mode
                                                     << " res " << res << " k " << k << " n " << n << " space "
                                                     << c.v.colorSpace << " order " << c.v.order << " R "
                                                     << info.dstRowBytes << " spacing " << int(c.v.spacing);
                            }
                        }
    }
}

// Worked values of the correction on a semi-planar pair, and the pass-through
// of 0 and 255 without it in the clamped instance.
TEST(YuvUcharSemiPlanarConformance, CorrectionWorkedValues) {
    struct Case {
        uint32_t space;
        uint8_t in[4], want[4];  // Y0 Cb Y1 Cr (order 1)
    } cases[] = {
        {8, {100, 90, 101, 200}, {89, 98, 90, 199}},
        {4, {100, 90, 101, 200}, {110, 82, 111, 202}},
        {8, {16, 240, 16, 240}, {0, 255, 0, 251}},
        {0, {0, 128, 255, 128}, {0, 128, 255, 128}},
    };
    for (const Case& k : cases) {
        auto info = vog_test::OutputInfo(16, 16, 1, 1);
        info.colorConversion = k.space != 0 ? 1 : 0;
        info.colorSpace = k.space != 0 ? k.space : 8;
        info.dstRowBytes = 32;
        Fmt f(createOptDCTOutputFormatter_YUV_UCHAR(3, true));
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        std::vector<uint8_t> y(32), c(32), out(32, kUntouched);
        for (int i = 0; i < 8; ++i) y[2 * i] = k.in[0], y[2 * i + 1] = k.in[2], c[2 * i] = k.in[1], c[2 * i + 1] = k.in[3];
        OutPutFormattingStruct o;
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), out.data(), 0, 1, &o));
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(std::vector<uint8_t>(k.want, k.want + 4), std::vector<uint8_t>(out.begin() + 4 * p, out.begin() + 4 * p + 4));
    }
}

// ---- 10-bit 4:2:0 planes: the model -----------------------------------------

uint8_t Code10(uint16_t v, bool clip) {
    if (clip) return uint8_t((std::min<uint32_t>(std::max<uint32_t>(v, 4), 1016) + 2) >> 2);
    // The rounding add saturates: the top words never wrap to black.
    return uint8_t(std::min<uint32_t>(std::min<uint32_t>(v + 2u, 0xFFFFu) >> 2, 255));
}

struct Planes10 {
    Planes10(uint32_t W, uint32_t n, std::mt19937& rng) : W(W) {
        const uint16_t extremes[] = {0, 1, 2, 3, 4, 5, 1016, 1017, 1018, 1023, 65535};
        y.resize(size_t(W) * (4 * n + 4));
        cb.resize(size_t(W) * (2 * n + 6));
        cr.resize(cb.size());
        for (auto* v : {&y, &cb, &cr})
            for (auto& x : *v) x = rng() % 8 == 0 ? extremes[rng() % 11] : uint16_t(rng() % 1024);
    }
    // Chroma line -1 (plane lines -2 and -1) lies before these.
    uint16_t* Cb() { return cb.data() + 2 * size_t(W); }
    uint16_t* Cr() { return cr.data() + 2 * size_t(W); }
    uint32_t W;
    std::vector<uint16_t> y, cb, cr;
};

struct Case10 {
    uint32_t W, res, n;
    Flags fl;
    Variant v;
    bool clip;
};

uint64_t RowBytes10(const Case10& c) { return c.v.rowBytesExtra < 0 ? 0 : 2ull * c.W / c.res + c.v.rowBytesExtra; }

// Rows of a 4:2:0 call: means first, corrected once (by the reference
// converter), then every res-th sample.
void Model10(const Case10& c, const FormatterInfo_t& info, const uint16_t* y, const uint16_t* cb, const uint16_t* cr,
             uint8_t* out) {
    const uint32_t W = c.W, f = c.res;
    const uint64_t R = c.v.rowBytesExtra < 0 ? 2ull * W / f : 16 * (RowBytes10(c) / 16);
    const uint64_t pitch = R * c.v.spacing;
    const uint64_t L = f == 2 ? W & ~15u : W;
    uint32_t pairs = f == 1 ? W / 2 : f == 2 ? uint32_t(L / 4) : W / 8;
    pairs = std::min<uint32_t>(pairs, uint32_t(R / 4));
    BaseColorConversion conv;
    conv.SetParameters(&info);
    auto row = [&](uint64_t r, uint64_t lumaLine, long a, long b) {
        std::vector<uint16_t> ly(y + lumaLine * L, y + lumaLine * L + W), lb(W / 2 + 1), lr(W / 2 + 1);
        for (uint32_t i = 0; i < W / 2; ++i) {
            lb[i] = uint16_t((cb[a * int64_t(L) + i] + cb[b * int64_t(L) + i] + 1u) >> 1);
            lr[i] = uint16_t((cr[a * int64_t(L) + i] + cr[b * int64_t(L) + i] + 1u) >> 1);
        }
        if (info.colorConversion != 0)
            conv.PerformPlanarColorConversion_10Bit(ly.data(), lb.data(), lr.data(), ly.data(), lb.data(), lr.data());
        for (uint32_t p = 0; p < pairs; ++p)
            PutPair(out + r * pitch + 4 * p, Code10(ly[2 * f * p], c.clip), Code10(ly[2 * f * p + f], c.clip),
                    Code10(lb[f * p], c.clip), Code10(lr[f * p], c.clip), c.v.order);
    };
    // Full resolution writes orders 1 and 2 only; reduced rows any other as 2.
    if (f == 1 && c.v.order != 1 && c.v.order != 2) return;
    const long H = long(c.n / 2);
    if (f == 1) {
        for (long r = 0; r < 2 * H; ++r) {
            const long k = r / 2;
            long a = k, b = k;
            if (!c.fl.phase && r % 2 == 1 && !(c.fl.bottom && k == H - 1)) b = k + 1;
            if (c.fl.phase && r % 2 == 0 && !(c.fl.top && k == 0)) a = k - 1;
            row(r, 2 * r, a, b);
        }
    } else if (f == 2) {
        for (long r = 0; r < 2 * H; ++r) {
            const long j = c.fl.phase ? (r == 0 ? 0 : (r - 1) / 2) : r / 2;
            row(r, 2 * r, j, j);
        }
    } else {
        for (long r = 0; r < H; ++r) row(r, 4 * r, r, r);
    }
}

TEST(YuvUchar10BitIn420Conformance, FullHalfAndQuarterResolutionMatchTheModel) {
    const uint32_t seed = vog_test::TestSeed();
    const Flags kFlags[] = {{false, false, false, false}, {false, false, false, true}, {false, true, false, false},
                            {false, true, true, false}};
    for (int level : vog_test::SimdLevels()) {
        ScopedSimdLevel forced(level);
        std::mt19937 rng(seed + level);
        size_t runs = 0;
        for (uint16_t W : kWidths)
            for (uint32_t res : {1u, 2u, 4u})
                for (const Flags& fl : kFlags)
                    for (uint32_t n : {0u, 1u, 2u, 3u, 6u})
                        for (bool clip : {false, true}) {
                            const Variant v = kVariants[(runs++) % 4];
                            // Short calls with an edge flag set read before or after the call's lines only
                            // where those lines exist, which the planes provide.
                            Case10 c{W, res, n, fl, v, clip};
                            auto info = vog_test::OutputInfo(W, 16, 1, v.order, res);
                            info.samplingMode = 256;
                            info.colorConversion = v.colorSpace != 0 ? 1 : 0;
                            info.colorSpace = v.colorSpace != 0 ? v.colorSpace : 8;
                            info.dstRowBytes = uint32_t(RowBytes10(c));
                            Fmt f(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(level, clip));
                            ASSERT_NE(nullptr, f);
                            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                            Planes10 p(W, n, rng);
                            const Planes10 before = p;
                            const size_t bytes = (2 * size_t(n) + 2) * (2 * size_t(W) + 64) * v.spacing + 256;
                            std::vector<uint8_t> got(bytes, kUntouched), want(bytes, kUntouched);
                            OutPutFormattingStruct o = Record(fl, v.spacing);
                            const int32_t s = f->ExtractInterleavedDataFromPlanarData(
                                reinterpret_cast<uint8_t*>(p.y.data()), reinterpret_cast<uint8_t*>(p.Cb()),
                                reinterpret_cast<uint8_t*>(p.Cr()), got.data(), 7, n, &o);
                            if (W & 1u) {
                                ASSERT_EQ(-5, s);
                            } else {
                                ASSERT_EQ(0, s);
                                Model10(c, info, before.y.data(), before.cb.data() + 2 * size_t(W),
                                        before.cr.data() + 2 * size_t(W), want.data());
                            }
                            ASSERT_EQ(-1, FirstDiff(want, got)) << "level " << level << " W " << W << " res " << res << " n " << n
                                                 << " phase " << fl.phase << " top " << fl.top << " bottom "
                                                 << fl.bottom << " clip " << clip << " space " << v.colorSpace
                                                 << " R " << info.dstRowBytes;
                            // The planes are read only: a chroma line serving two rows is corrected once.
                            ASSERT_TRUE(before.y == p.y && before.cb == p.cb && before.cr == p.cr);
                        }
    }
}

// ---- chroma pre-passes -------------------------------------------------------

// The vector pre-pass gives the shared scalar pass's bytes on every mode,
// resolution and split flag, for any 16-bit sample (negative and above the
// 14-bit range included), and touches only the four chroma blocks.
TEST(YuvUcharChromaPrePassConformance, VectorPassEqualsTheScalarPass) {
    std::mt19937 rng(vog_test::TestSeed());
    const uint16_t extremes[] = {0, 63, 64, 16383, 16384, 16320, 0x7FFF, 0x8000, 0xFFFF, 32};
    auto info = vog_test::OutputInfo(32, 16);
    Formatter layout;
    layout.SetParameters(&info);
    for (int trial = 0; trial < 200; ++trial)
        for (uint32_t mode : {8u, 32u, 2u})
            for (uint32_t res : {1u, 2u, 4u, 3u})
                for (bool split : {false, true}) {
                    std::vector<uint16_t> mb(512 * 2 + 64);
                    for (auto& v : mb) v = rng() % 4 == 0 ? extremes[rng() % 10] : uint16_t(rng());
                    std::vector<uint16_t> want = mb, got = mb;
                    outwalk::ChromaPrePass(want.data() + 32, layout.blockOffsets, mode, res, split);
                    outkit::ChromaPrePass(got.data() + 32, layout.blockOffsets, mode, res, split);
                    ASSERT_EQ(want, got) << "mode " << mode << " res " << res << " split " << split;
                }
}

// Through the macroblock rows: the SIMD class writes its twin's bytes in
// sampling modes 8 and 32 (the pre-pass runs on the first macroblock).
TEST(YuvUcharChromaPrePassConformance, MacroblockRowsMatchTheTwin) {
    std::mt19937 rng(vog_test::TestSeed());
    for (int level : vog_test::SimdLevels())
        for (uint32_t mode : {8u, 32u})
            for (uint32_t res : {1u, 2u, 4u}) {
                ScopedSimdLevel forced(level);
                auto info = vog_test::OutputInfo(32, 16, 1, 2, res);
                info.samplingMode = mode;
                Fmt f(createOptDCTOutputFormatter_YUV_UCHAR(level, false));
                CBaseDCTOutputFormatter_YUV_UCHAR twin;
                ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
                ASSERT_EQ(0, twin.OutputDataFormatSetParameters(&info));
                auto mbs = vog_test::Macroblocks422(2, [&](int, int, int, int) { return uint16_t(rng() % 16384); });
                auto mbs2 = mbs;
                std::vector<uint8_t> got(64 * 16 + 64, kUntouched), want(got);
                OutPutFormattingStruct o1, o2;
                ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mbs.data()), got.data(),
                                                                 0, 2, &o1));
                ASSERT_EQ(0, twin.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mbs2.data()),
                                                                   want.data(), 0, 2, &o2));
                EXPECT_EQ(want, got) << "mode " << mode << " res " << res;
                EXPECT_EQ(mbs2, mbs);
            }
}

// ---- worked chroma lines and the faults once found ------------------------

// Chroma line i holds 10 (i + 2) everywhere (line -1 holds 10), so a mean of
// lines i and i + 1 reads 10 (i + 2) + 5. Cb of each output line; -1: untouched.
TEST(YuvUcharSemiPlanarConformance, Mode256ChromaLinesWorked) {
    struct Case {
        uint32_t res;
        bool perLine, phase, top, bottom;
        unsigned long n;
        std::vector<int> want;
    } cases[] = {
        {2, false, false, false, false, 4, {20, 30, 30, 40}},
        {2, false, false, false, true, 5, {20, 30, 30, 30, -1}},
        {2, false, true, false, false, 4, {20, 20, 30, 30}},
        {2, true, true, false, true, 1, {10}},
        {1, true, true, false, true, 1, {10}},
        {1, false, false, false, true, 5, {20, 25, 30, 30, -1}},
        {4, false, true, false, false, 12, {15, 25, 35, 45, 55, 65}},
        {4, false, true, true, false, 4, {20, 25}},
        {4, true, true, true, false, 4, {15, 35}},
        {4, true, false, false, false, 6, {20, 40, 60}},
        {4, false, false, false, false, 1, {-1}},
    };
    const uint16_t W = 64;
    for (const Case& c : cases) {
        auto info = vog_test::OutputInfo(W, 16, 1, 2, c.res);
        info.samplingMode = 256;
        info.dstRowBytes = 2 * W / c.res;
        Fmt f(createOptDCTOutputFormatter_YUV_UCHAR(3, true));
        ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
        const size_t chromaPitch = c.perLine ? W : 2 * W;
        std::vector<uint8_t> y(2 * W * 16, 50), chroma(chromaPitch * 16);
        for (size_t i = 0; i < chroma.size(); ++i) chroma[i] = uint8_t(10 * (int(i / chromaPitch) - 1 + 2));
        std::vector<uint8_t> out(2 * W * 8, kUntouched);
        Flags fl{c.perLine, c.phase, c.top, c.bottom};
        OutPutFormattingStruct o = Record(fl, 1);
        ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), chroma.data() + chromaPitch, out.data(),
                                                                  0, c.n, &o));
        for (size_t r = 0; r < c.want.size(); ++r) {
            const uint8_t* line = out.data() + r * info.dstRowBytes;
            const int want = c.want[r] < 0 ? kUntouched : c.want[r];
            EXPECT_EQ(want, line[0]) << "res " << c.res << " n " << c.n << " line " << r;
            EXPECT_EQ(want, line[2]) << "res " << c.res << " n " << c.n << " line " << r;
        }
    }
}

// Ten-bit 4:2:0 planes: chroma line j (plane line 2j) holds 40 (j + 2),
// byte 10 (j + 2) after scaling; each row's Cb byte.
TEST(YuvUchar10BitIn420Conformance, RowsTakeTheirChromaLines) {
    struct Case {
        uint32_t res;
        bool phase, top, bottom;
        unsigned long n;
        std::vector<int> want;
    } cases[] = {
        {2, true, false, false, 16, {20, 20, 20, 30, 30, 40, 40, 50, 50, 60, 60, 70, 70, 80, 80, 90}},
        {2, false, false, true, 5, {20, 20, 30, 30, -1}},
        {4, false, false, false, 16, {20, 30, 40, 50, 60, 70, 80, 90, -1}},
        {4, false, false, false, 7, {20, 30, 40, -1}},
        {4, true, true, true, 1, {-1}},
        {1, false, false, true, 4, {20, 25, 30, 30}},
        {1, true, true, false, 4, {20, 20, 25, 30}},
        {1, true, false, false, 2, {15, 20}},
    };
    const uint16_t W = 64;
    for (int level : vog_test::SimdLevels())
        for (const Case& c : cases) {
            auto info = vog_test::OutputInfo(W, 16, 1, 2, c.res);
            info.samplingMode = 256;
            info.dstRowBytes = 2 * W / c.res;
            Fmt f(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(level, true));
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            const size_t L = W;  // plane line 2j of W / 2 samples: chroma line j every W samples
            std::vector<uint16_t> y(W * 64, 200), cb(L * 20), cr(L * 20, 512);
            for (size_t i = 0; i < cb.size(); ++i) cb[i] = uint16_t(40 * (int(i / L) - 1 + 2));
            std::vector<uint8_t> out(2 * W * 20, kUntouched);
            Flags fl{false, c.phase, c.top, c.bottom};
            OutPutFormattingStruct o = Record(fl, 1);
            ASSERT_EQ(0, f->ExtractInterleavedDataFromPlanarData(reinterpret_cast<uint8_t*>(y.data()),
                                                                 reinterpret_cast<uint8_t*>(cb.data() + L),
                                                                 reinterpret_cast<uint8_t*>(cr.data() + L),
                                                                 out.data(), 0, c.n, &o));
            for (size_t r = 0; r < c.want.size(); ++r) {
                const int want = c.want[r] < 0 ? kUntouched : c.want[r];
                EXPECT_EQ(want, out[r * info.dstRowBytes]) << "res " << c.res << " n " << c.n << " row " << r;
            }
        }
}

// Lines wider than the fixed 1920-pixel scratch the correction once used,
// and planes sized exactly for the lines read: every pair is written from
// samples inside the line (a sanitizer run catches any read past it).
TEST(YuvUcharSemiPlanarConformance, ExactPlanesAndWideLinesAtEveryResolution) {
    for (uint16_t W : {40, 1000, 4000})
        for (uint32_t res : {1u, 2u, 4u}) {
            auto info = vog_test::OutputInfo(W, 16, 1, 1, res);
            info.colorConversion = 1;
            info.colorSpace = 4;
            info.dstRowBytes = 2 * W + 32;  // a gap after each line's pixels
            Fmt f(createOptDCTOutputFormatter_YUV_UCHAR(3, false));
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            const unsigned long n = 2;  // quarter resolution: one output line from source line 0
            const size_t pitch = res == 4 ? 2 * size_t(W) : 2 * size_t(W & ~15u);
            const size_t used = res == 4 ? W / 8 * 8 : W & ~15u;
            std::vector<uint8_t> y((res == 4 ? 0 : pitch) + used), c(y.size());
            std::mt19937 rng(W + res);
            for (auto* v : {&y, &c})
                for (auto& x : *v) x = uint8_t(rng());
            std::vector<uint8_t> out(2 * size_t(W) * 2 + 128, kUntouched);
            OutPutFormattingStruct o;
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMixedPlanarData(y.data(), c.data(), out.data(), 0, n, &o));
            const uint32_t pairs = res == 1 ? (W & ~15u) / 2 : res == 2 ? (W & ~15u) / 4 : W / 8;
            // The last pair of the first line, corrected by the scalar formula.
            const uint32_t p = pairs - 1, x0 = 2 * res * p, x1 = x0 + res;
            const auto k0 = outkit::Correction8For(4, c[res * p * 2], c[res * p * 2 + 1]);
            const auto k1 = outkit::Correction8For(4, c[x1 / 2 * 2], c[x1 / 2 * 2 + 1]);
            EXPECT_EQ(Clamp8(y[x0] - k0.dY), out[4 * p]) << W << " " << res;
            EXPECT_EQ(Clamp8(c[2 * res * p] + k0.dCb), out[4 * p + 1]);
            EXPECT_EQ(Clamp8(y[x1] - k1.dY), out[4 * p + 2]);
            EXPECT_EQ(kUntouched, out[4 * pairs]) << W << " " << res;
        }
}

// The 4:2:0 rows of the 10-bit class need a row sized at configuration: a
// failed allocation answers -4 there and from every 4:2:0 call, before any
// write, while the 4:2:2 lines still run.
TEST(YuvUchar10BitIn420Conformance, FailedRowAllocationAnswersMinus4) {
    auto info = vog_test::OutputInfo(64, 16);
    Fmt f(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(3, true));
    const auto previous = CDCTOutputFormatter::SetLineReallocForTest([](void*, std::size_t) -> void* { return nullptr; });
    const int32_t configured = f->OutputDataFormatSetParameters(&info);
    info.samplingMode = 256;
    const int32_t configured420 = [&] {
        Fmt g(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(3, true));
        return g->OutputDataFormatSetParameters(&info);
    }();
    Fmt g(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(3, true));
    g->OutputDataFormatSetParameters(&info);
    CDCTOutputFormatter::SetLineReallocForTest(previous);
    EXPECT_EQ(-4, configured);
    EXPECT_EQ(-4, configured420);
    std::vector<uint16_t> l(8 * 64, 500);
    uint8_t* p = reinterpret_cast<uint8_t*>(l.data());
    std::vector<uint8_t> out(8 * 128, kUntouched);
    EXPECT_EQ(0, f->ExtractInterleavedDataFromPlanarData(p, p, p, out.data(), 0, 1, nullptr));
    EXPECT_EQ(125, out[0]);
    std::fill(out.begin(), out.end(), kUntouched);
    OutPutFormattingStruct o;
    for (uint32_t res : {1u, 2u, 4u}) {
        g->resolution = res;
        EXPECT_EQ(-4, g->ExtractInterleavedDataFromPlanarData(p, p, p, out.data(), 0, 4, &o)) << res;
    }
    EXPECT_EQ(std::vector<uint8_t>(out.size(), kUntouched), out);
}

// Odd widths are refused before anything is written, in every mode and at
// every resolution of both paths.
TEST(YuvUcharSemiPlanarConformance, OddWidthRefusedBeforeAnyWrite) {
    for (uint32_t mode : {1u, 256u})
        for (uint32_t res : {1u, 2u, 4u}) {
            auto info = vog_test::OutputInfo(33, 16, 1, 1, res);
            info.samplingMode = mode;
            info.dstRowBytes = 80;
            Fmt f(createOptDCTOutputFormatter_YUV_UCHAR_10BitIn(3, true));
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            std::vector<uint16_t> planes(64 * 16, 300);
            uint8_t* p = reinterpret_cast<uint8_t*>(planes.data() + 64 * 4);
            std::vector<uint8_t> out(80 * 8, kUntouched);
            OutPutFormattingStruct o;
            EXPECT_EQ(-5, f->ExtractInterleavedDataFromMixedPlanarData(p, p, out.data(), 0, 4, &o));
            if (mode == 256) {
                EXPECT_EQ(-5, f->ExtractInterleavedDataFromPlanarData(p, p, p, out.data(), 0, 4, &o));
            }
            EXPECT_EQ(std::vector<uint8_t>(out.size(), kUntouched), out) << mode << " " << res;
        }
}

}  // namespace
