// The float 4:2:2 writer of the SIMD output toolkit: 16-bit sample values
// (black 4096, chroma zero 32768) to singles, luma (v - 4096) x rY and
// chroma (v - 32768) x rC, with rY and rC the packed reciprocal estimates of
// 56064 and 57344 (taken once per call; their last bits are the
// processor's). Pairs go Cb Y0 Cr Y1 (order 2) or Y0 Cb Y1 Cr.
#ifndef VOG_FORMATTER_OUTPUTTOOLKITFLOAT_H
#define VOG_FORMATTER_OUTPUTTOOLKITFLOAT_H

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitColor_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitSplit28_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

struct FloatScale {
    __m128 rY, rC;
    float y, c;  // the same estimates as scalars
};
inline FloatScale FloatScales() {
    FloatScale k;
    k.rY = _mm_rcp_ps(_mm_set1_ps(56064.0f));
    k.rC = _mm_rcp_ps(_mm_set1_ps(57344.0f));
    k.y = _mm_cvtss_f32(k.rY);
    k.c = _mm_cvtss_f32(k.rC);
    return k;
}
inline float FloatLuma(uint32_t v16, const FloatScale& k) { return float(int32_t(v16) - 4096) * k.y; }
inline float FloatChroma(uint32_t v16, const FloatScale& k) { return float(int32_t(v16) - 32768) * k.c; }

// One unaligned store: a direct call may hand row bytes that are not a
// multiple of 4, and a float store there would be misaligned.
inline void PutFloatPair(float* d, float y0, float y1, float cb, float cr, bool order2) {
    _mm_storeu_ps(d, order2 ? _mm_setr_ps(cb, y0, cr, y1) : _mm_setr_ps(y0, cb, y1, cr));
}
inline void PutFloatPair16(float* d, uint32_t y0, uint32_t y1, uint32_t cb, uint32_t cr, const FloatScale& k,
                           bool order2) {
    PutFloatPair(d, FloatLuma(y0, k), FloatLuma(y1, k), FloatChroma(cb, k), FloatChroma(cr, k), order2);
}

// Sixteen pixels of 16-bit values (luma 0-7, 8-15; chroma pairs 0-7): 32
// singles at any alignment.
inline void StoreFloat422x16(float* dst, __m128i yLo, __m128i yHi, __m128i cb, __m128i cr, const FloatScale& k,
                             bool order2) {
    const __m128i zero = _mm_setzero_si128();
    auto cvt = [&](__m128i v, bool high, int32_t zeroAt, __m128 r) {
        const __m128i w = high ? _mm_unpackhi_epi16(v, zero) : _mm_unpacklo_epi16(v, zero);
        return _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(w, _mm_set1_epi32(zeroAt))), r);
    };
    const __m128 Y[4] = {cvt(yLo, false, 4096, k.rY), cvt(yLo, true, 4096, k.rY), cvt(yHi, false, 4096, k.rY),
                         cvt(yHi, true, 4096, k.rY)};
    const __m128 B[2] = {cvt(cb, false, 32768, k.rC), cvt(cb, true, 32768, k.rC)};
    const __m128 R[2] = {cvt(cr, false, 32768, k.rC), cvt(cr, true, 32768, k.rC)};
    for (int j = 0; j < 2; ++j) {
        const __m128 c[2] = {_mm_unpacklo_ps(B[j], R[j]), _mm_unpackhi_ps(B[j], R[j])};
        for (int h = 0; h < 2; ++h) {
            const __m128 y = Y[2 * j + h];
            float* d = dst + 16 * j + 8 * h;
            _mm_storeu_ps(d, order2 ? _mm_unpacklo_ps(c[h], y) : _mm_unpacklo_ps(y, c[h]));
            _mm_storeu_ps(d + 4, order2 ? _mm_unpackhi_ps(c[h], y) : _mm_unpackhi_ps(y, c[h]));
        }
    }
}

// A macroblock-row line of decoded samples (16-bit value 4s).
inline void FloatFromMB(const Split28MBLine& l, float* dst, const FloatScale& k) {
    for (uint32_t m = 0; m < l.fullMBs; ++m) {
        const uint64_t off = uint64_t(m) * outwalk::kMB422Samples;
        auto ld = [&](const uint16_t* p) {
            return _mm_slli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + off)), 2);
        };
        StoreFloat422x16(dst + 32ull * m, ld(l.left), ld(l.right), ld(l.cb), ld(l.cr), k, l.order2);
    }
    const uint64_t off = uint64_t(l.fullMBs) * outwalk::kMB422Samples;
    auto v = [](uint16_t s) { return uint32_t(uint16_t(s << 2)); };
    for (uint32_t p = 0; p < l.tailPairs && p < 8; ++p) {
        const uint16_t* y = p < 4 ? l.left + off + 2 * p : l.right + off + 2 * p - 8;
        PutFloatPair16(dst + 32ull * l.fullMBs + 4 * p, v(y[0]), v(y[1]), v(l.cb[off + p]), v(l.cr[off + p]), k,
                       l.order2);
    }
}

// A line of RGB-coded macroblocks, the chroma of each pair from its first pixel.
inline void FloatFromRgb(const Split28RgbLine& l, float* dst, const FloatScale& k) {
    ForRgbCodedLine(
        l,
        [&](uint32_t m, __m128i y0, __m128i y1, __m128i cb, __m128i cr) {
            StoreFloat422x16(dst + 32ull * m, y0, y1, cb, cr, k, l.order2);
        },
        [&](uint32_t p, const YCbCr16& a, const YCbCr16& b) {
            PutFloatPair16(dst + 32ull * l.fullMBs + 4 * p, a.y, b.y, a.cb, a.cr, k, l.order2);
        });
}

// `pairs` pairs of 16-bit planar lines of 10-bit values (value << 6):
// whole groups of sixteen pixels, then pair by pair.
inline void FloatFrom10(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t pairs, bool order2,
                        float* dst, const FloatScale& k) {
    uint32_t p = 0;
    for (; p + 8 <= pairs; p += 8) {
        auto ld = [](const uint16_t* q) { return _mm_slli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), 6); };
        StoreFloat422x16(dst + 4ull * p, ld(y + 2 * p), ld(y + 2 * p + 8), ld(cb + p), ld(cr + p), k, order2);
    }
    auto v = [](uint16_t s) { return uint32_t(uint16_t(s << 6)); };
    for (; p < pairs; ++p) PutFloatPair16(dst + 4ull * p, v(y[2 * p]), v(y[2 * p + 1]), v(cb[p]), v(cr[p]), k, order2);
}

// `pairs` pairs of a semi-planar 8-bit line (value << 8), chroma the mean of
// interleaved lines a and b, corrected when asked (in 8 bits, first).
inline void FloatFromSemi8(const uint8_t* y, const uint8_t* cA, const uint8_t* cB, uint32_t pairs, bool order2,
                           bool correct, uint32_t colorSpace, float* dst, const FloatScale& k) {
    const __m128i zero = _mm_setzero_si128(), lowBytes = _mm_set1_epi16(0xFF);
    uint32_t p = 0;
    for (; p + 8 <= pairs; p += 8) {
        const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 2 * p));
        const __m128i c = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cA + 2 * p)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(cB + 2 * p)));
        __m128i lo = _mm_unpacklo_epi8(yv, zero), hi = _mm_unpackhi_epi8(yv, zero);
        __m128i b = _mm_and_si128(c, lowBytes), r = _mm_srli_epi16(c, 8);
        if (correct) Correction8V(colorSpace, &lo, &hi, &b, &r);
        StoreFloat422x16(dst + 4ull * p, _mm_slli_epi16(lo, 8), _mm_slli_epi16(hi, 8), _mm_slli_epi16(b, 8),
                         _mm_slli_epi16(r, 8), k, order2);
    }
    for (; p < pairs; ++p) {
        int cb = (cA[2 * p] + cB[2 * p] + 1) >> 1, cr = (cA[2 * p + 1] + cB[2 * p + 1] + 1) >> 1;
        int y0 = y[2 * p], y1 = y[2 * p + 1];
        if (correct) {
            const Correction8 c = Correction8For(colorSpace, cb, cr);
            y0 = Clamp255(y0 - c.dY), y1 = Clamp255(y1 - c.dY), cb = Clamp255(cb + c.dCb), cr = Clamp255(cr + c.dCr);
        }
        PutFloatPair16(dst + 4ull * p, uint32_t(y0) << 8, uint32_t(y1) << 8, uint32_t(cb) << 8, uint32_t(cr) << 8, k,
                       order2);
    }
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
