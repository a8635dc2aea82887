// Level-4 helpers of the output toolkit. Include only from *_sse41.cpp units
// (after defining VOG_OUTKIT_ISA as sse41): nothing here may reach level-3
// code.
#ifndef VOG_FORMATTER_OUTPUTTOOLKITSSE41_H
#define VOG_FORMATTER_OUTPUTTOOLKITSSE41_H

#ifndef __SSE4_1__
#error "OutputToolkit_sse41.h belongs to units built with SSE4.1"
#endif

#include <smmintrin.h>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

// Unsigned 16-bit clamp with the SSE4.1 minimum and maximum; the same
// results as ClampU16V.
inline __m128i ClampU16V41(__m128i v, Bounds b) {
    return _mm_min_epu16(_mm_max_epu16(v, _mm_set1_epi16(int16_t(b.lo))), _mm_set1_epi16(int16_t(b.hi)));
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
