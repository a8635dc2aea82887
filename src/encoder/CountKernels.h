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

// The visits of up to eight blocks of a macroblock at one level: with
// s[k] = q0[k] >> level for each block (q0 its level-0 magnitudes), the
// blocks whose AC magnitudes are all below kVisitMagnitudes are "listed", in
// order, each as one visit per AC position k with s[k] != 0, ascending. A
// visit is one word: its magnitude << 9 | its position 64 b + k (b the
// block's index among the eight). The other blocks are "wide". A block
// starts where the position crosses a multiple of 64.
constexpr unsigned kVisitMagnitudes = 128;
constexpr unsigned kVisitBlocks = 8;
constexpr unsigned kMaxVisits = kVisitBlocks * 63;
struct MacroblockVisits {
    // word()[0..count-1] are the visits; a kernel leaves 8 copies of the
    // last visit after them (zeros when there is none) and a zero before
    // them (word()[-1]).
    alignas(16) uint16_t wordStore[8 + kMaxVisits + 8];
    uint16_t* word() { return wordStore + 8; }
    const uint16_t* word() const { return wordStore + 8; }
    unsigned count;
    unsigned listed;  // listed blocks
    uint32_t wide;    // bit b: block b is wide
    // Highest AC position with s != 0 (0 when none), of every block.
    uint8_t last[kVisitBlocks];
};

// Bit b of chromaBlocks: block b (of `blocks`, at most kVisitBlocks) takes
// the chroma multipliers. level 0..15.
void MacroblockVisits_Base(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks, const int16_t* lumaMultipliers,
                           const int16_t* chromaMultipliers, unsigned level, MacroblockVisits& v);
void MacroblockVisits_SSE2(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks, const CountMultipliers& luma,
                           const CountMultipliers& chroma, unsigned level, MacroblockVisits& v);
// Level 4 (SSE4.1) only.
void MacroblockVisits_SSE41(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks, const CountMultipliers& luma,
                            const CountMultipliers& chroma, unsigned level, MacroblockVisits& v);

// The same where no multiplier reaches 16384 from position 8 on (the
// common weight tables: a multiply-add per eight coefficients saved).
void MacroblockVisitsLeadHigh_SSE2(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks,
                                   const CountMultipliers& luma, const CountMultipliers& chroma, unsigned level,
                                   MacroblockVisits& v);
void MacroblockVisitsLeadHigh_SSE41(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks,
                                    const CountMultipliers& luma, const CountMultipliers& chroma, unsigned level,
                                    MacroblockVisits& v);

using MacroblockVisitsKernel = void (*)(const int16_t*, unsigned, uint32_t, const CountMultipliers&,
                                        const CountMultipliers&, unsigned, MacroblockVisits&);
// The level-4 forms at 4, else the SSE2 ones; the full form when a
// multiplier reaches 16384 beyond position 7 (highBeyondLead).
MacroblockVisitsKernel MacroblockVisitsFor(int simdLevel, bool highBeyondLead);

}  // namespace vog

#endif
