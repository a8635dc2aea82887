// One line into an RGB layout, from a 4:2:2 macroblock row or from planar
// lines of 10-bit words (or of words already on the 16-bit scale): each
// 16-pixel group converted by the Q14 kernel and written through the
// layout's finaliser in A R G B, B G R A, R G B A or A B G R, with unaligned
// stores. Macroblock rows: whole macroblocks, then the visible pixels of the
// next one. Planar lines: whole groups within the width, then the last
// pixels through the scalar twin, so nothing is read or written past the
// line.
#ifndef VOG_FORMATTER_RGBQ14LINE_SIMD_H
#define VOG_FORMATTER_RGBQ14LINE_SIMD_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbPixelWriters_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/YCbCrToRgbQ14_simd.h"

namespace vog {
namespace rgbq14 {

// A line of the walk: the block rows of macroblock 0 (the others follow
// every kMB422Samples), the line's first byte, how many macroblocks are
// written whole and how many pixels of the next one follow.
struct LineArgs {
    const uint16_t *yl = nullptr, *yr = nullptr, *cb = nullptr, *cr = nullptr;
    uint8_t* out = nullptr;
    uint32_t full = 0, tail = 0;
    uint32_t n = 8;       // samples per block row: 8 full, 4 half, 2 quarter resolution
    uint32_t order = 0;   // component order
    bool rec601 = false;
};

// A planar line: `pixels` pixels written from planes of `width` luma and
// width / 2 chroma samples a line.
struct PlanarLineArgs {
    const uint16_t *y = nullptr, *cb = nullptr, *cr = nullptr;
    uint8_t* out = nullptr;
    uint32_t pixels = 0, width = 0;
    uint32_t chroma = 0;  // chroma samples the line holds (at least 1)
    uint32_t order = 0;
    bool rec601 = false;
    bool scaled = false;  // words on the 16-bit scale, not 10-bit codes
};

inline namespace VOG_OUTKIT_ISA {

// Eight pixels of a four-component order, `pixels` of them written.
template <class Fin, uint32_t Order>
VOG_OUTKIT_INLINE void StoreEight(const Fin& fin, __m128i r, __m128i g, __m128i b, uint8_t* d, int pixels) {
    __m128i v[4];
    const __m128i a = _mm_set1_epi16(int16_t(Fin::kAlpha));
    if (Fin::kBytes == 2) outkit::RgbPixels8x16<Order>(fin.V(r), fin.V(g), fin.V(b), a, v);
    else outkit::RgbPixels8x8<Order>(fin.V(r), fin.V(g), fin.V(b), a, v);
    if (pixels == 8) outkit::StoreRgbBytesN<32 * Fin::kBytes>(d, v);
    else outkit::StoreRgbBytes<32 * Fin::kBytes>(d, v, pixels * 4 * Fin::kBytes);
}

// One converted group of up to sixteen pixels at d, `pixels` of them
// written (Whole: all sixteen, or all of a reduced group).
template <uint32_t Order, int Pixels, bool Whole, class Fin>
VOG_OUTKIT_INLINE void StoreGroup(const Fin& fin, const outkit::YCbCr16Group& in, const outkit::Q14Vectors& k,
                                  uint8_t* d, uint32_t pixels) {
    constexpr int kPixelBytes = 4 * Fin::kBytes;
    if constexpr (outkit::TakesQ14Bytes<Fin>::value) {
        // Bytes straight from the kernel: sixteen pixels in four vectors.
        const outkit::Rgb8 c = outkit::YCbCrToRgbQ14Bytes(in, k);
        __m128i v[4];
        outkit::RgbPixels16x8<Order>(fin.Bytes(c.r), fin.Bytes(c.g), fin.Bytes(c.b),
                                     _mm_set1_epi8(char(Fin::kAlpha)), v);
        if (Whole) outkit::StoreRgbBytesN<Pixels * kPixelBytes>(d, v);
        else outkit::StoreRgbBytes(d, v, int(pixels) * kPixelBytes);
    } else {
        const outkit::Rgb16 c = outkit::YCbCrToRgbQ14(in, k);
        if (Whole) {
            StoreEight<Fin, Order>(fin, c.r0, c.g0, c.b0, d, Pixels < 8 ? Pixels : 8);
            if (Pixels > 8) StoreEight<Fin, Order>(fin, c.r1, c.g1, c.b1, d + 8 * kPixelBytes, 8);
        } else {
            StoreEight<Fin, Order>(fin, c.r0, c.g0, c.b0, d, int(pixels < 8 ? pixels : 8));
            if (pixels > 8) StoreEight<Fin, Order>(fin, c.r1, c.g1, c.b1, d + 8 * kPixelBytes, int(pixels - 8));
        }
    }
}

// Flattened: the kernel left as a call passes its group and its results
// through memory.
template <int N, uint32_t Order, class Fin>
__attribute__((flatten)) void LineIn(const LineArgs& l, const Fin& fin) {
    constexpr int kPixelBytes = 4 * Fin::kBytes;
    constexpr uint32_t kPixels = 2 * N;
    const outkit::Q14Vectors k(outkit::Q14WeightsFor(l.rec601));
    // Locals: the byte stores may alias anything reached through l.
    const uint16_t *yl = l.yl, *yr = l.yr, *cb = l.cb, *cr = l.cr;
    auto in = [&](uint32_t m) {
        const uint64_t off = uint64_t(m) * outwalk::kMB422Samples;
        return outkit::FromMacroblockRows<N>(yl + off, yr + off, cb + off, cr + off);
    };
    uint8_t* d = l.out;
    for (uint32_t m = 0; m < l.full; ++m, d += kPixels * kPixelBytes)
        StoreGroup<Order, int(kPixels), true>(fin, in(m), k, d, kPixels);
    if (l.tail != 0) StoreGroup<Order, int(kPixels), false>(fin, in(l.full), k, d, l.tail);
}

template <int N, class Fin>
void LineAtResolution(const LineArgs& l, const Fin& fin) {
    switch (l.order) {
        case outkit::kOrderARGB: LineIn<N, outkit::kOrderARGB>(l, fin); break;
        case outkit::kOrderBGRA: LineIn<N, outkit::kOrderBGRA>(l, fin); break;
        case outkit::kOrderRGBA: LineIn<N, outkit::kOrderRGBA>(l, fin); break;
        case outkit::kOrderABGR: LineIn<N, outkit::kOrderABGR>(l, fin); break;
        default: break;
    }
}

template <uint32_t Order, class Fin>
void PlanarLineIn(const PlanarLineArgs& l, const Fin& fin) {
    constexpr int kPixelBytes = 4 * Fin::kBytes;
    const outkit::Q14Weights& w = outkit::Q14WeightsFor(l.rec601);
    const outkit::Q14Vectors k(w);
    const uint32_t groups = l.pixels / 16;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint16_t *y = l.y + 16 * g, *cb = l.cb + 8 * g, *cr = l.cr + 8 * g;
        uint8_t* d = l.out + uint64_t(g) * 16 * kPixelBytes;
        // The byte kernel wants luma in multiples of 4: 10-bit codes, not
        // words already on the 16-bit scale.
        if (l.scaled) {
            const outkit::Rgb16 c = outkit::YCbCrToRgbQ14(outkit::FromScaled16(y, cb, cr), k);
            StoreEight<Fin, Order>(fin, c.r0, c.g0, c.b0, d, 8);
            StoreEight<Fin, Order>(fin, c.r1, c.g1, c.b1, d + 8 * kPixelBytes, 8);
        } else {
            StoreGroup<Order, 16, true>(fin, outkit::FromWords10(y, cb, cr), k, d, 16);
        }
    }
    const uint32_t tail = l.pixels - 16 * groups;
    if (tail == 0) return;
    // The last pair of the width is its own neighbour; an odd width's last
    // pixel repeats its own luma and takes the last chroma sample.
    const uint32_t x0 = 16 * groups, chroma = l.chroma;
    outkit::YCbCr16Scalar s;
    s.pairs = (tail + 1) / 2;
    for (uint32_t j = 0; j < s.pairs; ++j) {
        const uint32_t x = x0 + 2 * j, x1 = x + 1 < l.width ? x + 1 : x;
        const uint32_t c = x / 2 < chroma ? x / 2 : chroma - 1;
        if (l.scaled) outkit::PutScaled16PairScalar(s, j, l.y[x], l.y[x1], l.cb[c], l.cr[c]);
        else outkit::PutWords10PairScalar(s, j, l.y[x], l.y[x1], l.cb[c], l.cr[c]);
    }
    uint16_t r[16], g[16], b[16];
    outkit::YCbCrToRgbQ14Scalar(s, w, r, g, b);
    for (uint32_t i = 0; i < tail; ++i)
        outkit::PutRgbPixel<Fin::kBytes, Order>(l.out + uint64_t(x0 + i) * kPixelBytes, fin.S(r[i]), fin.S(g[i]),
                                                fin.S(b[i]), Fin::kAlpha);
}

// A planar line in its own order; other orders write nothing.
template <class Fin>
void PlanarLine(const PlanarLineArgs& l, const Fin& fin) {
    switch (l.order) {
        case outkit::kOrderARGB: PlanarLineIn<outkit::kOrderARGB>(l, fin); break;
        case outkit::kOrderBGRA: PlanarLineIn<outkit::kOrderBGRA>(l, fin); break;
        case outkit::kOrderRGBA: PlanarLineIn<outkit::kOrderRGBA>(l, fin); break;
        case outkit::kOrderABGR: PlanarLineIn<outkit::kOrderABGR>(l, fin); break;
        default: break;
    }
}

// The line in its own order and resolution; other orders write nothing.
template <class Fin>
void Line(const LineArgs& l, const Fin& fin) {
    if (l.n == 8) LineAtResolution<8>(l, fin);
    else if (l.n == 4) LineAtResolution<4>(l, fin);
    else LineAtResolution<2>(l, fin);
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace rgbq14
}  // namespace vog

#endif
