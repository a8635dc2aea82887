// Level-4 forms of the coder's block kernels: the absolute value, unsigned
// minimum and lane shift of SSSE3/SSE4.1 shorten the level-3 forms; the
// results are the same. A block goes through eight coefficients at a time,
// every level at once, so nothing waits in memory between the quantiser and
// the levels.
#include <smmintrin.h>

#include "encoder/EncoderKernels.h"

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

}  // namespace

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
