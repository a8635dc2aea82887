// Kernel of rate control's exact bit counts: the non-zero magnitudes of a
// macroblock's blocks at one quantiser level, gathered into one list with
// their positions, for a counter to walk (MBBitCounter.h).
// Blocks are quantised as QuantiseBlockLevel0; the SSE2 forms serve level 3
// and the SSE4.1 form (CountKernels_sse41.cpp) level 4, all with the scalar
// forms' results.
#ifndef VOG_ENCODER_COUNTKERNELS_H
#define VOG_ENCODER_COUNTKERNELS_H

#include <cstdint>

#include "encoder/MBEntropyCoder.h"

namespace vog {

// A block's multipliers (0..32767) as the SIMD forms use them: 4M split
// into its low 16 bits and whether it reaches 65536, so that
// floor(4|c| M / 65536) = mulhi(|c|, low) + (|c| & high) with |c| <= 32768.
struct CountMultipliers {
    alignas(16) uint16_t low[64];
    alignas(16) uint16_t high[64];  // 0xFFFF where M >= 16384, else 0
};
void PrepareCountMultipliers(const int16_t* multipliers, CountMultipliers& out);

// The visits of a macroblock at one level: with s[k] = q0[k] >> level for
// each block (q0 its level-0 magnitudes), the blocks whose AC magnitudes are
// all below kVisitMagnitudes are "listed", in stored order, each as its DC
// visit (row kDCRow) and then one visit per AC position k with s[k] != 0 in
// ascending order (row 64 s[k]); a visit's position is 64 x stored block
// index + k. The others are "wide".
constexpr unsigned kVisitMagnitudes = 128;
constexpr uint16_t kDCRow = 0xFFC0;
constexpr unsigned kMaxVisits = kMaxBlocksPerMB * 64;
struct MacroblockVisits {
    // Slots 0..count-1 are the visits; a kernel leaves 8 slots of kDCRow
    // (rows) and 0 (positions) after them.
    alignas(16) uint16_t row[kMaxVisits + 8];
    // position[-1] (kept 0) is the slot before the first visit.
    alignas(16) uint16_t positionStore[8 + kMaxVisits + 8];
    uint16_t* position() { return positionStore + 8; }
    const uint16_t* position() const { return positionStore + 8; }
    unsigned count;
    unsigned listed;  // listed blocks
    uint32_t wide;    // bit b: stored block b is wide
    // Highest AC position with s != 0 (0 when none), of every block.
    uint8_t last[kMaxBlocksPerMB];
};

// Bit b of chromaBlocks: stored block b (of `blocks`, at most
// kMaxBlocksPerMB) takes the chroma multipliers. level 0..15.
void MacroblockVisits_Base(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks, const int16_t* lumaMultipliers,
                           const int16_t* chromaMultipliers, unsigned level, MacroblockVisits& v);
void MacroblockVisits_SSE2(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks, const CountMultipliers& luma,
                           const CountMultipliers& chroma, unsigned level, MacroblockVisits& v);
// Level 4 (SSE4.1) only.
void MacroblockVisits_SSE41(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks, const CountMultipliers& luma,
                            const CountMultipliers& chroma, unsigned level, MacroblockVisits& v);

using MacroblockVisitsKernel = void (*)(const int16_t*, unsigned, uint32_t, const CountMultipliers&,
                                        const CountMultipliers&, unsigned, MacroblockVisits&);
// The level-4 form at 4, else the SSE2 one.
MacroblockVisitsKernel MacroblockVisitsFor(int simdLevel);

}  // namespace vog

#endif
