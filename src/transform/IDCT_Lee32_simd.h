// The 32-bit butterflies of the 10- and 12-bit full-resolution transforms on
// four columns at once (see Lee32 in IDCT_Common.h for the scalar form).
// `static inline` templates over the SIMD level: compiled per level unit.
#ifndef VOG_TRANSFORM_IDCT_LEE32SIMD_H
#define VOG_TRANSFORM_IDCT_LEE32SIMD_H

#include "transform/IDCT_Common.h"
#include "transform/IDCT_simd.h"

namespace vog {
namespace idct {

template <int Level, LeePass Pass>
static inline void Lee32x4(const __m128i* p, __m128i* y) {
    auto add = [](__m128i a, __m128i b) { return _mm_add_epi32(a, b); };
    auto sub = [](__m128i a, __m128i b) { return _mm_sub_epi32(a, b); };
    auto half = [](__m128i a) { return _mm_srai_epi32(a, 1); };
    const __m128i a = RoundMul32<Level>(add(p[5], p[6]), 23170, 15);
    const __m128i s = add(p[4], p[6]);
    const __m128i b = RoundMul32<Level>(add(p[2], p[3]), 23170, 15);
    const __m128i c = RoundMulWide<Level>(add(add(p[5], p[7]), s), 23170, 15);
    const __m128i e0 = add(p[0], p[1]), e1 = sub(p[0], p[1]);
    const __m128i d = RoundMul32<Level>(sub(p[2], b), 21407, 14);
    const __m128i F = add(p[4], a), f = sub(p[4], a);
    const __m128i q = RoundMul32<Level>(sub(s, c), 21407, 14);
    __m128i g, h, O0, O1;
    if constexpr (Pass == LeePass::kFirst) {
        g = RoundMul32<Level>(add(p[2], b), 17734, 15);
        h = RoundMul32<Level>(add(s, c), 17734, 15);
        O0 = RoundMul32<Level>(add(F, h), 16705, 15);
        O1 = RoundMul32<Level>(add(f, q), 19705, 15);
    } else {
        g = RoundMul32<Level>(half(add(p[2], b)), 17734, 14);
        h = RoundMul32<Level>(half(add(s, c)), 17734, 14);
        O0 = RoundMul32<Level>(half(add(F, h)), 16705, 14);
        O1 = RoundMul32<Level>(half(add(f, q)), 19705, 14);
    }
    const __m128i O3 = RoundMul32<Level>(sub(F, h), 20995, 13);
    const __m128i O2 = RoundMul32<Level>(sub(f, q), 29490, 15);
    const __m128i E0 = add(e0, g), E3 = sub(e0, g), E1 = add(e1, d), E2 = sub(e1, d);
    y[0] = add(E0, O0);
    y[1] = add(E1, O1);
    y[2] = add(E2, O2);
    y[3] = add(E3, O3);
    y[4] = sub(E3, O3);
    y[5] = sub(E2, O2);
    y[6] = sub(E1, O1);
    y[7] = sub(E0, O0);
}

// Loads the eight rows of a block in the working layout and pre-scales them
// to 32 bits: (c x w + 1024) >> 11, lo[k] columns 0-3 and hi[k] columns 4-7,
// plus `rowZeroBias` on row 0. Row 0 is the first pass's p[0], which enters
// every output of the pass once with a plus sign, so a constant the pass
// would add to each output is added there, at no cost:
// floor((x + 1024 + 2048 b) / 2048) = floor((x + 1024) / 2048) + b.
// One multiply-add per four columns, of the pairs (c, 1) and (w, 1024 + 2048 b);
// the weight pairs are made once per call.
struct PreScaleWeights {
    __m128i lo[8], hi[8];
};
static inline PreScaleWeights MakePreScaleWeights(const int16_t* weights, int rowZeroBias) {
    PreScaleWeights w;
    for (int k = 0; k < 8; ++k) {
        const __m128i v = Load(weights + 8 * k), r = Splat16(1024 + (k == 0 ? 2048 * rowZeroBias : 0));
        w.lo[k] = _mm_unpacklo_epi16(v, r);
        w.hi[k] = _mm_unpackhi_epi16(v, r);
    }
    return w;
}
static inline void PreScaleRows(const int16_t* src, const PreScaleWeights& w, __m128i* lo, __m128i* hi) {
    const __m128i one = Splat16(1);
    for (int k = 0; k < 8; ++k) {
        const __m128i c = Load(src + 8 * k);
        lo[k] = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(c, one), w.lo[k]), 11);
        hi[k] = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(c, one), w.hi[k]), 11);
    }
}

// Adds `v` to every output of a second pass through its p[0] (see
// PreScaleRows): z[0] of both halves of the columns.
static inline void BiasSecondPass(__m128i* zl, __m128i* zh, int v) {
    zl[0] = _mm_add_epi32(zl[0], Splat32(v));
    zh[0] = _mm_add_epi32(zh[0], Splat32(v));
}

// The one more the output rounding gives rows 1 and 4 of a second pass.
static inline void RoundUpRows1And4(__m128i* ol, __m128i* oh) {
    const __m128i one = Splat32(1);
    ol[1] = _mm_add_epi32(ol[1], one);
    oh[1] = _mm_add_epi32(oh[1], one);
    ol[4] = _mm_add_epi32(ol[4], one);
    oh[4] = _mm_add_epi32(oh[4], one);
}

// From rows (lo[n] = columns 0-3, hi[n] = columns 4-7 of row n) to columns:
// lane x of zl[j] and zh[j] holds row x (0-3 and 4-7) of column j.
static inline void TransposeRows32(const __m128i* lo, const __m128i* hi, __m128i* zl, __m128i* zh) {
    for (int i = 0; i < 4; ++i) {
        zl[i] = lo[i];
        zl[4 + i] = hi[i];
        zh[i] = lo[4 + i];
        zh[4 + i] = hi[4 + i];
    }
    Transpose4x32(zl[0], zl[1], zl[2], zl[3]);
    Transpose4x32(zl[4], zl[5], zl[6], zl[7]);
    Transpose4x32(zh[0], zh[1], zh[2], zh[3]);
    Transpose4x32(zh[4], zh[5], zh[6], zh[7]);
}

// The second pass from the halved first pass (rows lo/hi): transposed, with
// `bias` added to every output (BiasSecondPass) and the round-up of rows 1
// and 4.
template <int Level>
static inline void SecondPass(const __m128i* lo, const __m128i* hi, int32_t bias, __m128i* ol, __m128i* oh) {
    __m128i zl[8], zh[8];
    TransposeRows32(lo, hi, zl, zh);
    BiasSecondPass(zl, zh, bias);
    Lee32x4<Level, LeePass::kSecond>(zl, ol);
    Lee32x4<Level, LeePass::kSecond>(zh, oh);
    RoundUpRows1And4(ol, oh);
}

// True when the DC word is the block's only nonzero word.
static inline bool OnlyDcWord(const int16_t* src) {
    __m128i rest = _mm_and_si128(Load(src), _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0));
    for (int k = 1; k < 8; ++k) rest = _mm_or_si128(rest, Load(src + 8 * k));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(rest, _mm_setzero_si128())) == 0xFFFF;
}

// The first pass of a block whose only nonzero word is `dc`, before its
// halving: column 0 holds the pre-scaled DC word (with the row-0 bias of
// MakePreScaleWeights(w, 1)) in every row, and every other column is zero
// (zero inputs with the bias halve to zero). Every product in the
// butterflies takes zeros, so each output is p[0].
static inline int32_t FlatFirstPass(int16_t dc, const int16_t* weights) {
    return (int32_t(dc) * int32_t(weights[0]) + 1024 + 2048) >> 11;
}

// The second pass, with `bias` (BiasSecondPass) and the round-up of rows 1
// and 4, of a first pass that left `v` in every row of column 0 and zeros
// elsewhere: only p[0] is nonzero again, so every output is v + bias.
static inline void FlatSecondPass(int32_t v, int32_t bias, __m128i* ol, __m128i* oh) {
    const __m128i x = Splat32(int32_t(uint32_t(v) + uint32_t(bias)));
    for (int m = 0; m < 8; ++m) ol[m] = oh[m] = x;
    RoundUpRows1And4(ol, oh);
}

}  // namespace idct
}  // namespace vog

#endif
