// SIMD routine of the SDK object, one form per SIMD level. Kept apart from
// VOGBase.h so that the SSE4.1 unit sees nothing else.
#ifndef VOG_SDK_VECIDIOM_H
#define VOG_SDK_VECIDIOM_H

#include <emmintrin.h>

// Each 32-bit lane: (low 32 bits of a x b, plus c) >> shift, arithmetic; a
// shift above 31 leaves the sign. Level 3 builds the product from 16-bit
// multiplies (SSE2), level 4 uses the SSE4.1 32-bit multiply; both agree.
template <int Level>
__m128i vecIdiom_Mul_epi32_16_loc(__m128i a, __m128i b, __m128i c, int shift);
template <>
__m128i vecIdiom_Mul_epi32_16_loc<3>(__m128i a, __m128i b, __m128i c, int shift);
template <>
__m128i vecIdiom_Mul_epi32_16_loc<4>(__m128i a, __m128i b, __m128i c, int shift);

#endif
