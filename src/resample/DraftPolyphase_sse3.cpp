// The reference draft filter's eight-tap sum: the table rows need not lie on
// 16-byte boundaries, so they are read with the SSE3 unaligned load.
#include <pmmintrin.h>

#include "resample/DraftDot.h"

namespace vog {

int32_t DraftDot8_SSE3(const int16_t* taps, const int16_t* delay) {
    const __m128i t = _mm_lddqu_si128(reinterpret_cast<const __m128i*>(taps));
    const __m128i d = _mm_lddqu_si128(reinterpret_cast<const __m128i*>(delay));
    __m128i s = _mm_madd_epi16(t, d);
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(s);
}

}  // namespace vog
