// v210 line packing of the SIMD output toolkit: eight whole groups at a time
// and whole lines from any phase.
#ifndef VOG_FORMATTER_OUTPUTTOOLKITV210_H
#define VOG_FORMATTER_OUTPUTTOOLKITV210_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

// ---- v210 ------------------------------------------------------------------

// 24 pixel pairs of 10-bit fields (eight whole groups, 128 bytes at p) from
// phase 0. chunk(c, &cb, &cr, &y0, &y1) gives pairs 8c..8c+7: eight Cb,
// eight Cr and sixteen Y fields. The fields in v210 order are the 4:2:2
// interleave Cb Y Cr Y ..., three to a word: after pairing neighbours into
// 20-bit values m = f0 | f1 << 10, word 2j is m[3j] | (m[3j+1] & 1023) << 20
// and word 2j+1 is m[3j+1] >> 10 | m[3j+2] << 10.
template <int Imm>
inline __m128i ShuffleWords(__m128i a, __m128i b) {
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), Imm));
}

template <class Chunk>
inline void PackV210Groups8(Chunk&& chunk, uint8_t* p) {
    const __m128i pairUp = _mm_set1_epi32(1024 << 16 | 1), low10 = _mm_set1_epi32(1023);
    __m128i m[12];
    for (int c = 0; c < 3; ++c) {
        __m128i b, r, y0, y1;
        chunk(c, &b, &r, &y0, &y1);
        const __m128i lo = _mm_unpacklo_epi16(b, r), hi = _mm_unpackhi_epi16(b, r);
        m[4 * c] = _mm_madd_epi16(_mm_unpacklo_epi16(lo, y0), pairUp);
        m[4 * c + 1] = _mm_madd_epi16(_mm_unpackhi_epi16(lo, y0), pairUp);
        m[4 * c + 2] = _mm_madd_epi16(_mm_unpacklo_epi16(hi, y1), pairUp);
        m[4 * c + 3] = _mm_madd_epi16(_mm_unpackhi_epi16(hi, y1), pairUp);
    }
    for (int t = 0; t < 4; ++t) {
        // m0..m11 of three vectors into firsts, seconds and thirds.
        const __m128i a = m[3 * t], b = m[3 * t + 1], c = m[3 * t + 2];
        const __m128i ab = ShuffleWords<_MM_SHUFFLE(1, 0, 2, 1)>(a, b);  // m1 m2 m4 m5
        const __m128i bc = ShuffleWords<_MM_SHUFFLE(1, 0, 3, 2)>(b, c);  // m6 m7 m8 m9
        const __m128i bb = ShuffleWords<_MM_SHUFFLE(3, 2, 0, 3)>(b, c);  // m7 m4 m10 m11
        const __m128i first = ShuffleWords<_MM_SHUFFLE(3, 0, 3, 0)>(a, bc);
        const __m128i second = ShuffleWords<_MM_SHUFFLE(2, 0, 2, 0)>(ab, bb);
        const __m128i third = ShuffleWords<_MM_SHUFFLE(3, 0, 3, 1)>(ab, c);
        const __m128i even = _mm_or_si128(first, _mm_slli_epi32(_mm_and_si128(second, low10), 20));
        const __m128i odd = _mm_or_si128(_mm_srli_epi32(second, 10), _mm_slli_epi32(third, 10));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32 * t), _mm_unpacklo_epi32(even, odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32 * t + 16), _mm_unpackhi_epi32(even, odd));
    }
}

// Packs `pairs` pixel pairs of 10-bit fields (already in range) from phase
// 0, 10 or 20 at p (the word to continue for 10 and 20), then clears the rest
// of the last group. Whole groups go 24 pairs, then three pairs at a time.
void PackV210Line(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t pairs, uint32_t phase,
                  uint8_t* p, bool padGroup);

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
