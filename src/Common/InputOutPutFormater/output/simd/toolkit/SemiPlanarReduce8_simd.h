// Semi-planar 8-bit lines (a luma line and an interleaved Cb Cr line, or
// the rounded mean of two) reduced two or four times across into
// interleaved 8-bit 4:2:2: output pixel i takes luma sample step x i and
// output pair m chroma pair step x m. The Rec.601 / Rec.709 correction runs
// in registers, either on the source pairs before sampling (each luma sample
// by its own pair) or on the sampled pairs, so no line needs a scratch.
// Source reads stay within step x 2 x pairs pixels of the line.
#ifndef VOG_FORMATTER_SEMIPLANARREDUCE8_H
#define VOG_FORMATTER_SEMIPLANARREDUCE8_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitColor_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitLines8_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

// Sixteen source pixels in 16-bit lanes.
struct SemiGroup8 {
    __m128i yLo, yHi, cb, cr;
};

inline SemiGroup8 LoadSemiGroup8(const uint8_t* y, const uint8_t* cA, const uint8_t* cB, bool correct,
                                 uint32_t colorSpace) {
    const __m128i zero = _mm_setzero_si128(), lowBytes = _mm_set1_epi16(0xFF);
    const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i c = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cA)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(cB)));
    SemiGroup8 g{_mm_unpacklo_epi8(yv, zero), _mm_unpackhi_epi8(yv, zero), _mm_and_si128(c, lowBytes),
                 _mm_srli_epi16(c, 8)};
    if (correct) Correction8V(colorSpace, &g.yLo, &g.yHi, &g.cb, &g.cr);
    return g;
}

// Lanes 0, 2, 4, 6 of a, then of b (values 0..255).
inline __m128i EvenLanes16(__m128i a, __m128i b) {
    const __m128i low = _mm_set1_epi32(0xFFFF);
    return _mm_packs_epi32(_mm_and_si128(a, low), _mm_and_si128(b, low));
}

// `pairs` output pairs of a line reduced by `step` (1, 2 or 4). sampledPairs:
// the correction uses the sampled pair for both luma samples of an output
// pair instead of each sample's own source pair.
inline void SemiPlanar8Reduced(const uint8_t* y, const uint8_t* cA, const uint8_t* cB, uint32_t step,
                               bool sampledPairs, const Line8Out& o, uint8_t* dst) {
    if (step == 1) {
        SemiPlanar8Line(y, cA, cB, 1, o, dst);
        return;
    }
    const bool before = o.correct && !sampledPairs;
    Line8Out after = o;
    after.correct = o.correct && sampledPairs;
    uint32_t p = 0;
    for (; p + 8 <= o.pairs; p += 8) {
        const uint32_t x = 2 * step * p;
        auto g = [&](uint32_t i) {
            return LoadSemiGroup8(y + x + 16 * i, cA + x + 16 * i, cB + x + 16 * i, before, o.colorSpace);
        };
        __m128i yv, cb, cr;
        if (step == 2) {
            const SemiGroup8 g0 = g(0), g1 = g(1);
            yv = _mm_packus_epi16(EvenLanes16(g0.yLo, g0.yHi), EvenLanes16(g1.yLo, g1.yHi));
            cb = EvenLanes16(g0.cb, g1.cb), cr = EvenLanes16(g0.cr, g1.cr);
        } else {
            const SemiGroup8 g0 = g(0), g1 = g(1), g2 = g(2), g3 = g(3);
            auto y4 = [](const SemiGroup8& a, const SemiGroup8& b) {
                return EvenLanes16(EvenLanes16(a.yLo, a.yHi), EvenLanes16(b.yLo, b.yHi));
            };
            yv = _mm_packus_epi16(y4(g0, g1), y4(g2, g3));
            cb = EvenLanes16(EvenLanes16(g0.cb, g1.cb), EvenLanes16(g2.cb, g3.cb));
            cr = EvenLanes16(EvenLanes16(g0.cr, g1.cr), EvenLanes16(g2.cr, g3.cr));
        }
        Store8x16(dst + 4 * p, yv, cb, cr, after);
    }
    // The last pairs, one at a time, by the same arithmetic.
    auto chroma = [&](uint32_t k, int* b, int* r) {
        *b = (cA[2 * k] + cB[2 * k] + 1) >> 1;
        *r = (cA[2 * k + 1] + cB[2 * k + 1] + 1) >> 1;
    };
    for (; p < o.pairs; ++p) {
        const uint32_t x0 = 2 * step * p, x1 = x0 + step;
        int cb, cr;
        chroma(step * p, &cb, &cr);
        Correction8 k0, k1;
        if (o.correct) {
            k0 = k1 = Correction8For(o.colorSpace, cb, cr);
            if (!sampledPairs) {
                int b1, r1;
                chroma(x1 / 2, &b1, &r1);
                k1 = Correction8For(o.colorSpace, b1, r1);
            }
        }
        PutPair8(dst + 4 * p, y[x0], y[x1], cb, cr, k0.dY, k1.dY, k0, o.order2);
    }
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
