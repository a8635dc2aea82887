// Building blocks of the SIMD output formatters: sample maps with their
// scalar twins, 4:2:2 line writers, the macroblock-row walker that turns the
// reference walk's placement of one macroblock into whole lines of a row, and
// the 4:2:0 chroma schedule. Colour arithmetic is in OutputToolkitColor_simd.h,
// v210 packing in OutputToolkitV210_simd.h. Everything here is SSE2; the few
// SSE4.1 kernels are declared here and live in OutputToolkit_sse41.cpp.
#ifndef VOG_FORMATTER_OUTPUTTOOLKIT_H
#define VOG_FORMATTER_OUTPUTTOOLKIT_H

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/ChromaRowPlan420.h"

#include "Common/InputOutPutFormater/output/simd/toolkit/OutkitIsa.h"

namespace vog {
namespace outkit {

// ---- level-4 kernels (OutputToolkit_sse41.cpp) ---------------------------

// `pairs` pixel pairs of 10-bit planar samples to 8-bit 4:2:2 with the
// SSE4.1 clamp to 4..1016.
void Line10To422_SSE41(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t pairs, bool order2,
                       uint8_t* dst);
// The legal code ranges kept by the clamped instances.
struct Bounds {
    uint16_t lo, hi;
};
// n words clamped to b with the SSE4.1 unsigned minimum and maximum.
void ClampU16Line_SSE41(const uint16_t* src, uint16_t* dst, uint32_t n, Bounds b);

inline namespace VOG_OUTKIT_ISA {

// ---- creation helpers --------------------------------------------------

// Families templated on ClippingControl: clip false gives the 0 instance at
// any level, clip true 30 at level 3 and 40 at level 4, null otherwise.
template <template <ClippingControl> class T>
CDCTOutputFormatter* CreateByClippingControl(int level, bool clip) {
    ClippingControl cc;
    if (!ClippingControlFor(level, clip, &cc)) return nullptr;
    switch (cc) {
        case kClipSSE2: return new T<kClipSSE2>;
        case kClipSSE41: return new T<kClipSSE41>;
        default: return new T<kClipNone>;
    }
}

// Families templated on a clamp flag that exist at every level.
template <template <bool> class T>
CDCTOutputFormatter* CreateByClampFlag(bool clip) {
    if (clip) return new T<true>;
    return new T<false>;
}

// Families templated on a clamp flag whose clamped form needs level 3 or 4.
template <template <bool> class T>
CDCTOutputFormatter* CreateByClampFlagAtSimdLevel(int level, bool clip) {
    if (!clip) return new T<false>;
    if (level == 3 || level == 4) return new T<true>;
    return nullptr;
}

// ---- clamps ------------------------------------------------------------------

constexpr Bounds kBounds8 = {1, 254};
constexpr Bounds kBounds10 = {4, 1016};
constexpr Bounds kBounds12 = {16, 4064};
constexpr Bounds kBounds16Of10 = {0x0100, 0xFE00};  // 16-bit codes whose top 10 bits are 4..1016

inline uint16_t ClampU16(uint16_t v, Bounds b) { return v < b.lo ? b.lo : v > b.hi ? b.hi : v; }
// Unsigned 16-bit clamp in SSE2 (level 3): the signed bounds of the values
// with their top bit flipped.
inline __m128i ClampU16V(__m128i v, Bounds b) {
    const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
    v = _mm_xor_si128(v, flip);
    v = _mm_max_epi16(_mm_min_epi16(v, _mm_set1_epi16(int16_t(b.hi ^ 0x8000))), _mm_set1_epi16(int16_t(b.lo ^ 0x8000)));
    return _mm_xor_si128(v, flip);
}

// ---- sample maps -------------------------------------------------------

// Decoded sample (8-bit code with 6 fraction bits) to a byte: (s + 32) >> 6
// in 16-bit arithmetic, limited to 1..254 (Clamp) or 0..255.
template <bool Clamp>
inline uint8_t Map14To8(uint16_t s) {
    int v = int16_t(uint16_t(s + 32u)) >> 6;
    if (Clamp) v = v > 254 ? 254 : v < 1 ? 1 : v;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
template <bool Clamp>
inline __m128i Map14To8V(__m128i a, __m128i b) {
    const __m128i k32 = _mm_set1_epi16(32);
    a = _mm_srai_epi16(_mm_add_epi16(a, k32), 6);
    b = _mm_srai_epi16(_mm_add_epi16(b, k32), 6);
    const __m128i v = _mm_packus_epi16(a, b);
    // The pack limits to 0..255 already; 1..254 then takes one byte
    // minimum and maximum for all sixteen.
    if (Clamp) return _mm_max_epu8(_mm_min_epu8(v, _mm_set1_epi8(char(254))), _mm_set1_epi8(1));
    return v;
}

// 16-bit word holding a 10-bit code to a byte: (v + 2) >> 2 after the clamp
// to 4..1016 (ClippingControl 30 and 40), saturated to 255 otherwise. The
// rounding add saturates, so the top codes never wrap to black.
template <ClippingControl CC>
inline uint8_t Map10To8(uint16_t v) {
    uint32_t x = v;
    if (CC != kClipNone) x = x < 4 ? 4 : x > 1016 ? 1016 : x;
    x = (x + 2 > 0xFFFF ? 0xFFFF : x + 2) >> 2;
    return uint8_t(x > 255 ? 255 : x);
}
// SSE2 forms (ClippingControl 0 and 30).
inline __m128i Map10To8V_None(__m128i v) {
    return _mm_srli_epi16(_mm_adds_epu16(v, _mm_set1_epi16(2)), 2);
}
inline __m128i Map10To8V_SSE2(__m128i v) {
    // Unsigned bounds from saturating subtraction, a zero test and a select.
    const __m128i k4 = _mm_set1_epi16(4), k1016 = _mm_set1_epi16(1016), zero = _mm_setzero_si128();
    __m128i below = _mm_cmpeq_epi16(_mm_subs_epu16(v, k4), zero);
    v = _mm_or_si128(_mm_and_si128(below, k4), _mm_andnot_si128(below, v));
    __m128i inside = _mm_cmpeq_epi16(_mm_subs_epu16(v, k1016), zero);
    v = _mm_or_si128(_mm_and_si128(inside, v), _mm_andnot_si128(inside, k1016));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(2)), 2);
}

// Decoded sample to a v210 field: s >> 4, clamped to 4..1016 or cut to 10 bits.
template <bool Clamp>
inline uint16_t Map14To10(uint16_t s) {
    uint32_t v = s >> 4;
    if (Clamp) return uint16_t(v > 1016 ? 1016 : v < 4 ? 4 : v);
    return uint16_t(v & 0x3FFu);
}
template <bool Clamp>
inline __m128i Map14To10V(__m128i s) {
    __m128i v = _mm_srli_epi16(s, 4);  // 0..4095: signed bounds are exact
    if (Clamp) return _mm_max_epi16(_mm_min_epi16(v, _mm_set1_epi16(1016)), _mm_set1_epi16(4));
    return _mm_and_si128(v, _mm_set1_epi16(0x3FF));
}

// ---- 4:2:2 byte writers --------------------------------------------------

// One pixel pair in component order 2 (Cb Y0 Cr Y1) or any other (Y0 Cb Y1 Cr).
inline void PutPair422(uint8_t* p, uint8_t y0, uint8_t y1, uint8_t cb, uint8_t cr, bool order2) {
    if (order2) p[0] = cb, p[1] = y0, p[2] = cr, p[3] = y1;
    else p[0] = y0, p[1] = cb, p[2] = y1, p[3] = cr;
}

// 16 pixels from 16 luma bytes and 8 Cb, 8 Cr bytes (low halves), 32 bytes
// at any alignment.
inline void Store422x16(uint8_t* dst, __m128i y, __m128i cb, __m128i cr, bool order2) {
    const __m128i c = _mm_unpacklo_epi8(cb, cr);
    if (order2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(c, y));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_unpackhi_epi8(c, y));
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(y, c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_unpackhi_epi8(y, c));
    }
}
// 8 pixels from the low 8 luma bytes and 4 Cb, 4 Cr bytes, 16 bytes.
inline void Store422x8(uint8_t* dst, __m128i y, __m128i cb, __m128i cr, bool order2) {
    const __m128i c = _mm_unpacklo_epi8(cb, cr);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), order2 ? _mm_unpacklo_epi8(c, y) : _mm_unpacklo_epi8(y, c));
}
// 4 pixels from the low 4 luma bytes and 2 Cb, 2 Cr bytes, 8 bytes.
inline void Store422x4(uint8_t* dst, __m128i y, __m128i cb, __m128i cr, bool order2) {
    const __m128i c = _mm_unpacklo_epi8(cb, cr);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), order2 ? _mm_unpacklo_epi8(c, y) : _mm_unpacklo_epi8(y, c));
}

// ---- 16-bit loads of one block row ----------------------------------------

// n samples (8, 4 or 2) of a block row into the low lanes.
template <int N>
inline __m128i LoadRow(const uint16_t* p) {
    if (N == 8) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (N == 4) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// ---- macroblock-row walker ------------------------------------------------

// One output line of a macroblock row: the block rows of macroblock 0 (the
// others follow every kMB422Samples or kMB444Samples), the line's offset in
// units from the row's destination, and how many pixel pairs of each
// macroblock lie inside the picture.
struct RowLine {
    const outwalk::Line* ln = nullptr;
    int64_t dst = 0;          // units from the destination of macroblock 0
    uint32_t fullMBs = 0;     // macroblocks written whole
    uint32_t tailPairs = 0;   // pairs of macroblock fullMBs (0: none)
};

// Visible pixels of a line: the picture width at the configured resolution
// (whole pairs), at most `pixelsLimit` when it is given (the width-based
// entry), and at most the row pitch when `clipToPitch`.
inline uint32_t RowVisiblePixels(const CDCTOutputFormatter& f, bool clipToPitch, uint64_t pixelsLimit = ~0ull) {
    uint32_t visible = outwalk::VisibleWidth(f);
    if (clipToPitch && f.samplesPerPixel != 0 && f.pitch / f.samplesPerPixel < visible)
        visible = (f.pitch / f.samplesPerPixel) & ~1u;
    if (pixelsLimit < visible) visible = uint32_t(pixelsLimit) & ~1u;
    return visible;
}

// Calls fn(RowLine) for every line of a row of mbCount macroblocks, in the
// walk's order. Placement (fields, strips, partial rows, reduced
// resolution) is the reference walk's: only macroblock 0 is walked, and
// every other macroblock k lies k x samplesPerMB units further on.
template <class Fn>
void WalkRow(const CDCTOutputFormatter& f, const OutPutFormattingStruct& o, const uint16_t* mb, uint64_t mbCount,
             uint32_t visible, const outwalk::WalkOptions& w, Fn&& fn) {
    if (mbCount == 0) return;
    const uint32_t px = outwalk::PixelsPerMB(f);
    outwalk::WalkMacroblock(f, o, mb, 0, w, [&](const outwalk::Line& ln) {
        RowLine r;
        r.ln = &ln;
        r.dst = ln.dst;
        const uint32_t col = ln.column;  // column of macroblock 0's piece
        uint64_t full = visible > col ? (visible - col) / px : 0;
        if (full > mbCount) full = mbCount;
        r.fullMBs = uint32_t(full);
        if (full < mbCount) {
            const uint64_t c = col + full * px;
            r.tailPairs = visible > c ? uint32_t((visible - c) / 2) : 0;
        }
        fn(r);
    });
}

// ---- row kernels -------------------------------------------------------------

// Luma pair p (0-based) of a macroblock line of N samples per block row:
// pairs below N / 2 come from the left block, the others from the right.
template <int N>
inline void LumaPair(const outwalk::Line& ln, uint64_t off, uint32_t p, uint16_t* y0, uint16_t* y1) {
    const uint16_t* s = p < N / 2 ? ln.left[0] + off + 2 * p : ln.right[0] + off + 2 * p - N;
    *y0 = s[0], *y1 = s[1];
}

// One line of a 4:2:2 macroblock row into interleaved 8-bit YCbCr: whole
// macroblocks with vectors, the tail pair by pair. N: samples per block row
// (8 full, 4 half, 2 quarter resolution). `out` is the line start of
// macroblock 0; macroblock k lies 4N bytes further per k.
template <bool Clamp, int N>
void MBLine422To8(const RowLine& r, uint8_t* out, bool order2) {
    const outwalk::Line& ln = *r.ln;
    // Local copies: the byte stores could alias the line record, which
    // would otherwise be read again for every macroblock.
    const uint16_t *left = ln.left[0], *right = ln.right[0], *cbRow = ln.cb, *crRow = ln.cr;
    const uint32_t fullMBs = r.fullMBs;
    for (uint32_t k = 0; k < fullMBs; ++k) {
        const uint64_t off = uint64_t(k) * outwalk::kMB422Samples;
        const __m128i yl = LoadRow<N>(left + off), yr = LoadRow<N>(right + off);
        const __m128i cb = LoadRow<N>(cbRow + off), cr = LoadRow<N>(crRow + off);
        uint8_t* d = out + uint64_t(k) * 4 * N;
        if (N == 8) {
            const __m128i y = Map14To8V<Clamp>(yl, yr);
            const __m128i c = Map14To8V<Clamp>(cb, cr);
            Store422x16(d, y, c, _mm_srli_si128(c, 8), order2);
        } else if (N == 4) {
            const __m128i v = Map14To8V<Clamp>(_mm_unpacklo_epi64(yl, yr), _mm_unpacklo_epi64(cb, cr));
            // bytes: Y0..7, Cb0..3, Cr0..3
            Store422x8(d, v, _mm_srli_si128(v, 8), _mm_srli_si128(v, 12), order2);
        } else {
            const __m128i v = Map14To8V<Clamp>(_mm_unpacklo_epi32(yl, yr), _mm_unpacklo_epi32(cb, cr));
            // bytes: Y0..3, x, Cb0 Cb1 Cr0 Cr1
            Store422x4(d, v, _mm_srli_si128(v, 8), _mm_srli_si128(v, 10), order2);
        }
    }
    if (r.tailPairs == 0) return;
    const uint64_t off = uint64_t(r.fullMBs) * outwalk::kMB422Samples;
    uint8_t* d = out + uint64_t(r.fullMBs) * 4 * N;
    for (uint32_t p = 0; p < r.tailPairs && p < uint32_t(N); ++p) {
        uint16_t y0, y1;
        LumaPair<N>(ln, off, p, &y0, &y1);
        PutPair422(d + 4 * p, Map14To8<Clamp>(y0), Map14To8<Clamp>(y1), Map14To8<Clamp>(ln.cb[off + p]),
                   Map14To8<Clamp>(ln.cr[off + p]), order2);
    }
}

// `pairs` pixel pairs of 16-bit planar lines through a 10-to-8-bit map:
// 32 pixels per step with unaligned loads and stores, the rest pair by pair.
// Map is a functor with V(__m128i) and S(uint16_t).
template <class Map>
inline void PlanarLine16To422(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t pairs, bool order2,
                              uint8_t* dst) {
    uint32_t p = 0;
    for (; p + 16 <= pairs; p += 16) {
        const __m128i* ys = reinterpret_cast<const __m128i*>(y + 2 * p);
        const __m128i y0 = _mm_packus_epi16(Map::V(_mm_loadu_si128(ys)), Map::V(_mm_loadu_si128(ys + 1)));
        const __m128i y1 = _mm_packus_epi16(Map::V(_mm_loadu_si128(ys + 2)), Map::V(_mm_loadu_si128(ys + 3)));
        const __m128i* bs = reinterpret_cast<const __m128i*>(cb + p);
        const __m128i* rs = reinterpret_cast<const __m128i*>(cr + p);
        const __m128i b = _mm_packus_epi16(Map::V(_mm_loadu_si128(bs)), Map::V(_mm_loadu_si128(bs + 1)));
        const __m128i c = _mm_packus_epi16(Map::V(_mm_loadu_si128(rs)), Map::V(_mm_loadu_si128(rs + 1)));
        Store422x16(dst + 4 * p, y0, b, c, order2);
        Store422x16(dst + 4 * p + 32, y1, _mm_srli_si128(b, 8), _mm_srli_si128(c, 8), order2);
    }
    for (; p < pairs; ++p)
        PutPair422(dst + 4 * p, Map::S(y[2 * p]), Map::S(y[2 * p + 1]), Map::S(cb[p]), Map::S(cr[p]), order2);
}

struct Map10None {
    static __m128i V(__m128i v) { return Map10To8V_None(v); }
    static uint8_t S(uint16_t v) { return Map10To8<kClipNone>(v); }
};
struct Map10SSE2 {
    static __m128i V(__m128i v) { return Map10To8V_SSE2(v); }
    static uint8_t S(uint16_t v) { return Map10To8<kClipSSE2>(v); }
};

// 16-bit codes to bytes: the high byte, limited to 1..254 when clamping.
template <bool Clamp>
struct Map16High {
    static __m128i V(__m128i v) {
        v = _mm_srli_epi16(v, 8);
        if (Clamp) v = _mm_max_epi16(_mm_min_epi16(v, _mm_set1_epi16(254)), _mm_set1_epi16(1));
        return v;
    }
    static uint8_t S(uint16_t v) {
        const int x = v >> 8;
        return uint8_t(Clamp ? (x > 254 ? 254 : x < 1 ? 1 : x) : x);
    }
};

// 16-bit codes to v210 fields: >> 6 after the clamp to 0x0100..0xFE00.
template <bool Clamp>
inline void Fields16To10(const uint16_t* s, uint16_t* d, uint32_t n) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (Clamp) v = ClampU16V(v, kBounds16Of10);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_srli_epi16(v, 6));
    }
    for (; i < n; ++i) {
        uint32_t v = s[i];
        if (Clamp) v = ClampU16(uint16_t(v), kBounds16Of10);
        d[i] = uint16_t(v >> 6);
    }
}

// `pairs` pixel pairs of 8-bit planar lines, copied: 32 pixels per step.
inline void PlanarLine8To422(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint32_t pairs, bool order2,
                             uint8_t* dst) {
    uint32_t p = 0;
    for (; p + 16 <= pairs; p += 16) {
        const __m128i y0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 2 * p));
        const __m128i y1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 2 * p + 16));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + p));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + p));
        Store422x16(dst + 4 * p, y0, b, c, order2);
        Store422x16(dst + 4 * p + 32, y1, _mm_srli_si128(b, 8), _mm_srli_si128(c, 8), order2);
    }
    for (; p < pairs; ++p) PutPair422(dst + 4 * p, y[2 * p], y[2 * p + 1], cb[p], cr[p], order2);
}

// ---- 4:2:0 chroma schedule --------------------------------------------------

// Rows of a 4:2:0 planar call and the chroma lines each takes: a single line
// or the rounded mean (a + b + 1) >> 1 of two. Full and half resolution
// follow the line plans of ChromaRowPlan420.h (half resolution takes no
// mean: the later line of a pair, the earlier in the per-line plan). With
// `neighbours` the line before the call (-1) and the one after its own are
// read unless an edge flag says the picture ends there, so a picture cut
// into calls anywhere writes the same rows; without it, lines outside the
// call are never named and the edge line is taken alone there. Rows come
// in the write order; a may be -1 (rows are signed).
struct Chroma420Row {
    uint32_t row = 0;
    int32_t a = 0, b = 0;
    bool mean = false;
};
struct Chroma420Request {
    unsigned long lines = 0;  // the call's line count
    bool perLine = false;     // a chroma line per output row (else one per two rows)
    bool phase = false;       // chroma-phase flag
    bool topEdge = false, bottomEdge = false;
    uint32_t resolution = 1;  // 1 full, 2 half (no means), 4 quarter
    bool neighbours = false;  // read the lines beside the call that the edge flags promise
};
template <class Fn>
void ScheduleChroma420(const Chroma420Request& q, Fn&& fn) {
    auto emit = [&](uint32_t row, long a, long b, long count) {
        if (count <= 0) return;
        const long lo = q.neighbours && !q.topEdge ? -1 : 0;
        const long hi = q.neighbours && !q.bottomEdge ? count : count - 1;
        const bool aIn = a >= lo && a <= hi, bIn = b >= lo && b <= hi;
        Chroma420Row r;
        r.row = row;
        if (aIn && bIn && a != b) r.a = int32_t(a), r.b = int32_t(b), r.mean = true;
        else r.a = r.b = int32_t(aIn ? a : bIn ? b : (a < lo ? lo : hi));
        fn(r);
    };
    const unsigned long n = q.lines;
    if (q.resolution == 4) {
        // Row r from luma line 2r; H = n / 2 rows, never more.
        const unsigned long H = n / 2;
        const long count = long(q.perLine ? n : n / 2);
        auto one = [&](uint32_t r) {
            const long c = q.perLine ? 2L * r : long(r);
            if (!q.phase) emit(r, c, c, count);
            else if (r == 0 && !q.perLine) emit(r, 0, 0, count);
            else emit(r, c - 1, c, count);
        };
        if (q.perLine && (H & 1)) {
            for (uint32_t r = 0; r < H; ++r) one(r);
        } else {
            for (uint32_t r = 0; r < H; r += 2) one(r);
            for (uint32_t r = 1; r < H; r += 2) one(r);
        }
        return;
    }
    const ChromaRowSchedule s = MakeChromaRowSchedule(q.perLine, q.phase, q.topEdge, q.bottomEdge, long(n));
    const long count = q.perLine ? long(n) : long(n >> 1);
    auto row = [&](uint32_t r) {
        const ChromaRowPair p = s.Rows(r);
        if (q.resolution != 2) emit(r, p.a, p.b, count);
        else if (s.plan == ChromaPlan420::kPerLineMean) emit(r, p.a, p.a, count);
        else emit(r, p.b, p.b, count);
    };
    if (q.perLine) {
        for (uint32_t r = 0; r < s.lines; ++r) row(r);
        return;
    }
    // Two-row chroma: even rows then odd ones (phase 0), or row 0, the odd
    // rows and the other even rows (phase set).
    if (!q.phase) {
        for (uint32_t r = 0; r < s.lines; r += 2) row(r);
        for (uint32_t r = 1; r < s.lines; r += 2) row(r);
    } else if (s.lines != 0) {
        row(0);
        for (uint32_t r = 1; r < s.lines; r += 2) row(r);
        for (uint32_t r = 2; r < s.lines; r += 2) row(r);
    }
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
