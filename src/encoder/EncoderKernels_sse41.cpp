// Level-4 forms of the coder's block kernels: the absolute value, unsigned
// minimum and lane shift of SSSE3/SSE4.1 shorten the level-3 forms; the
// results are the same. A block goes through eight coefficients at a time,
// every level at once, so nothing waits in memory between the quantiser and
// the levels. The writer's list packs each group's listed lanes with one
// byte shuffle from a table, so that no branch follows the coefficients.
#include <smmintrin.h>

#include "encoder/CountKernels.h"
#include "encoder/EncoderKernels.h"
#include "encoder/KeptLanes.h"

namespace vog {
namespace {

// Whether every |c| of the block is below 16384 (|-32768| is 0x8000 as unsigned).
inline bool SmallBlock(const int16_t* coefs) {
    __m128i any = _mm_setzero_si128();
    for (unsigned j = 0; j < 8; ++j)
        any = _mm_or_si128(any, _mm_abs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coefs + 8 * j))));
    return _mm_testz_si128(any, _mm_set1_epi16(int16_t(0xC000))) != 0;
}

// Level-0 magnitudes of eight coefficients (see QuantiseBlockLevel0).
template <bool kSmall>
inline __m128i Quantise8(__m128i c, const int16_t* multipliers) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(multipliers));
    const __m128i abs = _mm_abs_epi16(c);
    // Below 16384, 4|c| fits 16 bits: one high-half multiply gives (4|c| M) >> 16.
    if (kSmall) return _mm_mulhi_epu16(_mm_slli_epi16(abs, 2), m);
    return _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(abs, m), 2), _mm_srli_epi16(_mm_mullo_epi16(abs, m), 14));
}

inline uint64_t NonZeroBits16(__m128i zeroA, __m128i zeroB) {
    return uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(zeroA, zeroB))) ^ 0xFFFFu);
}

// Code book indexes of a block at N levels into out[i], with the signs when
// kSign; answers the first level's mask.
template <bool kSmall, bool kSign, unsigned N>
inline uint64_t BlockIndexes(const int16_t* coefs, const int16_t* multipliers, const unsigned* levels,
                             unsigned maxMagnitude, unsigned stride, uint16_t* const* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i maxv = _mm_set1_epi16(int16_t(maxMagnitude));
    const __m128i half = _mm_set1_epi16(int16_t(stride));
    // Position 0 (the DC) ends no run.
    const __m128i dc = _mm_cvtsi32_si128(0xFFFF);
    __m128i shift[N], previous[N];
    for (unsigned i = 0; i < N; ++i) {
        shift[i] = _mm_cvtsi32_si128(int(levels[i]));
        previous[i] = zero;
    }
    __m128i zeroEven = zero;
    uint64_t mask = 1;
    for (unsigned j = 0; j < 8; ++j) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefs + 8 * j));
        const __m128i a = Quantise8<kSmall>(c, multipliers + 8 * j);
        for (unsigned i = 0; i < N; ++i) {
            const __m128i s = _mm_srl_epi16(a, shift[i]);
            __m128i z = _mm_cmpeq_epi16(s, zero);
            if (i == 0) {
                if (j & 1)
                    mask |= NonZeroBits16(zeroEven, z) << (8 * (j - 1));
                else
                    zeroEven = z;
            }
            if (j == 0) z = _mm_andnot_si128(dc, z);
            const __m128i after = _mm_alignr_epi8(z, previous[i], 14);
            __m128i idx = _mm_add_epi16(_mm_min_epu16(s, maxv), _mm_and_si128(after, half));
            if (kSign) idx = _mm_or_si128(_mm_add_epi16(idx, idx), _mm_srli_epi16(c, 15));
            _mm_store_si128(reinterpret_cast<__m128i*>(out[i] + 8 * j), idx);
            previous[i] = z;
        }
    }
    return mask;
}

template <bool kSmall>
inline uint64_t CodeIndexesOf(const int16_t* coefs, const int16_t* multipliers, const unsigned* levels, unsigned n,
                              unsigned maxMagnitude, unsigned stride, uint16_t (*index)[64]) {
    uint16_t* const out[3] = {index[0], n > 1 ? index[1] : nullptr, n > 2 ? index[2] : nullptr};
    if (n >= 3) return BlockIndexes<kSmall, false, 3>(coefs, multipliers, levels, maxMagnitude, stride, out);
    if (n == 2) return BlockIndexes<kSmall, false, 2>(coefs, multipliers, levels, maxMagnitude, stride, out);
    return BlockIndexes<kSmall, false, 1>(coefs, multipliers, levels, maxMagnitude, stride, out);
}

// For each last position 0..63: per position, 0xFF past it, else 0; and
// the positions 0..63 as 16-bit lanes.
struct ListBounds {
    alignas(16) uint8_t beyond[64][64];
    alignas(16) uint16_t lanes[64];
    constexpr ListBounds() : beyond(), lanes() {
        for (unsigned last = 0; last < 64; ++last)
            for (unsigned k = 0; k < 64; ++k) beyond[last][k] = k > last ? 0xFF : 0;
        for (unsigned k = 0; k < 64; ++k) lanes[k] = uint16_t(k);
    }
};
constexpr ListBounds kListBounds;

// Signed code book indexes, without the after-run half, of group j (eight
// positions from 8 j), and which of them are zero.
template <bool kHighAll, bool kShift, unsigned j>
inline __m128i GroupIndexes(const int16_t* coefs, const CountMultipliers& m, __m128i shift, __m128i maxv,
                            __m128i& zero) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefs + 8 * j));
    const __m128i abs = _mm_abs_epi16(c);
    // floor(4|c| M / 65536) with 4M = low + 65536 high (see CountMultipliers).
    __m128i a = _mm_mulhi_epu16(abs, _mm_load_si128(reinterpret_cast<const __m128i*>(m.low + 8 * j)));
    if (kHighAll || j == 0)
        a = _mm_add_epi16(a, _mm_and_si128(abs, _mm_load_si128(reinterpret_cast<const __m128i*>(m.high + 8 * j))));
    const __m128i s = kShift ? _mm_srl_epi16(a, shift) : a;
    zero = _mm_cmpeq_epi16(s, _mm_setzero_si128());
    const __m128i v = _mm_min_epu16(s, maxv);
    return _mm_or_si128(_mm_add_epi16(v, v), _mm_srli_epi16(c, 15));
}

// Appends the lanes of group j that `drop` (a bit per lane) leaves.
template <unsigned j>
inline unsigned PackGroup(__m128i idx, unsigned drop, unsigned base, uint16_t* indexes, uint16_t* positions,
                          unsigned n) {
    const __m128i pack = _mm_load_si128(reinterpret_cast<const __m128i*>(kKeptLanes.shuffle[drop]));
    __m128i at = _mm_load_si128(reinterpret_cast<const __m128i*>(kListBounds.lanes + 8 * j));
    if (j == 0) at = _mm_insert_epi16(at, int(base), 0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(indexes + n), _mm_shuffle_epi8(idx, pack));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(positions + n), _mm_shuffle_epi8(at, pack));
    return n + kKeptLanes.count[drop];
}

// Two groups from 16 j2: one mask for both.
template <bool kHighAll, bool kShift, unsigned j2>
inline unsigned PackPair(const int16_t* coefs, const CountMultipliers& m, const uint8_t* beyond, __m128i shift,
                         __m128i maxv, unsigned base, uint16_t* indexes, uint16_t* positions, unsigned n) {
    __m128i z0, z1;
    __m128i i0 = GroupIndexes<kHighAll, kShift, 2 * j2>(coefs, m, shift, maxv, z0);
    const __m128i i1 = GroupIndexes<kHighAll, kShift, 2 * j2 + 1>(coefs, m, shift, maxv, z1);
    if (j2 == 0) {
        // The DC is always listed, with index 0.
        const __m128i dc = _mm_cvtsi32_si128(0xFFFF);
        z0 = _mm_andnot_si128(dc, z0);
        i0 = _mm_andnot_si128(dc, i0);
    }
    const __m128i drop = _mm_or_si128(_mm_packs_epi16(z0, z1),
                                      _mm_load_si128(reinterpret_cast<const __m128i*>(beyond + 16 * j2)));
    const unsigned d = unsigned(_mm_movemask_epi8(drop));
    n = PackGroup<2 * j2>(i0, d & 0xFF, base, indexes, positions, n);
    return PackGroup<2 * j2 + 1>(i1, d >> 8, base, indexes, positions, n);
}

template <bool kHighAll, bool kShift>
inline unsigned BlockList(const int16_t* coefs, unsigned last, const CountMultipliers& m, __m128i shift, __m128i maxv,
                          unsigned base, uint16_t* indexes, uint16_t* positions) {
    const uint8_t* beyond = kListBounds.beyond[last < 63 ? last : 63];
    unsigned n = PackPair<kHighAll, kShift, 0>(coefs, m, beyond, shift, maxv, base, indexes, positions, 0);
    // Pairs wholly past the block's last position list nothing: most blocks
    // end in their first three, so the branches pay for their mispredictions.
    // (Listing the second pair, or the second and third, without a branch
    // measured no faster on a photograph; all four, 17% slower.)
    if (last < 16) return n;
    n = PackPair<kHighAll, kShift, 1>(coefs, m, beyond, shift, maxv, base, indexes, positions, n);
    if (last < 32) return n;
    n = PackPair<kHighAll, kShift, 2>(coefs, m, beyond, shift, maxv, base, indexes, positions, n);
    if (last < 48) return n;
    return PackPair<kHighAll, kShift, 3>(coefs, m, beyond, shift, maxv, base, indexes, positions, n);
}

// kShift: the level is above 0 (at 0 the magnitudes need no shift).
template <bool kShift>
inline unsigned ListBlocks(const CodeListBlock* blocks, unsigned count, const CodeListParams& p, uint16_t* indexes,
                           uint16_t* positions) {
    const __m128i maxv = _mm_set1_epi16(int16_t(p.maxMagnitude));
    const __m128i shift = _mm_cvtsi32_si128(int(p.level));
    unsigned n = 0;
    for (unsigned i = 0; i < count; ++i) {
        // Copies: the stores below may alias anything, the block records too.
        const int16_t* const coefs = blocks[i].coefs;
        const unsigned last = blocks[i].last;
        const unsigned kind = blocks[i].kind != 0 ? 1 : 0;
        const CountMultipliers& m = *p.multipliers[kind];
        // Most weightings reach 4M >= 65536 in the first eight positions only.
        n += p.highBeyondLead[kind]
                 ? BlockList<true, kShift>(coefs, last, m, shift, maxv, 64 * i, indexes + n, positions + n)
                 : BlockList<false, kShift>(coefs, last, m, shift, maxv, 64 * i, indexes + n, positions + n);
    }
    return n;
}

}  // namespace

unsigned SignedCodeList_SSE41(const CodeListBlock* blocks, unsigned count, const CodeListParams& p,
                              uint16_t* indexes, uint16_t* positions) {
    return p.level != 0 ? ListBlocks<true>(blocks, count, p, indexes, positions)
                        : ListBlocks<false>(blocks, count, p, indexes, positions);
}

void CodeIndexes_SSE41(const int16_t* coefs, const int16_t* multipliers, const unsigned* levels, unsigned n,
                       unsigned maxMagnitude, unsigned stride, uint16_t (*index)[64], uint64_t* mask) {
    *mask = SmallBlock(coefs) ? CodeIndexesOf<true>(coefs, multipliers, levels, n, maxMagnitude, stride, index)
                              : CodeIndexesOf<false>(coefs, multipliers, levels, n, maxMagnitude, stride, index);
}

void SignedCodeIndexes_SSE41(const int16_t* coefs, const int16_t* multipliers, unsigned level, unsigned maxMagnitude,
                             unsigned stride, uint16_t* index, uint64_t* mask) {
    uint16_t* const out[1] = {index};
    *mask = SmallBlock(coefs) ? BlockIndexes<true, true, 1>(coefs, multipliers, &level, maxMagnitude, stride, out)
                              : BlockIndexes<false, true, 1>(coefs, multipliers, &level, maxMagnitude, stride, out);
}

}  // namespace vog
