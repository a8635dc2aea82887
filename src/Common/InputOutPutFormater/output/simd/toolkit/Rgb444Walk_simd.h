// Macroblock-row walker of the 4:4:4 (RGB-coded) output families and their
// line kernel: whole macroblocks eight pixels at a time, then the pixels of
// the partly covered macroblock one by one, so pictures of any width are
// written at full, half and quarter resolution.
#ifndef VOG_FORMATTER_RGB444WALK_SIMD_H
#define VOG_FORMATTER_RGB444WALK_SIMD_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbPixelWriters_simd.h"

namespace vog {
namespace outkit {

// One output line of an RGB-coded macroblock row: the R, G, B block rows
// of macroblock 0 (the others follow every kMB444Samples), the line's
// first byte, how many macroblocks are written whole and how many pixels of
// the next one follow.
struct Rgb444Line {
    const uint16_t* left[3] = {nullptr, nullptr, nullptr};
    const uint16_t* right[3] = {nullptr, nullptr, nullptr};
    uint8_t* out = nullptr;
    uint32_t fullMBs = 0;
    uint32_t tailPixels = 0;
    uint32_t n = 8;            // samples per block row: 8 full, 4 half, 2 quarter resolution
    uint32_t order = 0;        // component order
    bool singlePixels = false; // every pixel through the scalar map
};

// Pixels of a line: the picture width at the configured resolution, at
// most the row pitch and at most pixelLimit.
inline uint32_t Visible444(const CDCTOutputFormatter& f, uint64_t pixelLimit) {
    uint64_t v = uint64_t(f.width) * outwalk::PixelsPerMB(f) / 16;
    if (f.samplesPerPixel != 0 && f.pitch / f.samplesPerPixel < v) v = f.pitch / f.samplesPerPixel;
    if (pixelLimit < v) v = pixelLimit;
    return uint32_t(v);
}

// How a line starting at pixel `column` covers a run of mbCount
// macroblocks of px pixels: macroblocks written whole, then the visible
// pixels of the next one.
struct LineCover {
    uint32_t fullMBs = 0, tailPixels = 0;
};
inline LineCover CoverLine(uint32_t visible, uint64_t column, uint32_t px, uint64_t mbCount) {
    LineCover c;
    uint64_t full = visible > column ? (visible - column) / px : 0;
    if (full > mbCount) full = mbCount;
    c.fullMBs = uint32_t(full);
    if (full < mbCount) {
        const uint64_t at = column + full * px;
        const uint64_t left = visible > at ? visible - at : 0;
        c.tailPixels = uint32_t(left < px ? left : px);
    }
    return c;
}

// Calls fn(line) for every line of a row of mbCount macroblocks that the
// stepping selects, placed as the reference walk places macroblock 0.
// Bytes: bytes per output sample.
template <int Bytes, class Fn>
void WalkRow444(const CDCTOutputFormatter& f, const OutPutFormattingStruct& o, const uint16_t* mb, uint8_t* dst,
                uint64_t mbCount, uint32_t visible, Fn&& fn) {
    if (mbCount == 0) return;
    const uint32_t px = outwalk::PixelsPerMB(f);
    outwalk::WalkOptions w;
    w.chroma444 = true;
    outwalk::WalkMacroblock(f, o, mb, 0, w, [&](const outwalk::Line& ln) {
        Rgb444Line r;
        for (int k = 0; k < 3; ++k) r.left[k] = ln.left[k], r.right[k] = ln.right[k];
        r.out = dst + ln.dst * Bytes;
        r.n = px / 2;
        r.order = f.componentOrder;
        const LineCover c = CoverLine(visible, ln.column, px, mbCount);
        r.fullMBs = c.fullMBs, r.tailPixels = c.tailPixels;
        fn(r);
    });
}

// How far ahead of its stores the 16-bit line writer prefetches
// (measured: 2 KB and 4 KB both pay on the 12.4 layout, 4 KB more).
constexpr uint64_t kStorePrefetchBytes = 4096;

inline namespace VOG_OUTKIT_ISA {

// One line in one order. Map: V (eight lanes), S (one sample), kAlpha.
template <int Bytes, uint32_t Order, class Map>
void RgbLine444(const Rgb444Line& l, const Map& m) {
    constexpr uint32_t kStride = outwalk::kMB444Samples;
    constexpr int pixelBytes = RgbComponentsOf(Order) * Bytes;
    const uint32_t n = l.n;
    const uint16_t *rl = l.left[0], *gl = l.left[1], *bl = l.left[2];
    const uint16_t *rr = l.right[0], *gr = l.right[1], *br = l.right[2];
    uint8_t* out = l.out;
    const __m128i a = _mm_set1_epi16(int16_t(Map::kAlpha));
    auto group = [&](__m128i r, __m128i g, __m128i b, uint8_t* d, int pixels) {
        __m128i v[4] = {};  // three-component orders leave v[3] unset
        if (Bytes == 2) RgbPixels8x16<Order>(m.V(r), m.V(g), m.V(b), a, v);
        else RgbPixels8x8<Order>(m.V(r), m.V(g), m.V(b), a, v);
        StoreRgbBytes(d, v, pixels * pixelBytes);
    };
    auto ld8 = [](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto ld4 = [](const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    auto ld2 = [](const uint16_t* p) {
        int32_t v;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(v);
    };
    const uint32_t full = l.singlePixels ? 0 : l.fullMBs;
    const uint64_t mbBytes = uint64_t(2 * n) * pixelBytes;
    for (uint32_t k = 0; k < full; ++k) {
        const uint64_t off = uint64_t(k) * kStride;
        uint8_t* d = out + k * mbBytes;
        if constexpr (Bytes == 2) {
            // The 16-bit layouts write twice the bytes of the 8-bit one and
            // wait on the store misses: the lines 4 KB ahead are asked for
            // early (a prefetch never faults, past the buffer too).
            for (uint64_t q = 0; q < mbBytes; q += 64)
                _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(d) + kStorePrefetchBytes + q),
                             _MM_HINT_T0);
        }
        if constexpr (Bytes == 1 && RgbComponentsOf(Order) == 4) {
            if (n == 8) {
                // Sixteen byte pixels from one packed vector per component.
                auto join = [&](const uint16_t* lft, const uint16_t* rgt) {
                    return m.Bytes16(ld8(lft + off), ld8(rgt + off));
                };
                __m128i v[4] = {};
                RgbPixels16x8<Order>(join(rl, rr), join(gl, gr), join(bl, br), _mm_packus_epi16(a, a), v);
                StoreRgbBytesN<64>(d, v);
                continue;
            }
        }
        if (n == 8) {
            group(ld8(rl + off), ld8(gl + off), ld8(bl + off), d, 8);
            group(ld8(rr + off), ld8(gr + off), ld8(br + off), d + 8 * pixelBytes, 8);
        } else if (n == 4) {
            group(_mm_unpacklo_epi64(ld4(rl + off), ld4(rr + off)), _mm_unpacklo_epi64(ld4(gl + off), ld4(gr + off)),
                  _mm_unpacklo_epi64(ld4(bl + off), ld4(br + off)), d, 8);
        } else {
            group(_mm_unpacklo_epi32(ld2(rl + off), ld2(rr + off)), _mm_unpacklo_epi32(ld2(gl + off), ld2(gr + off)),
                  _mm_unpacklo_epi32(ld2(bl + off), ld2(br + off)), d, 4);
        }
    }
    // Single pixels: the partly covered macroblock, or every macroblock.
    auto pixel = [&](uint32_t mbIndex, uint32_t k, uint8_t* d) {
        const uint64_t off = uint64_t(mbIndex) * kStride + (k < n ? k : k - n);
        const bool lft = k < n;
        PutRgbPixel<Bytes, Order>(d, m.S((lft ? rl : rr)[off]), m.S((lft ? gl : gr)[off]), m.S((lft ? bl : br)[off]),
                                  Map::kAlpha);
    };
    for (uint32_t k = full; k < l.fullMBs; ++k)
        for (uint32_t p = 0; p < 2 * n; ++p) pixel(k, p, out + k * mbBytes + p * pixelBytes);
    for (uint32_t p = 0; p < l.tailPixels; ++p) pixel(l.fullMBs, p, out + l.fullMBs * mbBytes + p * pixelBytes);
}

// The line in its own order; orders without a layout write nothing.
template <int Bytes, class Map>
void RgbLine444AnyOrder(const Rgb444Line& l, const Map& m) {
    switch (l.order) {
        case kOrderARGB: RgbLine444<Bytes, kOrderARGB>(l, m); break;
        case kOrderBGRA: RgbLine444<Bytes, kOrderBGRA>(l, m); break;
        case kOrderRGBA: RgbLine444<Bytes, kOrderRGBA>(l, m); break;
        case kOrderABGR: RgbLine444<Bytes, kOrderABGR>(l, m); break;
        case kOrderRGB: RgbLine444<Bytes, kOrderRGB>(l, m); break;
        case kOrderBGR: RgbLine444<Bytes, kOrderBGR>(l, m); break;
        default: break;
    }
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
