// Fixed 3:2 reduction of an 8-bit line with two four-tap Q11 filters: each
// three input samples give one output weighted 498/1499/51 and one weighted
// 51/1499/498 (the second reaching one sample into the next period).
#include <emmintrin.h>

#include "resample/DraftPolyLine.h"

namespace vog {

namespace {

constexpr long kLumaSamples = 1440;
constexpr long kChromaSamples = 720;

// Samples s[3m - 1] .. s[3m + 6] in 16-bit lanes, taken every `stride`
// bytes; positions outside the line take its nearest end sample.
inline __m128i Window(const uint8_t* line, long n, long stride, long m) {
    const long first = 3 * m - 1;
    if (first >= 0 && first + 8 <= n) {
        if (stride == 1)
            return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + first)),
                                     _mm_setzero_si128());
        // Eight even bytes out of sixteen, all inside the 2n-byte line.
        return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 2 * first)),
                             _mm_set1_epi16(0x00FF));
    }
    alignas(16) int16_t s[8];
    for (long k = 0; k < 8; ++k) {
        const long i = first + k;
        s[k] = line[stride * (i < 0 ? 0 : i >= n ? n - 1 : i)];
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(s));
}

// Outputs 2m .. 2m + 3 (pairs m and m + 1), one per 32-bit lane.
inline __m128i TwoPairs(const uint8_t* line, long n, long stride, long m) {
    const __m128i taps = _mm_setr_epi16(0, 498, 1499, 51, 0, 51, 1499, 498);
    const __m128i w0 = Window(line, n, stride, m);
    const __m128i w1 = Window(line, n, stride, m + 1);
    // Row A meets s[3m - 1] .. s[3m + 2], row B s[3m] .. s[3m + 3].
    const __m128i p0 = _mm_madd_epi16(_mm_unpacklo_epi64(w0, _mm_srli_si128(w0, 2)), taps);
    const __m128i p1 = _mm_madd_epi16(_mm_unpacklo_epi64(w1, _mm_srli_si128(w1, 2)), taps);
    const __m128i x = _mm_unpacklo_epi32(p0, p1);  // A halves
    const __m128i y = _mm_unpackhi_epi32(p0, p1);  // B halves
    const __m128i a = _mm_add_epi32(x, _mm_srli_si128(x, 8));
    const __m128i b = _mm_add_epi32(y, _mm_srli_si128(y, 8));
    const __m128i sums = _mm_unpacklo_epi32(a, b);
    return _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(1024)), 11);
}

}  // namespace

int32_t COptiDraftPolyLine::PolyPhaseDownSampler_3To2_FourTap(int16_t* in, int16_t* out, long component,
                                                              const FILTERBANK*, DF_FilterType_t) {
    if (in == nullptr || out == nullptr) return kResampleBadArguments;
    const uint8_t* line = reinterpret_cast<const uint8_t*>(in);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out);
    const long stride = component == 1 ? 1 : 2;
    const long n = component == 1 ? kLumaSamples : kChromaSamples;
    const long pairs = n / 3;
    for (long m = 0; m < pairs; m += 8) {
        const __m128i lo = _mm_packs_epi32(TwoPairs(line, n, stride, m), TwoPairs(line, n, stride, m + 2));
        const __m128i hi = _mm_packs_epi32(TwoPairs(line, n, stride, m + 4), TwoPairs(line, n, stride, m + 6));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * m), _mm_packus_epi16(lo, hi));
    }
    return kResampleOk;
}

}  // namespace vog
