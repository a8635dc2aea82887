// Kernels of rate control's exact bit counts: the magnitudes of one block at
// one quantiser level, each with its position, and the masks a counter
// walks. The block is quantised as QuantiseBlockLevel0; the SSE2 form serves
// level 3 and the SSE4.1 form (CountKernels_sse41.cpp) level 4, both with
// the scalar form's results.
#ifndef VOG_ENCODER_COUNTKERNELS_H
#define VOG_ENCODER_COUNTKERNELS_H

#include <cstdint>

namespace vog {

// A block's multipliers (0..32767) as the SIMD forms use them: 4M split
// into its low 16 bits and whether it reaches 65536, so that
// floor(4|c| M / 65536) = mulhi(|c|, low) + (|c| & high) with |c| <= 32768.
struct CountMultipliers {
    alignas(16) uint16_t low[64];
    alignas(16) uint16_t high[64];  // 0xFFFF where M >= 16384, else 0
};
void PrepareCountMultipliers(const int16_t* multipliers, CountMultipliers& out);

// With s[k] = q0[k] >> level (q0 the block's level-0 magnitudes, level
// 0..15), k = 0..63: bit k set when s[k] != 0 (nonZero) and when
// s[k] >= 128 (wide).
struct BlockMagnitudeMasks {
    uint64_t nonZero;
    uint64_t wide;
};

// The masks, and w[k] = (s[k] << 6) + k modulo 2^16 (16-byte aligned).
BlockMagnitudeMasks BlockMagnitudes_Base(const int16_t* coefs, const int16_t* multipliers, unsigned level,
                                         uint16_t* w);
BlockMagnitudeMasks BlockMagnitudes_SSE2(const int16_t* coefs, const CountMultipliers& m, unsigned level, uint16_t* w);
// Level 4 (SSE4.1) only.
BlockMagnitudeMasks BlockMagnitudes_SSE41(const int16_t* coefs, const CountMultipliers& m, unsigned level,
                                          uint16_t* w);

using BlockMagnitudesKernel = BlockMagnitudeMasks (*)(const int16_t*, const CountMultipliers&, unsigned, uint16_t*);
// The level-4 form at 4, else the SSE2 one.
BlockMagnitudesKernel BlockMagnitudesFor(int simdLevel);

}  // namespace vog

#endif
