// The chroma pre-pass of the 8-bit YCbCr macroblock output for the sampling
// modes 8 (chroma heightened: rows repeated and means of neighbouring rows)
// and 32 (chroma widened across), on whole block rows. Samples are unsigned
// 16-bit words; means are rounded up ((a + b + 1) >> 1). At full resolution
// the results keep 10 bits (the 6 low bits cleared); at half and quarter
// resolution the samples are first taken down to 10 bits and the results
// scaled back. Only the macroblock's own four chroma blocks are read or
// written.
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

inline __m128i Mean(__m128i a, __m128i b) { return _mm_avg_epu16(a, b); }
inline __m128i Trim(__m128i v) { return _mm_and_si128(v, _mm_set1_epi16(int16_t(0xFFC0))); }
inline __m128i Down(__m128i v) { return _mm_srli_epi16(v, 6); }
inline __m128i Up(__m128i v) { return _mm_slli_epi16(v, 6); }

// The eight lines of a full-resolution half: rows 0..7 of `src` regrouped,
// line j (j < 4) the first four samples of rows j and j + 4, line 4 + j the
// last four of rows 3 - j and 7 - j.
inline void HalfLines(const uint16_t* src, __m128i L[8]) {
    __m128i r[8];
    for (int i = 0; i < 8; ++i) r[i] = Ld(src + 8 * i);
    for (int j = 0; j < 4; ++j) {
        L[j] = _mm_unpacklo_epi64(r[j], r[j + 4]);
        L[4 + j] = _mm_unpackhi_epi64(r[3 - j], r[7 - j]);
    }
}

// Mode 8, full resolution: sixteen rows across `top` and `bottom` from the
// lines of `top`; `late` puts the first copied pair before its means (the
// second phase).
inline void HeightenFull(uint16_t* top, uint16_t* bottom, bool late) {
    __m128i L[8];
    HalfLines(top, L);
    __m128i o[16];
    int k = 0;
    if (late) o[k++] = L[0], o[k++] = L[1];
    for (int j = 0; j < 6; j += 2) {
        o[k++] = L[j], o[k++] = L[j + 1];
        o[k++] = Mean(L[j], L[j + 2]), o[k++] = Mean(L[j + 1], L[j + 3]);
    }
    o[k++] = L[6], o[k++] = L[7];
    if (!late) o[k++] = L[6], o[k++] = L[7];
    for (int i = 0; i < 8; ++i) St(top + 8 * i, Trim(o[i])), St(bottom + 8 * i, Trim(o[8 + i]));
}

// Mode 32, full resolution: each line of `top` widened to sixteen samples,
// its first four into row j of `top`, its last four into row j of `bottom`.
// The first half ends on the mean with the line's fifth sample, or on its
// fourth sample at a flagged edge; the second half repeats its last sample.
inline void WidenFull(uint16_t* top, uint16_t* bottom, bool edge) {
    __m128i L[8];
    HalfLines(top, L);
    for (int j = 0; j < 8; ++j) {
        const __m128i c = L[j];
        const __m128i next = _mm_or_si128(_mm_srli_si128(c, 2), _mm_slli_si128(_mm_srli_si128(c, 14), 14));
        __m128i m = Mean(c, next);
        if (edge) m = _mm_insert_epi16(m, _mm_extract_epi16(c, 3), 3);
        St(top + 8 * j, Trim(_mm_unpacklo_epi16(c, m)));
        St(bottom + 8 * j, Trim(_mm_unpackhi_epi16(c, m)));
    }
}

// Mode 8, half resolution (rows of four samples): Cr from the four rows of
// its upper block, Cb from the four rows of the Cr lower block.
inline void HeightenHalf(uint16_t* crT, uint16_t* crB, uint16_t* cbT, uint16_t* cbB) {
    const __m128i r01 = Down(Ld(crT)), r23 = Down(Ld(crT + 8));
    const __m128i s01 = Down(Ld(crB)), s23 = Down(Ld(crB + 8));
    auto pairAfter = [](__m128i a, __m128i b) { return _mm_or_si128(_mm_srli_si128(a, 8), _mm_slli_si128(b, 8)); };
    // Means of rows (0 1) (1 2) and (2 3) (3 3).
    const __m128i mr01 = Mean(r01, pairAfter(r01, r23)), mr23 = Mean(r23, _mm_unpackhi_epi64(r23, r23));
    const __m128i ms01 = Mean(s01, pairAfter(s01, s23)), ms23 = Mean(s23, _mm_unpackhi_epi64(s23, s23));
    St(crT, Up(_mm_unpacklo_epi64(r01, mr01)));
    St(crT + 8, Up(_mm_unpackhi_epi64(r01, mr01)));
    St(crB, Up(_mm_unpacklo_epi64(r23, mr23)));
    St(crB + 8, Up(_mm_unpackhi_epi64(r23, r23)));
    St(cbT, Up(_mm_unpacklo_epi64(s01, s01)));
    St(cbT + 8, Up(_mm_unpacklo_epi64(ms01, _mm_srli_si128(s01, 8))));
    St(cbB, Up(_mm_unpackhi_epi64(ms01, _mm_slli_si128(s23, 8))));
    St(cbB + 8, Up(_mm_unpacklo_epi64(ms23, _mm_srli_si128(s23, 8))));
}

// Mode 8, quarter resolution (rows of two samples): only the first two
// rows of each Cb block change, the upper to (mean, second row), the lower
// to its mean twice.
inline void HeightenQuarter(uint16_t* cbT, uint16_t* cbB) {
    const __m128i a = Down(Ld(cbT)), b = Down(Ld(cbB));
    const __m128i ma = Mean(a, _mm_srli_si128(a, 4)), mb = Mean(b, _mm_srli_si128(b, 4));
    const __m128i top = _mm_unpacklo_epi32(ma, _mm_srli_si128(a, 4));
    const __m128i bottom = _mm_unpacklo_epi32(mb, mb);
    StLow(cbT, Up(top));
    StLow(cbB, Up(bottom));
}

}  // namespace prepass

// In place on the one 4:2:2 macroblock at mb, chroma blocks through
// blockOffsets entries 4 to 7: mode 8 at every resolution, mode 32 at full
// resolution; anything else does nothing. At full resolution the Cr blocks
// are rebuilt from the Cr upper block and the Cb blocks from the Cb upper
// block, so nothing past the macroblock is touched.
inline void ChromaPrePass(uint16_t* mb, const uint16_t* bo, uint32_t mode, uint32_t resolution, bool edge) {
    uint16_t* cbT = mb + 8 * bo[4];
    uint16_t* cbB = mb + 8 * bo[5];
    uint16_t* crT = mb + 8 * bo[6];
    uint16_t* crB = mb + 8 * bo[7];
    if (mode == 32 && resolution == 1) {
        prepass::WidenFull(crT, crB, edge);
        prepass::WidenFull(cbT, cbB, edge);
    } else if (mode == 8) {
        if (resolution == 1) {
            prepass::HeightenFull(crT, crB, false);
            prepass::HeightenFull(cbT, cbB, true);
        } else if (resolution == 2) {
            prepass::HeightenHalf(crT, crB, cbT, cbB);
        } else if (resolution == 4) {
            prepass::HeightenQuarter(cbT, cbB);
        }
    }
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
