// The split 10-bit writer of the SIMD output toolkit: 10-bit codes in the
// client's 4:2:2 order become an image of their upper 8 bits and a plane of
// their low 2 bits (one byte per four image bytes, the first sample in the
// lowest bits). Code maps for decoded samples, 10-bit planar words and
// 16-bit codes, with the SSE4.1 forms of the clamped maps declared here and
// defined in OutputToolkitSplit28_sse41.cpp. Colour arithmetic from
// OutputToolkitColor_simd.h.
#ifndef VOG_FORMATTER_OUTPUTTOOLKITSPLIT28_H
#define VOG_FORMATTER_OUTPUTTOOLKITSPLIT28_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitColor_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"

namespace vog {
namespace outkit {

// One line of a 4:2:2 macroblock row at full resolution, as the split
// writer takes it: the block rows of macroblock 0 (the others follow every
// kMB422Samples), the whole macroblocks and the pairs of the last one.
struct Split28MBLine {
    const uint16_t* left = nullptr;
    const uint16_t* right = nullptr;
    const uint16_t* cb = nullptr;
    const uint16_t* cr = nullptr;
    uint32_t fullMBs = 0, tailPairs = 0;
    uint8_t* image = nullptr;
    uint8_t* plane = nullptr;
    bool order2 = false;
};

// `pairs` pixel pairs of 16-bit lines into the two planes.
struct Split28Line {
    const uint16_t* y = nullptr;
    const uint16_t* cb = nullptr;
    const uint16_t* cr = nullptr;
    uint32_t pairs = 0;
    uint8_t* image = nullptr;
    uint8_t* plane = nullptr;
    bool order2 = false;
};

// One line of an RGB-coded (4:4:4) macroblock row at full resolution: R, G
// and B block rows of macroblock 0 (the others every kMB444Samples).
struct Split28RgbLine {
    const uint16_t* left[3] = {nullptr, nullptr, nullptr};
    const uint16_t* right[3] = {nullptr, nullptr, nullptr};
    uint32_t fullMBs = 0, tailPairs = 0;
    uint32_t matrixSelector = 0;  // nonzero: Rec.601 rows, else Rec.709
    uint8_t* image = nullptr;
    uint8_t* plane = nullptr;
    bool order2 = false;
};

// Level-4 kernels: the clamped maps with the SSE4.1 unsigned minimum and maximum.
void Split28MBLine_SSE41(const Split28MBLine& l);  // decoded samples, codes 4..1016
void Split28Line10_SSE41(const Split28Line& l);    // 10-bit words, 4..1016
void Split28RgbLine_SSE41(const Split28RgbLine& l);

inline namespace VOG_OUTKIT_ISA {

// ---- code maps: V on eight lanes, S its scalar twin; both give 0..1023 ----

// Decoded sample s: t = 4s (16-bit), code t >> 6; clamped t within
// 256..65024 (codes 4..1016).
struct Codes14None {
    static __m128i V(__m128i s) { return _mm_srli_epi16(_mm_slli_epi16(s, 2), 6); }
    static uint16_t S(uint16_t s) { return uint16_t(uint16_t(s << 2) >> 6); }
};
struct Codes14SSE2 {
    static __m128i V(__m128i s) { return _mm_srli_epi16(ClampU16V(_mm_slli_epi16(s, 2), kBounds16Of10), 6); }
    static uint16_t S(uint16_t s) { return uint16_t(ClampU16(uint16_t(s << 2), kBounds16Of10) >> 6); }
};
// 10-bit planar word: bits 0..9, or the word clamped to 4..1016.
struct Codes10None {
    static __m128i V(__m128i v) { return _mm_and_si128(v, _mm_set1_epi16(0x3FF)); }
    static uint16_t S(uint16_t v) { return uint16_t(v & 0x3FF); }
};
struct Codes10SSE2 {
    static __m128i V(__m128i v) { return ClampU16V(v, kBounds10); }
    static uint16_t S(uint16_t v) { return ClampU16(v, kBounds10); }
};
// 16-bit code (10 significant bits at the top): >> 6, after the clamp.
struct Codes16None {
    static __m128i V(__m128i v) { return _mm_srli_epi16(v, 6); }
    static uint16_t S(uint16_t v) { return uint16_t(v >> 6); }
};
struct Codes16SSE2 {
    static __m128i V(__m128i v) { return _mm_srli_epi16(ClampU16V(v, kBounds16Of10), 6); }
    static uint16_t S(uint16_t v) { return uint16_t(ClampU16(v, kBounds16Of10) >> 6); }
};

// ---- writers -------------------------------------------------------------------

// One pixel pair of 10-bit codes: four image bytes and one plane byte.
inline void PutSplit28Pair(uint8_t* image, uint8_t* plane, uint32_t y0, uint32_t y1, uint32_t cb, uint32_t cr,
                           bool order2) {
    const uint32_t v[4] = {order2 ? cb : y0, order2 ? y0 : cb, order2 ? cr : y1, order2 ? y1 : cr};
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        image[i] = uint8_t(v[i] >> 2);
        bits |= (v[i] & 3u) << (2 * i);
    }
    *plane = uint8_t(bits);
}

// Sixteen pixels of 10-bit codes (luma 0-7 and 8-15, chroma pairs 0-7 in
// 16-bit lanes): 32 image bytes and 8 plane bytes, at any alignment.
inline void StoreSplit28x16(uint8_t* image, uint8_t* plane, __m128i yLo, __m128i yHi, __m128i cb, __m128i cr,
                            bool order2) {
    const __m128i c0 = _mm_unpacklo_epi16(cb, cr), c1 = _mm_unpackhi_epi16(cb, cr);
    __m128i v[4];
    if (order2) {
        v[0] = _mm_unpacklo_epi16(c0, yLo), v[1] = _mm_unpackhi_epi16(c0, yLo);
        v[2] = _mm_unpacklo_epi16(c1, yHi), v[3] = _mm_unpackhi_epi16(c1, yHi);
    } else {
        v[0] = _mm_unpacklo_epi16(yLo, c0), v[1] = _mm_unpackhi_epi16(yLo, c0);
        v[2] = _mm_unpacklo_epi16(yHi, c1), v[3] = _mm_unpackhi_epi16(yHi, c1);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(image),
                     _mm_packus_epi16(_mm_srli_epi16(v[0], 2), _mm_srli_epi16(v[1], 2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(image + 16),
                     _mm_packus_epi16(_mm_srli_epi16(v[2], 2), _mm_srli_epi16(v[3], 2)));
    // Low bits: two samples to a nibble, two nibbles to a byte, by
    // multiply-adds of the 2-bit values.
    const __m128i three = _mm_set1_epi16(3);
    const __m128i k14 = _mm_set1_epi32(1 | 4 << 16), k116 = _mm_set1_epi32(1 | 16 << 16);
    __m128i n[4];
    for (int i = 0; i < 4; ++i) n[i] = _mm_madd_epi16(_mm_and_si128(v[i], three), k14);
    const __m128i b01 = _mm_madd_epi16(_mm_packs_epi32(n[0], n[1]), k116);
    const __m128i b23 = _mm_madd_epi16(_mm_packs_epi32(n[2], n[3]), k116);
    const __m128i w = _mm_packs_epi32(b01, b23);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(plane), _mm_packus_epi16(w, w));
}

// A macroblock-row line of decoded samples: group(k, y0, y1, cb, cr) with the
// raw sample vectors of every whole macroblock k, then the last one's pairs
// one by one through Codes.
template <class Codes, class Group>
void Split28FromMBWith(const Split28MBLine& l, Group group) {
    // Local copies: the byte stores could alias l, which would be read again
    // after every group.
    const uint16_t *left = l.left, *right = l.right, *cb = l.cb, *cr = l.cr;
    const uint32_t fullMBs = l.fullMBs;
    for (uint32_t k = 0; k < fullMBs; ++k) {
        const uint64_t off = uint64_t(k) * outwalk::kMB422Samples;
        auto ld = [&](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + off)); };
        group(k, ld(left), ld(right), ld(cb), ld(cr));
    }
    const uint64_t off = uint64_t(l.fullMBs) * outwalk::kMB422Samples;
    for (uint32_t p = 0; p < l.tailPairs && p < 8; ++p) {
        const uint16_t* y = p < 4 ? l.left + off + 2 * p : l.right + off + 2 * p - 8;
        PutSplit28Pair(l.image + 32ull * l.fullMBs + 4 * p, l.plane + 8ull * l.fullMBs + p, Codes::S(y[0]),
                       Codes::S(y[1]), Codes::S(l.cb[off + p]), Codes::S(l.cr[off + p]), l.order2);
    }
}

// The same line with whole macroblocks through StoreSplit28x16.
template <class Codes>
void Split28FromMB(const Split28MBLine& l) {
    Split28FromMBWith<Codes>(l, [&](uint32_t k, __m128i y0, __m128i y1, __m128i cb, __m128i cr) {
        StoreSplit28x16(l.image + 32ull * k, l.plane + 8ull * k, Codes::V(y0), Codes::V(y1), Codes::V(cb),
                        Codes::V(cr), l.order2);
    });
}

// A line of 16-bit planar words: groups of sixteen pixels within the line,
// then the remaining pairs one by one (nothing is read or written past it).
template <class Codes>
void Split28FromLine(const Split28Line& l) {
    uint32_t p = 0;
    for (; p + 8 <= l.pairs; p += 8) {
        auto ld = [](const uint16_t* q) { return Codes::V(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))); };
        StoreSplit28x16(l.image + 4ull * p, l.plane + p, ld(l.y + 2 * p), ld(l.y + 2 * p + 8), ld(l.cb + p),
                        ld(l.cr + p), l.order2);
    }
    for (; p < l.pairs; ++p)
        PutSplit28Pair(l.image + 4ull * p, l.plane + p, Codes::S(l.y[2 * p]), Codes::S(l.y[2 * p + 1]),
                       Codes::S(l.cb[p]), Codes::S(l.cr[p]), l.order2);
}

// A line of RGB-coded macroblocks as 4:2:2 16-bit codes, Y of every pixel and
// the chroma of each pair from its first pixel: group(m, y0, y1, cb, cr) for
// every whole macroblock m, then pair(p, a, b) for the pairs of the partial one.
template <class Group, class Pair>
void ForRgbCodedLine(const Split28RgbLine& l, Group group, Pair pair) {
    const Q14Matrix& k = Q14MatrixFor(l.matrixSelector);
    constexpr uint32_t kStride = outwalk::kMB444Samples;
    // Even lanes (first pixels of the pairs) of two vectors, as unsigned words.
    auto evens = [](__m128i a, __m128i b) {
        const __m128i low = _mm_set1_epi32(0xFFFF), bias = _mm_set1_epi32(32768);
        a = _mm_sub_epi32(_mm_and_si128(a, low), bias);
        b = _mm_sub_epi32(_mm_and_si128(b, low), bias);
        return _mm_xor_si128(_mm_packs_epi32(a, b), _mm_set1_epi16(int16_t(0x8000)));
    };
    // Local copies, which the stores cannot alias.
    const uint16_t* const left[3] = {l.left[0], l.left[1], l.left[2]};
    const uint16_t* const right[3] = {l.right[0], l.right[1], l.right[2]};
    const uint32_t fullMBs = l.fullMBs;
    for (uint32_t m = 0; m < fullMBs; ++m) {
        const uint64_t off = uint64_t(m) * kStride;
        __m128i y[2], cb[2], cr[2];
        for (int h = 0; h < 2; ++h) {
            const uint16_t* const* c = h == 0 ? left : right;
            auto ld = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(c[i] + off)); };
            RgbToYCbCr16V(ld(0), ld(1), ld(2), k, &y[h], &cb[h], &cr[h]);
        }
        group(m, y[0], y[1], evens(cb[0], cb[1]), evens(cr[0], cr[1]));
    }
    const uint64_t off = uint64_t(l.fullMBs) * kStride;
    auto pixel = [&](uint32_t x) {
        const uint16_t* const* c = x < 8 ? l.left : l.right;
        const uint64_t i = off + x % 8;
        return RgbToYCbCr16(c[0][i], c[1][i], c[2][i], k);
    };
    for (uint32_t p = 0; p < l.tailPairs && p < 8; ++p) pair(p, pixel(2 * p), pixel(2 * p + 1));
}

// A line of RGB-coded macroblocks into the two planes: group(m, y0, y1,
// cb, cr) stores whole macroblock m from its 16-bit YCbCr vectors, the last
// one's pairs go one by one through Codes (a 16-bit map).
template <class Codes, class Group>
void Split28FromRgbWith(const Split28RgbLine& l, Group group) {
    ForRgbCodedLine(l, group, [&](uint32_t p, const YCbCr16& a, const YCbCr16& b) {
        PutSplit28Pair(l.image + 32ull * l.fullMBs + 4 * p, l.plane + 8ull * l.fullMBs + p, Codes::S(a.y),
                       Codes::S(b.y), Codes::S(a.cb), Codes::S(a.cr), l.order2);
    });
}

// The same line with whole macroblocks through StoreSplit28x16.
template <class Codes>
void Split28FromRgb(const Split28RgbLine& l) {
    Split28FromRgbWith<Codes>(l, [&](uint32_t m, __m128i y0, __m128i y1, __m128i cb, __m128i cr) {
        StoreSplit28x16(l.image + 32ull * m, l.plane + 8ull * m, Codes::V(y0), Codes::V(y1), Codes::V(cb),
                        Codes::V(cr), l.order2);
    });
}

// The rounded mean (a + b + 1) >> 1 of two lines of n words.
inline void MeanU16Line(const uint16_t* a, const uint16_t* b, uint16_t* out, uint32_t n) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_avg_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
    for (; i < n; ++i) out[i] = uint16_t((uint32_t(a[i]) + b[i] + 1) >> 1);
}

// Where a macroblock-row line lands in the two planes: the field term is
// whole in both, the row and macroblock terms a quarter as long in the plane.
inline void Split28Rows(uint8_t* image, uint8_t* plane, const outwalk::Line& ln, uint8_t** imageRow,
                        uint8_t** planeRow) {
    *imageRow = image + ln.dst;
    *planeRow = plane + (ln.dst - ln.field) / 4 + ln.field;
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
