// The block magnitude kernel's body, shared by its SSE2 and SSE4.1 forms,
// which differ only in their absolute value and unsigned minimum. Included
// by one SIMD unit each; everything here is internal so that no unit hands
// another a merged inline copy.
#ifndef VOG_ENCODER_COUNTKERNELSSIMD_H
#define VOG_ENCODER_COUNTKERNELSSIMD_H

#include <emmintrin.h>

#include "encoder/CountKernels.h"

namespace vog {
namespace {

// Abs(x) gives |x| of eight signed 16-bit lanes as unsigned (-32768 gives
// 32768); Min255(x) the unsigned minimum of eight lanes and 255.
template <__m128i (*Abs)(__m128i), __m128i (*Min255)(__m128i)>
inline BlockMagnitudeMasks BlockMagnitudesOf(const int16_t* coefs, const CountMultipliers& m, unsigned level,
                                             uint16_t* w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i shift = _mm_cvtsi32_si128(int(level));
    __m128i position = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i eight = _mm_set1_epi16(8);
    uint64_t nonZero = 0, wide = 0;
    for (unsigned j = 0; j < 64; j += 16) {
        __m128i q[2];
        for (unsigned h = 0; h < 2; ++h) {
            const unsigned at = j + 8 * h;
            const __m128i a = Abs(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coefs + at)));
            const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(m.low + at));
            const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(m.high + at));
            // floor(4|c| M / 65536) without the 32-bit product (see CountMultipliers).
            const __m128i q0 = _mm_add_epi16(_mm_mulhi_epu16(a, low), _mm_and_si128(a, high));
            q[h] = _mm_srl_epi16(q0, shift);
            // The position rides along, so that a counter finds a table entry with one subtraction.
            _mm_store_si128(reinterpret_cast<__m128i*>(w + at), _mm_or_si128(_mm_slli_epi16(q[h], 6), position));
            position = _mm_add_epi16(position, eight);
        }
        // The pack saturates signed lanes: magnitudes of 32768 and more must not become 0.
        const __m128i bytes = _mm_packus_epi16(Min255(q[0]), Min255(q[1]));
        nonZero |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) ^ 0xFFFFu) << j;
        wide |= uint64_t(uint32_t(_mm_movemask_epi8(bytes))) << j;
    }
    return {nonZero, wide};
}

}  // namespace
}  // namespace vog

#endif
