/*
 * Builds a macroblock's visit list: each block's quantised AC magnitudes tagged with their
 * positions, with wide blocks left out. It does so in a scalar reference form and in SSE2 forms,
 * and picks the kernel for a SIMD level. The SIMD forms need PrepareCountMultipliers to run first
 * for each block kind, while the scalar form takes the raw multipliers.
 */
#include "encoder/CountKernels.h"

#include <emmintrin.h>

#include "encoder/CountKernels_simd.h"
#include "encoder/MBEntropyCoder.h"
#include "encoder/SetBitPositions.h"

namespace vog {
namespace {

// max(x, -x) is |x| as unsigned: -32768 stays 0x8000.
__m128i AbsSSE2(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

// Without a byte shuffle: the lanes go out one by one, by the set-bit table.
void PackSSE2(__m128i words, unsigned zeros, uint16_t* out) {
    alignas(16) uint16_t w[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(w), words);
    // zeros ^ 0xFF turns the zero-lane bits into kept-lane bits, whose set-bit positions name the
    // lanes copied out in order. All eight slots are written, but the caller advances only by the
    // kept count, so the next pack or the padding overwrites the rest.
    const uint16_t* lane = setbits::kByteBits.positions[zeros ^ 0xFF];
    for (unsigned i = 0; i < 8; ++i) out[i] = w[lane[i]];
}

bool WideSSE2(__m128i any) {
    // A lane shifted right by 7 is zero only below 128, so the mask is 0xFFFF only when every lane
    // is; a lane of 200 gives 1 and makes the block wide.
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_srli_epi16(any, 7), _mm_setzero_si128())) != 0xFFFF;
}

}  // namespace

void PrepareCountMultipliers(const int16_t* multipliers, CountMultipliers& out) {
    for (unsigned k = 0; k < 64; ++k) {
        // M is clamped at 0 and scaled by 4. Since M <= 32767, 4M < 131072 splits into its low 16
        // bits and a high bit kept as an all-ones mask, so mulhi(|c|, low) + (|c| & high) is
        // floor(4|c|M / 65536). For M = 20000: low 14464, high set, and |c| = 100 gives 22 + 100 =
        // 122.
        const uint32_t m4 = 4 * uint32_t(multipliers[k] < 0 ? 0 : multipliers[k]);
        out.low[k] = uint16_t(m4);
        out.high[k] = m4 >= 65536 ? 0xFFFF : 0;
    }
}

void MacroblockVisits_Base(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks, const int16_t* lumaMultipliers,
                           const int16_t* chromaMultipliers, unsigned level, MacroblockVisits& v) {
    uint16_t* word = v.word();
    unsigned count = 0;
    v.listed = 0;
    v.wide = 0;
    if (blocks > kVisitBlocks) blocks = kVisitBlocks;
    for (unsigned b = 0; b < blocks; ++b) {
        uint16_t q0[64];
        QuantiseBlockLevel0(mb + 64 * b, (chromaBlocks >> b) & 1 ? chromaMultipliers : lumaMultipliers, q0);
        const unsigned start = count;
        bool wide = false;
        v.last[b] = 0;
        // k starts at 1 because the DC is never a visit; a block with no AC visit keeps last 0.
        for (unsigned k = 1; k < 64; ++k) {
            const unsigned s = q0[k] >> level;
            if (s == 0) continue;
            wide = wide || s >= kVisitMagnitudes;
            v.last[b] = uint8_t(k);
            // The position 64 b + k takes the low nine bits and the magnitude sits above them; s =
            // 3 at block 2, k = 5 gives 3 << 9 | 133 = 1669.
            word[count++] = uint16_t(s << 9 | (64 * b + k));
        }
        if (wide) {
            count = start;
            v.wide |= uint32_t(1) << b;
        } else {
            ++v.listed;
        }
    }
    // Eight copies of the last word (0 for an empty list) follow the list and a zero precedes it,
    // as in the SIMD forms.
    for (unsigned i = 0; i < 8; ++i) word[count + i] = count == 0 ? 0 : word[count - 1];
    word[-1] = 0;
    v.count = count;
}

void MacroblockVisits_SSE2(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks, const CountMultipliers& luma,
                           const CountMultipliers& chroma, unsigned level, MacroblockVisits& v) {
    MacroblockVisitsOf<AbsSSE2, PackSSE2, WideSSE2, 64>(mb, blocks, chromaBlocks, luma, chroma, level, v);
}

void MacroblockVisitsLeadHigh_SSE2(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks,
                                   const CountMultipliers& luma, const CountMultipliers& chroma, unsigned level,
                                   MacroblockVisits& v) {
    MacroblockVisitsOf<AbsSSE2, PackSSE2, WideSSE2, 8>(mb, blocks, chromaBlocks, luma, chroma, level, v);
}

MacroblockVisitsKernel MacroblockVisitsFor(int simdLevel, bool highBeyondLead) {
    // The LeadHigh forms read the high halves at the first eight positions only, which is right
    // only when no later high lane is set.
    if (simdLevel >= 4) return highBeyondLead ? MacroblockVisits_SSE41 : MacroblockVisitsLeadHigh_SSE41;
    return highBeyondLead ? MacroblockVisits_SSE2 : MacroblockVisitsLeadHigh_SSE2;
}

}  // namespace vog
