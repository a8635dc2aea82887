// The semi-planar entry of the SIMD YCbCr-to-RGB classes: a luma plane and
// a plane of interleaved Cb, Cr bytes into an RGB layout, 4:2:2 (sampling
// mode 1) or 4:2:0 (the chroma-row plans of ChromaRowPlan420.h), converted
// with the Q13 colour-matrix table (the reference formatters' table, to
// 13 fraction bits). Chroma words are 257 x code - 32768 (the centre lies
// between codes 127 and 128); odd pixels take the rounded-up mean of their
// pair's terms and the next pair's, also across groups, and the line's last
// pixel its own pair's. The families differ in the luma scale (256 or 257)
// and the finaliser. Whole 16-pixel groups within the width, then one short
// group built on the stack: nothing is read or written past a line. Level-3
// units only.
#ifndef VOG_FORMATTER_RGBSEMIPLANAR8_SIMD_H
#define VOG_FORMATTER_RGBSEMIPLANAR8_SIMD_H

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/common/RGBOutputArithmetic.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Line_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/ChromaRowPlan420.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/PlanarCallOptions.h"

namespace vog {
namespace rgbq14 {

// One table entry in Q13: green from Cb and Cr, blue from Cb, red from Cr.
struct Q13Weights {
    int16_t gCb, gCr, bCb, rCr;
};
inline Q13Weights Q13WeightsOf(uint32_t index) {
    const int32_t* m = YUVToRGBCoefficientMatrix[index];
    return {int16_t(m[4] / 8), int16_t(m[5] / 8), int16_t(m[7] / 8), int16_t(m[2] / 8)};
}

struct SemiPlanar8Request {
    uint32_t pixelBytes = 8;
    bool anyModeIs420 = false;  // every mode but 1 runs the 4:2:0 plans
};

// One output line: chroma from row A, or the byte mean of rows A and B.
struct SemiPlanar8LineArgs {
    const uint8_t *y = nullptr, *cA = nullptr, *cB = nullptr;
    uint8_t* out = nullptr;
    uint32_t pixels = 0, width = 0;
    uint32_t order = 0;
    Q13Weights w{};
};

inline namespace VOG_OUTKIT_ISA {

namespace q13detail {
// Terms of pairs 0..3 (a), 4..7 (b) and of the next pair (lane 0 of n):
// even pixels their pair's, odd pixels the rounded-up mean with the next.
inline void PixelTerms(__m128i a, __m128i b, __m128i n, __m128i t[4]) {
    const __m128i one = _mm_set1_epi32(1);
    const __m128i nextA = _mm_or_si128(_mm_srli_si128(a, 4), _mm_slli_si128(b, 12));
    const __m128i nextB = _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(n, 12));
    const __m128i oddA = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(a, nextA), one), 1);
    const __m128i oddB = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(b, nextB), one), 1);
    t[0] = _mm_unpacklo_epi32(a, oddA), t[1] = _mm_unpackhi_epi32(a, oddA);
    t[2] = _mm_unpacklo_epi32(b, oddB), t[3] = _mm_unpackhi_epi32(b, oddB);
}
// (L + t) >> 13 of eight pixels, saturated to 0..65535.
inline __m128i Finish(__m128i l0, __m128i l1, __m128i t0, __m128i t1, bool subtract) {
    __m128i a = subtract ? _mm_sub_epi32(l0, t0) : _mm_add_epi32(l0, t0);
    __m128i b = subtract ? _mm_sub_epi32(l1, t1) : _mm_add_epi32(l1, t1);
    const __m128i bias = _mm_set1_epi32(32768);
    a = _mm_sub_epi32(_mm_srai_epi32(a, 13), bias);
    b = _mm_sub_epi32(_mm_srai_epi32(b, 13), bias);
    return _mm_xor_si128(_mm_packs_epi32(a, b), _mm_set1_epi16(int16_t(0x8000)));
}
}  // namespace q13detail

// Sixteen pixels: 16 luma bytes, 8 (Cb, Cr) byte pairs and the next pair
// (bytes 0 and 1 of `next`).
template <bool Scale257>
inline outkit::Rgb16 SemiPlanar8ToRgbQ13(__m128i yy, __m128i cc, __m128i next, const Q13Weights& w) {
    using namespace q13detail;
    const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
    const __m128i lo = _mm_xor_si128(_mm_unpacklo_epi8(cc, cc), flip), hi = _mm_xor_si128(_mm_unpackhi_epi8(cc, cc), flip);
    const __m128i nx = _mm_xor_si128(_mm_unpacklo_epi8(next, next), flip);
    const __m128i kg = _mm_set1_epi32(int32_t(uint32_t(uint16_t(w.gCr)) << 16 | uint16_t(w.gCb)));
    const __m128i kb = _mm_set1_epi32(int32_t(uint16_t(w.bCb)));
    const __m128i kr = _mm_set1_epi32(int32_t(uint32_t(uint16_t(w.rCr)) << 16));
    __m128i tr[4], tg[4], tb[4];
    PixelTerms(_mm_madd_epi16(lo, kr), _mm_madd_epi16(hi, kr), _mm_madd_epi16(nx, kr), tr);
    PixelTerms(_mm_madd_epi16(lo, kg), _mm_madd_epi16(hi, kg), _mm_madd_epi16(nx, kg), tg);
    PixelTerms(_mm_madd_epi16(lo, kb), _mm_madd_epi16(hi, kb), _mm_madd_epi16(nx, kb), tb);
    const __m128i z = _mm_setzero_si128();
    __m128i y0 = _mm_unpacklo_epi8(z, yy), y1 = _mm_unpackhi_epi8(z, yy);
    if (Scale257) y0 = _mm_or_si128(y0, _mm_unpacklo_epi8(yy, z)), y1 = _mm_or_si128(y1, _mm_unpackhi_epi8(yy, z));
    const __m128i round = _mm_set1_epi32(4096);
    __m128i l[4];
    l[0] = _mm_add_epi32(_mm_slli_epi32(_mm_unpacklo_epi16(y0, z), 13), round);
    l[1] = _mm_add_epi32(_mm_slli_epi32(_mm_unpackhi_epi16(y0, z), 13), round);
    l[2] = _mm_add_epi32(_mm_slli_epi32(_mm_unpacklo_epi16(y1, z), 13), round);
    l[3] = _mm_add_epi32(_mm_slli_epi32(_mm_unpackhi_epi16(y1, z), 13), round);
    outkit::Rgb16 o;
    o.r0 = Finish(l[0], l[1], tr[0], tr[1], false), o.r1 = Finish(l[2], l[3], tr[2], tr[3], false);
    o.g0 = Finish(l[0], l[1], tg[0], tg[1], true), o.g1 = Finish(l[2], l[3], tg[2], tg[3], true);
    o.b0 = Finish(l[0], l[1], tb[0], tb[1], false), o.b1 = Finish(l[2], l[3], tb[2], tb[3], false);
    return o;
}

template <bool Scale257, uint32_t Order, class Fin>
void SemiPlanar8LineIn(const SemiPlanar8LineArgs& l, const Fin& fin) {
    constexpr int kPixelBytes = 4 * Fin::kBytes;
    const bool mean = l.cB != l.cA;
    // Chroma bytes of the line: pairs 0 .. ceil(width / 2) - 1.
    const uint32_t chromaBytes = 2 * ((l.width + 1) / 2);
    auto chroma16 = [&](uint32_t at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l.cA + at));
        return mean ? _mm_avg_epu8(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(l.cB + at))) : a;
    };
    auto pairAt = [&](uint32_t at) {  // the pair at byte `at`, or the line's last
        at = std::min(at, chromaBytes - 2);
        const uint32_t cb = mean ? (l.cA[at] + l.cB[at] + 1u) >> 1 : l.cA[at];
        const uint32_t cr = mean ? (l.cA[at + 1] + l.cB[at + 1] + 1u) >> 1 : l.cA[at + 1];
        return _mm_cvtsi32_si128(int32_t(cb | cr << 8));
    };
    auto put = [&](const outkit::Rgb16& c, uint8_t* d, uint32_t pixels) {
        StoreEight<Fin, Order>(fin, c.r0, c.g0, c.b0, d, int(std::min<uint32_t>(pixels, 8)));
        if (pixels > 8) StoreEight<Fin, Order>(fin, c.r1, c.g1, c.b1, d + 8 * kPixelBytes, int(pixels - 8));
    };
    const uint32_t groups = l.pixels / 16;
    for (uint32_t g = 0; g < groups; ++g) {
        const __m128i yy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l.y + 16 * g));
        put(SemiPlanar8ToRgbQ13<Scale257>(yy, chroma16(16 * g), pairAt(16 * g + 16), l.w),
            l.out + uint64_t(g) * 16 * kPixelBytes, 16);
    }
    const uint32_t tail = l.pixels - 16 * groups;
    if (tail == 0) return;
    // The short group: pairs past the line repeat its last pair.
    alignas(16) uint8_t y[16] = {}, c[16] = {};
    const uint32_t x0 = 16 * groups;
    std::memcpy(y, l.y + x0, tail);
    for (uint32_t j = 0; j < 8; ++j) {
        const __m128i p = pairAt(x0 + 2 * j);
        const int32_t v = _mm_cvtsi128_si32(p);
        c[2 * j] = uint8_t(v), c[2 * j + 1] = uint8_t(v >> 8);
    }
    put(SemiPlanar8ToRgbQ13<Scale257>(_mm_load_si128(reinterpret_cast<const __m128i*>(y)),
                                      _mm_load_si128(reinterpret_cast<const __m128i*>(c)), pairAt(x0 + 16), l.w),
        l.out + uint64_t(x0) * kPixelBytes, tail);
}

// A line in its own order; orders without a four-component layout of their
// own are written A R G B.
template <bool Scale257, class Fin>
void SemiPlanar8Line(const SemiPlanar8LineArgs& l, const Fin& fin) {
    switch (l.order) {
        case outkit::kOrderBGRA: SemiPlanar8LineIn<Scale257, outkit::kOrderBGRA>(l, fin); break;
        case outkit::kOrderRGBA: SemiPlanar8LineIn<Scale257, outkit::kOrderRGBA>(l, fin); break;
        case outkit::kOrderABGR: SemiPlanar8LineIn<Scale257, outkit::kOrderABGR>(l, fin); break;
        default: SemiPlanar8LineIn<Scale257, outkit::kOrderARGB>(l, fin); break;
    }
}

}  // inline namespace VOG_OUTKIT_ISA

// Answers -1 not configured, -2 a null plane or destination, 12 a mode
// neither 1 nor 256 (unless every mode but 1 runs the 4:2:0 plans), -8 a
// width under two groups or a matrix index above 8, else 0. A null options
// record reads as a zeroed one with both edge flags set: nothing beside the
// call is read. Planes: luma rows 32 bytes per 16-pixel
// group of the width apart, chroma rows as far (4:2:2 and the paired plans)
// or half as far (the per-line plans).
template <class LineFn>
int32_t WriteSemiPlanar8(const CDCTOutputFormatter& f, const uint8_t* y, const uint8_t* cbcr, uint8_t* dst,
                         unsigned long lineCount, const OutPutFormattingStruct* opts, const SemiPlanar8Request& q,
                         LineFn&& line) {
    if (f.ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cbcr == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t mode = f.samplingMode;
    const bool rows420 = mode == 256 || (q.anyModeIs420 && mode != 1);
    if (mode != 1 && !rows420) return kFmtSimdModeNotProvided;
    const uint64_t W = f.width;
    if (W < 32 || f.matrixIndex >= kYUVToRGBMatrixCount) return kFmtNotProvided;
    const OutPutFormattingStruct none{};
    const OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    const uint64_t P = f.dstRowBytes != 0 ? f.dstRowBytes : W * q.pixelBytes;
    const uint64_t step = uint64_t(o.rowSpacing) * P;
    const uint64_t lumaPitch = 32 * ((W + 15) / 16);
    SemiPlanar8LineArgs a;
    a.order = f.componentOrder, a.w = Q13WeightsOf(f.matrixIndex);
    a.width = uint32_t(W), a.pixels = uint32_t(std::min<uint64_t>(W, P / q.pixelBytes));
    if (!rows420) {
        for (unsigned long i = 0; i < lineCount; ++i) {
            a.y = y + i * lumaPitch;
            a.cA = a.cB = cbcr + i * lumaPitch;
            a.out = dst + i * step;
            line(a);
        }
        return kFmtSuccess;
    }
    const outkit::Flags420 e = outkit::FlagsOf(opts);
    const outkit::ChromaRowSchedule s =
        outkit::MakeChromaRowSchedule(e.perLine, e.phase, e.topEdge, e.bottomEdge, long(lineCount));
    const bool perLine = s.plan == outkit::ChromaPlan420::kPerLine || s.plan == outkit::ChromaPlan420::kPerLineMean;
    const int64_t cp = int64_t(perLine ? lumaPitch / 2 : lumaPitch);
    for (long i = 0; i < s.lines; ++i) {
        const outkit::ChromaRowPair r = s.Rows(i);
        a.y = y + uint64_t(i) * lumaPitch;
        a.cA = cbcr + r.a * cp, a.cB = cbcr + r.b * cp;
        a.out = dst + uint64_t(i) * step;
        line(a);
    }
    return kFmtSuccess;
}

}  // namespace rgbq14
}  // namespace vog

#endif
