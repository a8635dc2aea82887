#include "encoder/EncoderKernels.h"

#include <emmintrin.h>

#include "encoder/MBEntropyCoder.h"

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
    return _mm_or_si128(_mm_slli_epi16(hi, 2), _mm_srli_epi16(lo, 14));
}

// Bits 8j..8j+15 of a mask from the zero lanes of two registers.
inline uint64_t NonZeroBits16(__m128i zeroA, __m128i zeroB) {
    return uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(zeroA, zeroB))) ^ 0xFFFFu);
}

// Code book indexes of one level over the eight quantised registers `a`,
// with the signs of `negative` when kSign; the mask when kMask, else 0.
template <bool kSign, bool kMask = true>
inline uint64_t LevelIndexes(const __m128i* a, const __m128i* negative, unsigned level, __m128i maxMagnitude,
                             __m128i stride, uint16_t* index) {
    const __m128i zero = _mm_setzero_si128();
    // Position 0 (the DC) ends no run.
    const __m128i dc = _mm_cvtsi32_si128(0xFFFF);
    const __m128i shift = _mm_cvtsi32_si128(int(level));
    __m128i previous = zero;
    __m128i zeroPair[2];
    uint64_t mask = 1;
    for (unsigned j = 0; j < 8; ++j) {
        const __m128i s = _mm_srl_epi16(a[j], shift);
        // Unsigned minimum: s - max(s - m, 0).
        const __m128i v = _mm_sub_epi16(s, _mm_subs_epu16(s, maxMagnitude));
        __m128i z = _mm_cmpeq_epi16(s, zero);
        zeroPair[j & 1] = z;
        if (j == 0) z = _mm_andnot_si128(dc, z);
        const __m128i after = _mm_or_si128(_mm_slli_si128(z, 2), _mm_srli_si128(previous, 14));
        __m128i idx = _mm_add_epi16(v, _mm_and_si128(after, stride));
        if (kSign) idx = _mm_or_si128(_mm_add_epi16(idx, idx), _mm_srli_epi16(negative[j], 15));
        _mm_store_si128(reinterpret_cast<__m128i*>(index + 8 * j), idx);
        previous = z;
        if (kMask && (j & 1)) mask |= NonZeroBits16(zeroPair[0], zeroPair[1]) << (8 * (j - 1));
    }
    return kMask ? mask : 0;
}

// Level-0 magnitudes of the 64 coefficients, and their signs.
inline void QuantiseBlock(const int16_t* coefs, const int16_t* multipliers, __m128i* a, __m128i* negative) {
    for (unsigned j = 0; j < 8; ++j) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefs + 8 * j));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(multipliers + 8 * j));
        const __m128i sign = _mm_srai_epi16(c, 15);
        const __m128i abs = _mm_sub_epi16(_mm_xor_si128(c, sign), sign);
        a[j] = _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(abs, m), 2), _mm_srli_epi16(_mm_mullo_epi16(abs, m), 14));
        negative[j] = sign;
    }
}

}  // namespace

void CodeIndexes_Base(const int16_t* coefs, const int16_t* multipliers, const unsigned* levels, unsigned n,
                      unsigned maxMagnitude, unsigned stride, uint16_t (*index)[64], uint64_t* finestMask) {
    uint16_t q0[64];
    QuantiseBlockLevel0(coefs, multipliers, q0);
    for (unsigned i = 0; i < n; ++i) {
        const unsigned level = levels[i];
        uint64_t mask = 1;
        for (unsigned k = 1; k < 64; ++k) {
            const unsigned s = q0[k] >> level;
            const unsigned v = s < maxMagnitude ? s : maxMagnitude;
            const unsigned a = k >= 2 && (q0[k - 1] >> level) == 0 ? stride : 0;
            index[i][k] = uint16_t(v + a);
            if (s != 0) mask |= uint64_t(1) << k;
        }
        if (i == 0) *finestMask = mask;
    }
}

void CodeIndexes_SSE2(const int16_t* coefs, const int16_t* multipliers, const unsigned* levels, unsigned n,
                      unsigned maxMagnitude, unsigned stride, uint16_t (*index)[64], uint64_t* mask) {
    __m128i a[8], negative[8];
    QuantiseBlock(coefs, multipliers, a, negative);
    const __m128i maxv = _mm_set1_epi16(int16_t(maxMagnitude));
    const __m128i half = _mm_set1_epi16(int16_t(stride));
    *mask = LevelIndexes<false>(a, negative, levels[0], maxv, half, index[0]);
    for (unsigned i = 1; i < n; ++i) LevelIndexes<false, false>(a, negative, levels[i], maxv, half, index[i]);
}

void SignedCodeIndexes_Base(const int16_t* coefs, const int16_t* multipliers, unsigned level, unsigned maxMagnitude,
                            unsigned stride, uint16_t* index, uint64_t* mask) {
    uint16_t q0[64];
    QuantiseBlockLevel0(coefs, multipliers, q0);
    *mask = 1;
    for (unsigned k = 1; k < 64; ++k) {
        const unsigned s = q0[k] >> level;
        const unsigned v = s < maxMagnitude ? s : maxMagnitude;
        const unsigned a = k >= 2 && (q0[k - 1] >> level) == 0 ? stride : 0;
        index[k] = uint16_t(2 * (v + a) + (coefs[k] < 0 ? 1 : 0));
        if (s != 0) *mask |= uint64_t(1) << k;
    }
}

void SignedCodeIndexes_SSE2(const int16_t* coefs, const int16_t* multipliers, unsigned level, unsigned maxMagnitude,
                            unsigned stride, uint16_t* index, uint64_t* mask) {
    __m128i a[8], negative[8];
    QuantiseBlock(coefs, multipliers, a, negative);
    *mask = LevelIndexes<true>(a, negative, level, _mm_set1_epi16(int16_t(maxMagnitude)),
                               _mm_set1_epi16(int16_t(stride)), index);
}

CoderBlockKernels CoderBlockKernelsFor(int simdLevel) {
    if (simdLevel >= 4) return {CodeIndexes_SSE41, SignedCodeIndexes_SSE41, SignedCodeList_SSE41};
    return {CodeIndexes_SSE2, SignedCodeIndexes_SSE2, nullptr};
}

uint64_t NonZeroMask_Base(const uint16_t* q0, unsigned level) {
    uint64_t mask = 0;
    for (unsigned k = 0; k < 64; ++k)
        if ((q0[k] >> level) != 0) mask |= uint64_t(1) << k;
    return mask;
}

void QuantiseBlockMasks_SSE2(const int16_t* coefs, const int16_t* multipliers, uint16_t* q0, const unsigned* levels,
                             unsigned n, uint64_t* masks) {
    const __m128i zero = _mm_setzero_si128();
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
            masks[i] |= uint64_t(uint32_t(_mm_movemask_epi8(z)) ^ 0xFFFFu) << k;
        }
    }
}

unsigned FirstMinimumLevel_Base(const double* distortion, const uint16_t* costs, double lambda, unsigned highest) {
    double best = 0;
    unsigned chosen = 0;
    for (unsigned l = 0; l <= highest; ++l) {
        const double j = distortion[l] + lambda * double(costs[l]);
        if (l == 0 || j < best) {
            best = j;
            chosen = l;
        }
    }
    return chosen;
}

namespace {

// Per highest allowed level, lanes of -infinity (levels allowed) and
// +infinity (levels above it), for a max that drops the levels above.
struct LevelCeilings {
    double lanes[11][12];
};

constexpr LevelCeilings MakeLevelCeilings() {
    LevelCeilings t{};
    for (unsigned highest = 0; highest < 11; ++highest)
        for (unsigned l = 0; l < 12; ++l) t.lanes[highest][l] = l <= highest ? -__builtin_inf() : __builtin_inf();
    return t;
}

alignas(16) constexpr LevelCeilings kLevelCeilings = MakeLevelCeilings();

}  // namespace

namespace {

// The first minimum of distortion[l] + lambda x cost[l] over the 2V levels
// of c (costs as doubles, two per vector), levels above the ceiling's
// allowed ones dropped; the ceiling is applied from vector kFirstCapped on
// (the vectors before it hold allowed levels only).
template <unsigned V, unsigned kFirstCapped>
inline unsigned FirstMinimumOf(const double* distortion, const __m128d* c, double lambda, const double* ceiling) {
    const __m128d lam = _mm_set1_pd(lambda);
    __m128d j[V];
    for (unsigned i = 0; i < V; ++i) {
        j[i] = _mm_add_pd(_mm_loadu_pd(distortion + 2 * i), _mm_mul_pd(lam, c[i]));
        // Levels above `highest` never win: max with +infinity there, with -infinity elsewhere.
        if (i >= kFirstCapped) j[i] = _mm_max_pd(j[i], _mm_load_pd(ceiling + 2 * i));
    }
    // A tree of minima, not a chain: its depth is what the choice waits for.
    __m128d r[V];
    for (unsigned i = 0; i < V; ++i) r[i] = j[i];
    for (unsigned n = V; n > 1; n = (n + 1) / 2) {
        for (unsigned i = 0; i < n / 2; ++i) r[i] = _mm_min_pd(r[2 * i], r[2 * i + 1]);
        if (n % 2 != 0) r[n / 2] = r[n - 1];
    }
    const __m128d m = _mm_min_pd(r[0], _mm_shuffle_pd(r[0], r[0], 1));
    // The equal lanes narrowed to bytes (two per level) for one mask move per eight levels.
    __m128i equal[(V + 1) / 2];
    for (unsigned i = 0; i < V; i += 2) {
        const __m128i a = _mm_castpd_si128(_mm_cmpeq_pd(j[i], m));
        const __m128i b = i + 1 < V ? _mm_castpd_si128(_mm_cmpeq_pd(j[i + 1], m)) : _mm_setzero_si128();
        equal[i / 2] = _mm_packs_epi32(a, b);
    }
    unsigned bits = 0;
    for (unsigned i = 0; i < (V + 1) / 2; i += 2) {
        const __m128i high = i + 1 < (V + 1) / 2 ? equal[i + 1] : _mm_setzero_si128();
        bits |= unsigned(_mm_movemask_epi8(_mm_packs_epi16(equal[i], high))) << (8 * i);
    }
    // The lowest level holding the minimum, as a strict-less scan keeps it.
    return unsigned(__builtin_ctz(bits)) / 2;
}

}  // namespace

namespace {

// Inlined into the job sums: the lambda, ceiling and cost layout stay in registers across macroblocks.
inline __attribute__((always_inline)) unsigned FirstMinimumLevelAt(const double* distortion, const uint16_t* costs,
                                                                  double lambda, unsigned highest) {
    const __m128i zero = _mm_setzero_si128();
    const double* ceiling = kLevelCeilings.lanes[highest > 10 ? 10 : highest];
    // The second pass allows the levels next to the first choice only: for
    // macroblocks whose window starts at level 0, four levels cover it.
    if (highest < 4) {
        const __m128i c0to3 = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(costs)), zero);
        const __m128d c[2] = {_mm_cvtepi32_pd(c0to3),
                              _mm_cvtepi32_pd(_mm_shuffle_epi32(c0to3, _MM_SHUFFLE(3, 2, 3, 2)))};
        return FirstMinimumOf<2, 0>(distortion, c, lambda, ceiling);
    }
    const __m128i first8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(costs));
    const __m128i c0to3 = _mm_unpacklo_epi16(first8, zero);
    const __m128i c4to7 = _mm_unpackhi_epi16(first8, zero);
    // Costs 8..10 without reading past the eleventh.
    const __m128i c8to10 = _mm_unpacklo_epi16(
        _mm_insert_epi16(_mm_cvtsi32_si128(int(uint32_t(costs[8]) | uint32_t(costs[9]) << 16)), costs[10], 2), zero);
    const __m128d c[6] = {
        _mm_cvtepi32_pd(c0to3),
        _mm_cvtepi32_pd(_mm_shuffle_epi32(c0to3, _MM_SHUFFLE(3, 2, 3, 2))),
        _mm_cvtepi32_pd(c4to7),
        _mm_cvtepi32_pd(_mm_shuffle_epi32(c4to7, _MM_SHUFFLE(3, 2, 3, 2))),
        _mm_cvtepi32_pd(c8to10),
        _mm_cvtepi32_pd(_mm_shuffle_epi32(c8to10, _MM_SHUFFLE(3, 2, 3, 2))),
    };
    // Levels 0..3 are always allowed here; with all eleven only the twelfth lane is capped.
    return highest >= 10 ? FirstMinimumOf<6, 5>(distortion, c, lambda, ceiling)
                         : FirstMinimumOf<6, 2>(distortion, c, lambda, ceiling);
}

}  // namespace

unsigned FirstMinimumLevel_SSE2(const double* distortion, const uint16_t* costs, double lambda, unsigned highest) {
    return FirstMinimumLevelAt(distortion, costs, lambda, highest);
}

void SumFirstMinimumLevels_SSE2(const double* distortion, const uint32_t* distortionSums, const uint16_t* costs,
                                size_t count, double lambda, unsigned highest, uint32_t* bits,
                                unsigned long long* distortionTotal) {
    // One call per search step rather than per macroblock: the lambda and ceiling stay in registers.
    uint32_t b = 0;
    unsigned long long d = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t* c = costs + 11 * i;
        const unsigned l = FirstMinimumLevelAt(distortion, c, lambda, highest);
        b += c[l];
        d += distortionSums[l];
    }
    *bits = b;
    *distortionTotal = d;
}

unsigned FirstLowestCostLevel_SSE2(const uint16_t* costs, unsigned lowest, unsigned highest) {
    // Costs biased to signed for the signed minimum; levels outside the window
    // take the largest value and are masked out of the answer.
    const __m128i bias = _mm_set1_epi16(int16_t(0x8000));
    const __m128i c0to7 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(costs)), bias);
    const __m128i c8to10 = _mm_xor_si128(
        _mm_insert_epi16(_mm_cvtsi32_si128(int(uint32_t(costs[8]) | uint32_t(costs[9]) << 16)), costs[10], 2), bias);
    const __m128i lane0 = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i lane8 = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i below = _mm_set1_epi16(int16_t(lowest));
    const __m128i above = _mm_set1_epi16(int16_t(highest + 1));
    const __m128i allowed0 = _mm_andnot_si128(_mm_cmplt_epi16(lane0, below), _mm_cmplt_epi16(lane0, above));
    const __m128i allowed8 = _mm_andnot_si128(_mm_cmplt_epi16(lane8, below), _mm_cmplt_epi16(lane8, above));
    const __m128i top = _mm_set1_epi16(0x7FFF);
    const __m128i v0 = _mm_or_si128(_mm_and_si128(allowed0, c0to7), _mm_andnot_si128(allowed0, top));
    const __m128i v8 = _mm_or_si128(_mm_and_si128(allowed8, c8to10), _mm_andnot_si128(allowed8, top));
    __m128i m = _mm_min_epi16(v0, v8);
    m = _mm_min_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_min_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    m = _mm_min_epi16(m, _mm_shufflelo_epi16(_mm_shufflehi_epi16(m, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128i equal = _mm_packs_epi16(_mm_and_si128(_mm_cmpeq_epi16(v0, m), allowed0),
                                          _mm_and_si128(_mm_cmpeq_epi16(v8, m), allowed8));
    return unsigned(__builtin_ctz(unsigned(_mm_movemask_epi8(equal))));
}

}  // namespace vog
