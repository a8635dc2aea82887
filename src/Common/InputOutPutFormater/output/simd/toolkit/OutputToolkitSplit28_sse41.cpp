// Level-4 kernels of the split 10-bit writer: the clamped code maps with the
// SSE4.1 unsigned minimum and maximum (the same codes as the SSE2 forms), and
// for the macroblock and RGB-coded lines a byte-shuffle writer.
#define VOG_OUTKIT_ISA sse41
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitSplit28_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_sse41.h"

namespace vog {
namespace outkit {

namespace {
// Top(v): the clamped 16-bit word whose top ten bits are V's code.
struct Codes14SSE41 {
    static __m128i Top(__m128i s) { return ClampU16V41(_mm_slli_epi16(s, 2), kBounds16Of10); }
    static __m128i V(__m128i s) { return _mm_srli_epi16(Top(s), 6); }
    static uint16_t S(uint16_t s) { return uint16_t(ClampU16(uint16_t(s << 2), kBounds16Of10) >> 6); }
};
struct Codes10SSE41 {
    static __m128i V(__m128i v) { return ClampU16V41(v, kBounds10); }
    static uint16_t S(uint16_t v) { return ClampU16(v, kBounds10); }
};
struct Codes16SSE41 {
    static __m128i Top(__m128i v) { return ClampU16V41(v, kBounds16Of10); }
    static __m128i V(__m128i v) { return _mm_srli_epi16(Top(v), 6); }
    static uint16_t S(uint16_t v) { return uint16_t(ClampU16(v, kBounds16Of10) >> 6); }
};

// StoreSplit28x16's bytes from words whose top ten bits are the codes: an
// image byte is a word's high byte, a plane field bits 6-7 of its low byte,
// so byte shuffles and one byte multiply-add replace the word shifts, packs
// and multiply-adds.
template <bool Order2>
inline void StoreSplit28Top16(uint8_t* image, uint8_t* plane, __m128i yLo, __m128i yHi, __m128i cb, __m128i cr) {
    const __m128i split = _mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10, 12, 14);  // high, low bytes
    const __m128i a = _mm_shuffle_epi8(yLo, split), b = _mm_shuffle_epi8(yHi, split);
    const __m128i c = _mm_shuffle_epi8(cb, split), d = _mm_shuffle_epi8(cr, split);
    const __m128i yHigh = _mm_unpacklo_epi64(a, b), yLow = _mm_unpackhi_epi64(a, b);
    const __m128i cHigh = _mm_unpacklo_epi8(c, d), cLow = _mm_unpackhi_epi8(c, d);  // Cb0 Cr0 Cb1 Cr1 ...
    const __m128i first = Order2 ? cHigh : yHigh, second = Order2 ? yHigh : cHigh;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(image), _mm_unpacklo_epi8(first, second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(image + 16), _mm_unpackhi_epi8(first, second));
    // Per pair: the 2-bit values of image bytes 0 and 2 at bits 0-1 of two
    // bytes, of bytes 1 and 3 at bits 2-3, then the second byte weighted 16.
    const __m128i firstLow = Order2 ? cLow : yLow, secondLow = Order2 ? yLow : cLow;
    const __m128i bits = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(firstLow, 6), _mm_set1_epi8(3)),
                                      _mm_and_si128(_mm_srli_epi16(secondLow, 4), _mm_set1_epi8(12)));
    const __m128i w = _mm_maddubs_epi16(bits, _mm_set1_epi16(1 | 16 << 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(plane), _mm_packus_epi16(w, w));
}

template <bool Order2>
void MBLineTop(const Split28MBLine& l) {
    using C = Codes14SSE41;
    uint8_t *const image = l.image, *const plane = l.plane;
    Split28FromMBWith<C>(l, [=](uint32_t k, __m128i y0, __m128i y1, __m128i cb, __m128i cr) {
        StoreSplit28Top16<Order2>(image + 32ull * k, plane + 8ull * k, C::Top(y0), C::Top(y1), C::Top(cb), C::Top(cr));
    });
}

template <bool Order2>
void RgbLineTop(const Split28RgbLine& l) {
    using C = Codes16SSE41;
    uint8_t *const image = l.image, *const plane = l.plane;
    Split28FromRgbWith<C>(l, [=](uint32_t m, __m128i y0, __m128i y1, __m128i cb, __m128i cr) {
        StoreSplit28Top16<Order2>(image + 32ull * m, plane + 8ull * m, C::Top(y0), C::Top(y1), C::Top(cb), C::Top(cr));
    });
}
}  // namespace

void Split28MBLine_SSE41(const Split28MBLine& l) { l.order2 ? MBLineTop<true>(l) : MBLineTop<false>(l); }
void Split28Line10_SSE41(const Split28Line& l) { Split28FromLine<Codes10SSE41>(l); }
void Split28RgbLine_SSE41(const Split28RgbLine& l) { l.order2 ? RgbLineTop<true>(l) : RgbLineTop<false>(l); }

}  // namespace outkit
}  // namespace vog
