// SSE2 engine of the quality resampler's 16-bit samplers. A kernel names its
// phases: each phase is a dot product of 8 or 16 taps with a window that
// starts `offset` samples into the period's stretch of the edge-extended
// line. Two periods are filtered per step and stored exactly, so nothing
// outside the output line is written; windows that would reach outside the
// input line are assembled from clamped copies, so nothing outside it is
// read either.
#ifndef VOG_RESAMPLE_POLYSIMD_H
#define VOG_RESAMPLE_POLYSIMD_H

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "resample/QualityPolyLine.h"

namespace vog {
namespace polysimd {

struct Phase {
    int offset;  // window start within the period, in samples
    int chunks;  // 8-tap groups: 1 or 2
};

// Kernel requirements: static constexpr int P (2 to 4), S, Pad, Reach (the
// largest offset + 8 x chunks); static constexpr Phase phase[P]; and
// alignas(16) static const int16_t taps[P][16].

template <class K>
inline __m128i PhaseProducts(const int16_t* w, int p) {
    const __m128i* t = reinterpret_cast<const __m128i*>(K::taps[p]);
    const int16_t* s = w + K::phase[p].offset;
    __m128i m = _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), _mm_load_si128(t));
    if (K::phase[p].chunks == 2)
        m = _mm_add_epi32(m, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8)),
                                            _mm_load_si128(t + 1)));
    return m;
}

// The P sums of one period, in 32-bit lanes 0 to P-1.
template <class K>
inline __m128i PeriodSums(const int16_t* w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m0 = PhaseProducts<K>(w, 0);
    const __m128i m1 = PhaseProducts<K>(w, 1);
    const __m128i m2 = K::P > 2 ? PhaseProducts<K>(w, 2) : zero;
    const __m128i m3 = K::P > 3 ? PhaseProducts<K>(w, 3 % K::P) : zero;
    const __m128i t0 = _mm_add_epi32(_mm_unpacklo_epi32(m0, m1), _mm_unpackhi_epi32(m0, m1));
    const __m128i t1 = _mm_add_epi32(_mm_unpacklo_epi32(m2, m3), _mm_unpackhi_epi32(m2, m3));
    return _mm_add_epi32(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1));
}

// acc / 8192 with halves away from zero, without branches.
inline __m128i RoundAway13(__m128i acc) {
    const __m128i sign = _mm_srai_epi32(acc, 31);
    const __m128i mag = _mm_sub_epi32(_mm_xor_si128(acc, sign), sign);
    const __m128i r = _mm_srli_epi32(_mm_add_epi32(mag, _mm_set1_epi32(4096)), 13);
    return _mm_sub_epi32(_mm_xor_si128(r, sign), sign);
}

inline __m128i Clamp16(__m128i v, int16_t lo, int16_t hi) {
    return _mm_min_epi16(_mm_max_epi16(v, _mm_set1_epi16(lo)), _mm_set1_epi16(hi));
}

// How a period's sums become output samples.
enum Mode {
    kUp16,     // 16-bit up path: 8-bit steps, 4 .. 1016
    kDown16,   // 16-bit down path: 8-bit steps, -508 .. 507
    kUp8,      // 8-bit general up: 1 .. 254
    kDown8,    // 8-bit general down: 0 .. 255
    kShift11,  // (acc + 1024) >> 11, 0 .. 255
    kShift10,  // (acc + 512) >> 10, 0 .. 255
    kShift9,   // (acc + 256) >> 9, 0 .. 255
};

template <int M>
inline __m128i Scale(__m128i acc) {
    constexpr int shift = M == kShift11 ? 11 : M == kShift10 ? 10 : 9;
    return _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(1 << (shift - 1))), shift);
}

// Two periods' sums to output samples: 8 lanes, P of each period.
template <int M>
inline __m128i Finish(__m128i a, __m128i b) {
    if (M == kShift11 || M == kShift10 || M == kShift9)
        return Clamp16(_mm_packs_epi32(Scale<M>(a), Scale<M>(b)), 0, 255);
    __m128i v = _mm_packs_epi32(RoundAway13(a), RoundAway13(b));
    if (M == kUp8) return _mm_add_epi16(Clamp16(v, -127, 126), _mm_set1_epi16(128));
    if (M == kDown8) return _mm_add_epi16(Clamp16(v, -128, 127), _mm_set1_epi16(128));
    v = _mm_slli_epi16(Clamp16(v, -128, 127), 2);
    if (M == kUp16) return _mm_add_epi16(Clamp16(v, -508, 504), _mm_set1_epi16(512));
    return Clamp16(v, -508, 507);
}

inline void Store32(int16_t* out, __m128i v) {
    const int32_t bits = _mm_cvtsi128_si32(v);
    std::memcpy(out, &bits, 4);
}

// Lanes 0..P-1 (period a) and 4..4+P-1 (period b) to 2P consecutive samples;
// with `both` false only period a's.
template <int P>
inline void Store(int16_t* out, __m128i v, bool both) {
    if (P == 4) {
        if (both) _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
        else _mm_storel_epi64(reinterpret_cast<__m128i*>(out), v);
    } else if (P == 3) {
        if (both) {
            const __m128i lo = _mm_and_si128(v, _mm_set_epi16(0, 0, 0, 0, 0, -1, -1, -1));
            const __m128i c = _mm_or_si128(lo, _mm_slli_si128(_mm_srli_si128(v, 8), 6));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), c);
            Store32(out + 4, _mm_srli_si128(c, 8));
        } else {
            Store32(out, v);
            out[2] = int16_t(_mm_extract_epi16(v, 2));
        }
    } else {
        if (both) _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0)));
        else Store32(out, v);
    }
}

// Quantises a line in place to multiples of 4 in [-508, 508], after taking
// `offset` away (saturating, so no sample wraps).
inline void QuantiseLine(int16_t* x, long n, int16_t offset) {
    const __m128i off = _mm_set1_epi16(offset);
    const __m128i zero = _mm_setzero_si128();
    const __m128i two = _mm_set1_epi16(2);
    const __m128i mask = _mm_set1_epi16(int16_t(~3));
    long i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i* p = reinterpret_cast<__m128i*>(x + i);
        __m128i v = Clamp16(_mm_subs_epi16(_mm_loadu_si128(p), off), -508, 507);
        const __m128i neg = _mm_cmplt_epi16(v, zero);
        const __m128i mag = _mm_sub_epi16(_mm_xor_si128(v, neg), neg);
        const __m128i q = _mm_and_si128(_mm_add_epi16(mag, two), mask);
        _mm_storeu_si128(p, _mm_sub_epi16(_mm_xor_si128(q, neg), neg));
    }
    for (; i < n; ++i) x[i] = int16_t(quality::QuantiseSample(int32_t(x[i]) - offset));
}

// Filters the n prepared samples of x into ceil(n / S) x P outputs.
template <class K, int M>
void Run(const int16_t* x, long n, int16_t* out) {
    static_assert(K::P >= 2 && K::P <= 4, "two to four phases");
    constexpr long kSpan = 2 * K::S + K::Reach;
    alignas(16) int16_t window[kSpan];
    const long periods = (n + K::S - 1) / K::S;
    for (long g = 0; g < periods; g += 2) {
        const long start = g * K::S - K::Pad;  // input index of the pair's first window sample
        const int16_t* w = x + start;
        if (start < 0 || start + K::S + K::Reach > n) {
            for (long k = 0; k < K::S + K::Reach; ++k) {
                const long i = start + k;
                window[k] = x[i < 0 ? 0 : i >= n ? n - 1 : i];
            }
            w = window;
        }
        const __m128i v = Finish<M>(PeriodSums<K>(w), PeriodSums<K>(w + K::S));
        Store<K::P>(out + g * K::P, v, g + 1 < periods);
    }
}

}  // namespace polysimd
}  // namespace vog

#endif
