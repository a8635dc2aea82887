// Level-4 forms of the coder's block kernels: the absolute value, unsigned
// minimum and lane shift of SSSE3/SSE4.1 shorten the level-3 forms; the
// results are the same.
#include <smmintrin.h>

#include "encoder/EncoderKernels.h"

namespace vog {
namespace {

// Level-0 magnitudes of the 64 coefficients (see QuantiseBlockLevel0); the
// coefficients themselves are kept for their signs.
inline void QuantiseBlock41(const int16_t* coefs, const int16_t* multipliers, __m128i* a, __m128i* c) {
    __m128i abs[8];
    __m128i any = _mm_setzero_si128();
    for (unsigned j = 0; j < 8; ++j) {
        c[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefs + 8 * j));
        // |-32768| is 0x8000, read as unsigned.
        abs[j] = _mm_abs_epi16(c[j]);
        any = _mm_or_si128(any, abs[j]);
    }
    if (_mm_testz_si128(any, _mm_set1_epi16(int16_t(0xC000)))) {
        // Below 16384, 4|c| fits 16 bits: one high-half multiply gives (4|c| M) >> 16.
        for (unsigned j = 0; j < 8; ++j) {
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(multipliers + 8 * j));
            a[j] = _mm_mulhi_epu16(_mm_slli_epi16(abs[j], 2), m);
        }
        return;
    }
    for (unsigned j = 0; j < 8; ++j) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(multipliers + 8 * j));
        a[j] = _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(abs[j], m), 2),
                            _mm_srli_epi16(_mm_mullo_epi16(abs[j], m), 14));
    }
}

inline uint64_t NonZeroBits16(__m128i zeroA, __m128i zeroB) {
    return uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(zeroA, zeroB))) ^ 0xFFFFu);
}

// Code book indexes of one level over the eight quantised registers `a`,
// with the signs of the coefficients `c` when kSign; the mask when kMask, else 0.
template <bool kSign, bool kMask = true>
inline uint64_t LevelIndexes41(const __m128i* a, const __m128i* c, unsigned level, __m128i maxMagnitude,
                               __m128i stride, uint16_t* index) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i shift = _mm_cvtsi32_si128(int(level));
    // Position 0 (the DC) ends no run.
    const __m128i dc = _mm_cvtsi32_si128(0xFFFF);
    __m128i previous = zero;
    __m128i zeroPair[2];
    uint64_t mask = 1;
    for (unsigned j = 0; j < 8; ++j) {
        const __m128i s = _mm_srl_epi16(a[j], shift);
        __m128i z = _mm_cmpeq_epi16(s, zero);
        zeroPair[j & 1] = z;
        if (j == 0) z = _mm_andnot_si128(dc, z);
        const __m128i after = _mm_alignr_epi8(z, previous, 14);
        __m128i idx = _mm_add_epi16(_mm_min_epu16(s, maxMagnitude), _mm_and_si128(after, stride));
        if (kSign) idx = _mm_or_si128(_mm_add_epi16(idx, idx), _mm_srli_epi16(c[j], 15));
        _mm_store_si128(reinterpret_cast<__m128i*>(index + 8 * j), idx);
        previous = z;
        if (kMask && (j & 1)) mask |= NonZeroBits16(zeroPair[0], zeroPair[1]) << (8 * (j - 1));
    }
    return kMask ? mask : 0;
}

}  // namespace

void CodeIndexes_SSE41(const int16_t* coefs, const int16_t* multipliers, const unsigned* levels, unsigned n,
                       unsigned maxMagnitude, unsigned stride, uint16_t (*index)[64], uint64_t* mask) {
    __m128i a[8], c[8];
    QuantiseBlock41(coefs, multipliers, a, c);
    const __m128i maxv = _mm_set1_epi16(int16_t(maxMagnitude));
    const __m128i half = _mm_set1_epi16(int16_t(stride));
    *mask = LevelIndexes41<false>(a, c, levels[0], maxv, half, index[0]);
    for (unsigned i = 1; i < n; ++i) LevelIndexes41<false, false>(a, c, levels[i], maxv, half, index[i]);
}

void SignedCodeIndexes_SSE41(const int16_t* coefs, const int16_t* multipliers, unsigned level, unsigned maxMagnitude,
                             unsigned stride, uint16_t* index, uint64_t* mask) {
    __m128i a[8], c[8];
    QuantiseBlock41(coefs, multipliers, a, c);
    *mask = LevelIndexes41<true>(a, c, level, _mm_set1_epi16(int16_t(maxMagnitude)), _mm_set1_epi16(int16_t(stride)),
                                 index);
}

}  // namespace vog
