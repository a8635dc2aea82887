// 8-bit planar and semi-planar lines into interleaved 8-bit 4:2:2 for the
// SIMD output toolkit: the chroma of a line taken from one chroma line or
// the rounded mean of two (the same pointer twice gives the line itself),
// the optional Rec.601 / Rec.709 correction in registers (so no line ever
// needs a scratch buffer), and the chroma-line schedule of the sampling
// mode 256 calls that read the chroma lines beside the call's own.
#ifndef VOG_FORMATTER_OUTPUTTOOLKITLINES8_H
#define VOG_FORMATTER_OUTPUTTOOLKITLINES8_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitColor_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

// How a line is written: pairs, order, correction.
struct Line8Out {
    uint32_t pairs = 0;
    bool order2 = false;        // Cb Y0 Cr Y1, else Y0 Cb Y1 Cr
    bool correct = false;       // Rec.601 / Rec.709 correction by colorSpace
    uint32_t colorSpace = 8;
};

// One pixel pair, corrected when asked: each luma sample by the chroma pair
// it belongs to (dY0 and dY1 may come from different source pairs).
inline void PutPair8(uint8_t* p, int y0, int y1, int cb, int cr, int dY0, int dY1, const Correction8& c,
                     bool order2) {
    PutPair422(p, Clamp255(y0 - dY0), Clamp255(y1 - dY1), Clamp255(cb + c.dCb), Clamp255(cr + c.dCr), order2);
}

// Sixteen pixels of 8-bit luma and eight chroma pairs (16-bit lanes),
// corrected when asked, interleaved at dst.
inline void Store8x16(uint8_t* dst, __m128i y, __m128i cb, __m128i cr, const Line8Out& o) {
    if (o.correct) {
        const __m128i zero = _mm_setzero_si128();
        __m128i lo = _mm_unpacklo_epi8(y, zero), hi = _mm_unpackhi_epi8(y, zero);
        Correction8V(o.colorSpace, &lo, &hi, &cb, &cr);
        y = _mm_packus_epi16(lo, hi);
    }
    const __m128i b = _mm_packus_epi16(cb, cb), r = _mm_packus_epi16(cr, cr);
    Store422x16(dst, y, b, r, o.order2);
}

// A line from three planes, chroma the mean of lines a and b.
inline void Planar8Line(const uint8_t* y, const uint8_t* cbA, const uint8_t* cbB, const uint8_t* crA,
                        const uint8_t* crB, const Line8Out& o, uint8_t* dst) {
    const __m128i zero = _mm_setzero_si128();
    uint32_t p = 0;
    for (; p + 8 <= o.pairs; p += 8) {
        auto c = [&](const uint8_t* a, const uint8_t* b) {
            const __m128i va = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + p));
            const __m128i vb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + p));
            return _mm_unpacklo_epi8(_mm_avg_epu8(va, vb), zero);
        };
        Store8x16(dst + 4 * p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 2 * p)), c(cbA, cbB),
                  c(crA, crB), o);
    }
    for (; p < o.pairs; ++p) {
        const int cb = (cbA[p] + cbB[p] + 1) >> 1, cr = (crA[p] + crB[p] + 1) >> 1;
        const Correction8 k = o.correct ? Correction8For(o.colorSpace, cb, cr) : Correction8();
        PutPair8(dst + 4 * p, y[2 * p], y[2 * p + 1], cb, cr, k.dY, k.dY, k, o.order2);
    }
}

// A line from a luma line and interleaved Cb Cr lines a and b (meaned), at
// full width (step 1) or every step-th sample (2, 4): output pixel i takes
// luma step x i, output pair m chroma pair step x m. The correction works
// on the source pairs: each luma sample by its own pair.
inline void SemiPlanar8Line(const uint8_t* y, const uint8_t* cA, const uint8_t* cB, uint32_t step,
                            const Line8Out& o, uint8_t* dst) {
    uint32_t p = 0;
    if (step == 1) {
        const __m128i lowBytes = _mm_set1_epi16(0xFF);
        for (; p + 8 <= o.pairs; p += 8) {
            const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 2 * p));
            const __m128i c = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cA + 2 * p)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(cB + 2 * p)));
            Store8x16(dst + 4 * p, yv, _mm_and_si128(c, lowBytes), _mm_srli_epi16(c, 8), o);
        }
    }
    auto chroma = [&](uint32_t k, int* cb, int* cr) {
        *cb = (cA[2 * k] + cB[2 * k] + 1) >> 1;
        *cr = (cA[2 * k + 1] + cB[2 * k + 1] + 1) >> 1;
    };
    for (; p < o.pairs; ++p) {
        const uint32_t x0 = 2 * step * p, x1 = x0 + step;
        int cb, cr;
        chroma(step * p, &cb, &cr);
        Correction8 k0, k1;
        if (o.correct) {
            k0 = Correction8For(o.colorSpace, cb, cr);
            int b1, r1;
            chroma(x1 / 2, &b1, &r1);
            k1 = Correction8For(o.colorSpace, b1, r1);
        }
        PutPair8(dst + 4 * p, y[x0], y[x1], cb, cr, k0.dY, k1.dY, k0, o.order2);
    }
}

// ---- chroma lines of the sampling mode 256 calls ------------------------------

// Output row `row` takes chroma line a, or the mean of lines a and b. Lines
// are numbered from the call's first: -1 is the line before it, and the
// two-row plans may name line n / 2 after the call's last.
struct ChromaPick {
    uint32_t row = 0;
    long a = 0, b = 0;
};
// n output rows (two-row chroma: 2 x floor(n / 2) rows) by the line plans of
// ChromaRowPlan420.h. perLine: a chroma line per row; phase: the chroma
// lines sit on the odd rows (two-row) or half a row up (per line);
// topEdge / bottomEdge: no line before / after.
template <class Fn>
void SchedulePairedChroma(unsigned long n, bool perLine, bool phase, bool topEdge, bool bottomEdge, Fn&& fn) {
    const ChromaRowSchedule s = MakeChromaRowSchedule(perLine, phase, topEdge, bottomEdge, long(n));
    for (long r = 0; r < s.lines; ++r) {
        const ChromaRowPair c = s.Rows(r);
        ChromaPick p;
        p.row = uint32_t(r), p.a = c.a, p.b = c.b;
        fn(p);
    }
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
