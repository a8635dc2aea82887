// The chroma pre-pass of the sampling modes 32 (chroma widened across) and
// 8 (chroma heightened within each field) on whole block rows: the same
// bytes as the shared scalar pass (samples taken as signed, limited to an
// 8-bit code, means rounded down), with nothing outside the macroblock's own
// four chroma blocks read or written.
#ifndef VOG_FORMATTER_CHROMAPREPASS_SIMD_H
#define VOG_FORMATTER_CHROMAPREPASS_SIMD_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

namespace prepass {

inline __m128i Ld(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void St(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void StLow(uint16_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// An 8-bit code (samples >> 6, limited to 0..255) back on the 14-bit scale.
inline __m128i Code(__m128i v) {
    v = _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
    return _mm_slli_epi16(v, 6);
}
inline __m128i Q(__m128i x) { return Code(_mm_srai_epi16(x, 6)); }
// (a + b) >> 7 without leaving 16 bits: the mean rounded down, then >> 6.
inline __m128i A(__m128i a, __m128i b) {
    const __m128i mean = _mm_add_epi16(_mm_and_si128(a, b), _mm_srai_epi16(_mm_xor_si128(a, b), 1));
    return Code(_mm_srai_epi16(mean, 6));
}
// Low half from lo, high half from hi.
inline __m128i Halves(__m128i lo, __m128i hi) {
    return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(hi), _mm_castsi128_pd(lo)));
}

// Each row c0..c7 of `top` becomes c0, (c0 c1), c1, ... c3, (c3 c4) in the
// row and c4 .. c7, c7 in the same row of `bottom`; splitHalves ends the
// first half on c3.
inline void WidenRows(uint16_t* top, uint16_t* bottom, bool splitHalves) {
    for (int r = 0; r < 8; ++r) {
        const __m128i c = Ld(top + 8 * r);
        const __m128i next = _mm_or_si128(_mm_srli_si128(c, 2), _mm_slli_si128(_mm_srli_si128(c, 14), 14));
        const __m128i q = Q(c);
        __m128i a = A(c, next);
        if (splitHalves) a = _mm_insert_epi16(a, _mm_extract_epi16(q, 3), 3);
        St(top + 8 * r, _mm_unpacklo_epi16(q, a));
        St(bottom + 8 * r, _mm_unpackhi_epi16(q, a));
    }
}

inline void Requantise(uint16_t* block) {
    for (int i = 0; i < 8; ++i) St(block + 8 * i, Q(Ld(block + 8 * i)));
}

// Half resolution: rows of four samples; the first halves of the rows of
// `top` move up into s0..3 s8..11 s16..19 s24..27 s32..35, the second halves
// of its first four rows into `bottom`.
inline void HalfResWiden(uint16_t* top, uint16_t* bottom) {
    Requantise(top);
    Requantise(bottom);
    const __m128i r0 = Ld(top), r1 = Ld(top + 8), r2 = Ld(top + 16), r3 = Ld(top + 24), r4 = Ld(top + 32);
    St(top, _mm_unpacklo_epi64(r0, r1));
    St(top + 8, _mm_unpacklo_epi64(r2, r3));
    St(top + 16, Halves(r4, r2));
    St(bottom, _mm_unpackhi_epi64(r0, r1));
    St(bottom + 8, _mm_unpackhi_epi64(r2, r3));
}

inline void QuarterResWiden(uint16_t* top, uint16_t* bottom) {
    Requantise(top);
    Requantise(bottom);
    const __m128i s = Ld(top);
    St(top, _mm_shuffle_epi32(s, _MM_SHUFFLE(3, 2, 2, 0)));
    St(bottom, Halves(_mm_shuffle_epi32(s, _MM_SHUFFLE(3, 1, 3, 1)), Ld(bottom)));
}

// Rows r0..r7 of `top` (two fields interleaved) become 16 rows across `top`
// and `bottom`; lateField puts each field's means after its copied rows.
inline void HeightenRows(uint16_t* top, uint16_t* bottom, bool lateField) {
    __m128i r[8];
    for (int i = 0; i < 8; ++i) r[i] = Ld(top + 8 * i);
    __m128i o[16];
    if (!lateField) {
        for (int k = 0; k < 3; ++k) {
            o[4 * k] = Q(r[2 * k]), o[4 * k + 1] = Q(r[2 * k + 1]);
            o[4 * k + 2] = A(r[2 * k], r[2 * k + 2]), o[4 * k + 3] = A(r[2 * k + 1], r[2 * k + 3]);
        }
        o[12] = o[14] = Q(r[6]), o[13] = o[15] = Q(r[7]);
    } else {
        o[0] = o[2] = Q(r[0]), o[1] = o[3] = Q(r[1]);
        for (int k = 0; k < 3; ++k) {
            o[4 * k + 4] = A(r[2 * k], r[2 * k + 2]), o[4 * k + 5] = A(r[2 * k + 1], r[2 * k + 3]);
            o[4 * k + 6] = Q(r[2 * k + 2]), o[4 * k + 7] = Q(r[2 * k + 3]);
        }
    }
    for (int i = 0; i < 8; ++i) St(top + 8 * i, o[i]), St(bottom + 8 * i, o[8 + i]);
}

// Sampling mode 8 at half resolution: rows of four samples, the first four
// rows of each block.
inline void HeightenHalf(uint16_t* crT, uint16_t* crB, uint16_t* cbT, uint16_t* cbB) {
    const __m128i s0 = Ld(crT), s1 = Ld(crT + 8);  // Cr rows 0 1, 2 3
    const __m128i t0 = Ld(cbT), t1 = Ld(cbT + 8);  // Cb rows 0 1, 2 3
    auto shiftRow = [](__m128i a, __m128i b) { return _mm_or_si128(_mm_srli_si128(a, 8), _mm_slli_si128(b, 8)); };
    const __m128i qs0 = Q(s0), qs1 = Q(s1), as0 = A(s0, shiftRow(s0, s1)), as1 = A(s1, _mm_unpackhi_epi64(s1, s1));
    St(crT, _mm_unpacklo_epi64(qs0, as0));
    St(crT + 8, _mm_unpackhi_epi64(qs0, as0));
    St(crB, _mm_unpacklo_epi64(qs1, as1));
    St(crB + 8, _mm_unpackhi_epi64(qs1, qs1));
    const __m128i qt0 = Q(t0), qt1 = Q(t1), at0 = A(t0, shiftRow(t0, t1)), at1 = A(t1, _mm_unpackhi_epi64(t1, t1));
    St(cbT, _mm_unpacklo_epi64(qt0, qt0));
    St(cbT + 8, Halves(at0, qt0));
    St(cbB, _mm_unpackhi_epi64(at0, _mm_slli_si128(qt1, 8)));
    St(cbB + 8, Halves(at1, qt1));
}

// Sampling mode 8 at quarter resolution: rows of two samples.
inline void HeightenQuarter(uint16_t* crT, uint16_t* crB, uint16_t* cbT, uint16_t* cbB) {
    const __m128i qs = Q(Ld(crT));
    const __m128i c = Ld(cbT);
    const __m128i means = A(c, _mm_srli_si128(c, 4));  // (c0 c2) .. (c5 c7)
    const __m128i v = _mm_or_si128(_mm_and_si128(Q(c), _mm_set_epi32(0, 0, 0, -1)), _mm_slli_si128(means, 4));
    StLow(crT, qs);
    StLow(crB, _mm_srli_si128(qs, 8));
    St(cbT, v);
    StLow(cbB, _mm_srli_si128(v, 8));
}

}  // namespace prepass

// In place on the one 4:2:2 macroblock at mb, chroma blocks through
// blockOffsets entries 4 to 7; other modes and resolutions do nothing.
inline void ChromaPrePass(uint16_t* mb, const uint16_t* bo, uint32_t mode, uint32_t resolution, bool splitHalves) {
    uint16_t* cbT = mb + 8 * bo[4];
    uint16_t* cbB = mb + 8 * bo[5];
    uint16_t* crT = mb + 8 * bo[6];
    uint16_t* crB = mb + 8 * bo[7];
    if (mode == 32) {
        if (resolution == 1) {
            prepass::WidenRows(crT, crB, splitHalves);
            prepass::WidenRows(cbT, cbB, splitHalves);
        } else if (resolution == 2) {
            prepass::HalfResWiden(crT, crB);
            prepass::HalfResWiden(cbT, cbB);
        } else if (resolution == 4) {
            prepass::QuarterResWiden(crT, crB);
            prepass::QuarterResWiden(cbT, cbB);
        }
    } else if (mode == 8) {
        if (resolution == 1) {
            prepass::HeightenRows(crT, crB, false);
            prepass::HeightenRows(cbT, cbB, true);
        } else if (resolution == 2) {
            prepass::HeightenHalf(crT, crB, cbT, cbB);
        } else if (resolution == 4) {
            prepass::HeightenQuarter(crT, crB, cbT, cbB);
        }
    }
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
