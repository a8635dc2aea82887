// The Q14 YCbCr-to-RGB conversion of sixteen 4:2:2 pixels on the 16-bit
// scale, with its scalar twin, and the three forms its input arrives in:
// decoded macroblock rows (14-bit samples), 8-bit planes and planes of
// 10-bit words. Chroma is weighted once per sample into 32-bit terms; an
// odd pixel takes the floor of the mean of its neighbours' terms, and the
// last pair of a group is its own neighbour, so a group never reads chroma
// beyond itself. Results are saturated to 0..65535; the layouts' finalisers
// (RgbQ14Finalisers_simd.h) take it from there.
#ifndef VOG_FORMATTER_YCBCRTORGBQ14_SIMD_H
#define VOG_FORMATTER_YCBCRTORGBQ14_SIMD_H

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutkitIsa.h"
#ifndef VOG_OUTKIT_INLINE
#define VOG_OUTKIT_INLINE inline __attribute__((always_inline))
#endif

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

// Rec.709 / Rec.601 weights times 219/224 in Q14: Cr to R, Cb and Cr to G
// (subtracted), Cb to B.
struct Q14Weights {
    int16_t kR, kGb, kGr, kB;
};
constexpr Q14Weights kQ14Rec709{25226, 3001, 7499, 29724};
constexpr Q14Weights kQ14Rec601{22458, 5512, 11439, 28384};
inline const Q14Weights& Q14WeightsFor(bool rec601) { return rec601 ? kQ14Rec601 : kQ14Rec709; }

// One group of up to sixteen pixels in scalar form: luma on the 16-bit scale,
// chroma centred on 0, `pairs` pairs valid (8, 4 or 2).
struct YCbCr16Scalar {
    uint16_t y[16] = {};
    int16_t cb[8] = {}, cr[8] = {};
    unsigned pairs = 8;
};

// The scalar twin of YCbCrToRgbQ14: R, G, B of the group's 2 x pairs pixels.
inline void YCbCrToRgbQ14Scalar(const YCbCr16Scalar& in, const Q14Weights& k, uint16_t* r, uint16_t* g,
                                uint16_t* b) {
    int32_t tr[8], tg[8], tb[8];
    for (unsigned j = 0; j < in.pairs; ++j) {
        tr[j] = int32_t(in.cr[j]) * k.kR;
        tg[j] = int32_t(in.cb[j]) * k.kGb + int32_t(in.cr[j]) * k.kGr;
        tb[j] = int32_t(in.cb[j]) * k.kB;
    }
    auto sat = [](int32_t v) { return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v); };
    for (unsigned x = 0; x < 2 * in.pairs; ++x) {
        const unsigned j = x / 2;
        const unsigned n = (x & 1) != 0 && j + 1 < in.pairs ? j + 1 : j;
        // Arithmetic shifts: the means round towards minus infinity.
        const int32_t R = (tr[j] + tr[n]) >> 1, G = (tg[j] + tg[n]) >> 1, B = (tb[j] + tb[n]) >> 1;
        const int32_t L = int32_t(in.y[x]) * 16384 + 8192;
        r[x] = sat((L + R) >> 14);
        g[x] = sat((L - G) >> 14);
        b[x] = sat((L + B) >> 14);
    }
}

// Scalar input forms, one pixel pair each: decoded macroblock samples,
// 8-bit plane samples, 10-bit words, and words already on the 16-bit scale.
inline void PutMacroblockPairScalar(YCbCr16Scalar& s, unsigned j, uint16_t y0, uint16_t y1, uint16_t cb,
                                    uint16_t cr) {
    s.y[2 * j] = uint16_t(y0 << 2), s.y[2 * j + 1] = uint16_t(y1 << 2);
    s.cb[j] = int16_t(uint16_t(cb << 2) ^ 0x8000), s.cr[j] = int16_t(uint16_t(cr << 2) ^ 0x8000);
}
inline void PutPlanes8PairScalar(YCbCr16Scalar& s, unsigned j, uint8_t y0, uint8_t y1, uint8_t cb, uint8_t cr) {
    s.y[2 * j] = uint16_t(y0 << 8), s.y[2 * j + 1] = uint16_t(y1 << 8);
    s.cb[j] = int16_t(uint16_t(cb << 8) ^ 0x8000), s.cr[j] = int16_t(uint16_t(cr << 8) ^ 0x8000);
}
inline void PutWords10PairScalar(YCbCr16Scalar& s, unsigned j, uint16_t y0, uint16_t y1, uint16_t cb, uint16_t cr) {
    s.y[2 * j] = uint16_t(y0 << 6), s.y[2 * j + 1] = uint16_t(y1 << 6);
    s.cb[j] = int16_t(uint16_t(cb << 6) ^ 0x8000), s.cr[j] = int16_t(uint16_t(cr << 6) ^ 0x8000);
}

inline void PutScaled16PairScalar(YCbCr16Scalar& s, unsigned j, uint16_t y0, uint16_t y1, uint16_t cb, uint16_t cr) {
    s.y[2 * j] = y0, s.y[2 * j + 1] = y1;
    s.cb[j] = int16_t(uint16_t(cb ^ 0x8000)), s.cr[j] = int16_t(uint16_t(cr ^ 0x8000));
}

// The weights as vectors: R and B in every lane, G as (Cb, Cr) lane pairs.
struct Q14Vectors {
    __m128i r, g, b;
    explicit Q14Vectors(const Q14Weights& k)
        : r(_mm_set1_epi16(k.kR)),
          g(_mm_set1_epi32(int32_t(uint32_t(uint16_t(k.kGr)) << 16 | uint16_t(k.kGb)))),
          b(_mm_set1_epi16(k.kB)) {}
};

// A group: y0 pixels 0..7, y1 pixels 8..15 (16-bit scale), cb and cr the
// eight pairs (signed, centred). Groups of 8 or 4 pixels use the low lanes
// of y0 and repeat their last pair in the chroma lanes above it.
struct YCbCr16Group {
    __m128i y0, y1, cb, cr;
};
// R, G, B of pixels 0..7 and 8..15, unsigned 0..65535.
struct Rgb16 {
    __m128i r0, g0, b0, r1, g1, b1;
};

inline __m128i CentreChroma(__m128i c) { return _mm_xor_si128(c, _mm_set1_epi16(int16_t(0x8000))); }

// Decoded macroblock rows of N samples per block row (8 full, 4 half, 2
// quarter resolution): the two luma block rows and the chroma rows.
template <int N>
inline YCbCr16Group FromMacroblockRows(const uint16_t* yl, const uint16_t* yr, const uint16_t* cb, const uint16_t* cr) {
    auto ld8 = [](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto ld4 = [](const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    auto ld2 = [](const uint16_t* p) {
        int32_t v;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(v);
    };
    YCbCr16Group g;
    __m128i b, r;
    if (N == 8) {
        g.y0 = ld8(yl), g.y1 = ld8(yr), b = ld8(cb), r = ld8(cr);
    } else if (N == 4) {
        g.y0 = _mm_unpacklo_epi64(ld4(yl), ld4(yr)), g.y1 = _mm_setzero_si128();
        b = ld4(cb), r = ld4(cr);
        b = _mm_unpacklo_epi64(b, _mm_shufflelo_epi16(b, _MM_SHUFFLE(3, 3, 3, 3)));
        r = _mm_unpacklo_epi64(r, _mm_shufflelo_epi16(r, _MM_SHUFFLE(3, 3, 3, 3)));
    } else {
        g.y0 = _mm_unpacklo_epi32(ld2(yl), ld2(yr)), g.y1 = _mm_setzero_si128();
        b = _mm_shufflelo_epi16(ld2(cb), _MM_SHUFFLE(1, 1, 1, 0));
        r = _mm_shufflelo_epi16(ld2(cr), _MM_SHUFFLE(1, 1, 1, 0));
        b = _mm_unpacklo_epi64(b, _mm_shufflelo_epi16(b, _MM_SHUFFLE(1, 1, 1, 1)));
        r = _mm_unpacklo_epi64(r, _mm_shufflelo_epi16(r, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    g.y0 = _mm_slli_epi16(g.y0, 2), g.y1 = _mm_slli_epi16(g.y1, 2);
    g.cb = CentreChroma(_mm_slli_epi16(b, 2)), g.cr = CentreChroma(_mm_slli_epi16(r, 2));
    return g;
}

// Sixteen pixels of 8-bit planes: 16 luma bytes, 8 Cb and 8 Cr bytes.
inline YCbCr16Group FromPlanes8(const uint8_t* y, const uint8_t* cb, const uint8_t* cr) {
    const __m128i z = _mm_setzero_si128();
    const __m128i yy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    YCbCr16Group g;
    g.y0 = _mm_unpacklo_epi8(z, yy), g.y1 = _mm_unpackhi_epi8(z, yy);
    g.cb = CentreChroma(_mm_unpacklo_epi8(z, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb))));
    g.cr = CentreChroma(_mm_unpacklo_epi8(z, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr))));
    return g;
}

// Sixteen pixels of 10-bit words (bits 10..15 are dropped): 16 luma words,
// 8 Cb and 8 Cr words.
inline YCbCr16Group FromWords10(const uint16_t* y, const uint16_t* cb, const uint16_t* cr) {
    auto ld = [](const uint16_t* p) { return _mm_slli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 6); };
    YCbCr16Group g;
    g.y0 = ld(y), g.y1 = ld(y + 8);
    g.cb = CentreChroma(ld(cb)), g.cr = CentreChroma(ld(cr));
    return g;
}

// Sixteen pixels of words already on the 16-bit scale (built 4:2:0 lines).
inline YCbCr16Group FromScaled16(const uint16_t* y, const uint16_t* cb, const uint16_t* cr) {
    auto ld = [](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    YCbCr16Group g;
    g.y0 = ld(y), g.y1 = ld(y + 8);
    g.cb = CentreChroma(ld(cb)), g.cr = CentreChroma(ld(cr));
    return g;
}

namespace q14detail {
// Terms of pairs 0..3 (a) and 4..7 (b) per pixel: even pixels their pair's
// term, odd pixels the floor of the mean with the next pair (pair 7 alone).
inline void PixelTerms(__m128i a, __m128i b, __m128i t[4]) {
    const __m128i nextA = _mm_or_si128(_mm_srli_si128(a, 4), _mm_slli_si128(b, 12));
    const __m128i nextB = _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 3, 2, 1));
    const __m128i oddA = _mm_srai_epi32(_mm_add_epi32(a, nextA), 1);
    const __m128i oddB = _mm_srai_epi32(_mm_add_epi32(b, nextB), 1);
    t[0] = _mm_unpacklo_epi32(a, oddA), t[1] = _mm_unpackhi_epi32(a, oddA);
    t[2] = _mm_unpacklo_epi32(b, oddB), t[3] = _mm_unpackhi_epi32(b, oddB);
}
// (L + t) >> 14 of four pixels pairs of lanes, saturated and packed to
// eight unsigned words: biased to the signed range for the pack.
inline __m128i Finish(__m128i l0, __m128i l1, __m128i t0, __m128i t1, bool subtract) {
    __m128i a = subtract ? _mm_sub_epi32(l0, t0) : _mm_add_epi32(l0, t0);
    __m128i b = subtract ? _mm_sub_epi32(l1, t1) : _mm_add_epi32(l1, t1);
    const __m128i bias = _mm_set1_epi32(32768);
    a = _mm_sub_epi32(_mm_srai_epi32(a, 14), bias);
    b = _mm_sub_epi32(_mm_srai_epi32(b, 14), bias);
    return _mm_xor_si128(_mm_packs_epi32(a, b), _mm_set1_epi16(int16_t(0x8000)));
}
}  // namespace q14detail

inline Rgb16 YCbCrToRgbQ14(const YCbCr16Group& in, const Q14Vectors& k) {
    using namespace q14detail;
    const __m128i rl = _mm_mullo_epi16(in.cr, k.r), rh = _mm_mulhi_epi16(in.cr, k.r);
    const __m128i bl = _mm_mullo_epi16(in.cb, k.b), bh = _mm_mulhi_epi16(in.cb, k.b);
    __m128i tr[4], tg[4], tb[4];
    PixelTerms(_mm_unpacklo_epi16(rl, rh), _mm_unpackhi_epi16(rl, rh), tr);
    PixelTerms(_mm_unpacklo_epi16(bl, bh), _mm_unpackhi_epi16(bl, bh), tb);
    PixelTerms(_mm_madd_epi16(_mm_unpacklo_epi16(in.cb, in.cr), k.g),
               _mm_madd_epi16(_mm_unpackhi_epi16(in.cb, in.cr), k.g), tg);
    const __m128i z = _mm_setzero_si128(), round = _mm_set1_epi32(8192);
    __m128i l[4];
    l[0] = _mm_add_epi32(_mm_slli_epi32(_mm_unpacklo_epi16(in.y0, z), 14), round);
    l[1] = _mm_add_epi32(_mm_slli_epi32(_mm_unpackhi_epi16(in.y0, z), 14), round);
    l[2] = _mm_add_epi32(_mm_slli_epi32(_mm_unpacklo_epi16(in.y1, z), 14), round);
    l[3] = _mm_add_epi32(_mm_slli_epi32(_mm_unpackhi_epi16(in.y1, z), 14), round);
    Rgb16 o;
    o.r0 = Finish(l[0], l[1], tr[0], tr[1], false), o.r1 = Finish(l[2], l[3], tr[2], tr[3], false);
    o.g0 = Finish(l[0], l[1], tg[0], tg[1], true), o.g1 = Finish(l[2], l[3], tg[2], tg[3], true);
    o.b0 = Finish(l[0], l[1], tb[0], tb[1], false), o.b1 = Finish(l[2], l[3], tb[2], tb[3], false);
    return o;
}

// R, G and B of sixteen pixels as bytes, one vector each.
struct Rgb8 {
    __m128i r, g, b;
};

namespace q14detail {
// The chroma each pixel's terms are taken from, on the centred 16-bit
// scale, as pixels 0..7 (out[0]) and 8..15 (out[1]): an even pixel its
// pair's sample, an odd pixel the mean of its pair's and the next pair's
// (the last pair is its own neighbour). The samples are even, so the mean is
// exact and the mean of two 32-bit terms is the term of the mean: chroma is
// interpolated before the products, which then fill 16-bit lanes.
VOG_OUTKIT_INLINE void PixelChroma(__m128i c, __m128i out[2]) {
    const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
    const __m128i u = _mm_xor_si128(c, flip);
    const __m128i next = _mm_shufflehi_epi16(_mm_srli_si128(u, 2), _MM_SHUFFLE(2, 2, 1, 0));
    const __m128i odd = _mm_xor_si128(_mm_avg_epu16(u, next), flip);
    out[0] = _mm_unpacklo_epi16(c, odd), out[1] = _mm_unpackhi_epi16(c, odd);
}
// floor((e * k + 8192) / 65536) in 16 bits: the high part of the product,
// plus the carry of the rounding out of the low part (its top three bits set).
VOG_OUTKIT_INLINE __m128i TermHigh(__m128i e, __m128i k) {
    const __m128i carry = _mm_cmpeq_epi16(_mm_srai_epi16(_mm_mullo_epi16(e, k), 13), _mm_set1_epi32(-1));
    return _mm_sub_epi16(_mm_mulhi_epi16(e, k), carry);
}
// floor((8192 - (eb * kGb + er * kGr)) / 65536) of eight pixels, from the
// negated weights (-kGb, -kGr).
VOG_OUTKIT_INLINE __m128i TermHighG(__m128i eb, __m128i er, __m128i negK) {
    const __m128i bias = _mm_set1_epi32(8192);
    const __m128i a = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(eb, er), negK), bias), 16);
    const __m128i b = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(eb, er), negK), bias), 16);
    return _mm_packs_epi32(a, b);
}
// Bytes of sixteen pixels: (luma + 32 + term) >> 6, limited to 0..255.
VOG_OUTKIT_INLINE __m128i FinishBytes(const __m128i yb[2], __m128i t0, __m128i t1) {
    return _mm_packus_epi16(_mm_srai_epi16(_mm_add_epi16(yb[0], t0), 6), _mm_srai_epi16(_mm_add_epi16(yb[1], t1), 6));
}
}  // namespace q14detail

// The conversion with each component rounded to the nearest multiple of 256
// (halves up) and limited to 0..255, as bytes: the same values as
// YCbCrToRgbQ14 followed by that rounding, for luma on the 16-bit scale that
// is a multiple of 4 and even chroma (every input form but FromScaled16).
// The 16-bit value (y * 2^14 + 8192 + W) >> 14 rounded that way is
// (y / 4 + 32 + ((W + 8192) >> 16)) >> 6, each part fitting in 16 bits; W,
// the chroma term of 32 bits, is exact as the product of the pixel's
// interpolated chroma and its weight, so only its high part
// ((W + 8192) >> 16) is formed.
inline Rgb8 YCbCrToRgbQ14Bytes(const YCbCr16Group& in, const Q14Vectors& k) {
    using namespace q14detail;
    const __m128i negG = _mm_sub_epi16(_mm_setzero_si128(), k.g);
    __m128i cb[2], cr[2];
    PixelChroma(in.cb, cb);
    PixelChroma(in.cr, cr);
    const __m128i y32 = _mm_set1_epi16(32);
    const __m128i yb[2] = {_mm_add_epi16(_mm_srli_epi16(in.y0, 2), y32), _mm_add_epi16(_mm_srli_epi16(in.y1, 2), y32)};
    return Rgb8{FinishBytes(yb, TermHigh(cr[0], k.r), TermHigh(cr[1], k.r)),
                FinishBytes(yb, TermHighG(cb[0], cr[0], negG), TermHighG(cb[1], cr[1], negG)),
                FinishBytes(yb, TermHigh(cb[0], k.b), TermHigh(cb[1], k.b))};
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
