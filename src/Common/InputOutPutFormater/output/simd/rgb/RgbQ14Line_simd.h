// One line of a 4:2:2 macroblock row into an RGB layout: each macroblock
// line converted by the Q14 kernel and written through the layout's
// finaliser in A R G B, B G R A, R G B A or A B G R, whole macroblocks and
// then the visible pixels of the next one, with unaligned stores.
#ifndef VOG_FORMATTER_RGBQ14LINE_SIMD_H
#define VOG_FORMATTER_RGBQ14LINE_SIMD_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbPixelWriters_simd.h"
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

inline namespace VOG_OUTKIT_ISA {

template <int N, uint32_t Order, class Fin>
void LineIn(const LineArgs& l, const Fin& fin) {
    constexpr int kPixelBytes = 4 * Fin::kBytes;
    constexpr uint32_t kPixels = 2 * N;
    const outkit::Q14Vectors k(outkit::Q14WeightsFor(l.rec601));
    const __m128i a = _mm_set1_epi16(int16_t(Fin::kAlpha));
    auto eight = [&](__m128i r, __m128i g, __m128i b, uint8_t* d, int pixels) {
        __m128i v[4];
        if (Fin::kBytes == 2) outkit::RgbPixels8x16<Order>(fin.V(r), fin.V(g), fin.V(b), a, v);
        else outkit::RgbPixels8x8<Order>(fin.V(r), fin.V(g), fin.V(b), a, v);
        outkit::StoreRgbBytes(d, v, pixels * kPixelBytes);
    };
    auto group = [&](uint32_t m, uint32_t pixels) {
        const uint64_t off = uint64_t(m) * outwalk::kMB422Samples;
        const outkit::Rgb16 c =
            outkit::YCbCrToRgbQ14(outkit::FromMacroblockRows<N>(l.yl + off, l.yr + off, l.cb + off, l.cr + off), k);
        uint8_t* d = l.out + uint64_t(m) * kPixels * kPixelBytes;
        eight(c.r0, c.g0, c.b0, d, int(pixels < 8 ? pixels : 8));
        if (pixels > 8) eight(c.r1, c.g1, c.b1, d + 8 * kPixelBytes, int(pixels - 8));
    };
    for (uint32_t m = 0; m < l.full; ++m) group(m, kPixels);
    if (l.tail != 0) group(l.full, l.tail);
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
