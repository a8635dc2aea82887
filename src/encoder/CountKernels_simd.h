// The macroblock visit kernel's body, shared by its SSE2 and SSE4.1 forms,
// which differ in their absolute value and in how they pack the visits of
// eight lanes. Included by one SIMD unit each; everything here is internal
// so that no unit hands another a merged inline copy.
#ifndef VOG_ENCODER_COUNTKERNELSSIMD_H
#define VOG_ENCODER_COUNTKERNELSSIMD_H

#include <emmintrin.h>
#include <cstddef>
#include <cstring>

#include "encoder/CountKernels.h"
#include "encoder/KeptLanes.h"

namespace vog {
namespace {

// Position words 64 b + k of the eight blocks, to OR into the magnitudes.
struct VisitPositions {
    alignas(16) uint16_t word[kVisitBlocks][64];
    constexpr VisitPositions() : word() {
        for (unsigned b = 0; b < kVisitBlocks; ++b)
            for (unsigned k = 0; k < 64; ++k) word[b][k] = uint16_t(64 * b + k);
    }
};
constexpr VisitPositions kVisitPositions;

// Abs(x) gives |x| of eight signed 16-bit lanes as unsigned (-32768 gives
// 32768); Wide(any) whether a lane of `any` reaches 128. Pack(words, zeros,
// out) stores the lanes whose bits (one per lane) in zeros are clear, lowest
// first, and may write all eight slots of out. The high halves of the
// multipliers are taken at positions below kHighLanes only; without kShifted
// the level is 0.
template <__m128i (*Abs)(__m128i), void (*Pack)(__m128i, unsigned, uint16_t*), bool (*Wide)(__m128i), unsigned kHighLanes,
          bool kShifted>
inline void MacroblockVisitsAt(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks, const CountMultipliers& luma,
                               const CountMultipliers& chroma, unsigned level, MacroblockVisits& v) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i shift = _mm_cvtsi32_si128(int(level));
    const __m128i dcLane = _mm_cvtsi32_si128(0xFFFF);
    // Not v.word(): a member function is one shared symbol when not inlined.
    uint16_t* words = v.wordStore + 8;
    // A full-width count: no zero extension before each store address.
    size_t count = 0;
    unsigned listed = 0;
    uint32_t wide = 0;
    // One store of all eight: the caller's eight-byte read of them then
    // forwards from it instead of waiting for eight byte stores to drain.
    uint64_t last = 0;
    if (blocks > kVisitBlocks) blocks = kVisitBlocks;
    for (unsigned b = 0; b < blocks; ++b) {
        const int16_t* coefs = mb + 64 * b;
        const CountMultipliers& m = (chromaBlocks >> b) & 1 ? chroma : luma;
        const uint16_t* position = kVisitPositions.word[b];
        const size_t start = count;
        __m128i any = zero;  // OR of the AC magnitudes: bit 7 or above set when one reaches 128
        // Bit k: s[k] is 0. Read back from the list, the block's last visit
        // would wait for the shuffled stores just made.
        uint64_t zeroLanes = 0;
        for (unsigned j = 0; j < 64; j += 16) {
            __m128i s[2], word[2];
            for (unsigned h = 0; h < 2; ++h) {
                const unsigned at = j + 8 * h;
                const __m128i a = Abs(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coefs + at)));
                const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(m.low + at));
                // floor(4|c| M / 65536) without the 32-bit product (see CountMultipliers).
                __m128i q = _mm_mulhi_epu16(a, low);
                if (at < kHighLanes) {
                    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(m.high + at));
                    q = _mm_add_epi16(q, _mm_and_si128(a, high));
                }
                s[h] = kShifted ? _mm_srl_epi16(q, shift) : q;
                // The DC is no visit: its lane reads as zero.
                if (at == 0) s[h] = _mm_andnot_si128(dcLane, s[h]);
                // A wide block's words wrap; they are dropped below.
                word[h] = _mm_or_si128(_mm_slli_epi16(s[h], 9),
                                       _mm_load_si128(reinterpret_cast<const __m128i*>(position + at)));
                any = _mm_or_si128(any, s[h]);
            }
            // Packed by their zero lanes: no inversion of the mask. The signed
            // pack keeps a lane zero only where it was (large ones saturate), so
            // one byte compare serves sixteen lanes.
            const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_packs_epi16(s[0], s[1]), zero)));
            zeroLanes |= uint64_t(zeros) << j;
            Pack(word[0], zeros & 0xFF, words + count);
            count += kKeptLanes.count[zeros & 0xFF];
            Pack(word[1], zeros >> 8, words + count);
            count += kKeptLanes.count[zeros >> 8];
        }
        // The block's last position with s != 0 (a wide block's too).
        const uint64_t coded = ~zeroLanes;
        last |= uint64_t(coded == 0 ? 0 : 63 - __builtin_clzll(coded)) << (8 * b);
        const bool isWide = Wide(any);
        // A wide block's visits are dropped again (rare: no branch to mispredict on the common road).
        count = isWide ? start : count;
        listed += isWide ? 0 : 1;
        wide |= uint32_t(isWide) << b;
    }
    // Copies of the last visit pad the list: each is 0 positions after the one before it.
    const uint16_t padding = count == 0 ? 0 : words[count - 1];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words + count), _mm_set1_epi16(int16_t(padding)));
    words[-1] = 0;
    std::memcpy(v.last, &last, sizeof last);
    v.count = unsigned(count);
    v.listed = listed;
    v.wide = wide;
}

template <__m128i (*Abs)(__m128i), void (*Pack)(__m128i, unsigned, uint16_t*), bool (*Wide)(__m128i), unsigned kHighLanes>
inline void MacroblockVisitsOf(const int16_t* mb, unsigned blocks, uint32_t chromaBlocks, const CountMultipliers& luma,
                               const CountMultipliers& chroma, unsigned level, MacroblockVisits& v) {
    // The finest level (the usual one at high rates) skips a shift per eight coefficients.
    if (level == 0)
        MacroblockVisitsAt<Abs, Pack, Wide, kHighLanes, false>(mb, blocks, chromaBlocks, luma, chroma, level, v);
    else
        MacroblockVisitsAt<Abs, Pack, Wide, kHighLanes, true>(mb, blocks, chromaBlocks, luma, chroma, level, v);
}

}  // namespace
}  // namespace vog

#endif
