// Vector helpers of the 4:2:2 input families whose samples are 16-bit
// words (or become words before they are separated): word pairs swapped
// between the two component orders, and 16 pixels' words separated into
// luma, Cb and Cr. Internal linkage, so the SSE4.1 units that include it
// never lend their copies to SSE2 callers.
#ifndef VOG_FORMATTER_OPTINPUTFORMATTERSIMD422_H
#define VOG_FORMATTER_OPTINPUTFORMATTERSIMD422_H

#include <emmintrin.h>

#include <cstdint>

namespace vog {
namespace optin {
namespace {

// Group422 lanes: luma of pixels 0-7, of pixels 8-15, Cb and Cr of the 8 pairs.
struct Group422 {
    __m128i yLeft, yRight, cb, cr;
};

// Even words of a and b in the first vector, odd words in the second.
inline void SplitEvenOdd(__m128i a, __m128i b, __m128i* even, __m128i* odd) {
    a = _mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 1, 2, 0));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 1, 2, 0));
    a = _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0));
    b = _mm_shufflelo_epi16(b, _MM_SHUFFLE(3, 1, 2, 0));
    b = _mm_shufflehi_epi16(b, _MM_SHUFFLE(3, 1, 2, 0));
    b = _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0));
    *even = _mm_unpacklo_epi64(a, b);
    *odd = _mm_unpackhi_epi64(a, b);
}

// Swaps the two words of every 32-bit lane (Cb Y0 Cr Y1 <-> Y0 Cb Y1 Cr).
inline __m128i SwapWordPairs(__m128i v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
}

// Four vectors of 16 pixels' words in the order Y0 Cb Y1 Cr.
inline Group422 Deinterleave(const __m128i w[4]) {
    Group422 g;
    __m128i c01, c23;
    SplitEvenOdd(w[0], w[1], &g.yLeft, &c01);
    SplitEvenOdd(w[2], w[3], &g.yRight, &c23);
    SplitEvenOdd(c01, c23, &g.cb, &g.cr);
    return g;
}

// Four vectors of 16 pixels' words separated and stored through the luma
// and chroma levels: lumas of pixels 0-7 and 8-15, then Cb and Cr.
template <class Levels>
inline void StoreLevelled(const __m128i w[4], const Levels& luma, const Levels& chroma, int16_t* const out[4]) {
    const Group422 s = Deinterleave(w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0]), luma.Apply(s.yLeft));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1]), luma.Apply(s.yRight));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2]), chroma.Apply(s.cb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[3]), chroma.Apply(s.cr));
}

}  // namespace
}  // namespace optin
}  // namespace vog

#endif
