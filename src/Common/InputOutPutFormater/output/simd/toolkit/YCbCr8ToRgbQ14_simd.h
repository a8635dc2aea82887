// The Q14 YCbCr-to-RGB conversion of sixteen pixels of 8-bit samples, with
// the chroma terms formed in 32 bits: a centred chroma sample c - 128 times
// its coefficient, times the scale (256, or 257 for the 8-bit code times 257
// scale), so the sample 0 is exact where its scaled word would leave the
// signed 16-bit range. Odd pixels, rounding and saturation as
// YCbCrToRgbQ14 (the same finish).
#ifndef VOG_FORMATTER_YCBCR8TORGBQ14_SIMD_H
#define VOG_FORMATTER_YCBCR8TORGBQ14_SIMD_H

#include <emmintrin.h>

#include "Common/InputOutPutFormater/output/simd/toolkit/YCbCrToRgbQ14_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

// Sixteen luma bytes, eight Cb and eight Cr bytes (low half of each vector).
struct YCbCr8 {
    __m128i y, cb, cr;
};

template <bool Scale257>
inline __m128i ScaleTerms(__m128i t) {
    const __m128i s = _mm_slli_epi32(t, 8);
    return Scale257 ? _mm_add_epi32(s, t) : s;
}

template <bool Scale257>
inline Rgb16 YCbCr8ToRgbQ14(const YCbCr8& in, const Q14Vectors& k) {
    using namespace q14detail;
    const __m128i z = _mm_setzero_si128(), centre = _mm_set1_epi16(128);
    const __m128i cb = _mm_sub_epi16(_mm_unpacklo_epi8(in.cb, z), centre);
    const __m128i cr = _mm_sub_epi16(_mm_unpacklo_epi8(in.cr, z), centre);
    const __m128i rl = _mm_mullo_epi16(cr, k.r), rh = _mm_mulhi_epi16(cr, k.r);
    const __m128i bl = _mm_mullo_epi16(cb, k.b), bh = _mm_mulhi_epi16(cb, k.b);
    __m128i tr[4], tg[4], tb[4];
    PixelTerms(ScaleTerms<Scale257>(_mm_unpacklo_epi16(rl, rh)), ScaleTerms<Scale257>(_mm_unpackhi_epi16(rl, rh)), tr);
    PixelTerms(ScaleTerms<Scale257>(_mm_unpacklo_epi16(bl, bh)), ScaleTerms<Scale257>(_mm_unpackhi_epi16(bl, bh)), tb);
    PixelTerms(ScaleTerms<Scale257>(_mm_madd_epi16(_mm_unpacklo_epi16(cb, cr), k.g)),
               ScaleTerms<Scale257>(_mm_madd_epi16(_mm_unpackhi_epi16(cb, cr), k.g)), tg);
    __m128i y0 = _mm_unpacklo_epi8(z, in.y), y1 = _mm_unpackhi_epi8(z, in.y);
    if (Scale257) {
        y0 = _mm_or_si128(y0, _mm_unpacklo_epi8(in.y, z));
        y1 = _mm_or_si128(y1, _mm_unpackhi_epi8(in.y, z));
    }
    const __m128i round = _mm_set1_epi32(8192);
    __m128i l[4];
    l[0] = _mm_add_epi32(_mm_slli_epi32(_mm_unpacklo_epi16(y0, z), 14), round);
    l[1] = _mm_add_epi32(_mm_slli_epi32(_mm_unpackhi_epi16(y0, z), 14), round);
    l[2] = _mm_add_epi32(_mm_slli_epi32(_mm_unpacklo_epi16(y1, z), 14), round);
    l[3] = _mm_add_epi32(_mm_slli_epi32(_mm_unpackhi_epi16(y1, z), 14), round);
    Rgb16 o;
    o.r0 = Finish(l[0], l[1], tr[0], tr[1], false), o.r1 = Finish(l[2], l[3], tr[2], tr[3], false);
    o.g0 = Finish(l[0], l[1], tg[0], tg[1], true), o.g1 = Finish(l[2], l[3], tg[2], tg[3], true);
    o.b0 = Finish(l[0], l[1], tb[0], tb[1], false), o.b1 = Finish(l[2], l[3], tb[2], tb[3], false);
    return o;
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
