// Level-4 form of the block magnitude kernel: the SSSE3 absolute value and
// the SSE4.1 unsigned minimum save an instruction each per eight
// coefficients; the results are the same.
#include <smmintrin.h>

#include "encoder/CountKernelsSimd.h"

namespace vog {
namespace {

__m128i AbsSSSE3(__m128i x) { return _mm_abs_epi16(x); }
__m128i Min255SSE41(__m128i x) { return _mm_min_epu16(x, _mm_set1_epi16(255)); }

}  // namespace

BlockMagnitudeMasks BlockMagnitudes_SSE41(const int16_t* coefs, const CountMultipliers& m, unsigned level,
                                          uint16_t* w) {
    return BlockMagnitudesOf<AbsSSSE3, Min255SSE41>(coefs, m, level, w);
}

}  // namespace vog
