// Writers of the 16-bit YCbCr output families: 4:2:2 word lines in both
// component orders (Cb Y0 Cr Y1 for order 2, Y0 Cb Y1 Cr otherwise) from
// macroblock rows, 16-bit planar lines, 8-bit planes and semi-planar data,
// and 4:4:4 lines of three words a pixel. Every store is unaligned, and a
// line is written in whole 16-pixel groups within its pixels plus a
// pair-by-pair tail: nothing past the pixels asked for is touched.
#ifndef VOG_FORMATTER_YUV16WRITERS_SIMD_H
#define VOG_FORMATTER_YUV16WRITERS_SIMD_H

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

inline __m128i LoadU(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void StoreU(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// 16 pixels from their luma words (pixels 0-7, 8-15) and 8 Cb, 8 Cr words:
// 64 bytes.
inline void Store422Words16(uint8_t* d, __m128i y0, __m128i y1, __m128i cb, __m128i cr, bool order2) {
    const __m128i c0 = _mm_unpacklo_epi16(cb, cr), c1 = _mm_unpackhi_epi16(cb, cr);
    if (order2) {
        StoreU(d, _mm_unpacklo_epi16(c0, y0));
        StoreU(d + 16, _mm_unpackhi_epi16(c0, y0));
        StoreU(d + 32, _mm_unpacklo_epi16(c1, y1));
        StoreU(d + 48, _mm_unpackhi_epi16(c1, y1));
    } else {
        StoreU(d, _mm_unpacklo_epi16(y0, c0));
        StoreU(d + 16, _mm_unpackhi_epi16(y0, c0));
        StoreU(d + 32, _mm_unpacklo_epi16(y1, c1));
        StoreU(d + 48, _mm_unpackhi_epi16(y1, c1));
    }
}
inline void PutPair422Words(uint8_t* p, uint16_t y0, uint16_t y1, uint16_t cb, uint16_t cr, bool order2) {
    const uint16_t w[4] = {order2 ? cb : y0, order2 ? y0 : cb, order2 ? cr : y1, order2 ? y1 : cr};
    std::memcpy(p, w, sizeof w);
}

// 8 pixels of Y, Cb, Cr words as Y Cb Cr triples: 48 bytes.
inline void Store444Words8(uint8_t* d, __m128i y, __m128i cb, __m128i cr) {
    alignas(16) uint16_t a[3][8];
    _mm_store_si128(reinterpret_cast<__m128i*>(a[0]), y);
    _mm_store_si128(reinterpret_cast<__m128i*>(a[1]), cb);
    _mm_store_si128(reinterpret_cast<__m128i*>(a[2]), cr);
    uint16_t w[24];
    for (int i = 0; i < 8; ++i) w[3 * i] = a[0][i], w[3 * i + 1] = a[1][i], w[3 * i + 2] = a[2][i];
    std::memcpy(d, w, sizeof w);
}

// `pairs` pixel pairs of a line whose samples `src` gives: src.Group(p, ...)
// the words of pairs p..p+7, src.Pair(p, ...) those of pair p.
template <class Src>
inline void Line422Words(const Src& src, uint32_t pairs, bool order2, uint8_t* dst) {
    uint32_t p = 0;
    for (; p + 8 <= pairs; p += 8) {
        __m128i y0, y1, cb, cr;
        src.Group(p, &y0, &y1, &cb, &cr);
        Store422Words16(dst + 8 * p, y0, y1, cb, cr, order2);
    }
    for (; p < pairs; ++p) {
        uint16_t y0, y1, cb, cr;
        src.Pair(p, &y0, &y1, &cb, &cr);
        PutPair422Words(dst + 8 * p, y0, y1, cb, cr, order2);
    }
}

// 16-bit planar lines of 10-bit codes through the maps T / TS.
template <class W>
struct Planar10Src {
    const uint16_t *y, *cb, *cr;
    const W& w;
    void Group(uint32_t p, __m128i* y0, __m128i* y1, __m128i* b, __m128i* r) const {
        *y0 = w.T(LoadU(y + 2 * p), true), *y1 = w.T(LoadU(y + 2 * p + 8), true);
        *b = w.T(LoadU(cb + p), false), *r = w.T(LoadU(cr + p), false);
    }
    void Pair(uint32_t p, uint16_t* y0, uint16_t* y1, uint16_t* b, uint16_t* r) const {
        *y0 = w.TS(y[2 * p], true), *y1 = w.TS(y[2 * p + 1], true), *b = w.TS(cb[p], false), *r = w.TS(cr[p], false);
    }
};

// 16-bit Y, Cb, Cr of RGB-coded lines (one Cb and Cr a pair) through R / RS.
template <class W>
struct Rgb16Src {
    const uint16_t *y, *cb, *cr;
    const W& w;
    void Group(uint32_t p, __m128i* y0, __m128i* y1, __m128i* b, __m128i* r) const {
        *y0 = w.R(LoadU(y + 2 * p), true), *y1 = w.R(LoadU(y + 2 * p + 8), true);
        *b = w.R(LoadU(cb + p), false), *r = w.R(LoadU(cr + p), false);
    }
    void Pair(uint32_t p, uint16_t* y0, uint16_t* y1, uint16_t* b, uint16_t* r) const {
        *y0 = w.RS(y[2 * p], true), *y1 = w.RS(y[2 * p + 1], true), *b = w.RS(cb[p], false), *r = w.RS(cr[p], false);
    }
};

// 8-bit planes (luma, Cb, Cr) through E / ES.
template <class W>
struct Planar8Src {
    const uint8_t *y, *cb, *cr;
    const W& w;
    void Group(uint32_t p, __m128i* y0, __m128i* y1, __m128i* b, __m128i* r) const {
        const __m128i z = _mm_setzero_si128(), l = LoadU(y + 2 * p);
        *y0 = w.E(_mm_unpacklo_epi8(l, z), true), *y1 = w.E(_mm_unpackhi_epi8(l, z), true);
        *b = w.E(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + p)), z), false);
        *r = w.E(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + p)), z), false);
    }
    void Pair(uint32_t p, uint16_t* y0, uint16_t* y1, uint16_t* b, uint16_t* r) const {
        *y0 = w.ES(y[2 * p], true), *y1 = w.ES(y[2 * p + 1], true), *b = w.ES(cb[p], false), *r = w.ES(cr[p], false);
    }
};

// Semi-planar data: a luma line and a line of Cb Cr byte pairs.
template <class W>
struct SemiPlanar8Src {
    const uint8_t *y, *c;
    const W& w;
    void Group(uint32_t p, __m128i* y0, __m128i* y1, __m128i* b, __m128i* r) const {
        const __m128i z = _mm_setzero_si128(), l = LoadU(y + 2 * p), v = LoadU(c + 2 * p);
        *y0 = w.E(_mm_unpacklo_epi8(l, z), true), *y1 = w.E(_mm_unpackhi_epi8(l, z), true);
        *b = w.E(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), false), *r = w.E(_mm_srli_epi16(v, 8), false);
    }
    void Pair(uint32_t p, uint16_t* y0, uint16_t* y1, uint16_t* b, uint16_t* r) const {
        *y0 = w.ES(y[2 * p], true), *y1 = w.ES(y[2 * p + 1], true);
        *b = w.ES(c[2 * p], false), *r = w.ES(c[2 * p + 1], false);
    }
};

// One full-resolution line of a 4:2:2 macroblock row: whole macroblocks
// through V, the partial one pair by pair through S (`widthEntry`) or VS.
// `out` is the line start of macroblock 0; macroblock k lies 64 k bytes on.
template <class W>
void MBLine422Words(const RowLine& r, uint8_t* out, bool order2, bool widthEntry, const W& w) {
    const outwalk::Line& ln = *r.ln;
    const uint16_t *left = ln.left[0], *right = ln.right[0], *cbRow = ln.cb, *crRow = ln.cr;
    for (uint32_t k = 0; k < r.fullMBs; ++k) {
        const uint64_t off = uint64_t(k) * outwalk::kMB422Samples;
        Store422Words16(out + 64 * uint64_t(k), w.V(LoadU(left + off), true), w.V(LoadU(right + off), true),
                        w.V(LoadU(cbRow + off), false), w.V(LoadU(crRow + off), false), order2);
    }
    const uint64_t off = uint64_t(r.fullMBs) * outwalk::kMB422Samples;
    uint8_t* d = out + 64 * uint64_t(r.fullMBs);
    for (uint32_t p = 0; p < r.tailPairs && p < 8; ++p) {
        uint16_t y0, y1;
        LumaPair<8>(ln, off, p, &y0, &y1);
        const uint16_t cb = cbRow[off + p], cr = crRow[off + p];
        if (widthEntry)
            PutPair422Words(d + 8 * p, w.S(y0, true), w.S(y1, true), w.S(cb, false), w.S(cr, false), order2);
        else
            PutPair422Words(d + 8 * p, w.VS(y0, true), w.VS(y1, true), w.VS(cb, false), w.VS(cr, false), order2);
    }
}

// One full-resolution line of a 4:4:4 macroblock row (components Y, Cb, Cr
// in the R, G, B block places): whole macroblocks through V, then
// `tailPixels` pixels one by one through S (`widthEntry`) or VS.
template <class W>
void MBLine444Words(const RowLine& r, uint32_t tailPixels, uint8_t* out, bool widthEntry, const W& w) {
    const outwalk::Line& ln = *r.ln;
    for (uint32_t k = 0; k < r.fullMBs; ++k) {
        const uint64_t off = uint64_t(k) * outwalk::kMB444Samples;
        for (int h = 0; h < 2; ++h) {
            const uint16_t* const* c = h == 0 ? ln.left : ln.right;
            Store444Words8(out + 96 * uint64_t(k) + 48 * h, w.V(LoadU(c[0] + off), true),
                           w.V(LoadU(c[1] + off), false), w.V(LoadU(c[2] + off), false));
        }
    }
    const uint64_t off = uint64_t(r.fullMBs) * outwalk::kMB444Samples;
    uint8_t* d = out + 96 * uint64_t(r.fullMBs);
    for (uint32_t x = 0; x < tailPixels && x < 16; ++x) {
        const uint16_t* const* c = x < 8 ? ln.left : ln.right;
        uint16_t v[3];
        for (int i = 0; i < 3; ++i) {
            const uint16_t s = c[i][off + x % 8];
            v[i] = widthEntry ? w.S(s, i == 0) : w.VS(s, i == 0);
        }
        std::memcpy(d + 6 * x, v, sizeof v);
    }
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
