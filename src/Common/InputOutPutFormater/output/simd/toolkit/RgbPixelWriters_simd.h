// Interleaved RGB pixel writers: eight pixels from eight mapped R, G and B
// lanes in any RGB component order, as 16-bit words or as bytes, three or
// four components with a constant alpha; and the single-pixel twin. Every
// store is unaligned and none passes the last pixel's byte.
#ifndef VOG_FORMATTER_RGBPIXELWRITERS_SIMD_H
#define VOG_FORMATTER_RGBPIXELWRITERS_SIMD_H

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutkitIsa.h"

// Hot per-group helpers are inlined whatever the inliner's budget says.
#ifndef VOG_OUTKIT_INLINE
#define VOG_OUTKIT_INLINE inline __attribute__((always_inline))
#endif

namespace vog {
namespace outkit {

// RGB component orders: 4 A R G B, 8 B G R A, 2048 R G B A, 4096 A B G R,
// 64 R G B, 128 B G R.
constexpr uint32_t kOrderARGB = 4, kOrderBGRA = 8, kOrderRGBA = 2048, kOrderABGR = 4096;
constexpr uint32_t kOrderRGB = 64, kOrderBGR = 128;

// Components per pixel the stepping is computed with: four for the
// four-component orders, three for any other.
constexpr uint8_t RgbComponentsOf(uint32_t order) {
    return order == kOrderARGB || order == kOrderBGRA || order == kOrderRGBA || order == kOrderABGR ? 4 : 3;
}
constexpr bool RgbOrderWritten(uint32_t order) {
    return RgbComponentsOf(order) == 4 || order == kOrderRGB || order == kOrderBGR;
}

inline namespace VOG_OUTKIT_ISA {

// Memory order of one pixel's components (R G B A numbered 0 1 2 3).
template <uint32_t Order>
VOG_OUTKIT_INLINE int ArrangeRgb(__m128i r, __m128i g, __m128i b, __m128i a, __m128i c[4]) {
    const __m128i z = _mm_setzero_si128();
    switch (Order) {
        case kOrderARGB: c[0] = a, c[1] = r, c[2] = g, c[3] = b; return 4;
        case kOrderBGRA: c[0] = b, c[1] = g, c[2] = r, c[3] = a; return 4;
        case kOrderRGBA: c[0] = r, c[1] = g, c[2] = b, c[3] = a; return 4;
        case kOrderABGR: c[0] = a, c[1] = b, c[2] = g, c[3] = r; return 4;
        case kOrderBGR: c[0] = b, c[1] = g, c[2] = r, c[3] = z; return 3;
        default: c[0] = r, c[1] = g, c[2] = b, c[3] = z; return 3;
    }
}
template <uint32_t Order>
inline void ArrangeRgb(uint16_t r, uint16_t g, uint16_t b, uint16_t a, uint16_t c[4]) {
    switch (Order) {
        case kOrderARGB: c[0] = a, c[1] = r, c[2] = g, c[3] = b; break;
        case kOrderBGRA: c[0] = b, c[1] = g, c[2] = r, c[3] = a; break;
        case kOrderRGBA: c[0] = r, c[1] = g, c[2] = b, c[3] = a; break;
        case kOrderABGR: c[0] = a, c[1] = b, c[2] = g, c[3] = r; break;
        case kOrderBGR: c[0] = b, c[1] = g, c[2] = r, c[3] = 0; break;
        default: c[0] = r, c[1] = g, c[2] = b, c[3] = 0; break;
    }
}

// Eight pixels of 16-bit words: four vectors (64 bytes) for four
// components, three (48 bytes) for three. Answers the byte count.
template <uint32_t Order>
VOG_OUTKIT_INLINE int RgbPixels8x16(__m128i r, __m128i g, __m128i b, __m128i a, __m128i out[4]) {
    __m128i c[4];
    const int comps = ArrangeRgb<Order>(r, g, b, a, c);
    const __m128i lo01 = _mm_unpacklo_epi16(c[0], c[1]), hi01 = _mm_unpackhi_epi16(c[0], c[1]);
    const __m128i lo23 = _mm_unpacklo_epi16(c[2], c[3]), hi23 = _mm_unpackhi_epi16(c[2], c[3]);
    __m128i p[4] = {_mm_unpacklo_epi32(lo01, lo23), _mm_unpackhi_epi32(lo01, lo23), _mm_unpacklo_epi32(hi01, hi23),
                    _mm_unpackhi_epi32(hi01, hi23)};
    if (comps == 4) {
        for (int i = 0; i < 4; ++i) out[i] = p[i];
        return 64;
    }
    // Each pair of four-word pixels (fourth word zero) to six words, then
    // the four six-word groups joined into three vectors.
    const __m128i keep0 = _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) p[i] = _mm_or_si128(_mm_and_si128(p[i], keep0), _mm_srli_si128(_mm_andnot_si128(keep0, p[i]), 2));
    out[0] = _mm_or_si128(p[0], _mm_slli_si128(p[1], 12));
    out[1] = _mm_or_si128(_mm_srli_si128(p[1], 4), _mm_slli_si128(p[2], 8));
    out[2] = _mm_or_si128(_mm_srli_si128(p[2], 8), _mm_slli_si128(p[3], 4));
    return 48;
}

// The same eight pixels as bytes (lanes hold 0..256; the pack limits to
// 255): two vectors (32 bytes) or 24 bytes in two.
template <uint32_t Order>
VOG_OUTKIT_INLINE int RgbPixels8x8(__m128i r, __m128i g, __m128i b, __m128i a, __m128i out[2]) {
    __m128i w[4];
    const int n = RgbPixels8x16<Order>(r, g, b, a, w);
    out[0] = _mm_packus_epi16(w[0], w[1]);
    out[1] = _mm_packus_epi16(w[2], n == 64 ? w[3] : w[2]);
    return n / 2;
}

// Sixteen pixels of four byte components from one byte vector per
// component: four vectors (64 bytes).
template <uint32_t Order>
VOG_OUTKIT_INLINE void RgbPixels16x8(__m128i r, __m128i g, __m128i b, __m128i a, __m128i out[4]) {
    static_assert(RgbComponentsOf(Order) == 4, "four-component orders");
    __m128i c[4];
    ArrangeRgb<Order>(r, g, b, a, c);
    const __m128i lo01 = _mm_unpacklo_epi8(c[0], c[1]), hi01 = _mm_unpackhi_epi8(c[0], c[1]);
    const __m128i lo23 = _mm_unpacklo_epi8(c[2], c[3]), hi23 = _mm_unpackhi_epi8(c[2], c[3]);
    out[0] = _mm_unpacklo_epi16(lo01, lo23), out[1] = _mm_unpackhi_epi16(lo01, lo23);
    out[2] = _mm_unpacklo_epi16(hi01, hi23), out[3] = _mm_unpackhi_epi16(hi01, hi23);
}

// N bytes (a constant multiple of 16) of the vectors v at d, unaligned:
// straight-line stores for whole groups.
template <int N>
VOG_OUTKIT_INLINE void StoreRgbBytesN(uint8_t* d, const __m128i* v) {
    static_assert(N % 16 == 0 && N <= 64, "whole vectors of one group");
    if (N >= 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v[0]);
    if (N >= 32) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), v[1]);
    if (N >= 48) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), v[2]);
    if (N >= 64) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 48), v[3]);
}

// n bytes (a multiple of 4, at most MaxBytes) of the vectors v at d,
// unaligned. Written without a loop: a loop of vector copies is turned into
// a call.
template <int MaxBytes = 64>
VOG_OUTKIT_INLINE void StoreRgbBytes(uint8_t* d, const __m128i* v, int n) {
    static_assert(MaxBytes <= 64, "one group");
    const int whole = n >> 4;
    if (MaxBytes >= 16 && whole >= 1) _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v[0]);
    if (MaxBytes >= 32 && whole >= 2) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), v[1]);
    if (MaxBytes >= 48 && whole >= 3) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), v[2]);
    if (MaxBytes >= 64 && whole >= 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 48), v[3]);
    n &= 15;
    if (n == 0) return;
    d += 16 * whole;
    __m128i t = v[whole];
    if (n >= 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), t);
        t = _mm_srli_si128(t, 8);
        d += 8, n -= 8;
    }
    if (n >= 4) {
        const int32_t x = _mm_cvtsi128_si32(t);
        std::memcpy(d, &x, 4);
    }
}

// One pixel of Bytes-byte components at d; answers its size in bytes.
template <int Bytes, uint32_t Order>
inline int PutRgbPixel(uint8_t* d, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    uint16_t c[4];
    ArrangeRgb<Order>(r, g, b, a, c);
    constexpr int comps = RgbComponentsOf(Order);
    for (int i = 0; i < comps; ++i) {
        if (Bytes == 1) d[i] = uint8_t(c[i]);
        else std::memcpy(d + 2 * i, &c[i], 2);
    }
    return comps * Bytes;
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
