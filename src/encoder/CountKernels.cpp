/*
 * Scalar and SSE2 forms of the block magnitude kernel, plus the selector between the SSE2 and
 * SSE4.1 forms. The SIMD forms read CountMultipliers, so PrepareCountMultipliers must fill them
 * first.
 */
#include "encoder/CountKernels.h"

#include <emmintrin.h>

#include "encoder/CountKernelsSimd.h"
#include "encoder/MBEntropyCoder.h"

namespace vog {
namespace {

// max(x, -x) is |x| as unsigned: -32768 stays 0x8000.
__m128i AbsSSE2(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

// x - max(x - 255, 0).
__m128i Min255SSE2(__m128i x) { return _mm_sub_epi16(x, _mm_subs_epu16(x, _mm_set1_epi16(255))); }

}  // namespace

void PrepareCountMultipliers(const int16_t* multipliers, CountMultipliers& out) {
    for (unsigned k = 0; k < 64; ++k) {
        // Negative multipliers count as 0. For M = 20000, m4 = 80000 gives low 14464 and high
        // 0xFFFF, and mulhi(a, 14464) + a equals floor(80000a / 65536).
        const uint32_t m4 = 4 * uint32_t(multipliers[k] < 0 ? 0 : multipliers[k]);
        out.low[k] = uint16_t(m4);
        out.high[k] = m4 >= 65536 ? 0xFFFF : 0;
    }
}

BlockMagnitudeMasks BlockMagnitudes_Base(const int16_t* coefs, const int16_t* multipliers, unsigned level,
                                         uint16_t* w) {
    uint16_t q0[64];
    QuantiseBlockLevel0(coefs, multipliers, q0);
    BlockMagnitudeMasks masks{0, 0};
    for (unsigned k = 0; k < 64; ++k) {
        const unsigned s = q0[k] >> level;
        // The position sits in the low 6 bits and the magnitude above it, so s = 3 at k = 5 gives
        // 197.
        w[k] = uint16_t((s << 6) + k);
        if (s != 0) masks.nonZero |= uint64_t(1) << k;
        // A block is wide at 128 or more, matching the byte sign bit the SIMD form tests after
        // clamping to 255.
        if (s >= 128) masks.wide |= uint64_t(1) << k;
    }
    return masks;
}

BlockMagnitudeMasks BlockMagnitudes_SSE2(const int16_t* coefs, const CountMultipliers& m, unsigned level,
                                         uint16_t* w) {
    return BlockMagnitudesOf<AbsSSE2, Min255SSE2>(coefs, m, level, w);
}

BlockMagnitudesKernel BlockMagnitudesFor(int simdLevel) {
    // Level 4 or higher picks the SSE4.1 form, and every other level picks SSE2.
    return simdLevel >= 4 ? BlockMagnitudes_SSE41 : BlockMagnitudes_SSE2;
}

}  // namespace vog
