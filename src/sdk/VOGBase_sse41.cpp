// Level-4 form of the SDK object's SIMD routine; built with SSE4.1.
#include <smmintrin.h>

#include "sdk/VecIdiom.h"

template <>
__m128i vecIdiom_Mul_epi32_16_loc<4>(__m128i a, __m128i b, __m128i c, int shift) {
    return _mm_sra_epi32(_mm_add_epi32(_mm_mullo_epi32(a, b), c), _mm_cvtsi32_si128(shift));
}
