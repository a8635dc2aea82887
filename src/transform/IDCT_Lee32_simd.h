// The 32-bit butterflies of the 10- and 12-bit full-resolution transforms on
// four columns at once (see Lee32 in IDCT_Common.h for the scalar form), and
// the block pipeline around them: pre-scale, first pass, transpose, and the
// second pass in two halves of four columns, handed to the caller's output
// stage together.
// `static inline` templates over the SIMD level: compiled per level unit.
#ifndef VOG_TRANSFORM_IDCT_LEE32SIMD_H
#define VOG_TRANSFORM_IDCT_LEE32SIMD_H

#include "transform/IDCT_Common.h"
#include "transform/IDCT_simd.h"

namespace vog {
namespace idct {

// N groups of four columns side by side: every step is taken for all
// groups before the next, so the processor sees independent work next to
// each other instead of one long chain of dependent products.
template <int N>
struct Lanes {
    __m128i v[N];
};
template <int N, class F>
static inline Lanes<N> Map(F f, const Lanes<N>& a, const Lanes<N>& b) {
    Lanes<N> r;
    for (int g = 0; g < N; ++g) r.v[g] = f(a.v[g], b.v[g]);
    return r;
}
template <int N, class F>
static inline Lanes<N> Map(F f, const Lanes<N>& a) {
    Lanes<N> r;
    for (int g = 0; g < N; ++g) r.v[g] = f(a.v[g]);
    return r;
}

template <int Level, LeePass Pass, int N>
static inline void LeeGroups(__m128i (*const* in)[8], __m128i (*const* out)[8]) {
    auto add = [](const Lanes<N>& a, const Lanes<N>& b) {
        return Map<N>([](__m128i x, __m128i y) { return _mm_add_epi32(x, y); }, a, b);
    };
    auto sub = [](const Lanes<N>& a, const Lanes<N>& b) {
        return Map<N>([](__m128i x, __m128i y) { return _mm_sub_epi32(x, y); }, a, b);
    };
    auto half = [](const Lanes<N>& a) { return Map<N>([](__m128i x) { return _mm_srai_epi32(x, 1); }, a); };
    auto mul = [](const Lanes<N>& a, int c, int s) {
        return Map<N>([c, s](__m128i x) { return RoundMul32<Level>(x, c, s); }, a);
    };
    auto wide = [](const Lanes<N>& a, int c, int s) {
        return Map<N>([c, s](__m128i x) { return RoundMulWide<Level>(x, c, s); }, a);
    };
    Lanes<N> p[8];
    for (int k = 0; k < 8; ++k)
        for (int g = 0; g < N; ++g) p[k].v[g] = (*in[g])[k];
    const Lanes<N> a = mul(add(p[5], p[6]), 23170, 15);
    const Lanes<N> s = add(p[4], p[6]);
    const Lanes<N> b = mul(add(p[2], p[3]), 23170, 15);
    const Lanes<N> c = wide(add(add(p[5], p[7]), s), 23170, 15);
    const Lanes<N> e0 = add(p[0], p[1]), e1 = sub(p[0], p[1]);
    const Lanes<N> d = mul(sub(p[2], b), 21407, 14);
    const Lanes<N> F = add(p[4], a), f = sub(p[4], a);
    const Lanes<N> q = mul(sub(s, c), 21407, 14);
    Lanes<N> g, h, O0, O1;
    if constexpr (Pass == LeePass::kFirst) {
        g = mul(add(p[2], b), 17734, 15);
        h = mul(add(s, c), 17734, 15);
        O0 = mul(add(F, h), 16705, 15);
        O1 = mul(add(f, q), 19705, 15);
    } else {
        g = mul(half(add(p[2], b)), 17734, 14);
        h = mul(half(add(s, c)), 17734, 14);
        O0 = mul(half(add(F, h)), 16705, 14);
        O1 = mul(half(add(f, q)), 19705, 14);
    }
    const Lanes<N> O3 = mul(sub(F, h), 20995, 13);
    const Lanes<N> O2 = mul(sub(f, q), 29490, 15);
    const Lanes<N> E0 = add(e0, g), E3 = sub(e0, g), E1 = add(e1, d), E2 = sub(e1, d);
    const Lanes<N> y[8] = {add(E0, O0), add(E1, O1), add(E2, O2), add(E3, O3),
                           sub(E3, O3), sub(E2, O2), sub(E1, O1), sub(E0, O0)};
    for (int k = 0; k < 8; ++k)
        for (int gi = 0; gi < N; ++gi) (*out[gi])[k] = y[k].v[gi];
}

// Two independent butterflies, x -> y and u -> v, taken step by step side
// by side, or one after the other. Side by side needs more registers than
// there are and spills; measured, it pays at level 3 (whose products take
// four instructions each) in both passes, and at level 4 only in the second
// pass.
template <int Level, LeePass Pass>
static inline void LeePair(__m128i (&x)[8], __m128i (&u)[8], __m128i (&y)[8], __m128i (&v)[8]) {
    if constexpr (Level == 4 && Pass == LeePass::kFirst) {
        __m128i (*in0[1])[8] = {&x}, (*out0[1])[8] = {&y};
        __m128i (*in1[1])[8] = {&u}, (*out1[1])[8] = {&v};
        LeeGroups<Level, Pass, 1>(in0, out0);
        LeeGroups<Level, Pass, 1>(in1, out1);
    } else {
        __m128i (*in[2])[8] = {&x, &u}, (*out[2])[8] = {&y, &v};
        LeeGroups<Level, Pass, 2>(in, out);
    }
}

// The pre-scale (c x w + 1024) >> 11 of the eight rows of a block, in 32-bit
// lanes, plus `rowZeroBias` on row 0. Row 0 is the first pass's p[0], which
// enters every output of the pass once with a plus sign, so a constant the
// pass would add to each output is added there, at no cost:
// floor((x + 1024 + 2048 b) / 2048) = floor((x + 1024) / 2048) + b.
// The columns are split by parity, not by halves: a multiply-add of the row
// with (w, 0) word pairs gives the even columns' products and with (0, w)
// the odd ones', so no unpack is needed. The first pass works on columns
// independently and does not mind their order; the transpose puts them
// back. The weight pairs are made once per call.
struct PreScaleWeights {
    __m128i even[8], odd[8];
    __m128i round0, round;  // row 0, rows 1-7
};
static inline PreScaleWeights MakePreScaleWeights(const int16_t* weights, int rowZeroBias) {
    PreScaleWeights w;
    const __m128i low = Splat32(0xFFFF);
    for (int k = 0; k < 8; ++k) {
        const __m128i v = Load(weights + 8 * k);
        w.even[k] = _mm_and_si128(v, low);
        w.odd[k] = _mm_andnot_si128(low, v);
    }
    w.round0 = Splat32(1024 + 2048 * rowZeroBias);
    w.round = Splat32(1024);
    return w;
}

// One parity of the pre-scaled rows: ev[k] lanes = columns 0, 2, 4, 6 of
// row k (Odd false) or columns 1, 3, 5, 7 (Odd true).
template <bool Odd>
static inline void PreScaleRows(const int16_t* src, const PreScaleWeights& w, __m128i* v) {
    for (int k = 0; k < 8; ++k) {
        const __m128i product = _mm_madd_epi16(Load(src + 8 * k), Odd ? w.odd[k] : w.even[k]);
        v[k] = _mm_srai_epi32(_mm_add_epi32(product, k == 0 ? w.round0 : w.round), 11);
    }
}

// The first pass of a block, pre-scaled with MakePreScaleWeights(w, 1) so
// that its halving rounds: ev[n] and od[n] are the halved outputs of sample
// position n, for the even and the odd columns.
template <int Level>
static inline void FirstPass(const int16_t* src, const PreScaleWeights& w, __m128i (&ev)[8], __m128i (&od)[8]) {
    __m128i p[8], q[8];
    PreScaleRows<false>(src, w, p);
    PreScaleRows<true>(src, w, q);
    LeePair<Level, LeePass::kFirst>(p, q, ev, od);
    for (int n = 0; n < 8; ++n) {
        ev[n] = _mm_srai_epi32(ev[n], 1);
        od[n] = _mm_srai_epi32(od[n], 1);
    }
}

// The second pass on both halves of the columns: z[h][j] (lane x = output
// column 4h + x) holds column j of the first pass. `bias` is added to every
// output through p[0] (see PreScaleRows), and the output rounding gives
// rows 1 and 4 one more. `emit(o[0], o[1])` receives the eight output rows,
// columns 0-3 in o[0][m] and 4-7 in o[1][m].
template <int Level, class Emit>
static inline void SecondPass(__m128i (&z)[2][8], int32_t bias, Emit emit) {
    for (int h = 0; h < 2; ++h) z[h][0] = _mm_add_epi32(z[h][0], Splat32(bias));
    __m128i o[2][8];
    LeePair<Level, LeePass::kSecond>(z[0], z[1], o[0], o[1]);
    const __m128i one = Splat32(1);
    for (int h = 0; h < 2; ++h) {
        o[h][1] = _mm_add_epi32(o[h][1], one);
        o[h][4] = _mm_add_epi32(o[h][4], one);
    }
    emit(o[0], o[1]);
}

// The second pass from 32-bit first-pass outputs (ev/od as FirstPass leaves
// them): for half h the four rows 4h.. of each parity are transposed into
// the columns.
template <int Level, class Emit>
static inline void SecondPass32(__m128i (&ev)[8], __m128i (&od)[8], int32_t bias, Emit emit) {
    __m128i z[2][8];
    for (int h = 0; h < 2; ++h) {
        __m128i* e = ev + 4 * h;
        __m128i* d = od + 4 * h;
        Transpose4x32(e[0], e[1], e[2], e[3]);
        Transpose4x32(d[0], d[1], d[2], d[3]);
        for (int i = 0; i < 4; ++i) {
            z[h][2 * i] = e[i];
            z[h][2 * i + 1] = d[i];
        }
    }
    SecondPass<Level>(z, bias, emit);
}

// The same from first-pass outputs saturated to 16 bits: the rows are packed
// (with signed saturation, which is the saturation wanted) into eight
// vectors of 16-bit lanes, transposed as such, and widened again by
// multiply-adds with (1, 0) and (0, 1): the rows enter the transpose in the
// order 0, 4, 1, 5, 2, 6, 3, 7, so the even words of a transposed column
// are its rows 0-3 and the odd words its rows 4-7.
template <int Level, class Emit>
static inline void SecondPass16(const __m128i (&ev)[8], const __m128i (&od)[8], int32_t bias, Emit emit) {
    static constexpr int kRowOrder[8] = {0, 4, 1, 5, 2, 6, 3, 7};
    __m128i t[8];
    for (int i = 0; i < 8; ++i) t[i] = _mm_packs_epi32(ev[kRowOrder[i]], od[kRowOrder[i]]);
    Transpose8x16(t);
    // t[i] is column 2i for i < 4 and column 2(i - 4) + 1 above.
    __m128i z[2][8];
    for (int h = 0; h < 2; ++h) {
        const __m128i pick = h == 0 ? Splat32(1) : Splat32(0x10000);
        for (int i = 0; i < 4; ++i) {
            z[h][2 * i] = _mm_madd_epi16(t[i], pick);
            z[h][2 * i + 1] = _mm_madd_epi16(t[4 + i], pick);
        }
    }
    SecondPass<Level>(z, bias, emit);
}

// The 32-bit lanes of a (then b) clamped to 0..32767 as 16-bit lanes: level
// 4 packs with unsigned saturation and takes a minimum, level 3 packs with
// signed saturation and takes a maximum.
template <int Level>
static inline __m128i PackClamp15(__m128i a, __m128i b) {
#if defined(__SSE4_1__)
    if constexpr (Level == 4) return _mm_min_epu16(_mm_packus_epi32(a, b), Splat16(32767));
#endif
    return _mm_max_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128());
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

// The second pass, with `bias` and the round-up of rows 1 and 4, of a first
// pass that left `v` in every row of column 0 and zeros elsewhere: only
// p[0] is nonzero again, so every output is v + bias.
template <class Emit>
static inline void FlatSecondPass(int32_t v, int32_t bias, Emit emit) {
    const __m128i x = Splat32(int32_t(uint32_t(v) + uint32_t(bias)));
    const __m128i x1 = _mm_add_epi32(x, Splat32(1));
    __m128i o[8];
    for (int m = 0; m < 8; ++m) o[m] = (m == 1 || m == 4) ? x1 : x;
    emit(o, o);
}

}  // namespace idct
}  // namespace vog

#endif
