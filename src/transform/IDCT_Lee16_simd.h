// The butterflies of IDCT_Lee32_simd.h on eight 16-bit lanes (all eight
// columns of a block in one vector), for the blocks whose values allow it,
// and the block road around them. Level 4 only (the products need SSSE3's
// rounding high multiply); level 3 keeps the 32-bit road.
//
// Row 0 of a pass input (p[0]) enters every output of its column once with
// a plus sign and takes part in no product, so a pass is run here on rows
// 1-7 with p[0] taken as zero and p[0] added exactly afterwards (before the
// first pass's halving, which is not linear). Rows 1-7 hold the AC terms,
// small on natural pictures; row 0 holds the large DC.
//
// Why 16 bits are exact. Every product is (x c + 2^(s-1)) >> s with
// 16384 <= c < 32768 and s in {13, 14, 15}. pmulhrsw gives
// (x k + 2^14) >> 15 exactly for 16-bit x and k; with c = 16384 + r:
//   s = 15: mulhrs(x, c)
//   s = 14: x + mulhrs(x, 2r)        (x 2^14 is a multiple of 2^14)
//   s = 13: 2x + mulhrs(x, 4r)       (2r, 4r < 32768 for every c used)
// so a product is exact whenever its input and its result fit 16 bits; the
// 16-bit sums wrap modulo 2^16, which is harmless where the true value fits.
//
// The bound. With p[0] = 0 and |p[k]| <= B for k = 1..7, every value the
// butterfly forms is an affine form sum a_k p_k + sum b_i e_i, where each
// rounding (and each halving of the second form) adds one error e_i of at
// most 1/2. Its magnitude is at most B sum |a_k| + 1/2 sum |b_i|. Taken
// through every intermediate of both forms (the transform tests recompute
// it from the butterflies), the largest is F + h
// with sum |a_k| = 5.0273 (y3 and y4 follow at 4.8694): at B = 6517 it is
// at most 32764.7 in either form, at B = 6518 it may reach 32769.7. So for
// |p[k]| <= 6517 every intermediate, product input, halving input and
// output fits 16 bits, and the 16-bit road equals the 32-bit one (which
// cannot wrap there either) lane for lane.
#ifndef VOG_TRANSFORM_IDCT_LEE16SIMD_H
#define VOG_TRANSFORM_IDCT_LEE16SIMD_H

#include "transform/IDCT_Lee32_simd.h"

namespace vog {
namespace idct {

// The largest magnitude of rows 1-7 of a pass input for the 16-bit road.
constexpr int kLee16Bound = 6517;

// The largest word magnitude t whose pre-scaled value (t w + 1024) >> 11
// stays within the bound, for a weight w > 0 (the pre-scale of -t is never
// larger in magnitude), and at most 2047 so that 16 t fits 16 bits.
constexpr int Lee16WordLimit(int w) {
    if (w <= 0) return 0;
    const int t = ((kLee16Bound + 1) * 2048 - 1025) / w;
    return t < 2047 ? t : 2047;
}

// The output form of the 16-bit road: `kBias` added to every output, and
// whether the outputs are handed on clamped. A type, so that the constants
// are made at compile time in the out-of-line second pass (not splatted
// from arguments on every call).
template <int32_t Bias, bool Clamped>
struct Lee16Output {
    static constexpr int32_t kBias = Bias;
    static constexpr bool kClamped = Clamped;
};

}  // namespace idct
}  // namespace vog

#if defined(__SSE4_1__)
#include <tmmintrin.h>

namespace vog {
namespace idct {

// (x c + 2^(S-1)) >> S on 16-bit lanes (see the top of the file).
template <int C, int S>
static inline __m128i RoundMul16(__m128i x) {
    static_assert(C >= 16384 && C < 32768 && S >= 13 && S <= 15, "products of the butterflies only");
    if constexpr (S == 15) {
        return _mm_mulhrs_epi16(x, Splat16(C));
    } else {
        constexpr int k = (C - 16384) << (15 - S);
        static_assert(k < 32768, "the remainder must stay a 16-bit multiplier");
        const __m128i m = _mm_mulhrs_epi16(x, Splat16(k));
        return _mm_add_epi16(S == 14 ? x : _mm_add_epi16(x, x), m);
    }
}

// RoundMul16<C, 14> of x >> 1 in one product: with h = x >> 1, x & ~1 is
// 2h, and mulhrs(2h, C) = (2h C + 2^14) >> 15 = (h C + 2^13) >> 14. Exact
// whenever x fits 16 bits, as the halving inputs of the second form do.
template <int C>
static inline __m128i HalfRoundMul16(__m128i x) {
    static_assert(C >= 16384 && C < 32768, "products of the butterflies only");
    return _mm_mulhrs_epi16(_mm_and_si128(x, Splat16(~1)), Splat16(C));
}

// Lee32's butterflies on 16-bit lanes, with p[0] taken as zero (p[0] is not
// read): y[n] is output n less p[0], plus `offset` (modulo 2^16), which
// costs one addition: p[1] enters every output once, with either sign.
//
// With `Biased`, rows 1-7 arrive plus 2^15 (modulo 2^16), as the exact
// halving of the first pass leaves them. Rows 3, 5, 6 and 7 enter the
// butterflies only in sums of two rows, where the offsets cancel; so do
// rows 4 and 6 in s. Rows 2 and 4 also enter alone and lose their offset
// there, and an `offset` of 2^15 takes row 1's (2^15 + p1 + 2^15 = p1 and
// 2^15 - (p1 + 2^15) = -p1).
template <LeePass Pass, bool Biased = false>
static inline void Lee16(const __m128i (&p)[8], __m128i (&y)[8], __m128i offset = _mm_setzero_si128()) {
    auto add = [](__m128i x, __m128i v) { return _mm_add_epi16(x, v); };
    auto sub = [](__m128i x, __m128i v) { return _mm_sub_epi16(x, v); };
    auto alone = [](__m128i x) { return Biased ? _mm_xor_si128(x, Splat16(-32768)) : x; };
    const __m128i p2 = alone(p[2]), p4 = alone(p[4]);
    const __m128i a = RoundMul16<23170, 15>(add(p[5], p[6]));
    const __m128i s = add(p[4], p[6]);
    const __m128i b = RoundMul16<23170, 15>(add(p[2], p[3]));
    const __m128i c = RoundMul16<23170, 15>(add(add(p[5], p[7]), s));
    const __m128i e0 = add(offset, p[1]), e1 = sub(offset, p[1]);
    const __m128i d = RoundMul16<21407, 14>(sub(p2, b));
    const __m128i F = add(p4, a), f = sub(p4, a);
    const __m128i q = RoundMul16<21407, 14>(sub(s, c));
    __m128i g, h, O0, O1;
    if constexpr (Pass == LeePass::kFirst) {
        g = RoundMul16<17734, 15>(add(p2, b));
        h = RoundMul16<17734, 15>(add(s, c));
        O0 = RoundMul16<16705, 15>(add(F, h));
        O1 = RoundMul16<19705, 15>(add(f, q));
    } else {
        g = HalfRoundMul16<17734>(add(p2, b));
        h = HalfRoundMul16<17734>(add(s, c));
        O0 = HalfRoundMul16<16705>(add(F, h));
        O1 = HalfRoundMul16<19705>(add(f, q));
    }
    const __m128i O3 = RoundMul16<20995, 13>(sub(F, h));
    const __m128i O2 = RoundMul16<29490, 15>(sub(f, q));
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

// True when rows 1-7 of `p`, each plus 2^15 (modulo 2^16), are within
// +-kLee16Bound and row 0, plus 2^15, is at most `Row0Ceiling` read
// unsigned (65535: any): read unsigned, rows 1-7 then lie in 2^15 +-
// kLee16Bound, so their largest and smallest lanes decide it (no row needs
// a shift first). Row 0 joins the largest lanes lowered by the difference
// of the two ceilings, saturating, so that it is never raised.
template <int Row0Ceiling = 65535>
static inline bool Lee16FitsBiased(const __m128i (&p)[8]) {
    constexpr int top = 32768 + kLee16Bound;
    static_assert(Row0Ceiling >= top && Row0Ceiling <= 65535, "row 0 may not be held tighter than rows 1-7");
    __m128i hi = _mm_max_epu16(p[1], p[2]), lo = _mm_min_epu16(p[1], p[2]);
    for (int k = 3; k < 8; ++k) {
        hi = _mm_max_epu16(hi, p[k]);
        lo = _mm_min_epu16(lo, p[k]);
    }
    if constexpr (Row0Ceiling < 65535) hi = _mm_max_epu16(hi, _mm_subs_epu16(p[0], Splat16(Row0Ceiling - top)));
    const __m128i over =
        _mm_or_si128(_mm_subs_epu16(hi, Splat16(top)), _mm_subs_epu16(Splat16(32768 - kLee16Bound), lo));
    return _mm_testz_si128(over, over) != 0;
}

// The rows of the pre-scale weights and the word limits that keep the
// pre-scaled rows within the bound (Lee16WordLimit of each weight), made
// once per call: aligned, the products and the tests take them straight
// from memory. Rows 2-7 share one limit per column, the smallest of theirs:
// their words are then tested together, one comparison for six rows. With
// the transforms' weights (rows 2-7 alike) that is each word's own limit.
struct Lee16Weights {
    __m128i weight[8];
    __m128i limit1;     // row 1
    __m128i limitRest;  // rows 2-7
};
static inline Lee16Weights MakeLee16Weights(const int16_t* weights) {
    Lee16Weights w;
    alignas(16) int16_t row1[8], rest[8];
    for (int j = 0; j < 8; ++j) {
        row1[j] = int16_t(Lee16WordLimit(weights[8 + j]));
        int limit = Lee16WordLimit(weights[16 + j]);
        // Not std::min: an unoptimised build emits it out of line, one symbol
        // for the level-3 and level-4 units alike.
        for (int k = 3; k < 8; ++k) {
            const int next = Lee16WordLimit(weights[8 * k + j]);
            limit = next < limit ? next : limit;
        }
        rest[j] = int16_t(limit);
    }
    for (int k = 0; k < 8; ++k) w.weight[k] = Load(weights + 8 * k);
    w.limit1 = Load(row1);
    w.limitRest = Load(rest);
    return w;
}

// Rows of a block pre-scaled by the weights of `w` as MakePreScaleWeights
// does them (row-zero bias 1), into r; true when the first pass may take the
// 16-bit road: rows 1-7 within the bound and row 0's high product words
// within +-1022.
__attribute__((always_inline)) static inline bool PreScale16(const int16_t* src, const Lee16Weights& w, __m128i (&r)[8]) {
    __m128i over;
    {
        // Row 0 from the full products c w = 2^16 hi + lo (lo unsigned):
        // (c w + 1024 + 2048) >> 11 is 32 hi + ((lo >> 10) + 3) >> 1, the
        // last term pavgw of lo >> 10 and 2. It carries the rounding 1 of
        // the halving: r[0] - 1 must be exact, so rows with |hi| > 1022
        // (|r[0]| may then pass 32736) are left to the 32-bit road.
        const __m128i c = Load(src), w0 = w.weight[0];
        const __m128i hi = _mm_mulhi_epi16(c, w0);
        const __m128i low = _mm_avg_epu16(_mm_srli_epi16(_mm_mullo_epi16(c, w0), 10), Splat16(2));
        r[0] = _mm_add_epi16(_mm_slli_epi16(hi, 5), low);
        over = _mm_subs_epu16(_mm_abs_epi16(hi), Splat16(1022));
    }
    // Rows 1-7: the words are held to their limits before the products, so
    // the test waits for no product, and within them (c w + 1024) >> 11 is
    // mulhrs(16 c, w) with 16 c exact. The absolute values are compared
    // unsigned, so -32768 counts as 32768.
    __m128i rest = _mm_setzero_si128();
    for (int k = 1; k < 8; ++k) {
        const __m128i x = Load(src + 8 * k);
        if (k == 1)
            over = _mm_or_si128(over, _mm_subs_epu16(_mm_abs_epi16(x), w.limit1));
        else
            rest = _mm_max_epu16(rest, _mm_abs_epi16(x));
        r[k] = _mm_mulhrs_epi16(_mm_slli_epi16(x, 4), w.weight[k]);
    }
    over = _mm_or_si128(over, _mm_subs_epu16(rest, w.limitRest));
    return _mm_testz_si128(over, over) != 0;
}

// The 16-bit first pass of a block that PreScale16 let through: z gets its
// columns (lanes the sample positions 0..7), each plus 2^15 (modulo 2^16).
// Its outputs (p[0] + y + 1) >> 1 always fit 16 bits, so they equal those
// of the 32-bit road with or without its saturation.
//
// (a + b + 1) >> 1 of signed 16-bit lanes a = p[0] - 1 and b = y, exact, is
// the unsigned average of the lanes offset by 2^15, less 2^15; the
// butterflies add that offset to y on their way, and the second pass takes
// its inputs with the offset left on (Lee16 with `Biased`).
__attribute__((always_inline)) static inline void FirstPass16(const __m128i (&r)[8], __m128i (&z)[8]) {
    __m128i y[8];
    Lee16<LeePass::kFirst>(r, y, Splat16(-32768));
    const __m128i dc = _mm_add_epi16(r[0], Splat16(32767));  // p[0] - 1 + 2^15
    for (int n = 0; n < 8; ++n) z[n] = _mm_avg_epu16(dc, y[n]);
    Transpose8x16(z);
}

// The largest column 0 (plus 2^15, read unsigned) that Output16 takes with
// Out: a clamped output adds Out::kBias + 1 to column 0 in 16 bits.
template <class Out>
constexpr int Lee16Row0Ceiling() {
    return Out::kClamped ? 32767 - (Out::kBias + 1) + 32768 : 65535;
}

// Outputs of the 16-bit second pass `o` over column 0 plus 2^15 `col0Biased`
// (modulo 2^16): every output is col0 + Out::kBias + o[m], plus 1 on rows 1
// and 4. Handed to `emit(ol, oh)` as SecondPass hands them, or, when
// Out::kClamped, to `emitClamped(v)` with v[m] the output row m clamped to
// 0..32767 (what PackClamp15 makes of it); column 0 must then be at most
// Lee16Row0Ceiling<Out>().
template <class Out, class Emit, class EmitClamped>
static inline void Output16(__m128i col0Biased, __m128i (&o)[8], Emit emit, EmitClamped emitClamped) {
    constexpr int32_t bias = Out::kBias;
    if constexpr (Out::kClamped) {
        static_assert(bias >= 0 && bias + 1 < 32767, "the clamp below needs 0 <= K < 32767");
        // With col0 + K + 1 <= 32767 (the ceiling), P = col0 + K and P + 1
        // are exact in 16 bits, and clamp(P + o, 0, 32767) is
        // max(sat(P + o), 0) with sat the signed 16-bit saturation: where
        // P + o saturates, it is beyond the same end of the clamp.
        const __m128i P = _mm_add_epi16(col0Biased, Splat16(bias - 32768));
        const __m128i P1 = _mm_add_epi16(P, Splat16(1)), zero = _mm_setzero_si128();
        for (int m = 0; m < 8; ++m) o[m] = _mm_max_epi16(_mm_adds_epi16(m == 1 || m == 4 ? P1 : P, o[m]), zero);
        emitClamped(o);
        return;
    }
    const __m128i col0 = _mm_xor_si128(col0Biased, Splat16(-32768));
    const __m128i lo0 = _mm_add_epi32(_mm_cvtepi16_epi32(col0), Splat32(bias));
    const __m128i hi0 = _mm_add_epi32(_mm_cvtepi16_epi32(_mm_srli_si128(col0, 8)), Splat32(bias));
    __m128i ol[8], oh[8];
    for (int m = 0; m < 8; ++m) {
        const __m128i one = Splat32(m == 1 || m == 4 ? 1 : 0);
        ol[m] = _mm_add_epi32(_mm_add_epi32(lo0, one), _mm_cvtepi16_epi32(o[m]));
        oh[m] = _mm_add_epi32(_mm_add_epi32(hi0, one), _mm_cvtepi16_epi32(_mm_srli_si128(o[m], 8)));
    }
    emit(ol, oh);
}

// The second pass of one block's 16-bit first pass `col` (plus 2^15, as
// FirstPass16 leaves it): in 16 bits when columns 1-7 are within the bound
// (and, for clamped outputs, column 0 within Lee16Row0Ceiling), otherwise
// in 32 bits from the (exact) first pass, with Out::kBias added to every
// output as SecondPass does.
//
// Kept out of line: inlined into the block loop (as the compiler chose for
// the 12-bit transform once its output constants were known), the 12-bit
// photo transform measured 7% slower.
template <class Out, class Emit, class EmitClamped>
__attribute__((always_inline)) static inline void SecondPassOf16Inline(const __m128i (&col)[8], Emit emit,
                                                                       EmitClamped emitClamped) {
    const __m128i k = Splat16(-32768);
    if (!Lee16FitsBiased<Lee16Row0Ceiling<Out>()>(col)) {
        __m128i wide[2][8];
        for (int j = 0; j < 8; ++j) {
            const __m128i v = _mm_xor_si128(col[j], k);
            wide[0][j] = _mm_cvtepi16_epi32(v);
            wide[1][j] = _mm_cvtepi16_epi32(_mm_srli_si128(v, 8));
        }
        SecondPass<4>(wide, Out::kBias, emit);
        return;
    }
    __m128i o[8];
    Lee16<LeePass::kSecond, true>(col, o, k);
    Output16<Out>(col[0], o, emit, emitClamped);
}
template <class Out, class Emit, class EmitClamped>
__attribute__((noinline)) static void SecondPassOf16(const __m128i (&col)[8], Emit emit, EmitClamped emitClamped) {
    SecondPassOf16Inline<Out>(col, emit, emitClamped);
}

// No shorter butterfly for blocks whose last rows or columns are zero: on
// the 1270 photograph 60% of the blocks hold a level in row 7 and 66% in
// column 7, and only 3% have rows and columns 5-7 all zero (two thirds of
// them DC alone), so a branch to one would seldom pay.
//
// One block of the 10- or 12-bit full-resolution transform, pre-scaled by the
// weights of `weights` as MakePreScaleWeights does them, on the 16-bit road
// wherever it fits, otherwise `firstPass32()` does the block on the 32-bit
// road. Outputs as Output16 hands them.
template <class Out, class FirstPass32, class Emit, class EmitClamped>
static inline void Block16(const int16_t* src, const Lee16Weights& weights, FirstPass32 firstPass32, Emit emit,
                           EmitClamped emitClamped) {
    __m128i r[8];
    if (!PreScale16(src, weights, r)) {
        firstPass32();
        return;
    }
    __m128i z[8];
    FirstPass16(r, z);
    SecondPassOf16<Out>(z, emit, emitClamped);
}

// Two blocks as Block16 does them, their steps side by side. The callbacks
// take the block index (0 or 1) first.
template <class Out, class FirstPass32, class Emit, class EmitClamped>
static inline void BlockPair16(const int16_t* src0, const int16_t* src1, const Lee16Weights& weights,
                               FirstPass32 firstPass32, Emit emit, EmitClamped emitClamped) {
    __m128i r0[8], r1[8];
    const bool fit0 = PreScale16(src0, weights, r0);
    const bool fit1 = PreScale16(src1, weights, r1);
    auto emitOf = [&](int i) { return [&emit, i](const __m128i* ol, const __m128i* oh) { emit(i, ol, oh); }; };
    auto emitClampedOf = [&](int i) { return [&emitClamped, i](const __m128i* v) { emitClamped(i, v); }; };
    __m128i z0[8], z1[8];
    if (fit0 && fit1) {
        FirstPass16(r0, z0);
        FirstPass16(r1, z1);
        SecondPassOf16<Out>(z0, emitOf(0), emitClampedOf(0));
        SecondPassOf16<Out>(z1, emitOf(1), emitClampedOf(1));
        return;
    }
    if (fit0) {
        FirstPass16(r0, z0);
        SecondPassOf16<Out>(z0, emitOf(0), emitClampedOf(0));
    } else {
        firstPass32(0);
    }
    if (fit1) {
        FirstPass16(r1, z1);
        SecondPassOf16<Out>(z1, emitOf(1), emitClampedOf(1));
    } else {
        firstPass32(1);
    }
}

// The level-4 blocks of one transform call, taken two at a time by
// BlockPair16: a block waits for the next one, and the last one left goes
// alone on Flush(). The order of the writes does not matter, every block
// writes only its own place. `Place` says where a block's outputs go; the
// callbacks take it first: firstPass32(src, place) does the block on the
// 32-bit road, emit(place, ol, oh) and emitClamped(place, v) as Output16.
template <class Place, class Out, class FirstPass32, class Emit, class EmitClamped>
class BlockPairs16 {
public:
    BlockPairs16(const int16_t* weights, FirstPass32 firstPass32, Emit emit, EmitClamped emitClamped)
        : weights_(MakeLee16Weights(weights)),
          firstPass32_(firstPass32),
          emit_(emit),
          emitClamped_(emitClamped) {}

    // A block whose words stay in place until Flush(): done now with the
    // one waiting, or left waiting.
    void Add(const int16_t* src, const Place& place) {
        if (!pendingSrc_) {
            pendingSrc_ = src;
            pending_ = place;
            return;
        }
        const int16_t* const first = pendingSrc_;
        pendingSrc_ = nullptr;
        Pair(first, pending_, src, place);
    }

    // Two blocks done at once, nothing left waiting.
    void Pair(const int16_t* src0, const Place& place0, const int16_t* src1, const Place& place1) {
        // The places by address: a copy of a place written field by field
        // is read back as one vector, which waits for the stores (measured:
        // 4% on the 10-bit photo transform).
        const int16_t* const srcs[2] = {src0, src1};
        const Place* const places[2] = {&place0, &place1};
        BlockPair16<Out>(
            srcs[0], srcs[1], weights_, [&](int i) { firstPass32_(srcs[i], *places[i]); },
            [&](int i, const __m128i* ol, const __m128i* oh) { emit_(*places[i], ol, oh); },
            [&](int i, const __m128i* v) { emitClamped_(*places[i], v); });
    }

    // A block done at once, alone (its words may not outlive the call).
    void Alone(const int16_t* src, const Place& place) {
        Block16<Out>(
            src, weights_, [&] { firstPass32_(src, place); },
            [&](const __m128i* ol, const __m128i* oh) { emit_(place, ol, oh); },
            [&](const __m128i* v) { emitClamped_(place, v); });
    }

    // The block left waiting, if any.
    void Flush() {
        if (!pendingSrc_) return;
        const int16_t* const src = pendingSrc_;
        pendingSrc_ = nullptr;
        Alone(src, pending_);
    }

private:
    Lee16Weights weights_;
    FirstPass32 firstPass32_;
    Emit emit_;
    EmitClamped emitClamped_;
    const int16_t* pendingSrc_ = nullptr;
    Place pending_{};
};

template <class Place, class Out, class FirstPass32, class Emit, class EmitClamped>
static inline BlockPairs16<Place, Out, FirstPass32, Emit, EmitClamped> MakeBlockPairs16(
    const int16_t* weights, Out, FirstPass32 firstPass32, Emit emit, EmitClamped emitClamped) {
    return {weights, firstPass32, emit, emitClamped};
}

// The stores of SlotPairs16 and SlotSteps16: `c[m]` is output row m
// clamped to 0..32767, (ol, oh) the 32-bit rows of the 32-bit road.
template <int LowBits>
struct SlotStores {
    static_assert(LowBits >= 0 && LowBits < 15, "a shift of the clamped outputs");
    __attribute__((always_inline)) static void Clamped(int16_t* dst, const __m128i* c) {
        for (int m = 0; m < 8; ++m)
            Store(dst + 8 * m, _mm_and_si128(_mm_srli_epi16(c[m], 1), Splat16(-(1 << LowBits))));
    }
    __attribute__((always_inline)) static void Wide(int16_t* dst, const __m128i* ol, const __m128i* oh) {
        __m128i c[8];
        for (int m = 0; m < 8; ++m) c[m] = PackClamp15<4>(ol[m], oh[m]);
        Clamped(dst, c);
    }
};

// The blocks of one call, all in the stored order and none skipped (every
// call of the decoder's common streams), pre-scaled by `weights` as
// MakePreScaleWeights does them, into their own 64-word slots of `out`,
// taken in pairs straight away. Each output plus `Bias` (plus 1 on
// rows 1 and 4) is stored as clamp(v, 0, 32767) >> 1 with the low `LowBits`
// bits cleared, which is the 12-bit transform's clamp(v >> 3, 0, 4095) << 2
// (LowBits 2) and the 10-bit one's clamp(v >> 5, 0, 1023) << 4 (LowBits 4):
// one 16-bit shift after the pack instead of two 32-bit ones before it.
// firstPass32(src, emit) does a block on the 32-bit road, handing its
// outputs to emit(ol, oh) as SecondPass does.
//
// A function of its own, out of line, so that what the compiler inlines here
// does not hang on the rest of a transform's body: inside the 10-bit one's
// the same pairs took 9% more instructions on the photo (10% more time),
// and moved to its top they had their butterflies and transpose called.
template <int32_t Bias, int LowBits, class FirstPass32>
__attribute__((noinline)) static void SlotPairs16(const int16_t* weights, const int16_t* in, int16_t* out,
                                                  unsigned blockCount, FirstPass32 firstPass32) {
    using Stores = SlotStores<LowBits>;
    auto storeClamped = [](int16_t* dst, const __m128i* c) { Stores::Clamped(dst, c); };
    auto emit = [](int16_t* dst, const __m128i* ol, const __m128i* oh) { Stores::Wide(dst, ol, oh); };
    // Rare (one block in 200 on a photograph): kept out of the pairs' code.
    auto firstPass32At = [&](const int16_t* src, int16_t* dst) __attribute__((noinline)) {
        firstPass32(src, [&](const __m128i* ol, const __m128i* oh) { emit(dst, ol, oh); });
    };
    auto pairs = MakeBlockPairs16<int16_t*>(weights, Lee16Output<Bias, true>{}, firstPass32At, emit, storeClamped);
    unsigned b = 0;
    for (; b + 1 < blockCount; b += 2) {
        int16_t* const dst = out + 64 * size_t(b);
        pairs.Pair(in + 64 * size_t(b), dst, in + 64 * size_t(b + 1), dst + 64);
    }
    if (b < blockCount) pairs.Alone(in + 64 * size_t(b), out + 64 * size_t(b));
}

// The blocks SlotPairs16 transforms, with the same outputs, one at a time
// in two steps (the first pass; the second pass and the stores), so that a
// loop of scalar work can take a step now and then: the core runs the
// vector steps beside that loop (measured: the 1270 photograph's transform
// spread over its row parse added a third of its own time to the parse).
// Every step is inline, the rare 32-bit roads too: a call in the host loop
// would leave that loop only the registers a call preserves.
template <int32_t Bias, int LowBits, class FirstPass32>
class SlotSteps16 {
public:
    SlotSteps16(const int16_t* weights, FirstPass32 firstPass32)
        : weights_(MakeLee16Weights(weights)), firstPass32_(firstPass32) {}

    // `count` blocks from `blocks` on, transformed in their own slots.
    void Start(int16_t* blocks, size_t count) {
        next_ = blocks;
        end_ = blocks + 64 * count;
        secondHalf_ = false;
    }
    bool Done() const { return next_ == end_; }

    // One step, if any block is left.
    __attribute__((always_inline)) void Step() {
        int16_t* const block = next_;
        if (block == end_) return;
        using Stores = SlotStores<LowBits>;
        if (!secondHalf_) {
            __m128i r[8];
            if (PreScale16(block, weights_, r)) {
                FirstPass16(r, z_);
                secondHalf_ = true;
                return;
            }
            firstPass32_(block, [&](const __m128i* ol, const __m128i* oh) { Stores::Wide(block, ol, oh); });
        } else {
            SecondPassOf16Inline<Lee16Output<Bias, true>>(
                z_, [&](const __m128i* ol, const __m128i* oh) { Stores::Wide(block, ol, oh); },
                [&](const __m128i* c) { Stores::Clamped(block, c); });
            secondHalf_ = false;
        }
        next_ = block + 64;
    }

    // The blocks left, at once.
    void Finish() {
        while (!Done()) Step();
    }

private:
    Lee16Weights weights_;
    FirstPass32 firstPass32_;
    int16_t* next_ = nullptr;
    int16_t* end_ = nullptr;
    bool secondHalf_ = false;
    __m128i z_[8];
};

}  // namespace idct
}  // namespace vog

#endif
#endif
