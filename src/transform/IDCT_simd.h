// SSE helpers of the SIMD inverse transforms. All `static inline`: the header
// is compiled both for the SSE2 baseline and in SSE4.1 units, and no copy of
// a helper may be shared between the two.
#ifndef VOG_TRANSFORM_IDCT_SIMD_H
#define VOG_TRANSFORM_IDCT_SIMD_H

#include <emmintrin.h>
#include <smmintrin.h>

#include <cstdint>

#include "transform/Transpose_simd.h"

namespace vog {
namespace idct {

// Blocks and plane rows may sit at any address; unaligned accesses cost
// nothing extra on aligned data.
static inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
static inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
static inline void Store64(void* p, __m128i v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }

static inline __m128i Splat16(int v) { return _mm_set1_epi16(int16_t(v)); }
static inline __m128i Splat32(int v) { return _mm_set1_epi32(v); }

// Low 32 bits of each 32-bit lane times c (0 <= c < 2^16). Level 3 splits
// the lane into unsigned words, a = h x 2^16 + l:
// a x c = l x c + (h x c mod 2^16) x 2^16 (mod 2^32).
template <int Level>
static inline __m128i MulLo32(__m128i a, int c) {
#if defined(__SSE4_1__)
    if constexpr (Level == 4) return _mm_mullo_epi32(a, Splat32(c));
#endif
    const __m128i k = Splat16(c);
    const __m128i lo = _mm_mullo_epi16(a, k);  // low words of l x c and h x c
    const __m128i hi = _mm_mulhi_epu16(a, k);  // high word of l x c in the low word
    return _mm_add_epi32(lo, _mm_slli_epi32(hi, 16));
}

// (a x c + 2^(s-1)) >> s in 32-bit lanes, wrapping like the scalar form.
template <int Level>
static inline __m128i RoundMul32(__m128i a, int c, int s) {
    const __m128i p = MulLo32<Level>(a, c);
    return _mm_srai_epi32(_mm_add_epi32(p, Splat32(1 << (s - 1))), s);
}

// (a x c + 2^(s-1)) >> s exact for every 32-bit a, for 0 < c < 2^15 and
// s <= 16; equal to RoundMul32 wherever that one does not overflow. Level 4
// forms the 64-bit products with the SSE4.1 signed multiply. Level 3 splits
// a = h x 2^16 + l (h the signed high word, l the unsigned low word): the
// result is (h x c) << (16 - s) plus (l x c + 2^(s-1)) >> s, h x c from one
// multiply-add, l x c (below 2^31) from the word products.
template <int Level>
static inline __m128i RoundMulWide(__m128i a, int c, int s) {
#if defined(__SSE4_1__)
    if constexpr (Level == 4) {
        const __m128i C = Splat32(c), r = _mm_set1_epi64x(int64_t(1) << (s - 1));
        const __m128i even = _mm_srli_epi64(_mm_add_epi64(_mm_mul_epi32(a, C), r), s);
        // The odd lanes' results land in the upper halves directly.
        const __m128i odd = _mm_slli_epi64(_mm_add_epi64(_mm_mul_epi32(_mm_srli_epi64(a, 32), C), r), 32 - s);
        return _mm_blend_epi16(even, odd, 0xCC);
    }
#endif
    const __m128i hc = _mm_madd_epi16(a, Splat32(c << 16));  // words (0, c): h x c
    const __m128i k = Splat32(c);                             // c in the low word only
    const __m128i lc = _mm_add_epi32(_mm_mullo_epi16(a, k), _mm_slli_epi32(_mm_mulhi_epu16(a, k), 16));
    const __m128i low = _mm_srli_epi32(_mm_add_epi32(lc, Splat32(1 << (s - 1))), s);
    return _mm_add_epi32(_mm_slli_epi32(hc, 16 - s), low);
}

// From four vectors of eight columns (Y0..Y3, lane j = column j) to eight
// vectors z[j] holding (Y0[j], Y1[j], Y2[j], Y3[j]) twice.
static inline void Transpose4x8Doubled(const __m128i* Y, __m128i* z) {
    const __m128i a = _mm_unpacklo_epi16(Y[0], Y[1]), b = _mm_unpacklo_epi16(Y[2], Y[3]);
    const __m128i c = _mm_unpackhi_epi16(Y[0], Y[1]), d = _mm_unpackhi_epi16(Y[2], Y[3]);
    const __m128i pairs[4] = {_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b), _mm_unpacklo_epi32(c, d),
                              _mm_unpackhi_epi32(c, d)};
    for (int i = 0; i < 4; ++i) {
        z[2 * i] = _mm_unpacklo_epi64(pairs[i], pairs[i]);
        z[2 * i + 1] = _mm_unpackhi_epi64(pairs[i], pairs[i]);
    }
}

// 32-bit lanes saturated to the 16-bit range, kept as 32-bit lanes.
template <int Level>
static inline __m128i Saturate16In32(__m128i v) {
#if defined(__SSE4_1__)
    if constexpr (Level == 4) return _mm_min_epi32(_mm_max_epi32(v, Splat32(-32768)), Splat32(32767));
#endif
    return _mm_srai_epi32(_mm_unpacklo_epi16(_mm_setzero_si128(), _mm_packs_epi32(v, v)), 16);
}

// 32-bit lanes to 16-bit lanes keeping the low 16 bits (no saturation).
static inline __m128i PackCut32(__m128i lo, __m128i hi) {
    lo = _mm_srai_epi32(_mm_slli_epi32(lo, 16), 16);
    hi = _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16);
    return _mm_packs_epi32(lo, hi);
}

static inline __m128i Clamp16(__m128i v, int lo, int hi) {
    return _mm_min_epi16(_mm_max_epi16(v, Splat16(lo)), Splat16(hi));
}

// mulhi(a << p, c) << q on 16-bit lanes, with a << p taken at full width:
// a 16-bit pre-shift would wrap for values of legal pictures. The multiplier
// c << p (at most 2^17) is split as k x 2^16 + r with r a signed 16-bit
// value, so the high product is k x a + mulhi(a, r), exact whenever the
// product itself fits in 16 bits; where a << p fits, the result is the
// same as with the pre-shift.
static inline __m128i MulQ(__m128i a, int c, int p, int q) {
    const int C = c << p;
    const int k = (C + 32768) >> 16, r = C - k * 65536;
    __m128i h = _mm_mulhi_epi16(a, Splat16(r));
    for (int i = 0; i < k; ++i) h = _mm_add_epi16(h, a);
    return _mm_slli_epi16(h, q);
}

}  // namespace idct
}  // namespace vog

#endif
