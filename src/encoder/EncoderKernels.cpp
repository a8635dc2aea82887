/*
 * Scalar and SSE2 forms of two kernels: level-0 quantisation of a block with its non-zero masks at
 * several levels, and the rate controller's choice of the first level with the least distortion
 * plus lambda times cost. The SSE2 forms perform the same operations in the same order as the
 * scalar ones, so ties resolve to the same level.
 */
#include "encoder/EncoderKernels.h"

#include <emmintrin.h>

namespace vog {

namespace {

// Level-0 magnitudes of 8 coefficients.
__m128i Quantise8(const int16_t* coefs, const int16_t* multipliers) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefs));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(multipliers));
    // |c| as unsigned 16 bits: -32768 gives 32768.
    const __m128i sign = _mm_srai_epi16(c, 15);
    const __m128i a = _mm_sub_epi16(_mm_xor_si128(c, sign), sign);
    // The 32-bit product split in halves; >> 14 fits 16 bits (at most 65534).
    const __m128i lo = _mm_mullo_epi16(a, m);
    const __m128i hi = _mm_mulhi_epu16(a, m);
    // hi << 2 moves product bits 16..29 to bits 2..15 and lo >> 14 supplies bits 14..15, giving
    // floor(|c| M / 16384). For |c| = 1000, M = 20000: hi 305, lo 11520, result 1220.
    return _mm_or_si128(_mm_slli_epi16(hi, 2), _mm_srli_epi16(lo, 14));
}

}  // namespace

uint64_t NonZeroMask_Base(const uint16_t* q0, unsigned level) {
    uint64_t mask = 0;
    for (unsigned k = 0; k < 64; ++k)
        if ((q0[k] >> level) != 0) mask |= uint64_t(1) << k;
    return mask;
}

void QuantiseBlockMasks_SSE2(const int16_t* coefs, const int16_t* multipliers, uint16_t* q0, const unsigned* levels,
                             unsigned n, uint64_t* masks) {
    const __m128i zero = _mm_setzero_si128();
    // Each mask is an OR over the four 16-coefficient groups, so it must start at zero.
    for (unsigned i = 0; i < n; ++i) masks[i] = 0;
    for (unsigned k = 0; k < 64; k += 16) {
        const __m128i a = Quantise8(coefs + k, multipliers + k);
        const __m128i b = Quantise8(coefs + k + 8, multipliers + k + 8);
        _mm_store_si128(reinterpret_cast<__m128i*>(q0 + k), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(q0 + k + 8), b);
        for (unsigned i = 0; i < n; ++i) {
            const __m128i shift = _mm_cvtsi32_si128(int(levels[i]));
            // All-ones or zero lanes stay so through the signed saturating pack.
            const __m128i z = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_srl_epi16(a, shift), zero),
                                              _mm_cmpeq_epi16(_mm_srl_epi16(b, shift), zero));
            // The mask move gives one bit per zero lane; the XOR turns these into the non-zero
            // bits of coefficients k..k+15.
            masks[i] |= uint64_t(uint32_t(_mm_movemask_epi8(z)) ^ 0xFFFFu) << k;
        }
    }
}

unsigned FirstMinimumLevel_Base(const double* distortion, const uint16_t* costs, double lambda, unsigned highest) {
    double best = 0;
    unsigned chosen = 0;
    for (unsigned l = 0; l <= highest; ++l) {
        const double j = distortion[l] + lambda * double(costs[l]);
        // Strict less keeps the earliest level on ties: values 5, 3, 3 choose level 1.
        if (l == 0 || j < best) {
            best = j;
            chosen = l;
        }
    }
    return chosen;
}

unsigned FirstMinimumLevel_SSE2(const double* distortion, const uint16_t* costs, double lambda, unsigned highest) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(costs));
    const __m128i c0to3 = _mm_unpacklo_epi16(first8, zero);
    const __m128i c4to7 = _mm_unpackhi_epi16(first8, zero);
    // Each vector holds two levels, the even one in the low lane. c[1] takes levels 2 and 3 by
    // moving the upper 32-bit lanes down. c[5] pairs level 10 with a zero twelfth lane, which
    // highest <= 10 always masks out.
    const __m128d c[6] = {
        _mm_cvtepi32_pd(c0to3),
        _mm_cvtepi32_pd(_mm_shuffle_epi32(c0to3, _MM_SHUFFLE(3, 2, 3, 2))),
        _mm_cvtepi32_pd(c4to7),
        _mm_cvtepi32_pd(_mm_shuffle_epi32(c4to7, _MM_SHUFFLE(3, 2, 3, 2))),
        _mm_set_pd(double(costs[9]), double(costs[8])),
        _mm_set_pd(0.0, double(costs[10])),
    };
    const __m128d lam = _mm_set1_pd(lambda);
    const __m128d top = _mm_set1_pd(double(highest));
    const __m128d infinity = _mm_set1_pd(__builtin_inf());
    __m128d j[6];
    for (int i = 0; i < 6; ++i) {
        // The product comes first and then the sum, as in the scalar form, so equal values compare
        // equal in both forms; this reads distortion[0..11].
        const __m128d value = _mm_add_pd(_mm_loadu_pd(distortion + 2 * i), _mm_mul_pd(lam, c[i]));
        // Levels above `highest` never win.
        const __m128d allowed = _mm_cmple_pd(_mm_set_pd(2 * i + 1, 2 * i), top);
        j[i] = _mm_or_pd(_mm_and_pd(allowed, value), _mm_andnot_pd(allowed, infinity));
    }
    __m128d m = _mm_min_pd(_mm_min_pd(_mm_min_pd(j[0], j[1]), _mm_min_pd(j[2], j[3])), _mm_min_pd(j[4], j[5]));
    m = _mm_min_pd(m, _mm_shuffle_pd(m, m, 1));
    unsigned equal = 0;
    // Bit 2 i + lane marks a level equal to the minimum; ties at levels 2 and 5 give ctz 2.
    for (int i = 0; i < 6; ++i) equal |= unsigned(_mm_movemask_pd(_mm_cmpeq_pd(j[i], m))) << (2 * i);
    // The lowest level holding the minimum, as a strict-less scan keeps it.
    return unsigned(__builtin_ctz(equal));
}

}  // namespace vog
