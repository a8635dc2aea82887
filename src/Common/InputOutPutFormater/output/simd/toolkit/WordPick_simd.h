// Every second or fourth word of a line of 16-bit samples, gathered with
// shuffles (any value survives, no saturation): the reduced-resolution
// lines of the 16-bit planar paths. Reads stay within step x count words.
#ifndef VOG_FORMATTER_WORDPICK_H
#define VOG_FORMATTER_WORDPICK_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

// Words 0, 2, 4, 6 of a, then of b.
inline __m128i EvenWords(__m128i a, __m128i b) {
    auto half = [](__m128i v) {
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
        return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
    };
    return _mm_unpacklo_epi64(half(a), half(b));
}

// out[i] = src[step x i] for i < count; step 2 or 4.
inline void PickWords(const uint16_t* src, uint32_t step, uint32_t count, uint16_t* out) {
    auto ld = [&](uint32_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at)); };
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint32_t x = step * i;
        const __m128i v = step == 2 ? EvenWords(ld(x), ld(x + 8))
                                    : EvenWords(EvenWords(ld(x), ld(x + 8)), EvenWords(ld(x + 16), ld(x + 24)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
    for (; i < count; ++i) out[i] = src[step * i];
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
