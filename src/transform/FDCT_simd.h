// SIMD kernels of the forward transforms. Included only by the translation
// unit of each SIMD level; everything sits in an anonymous namespace so the
// level-3 and level-4 copies are never merged by the linker.
//
// Layout: a block is eight registers. Rows are transposed first so the row
// pass runs on eight rows at once (lanes = rows); its 32-bit results are
// transposed back so the column pass runs on four horizontal frequencies
// per register (lanes = k), in two halves (k 0-3 and 4-7). The zig-zag
// outputs of the second 8-bit algorithm and of the 10- and 12-bit transforms
// run on batches of eight blocks, one block per lane, instead. Every 16-bit
// cut is a two's complement cut and every 32-bit operation wraps, exactly as
// in FDCT_Reference.cpp.
#ifndef VOG_TRANSFORM_FDCT_SIMD_H
#define VOG_TRANSFORM_FDCT_SIMD_H

#include <emmintrin.h>
#if defined(__SSE4_1__)
#include <smmintrin.h>
#include <tmmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "transform/FDCT_Constants.h"
#include "transform/Transpose_simd.h"
#include "transform/ZigZagTables.h"

namespace vog {
namespace fdct {
namespace simd {
namespace {

// ---- lane helpers ---------------------------------------------------------

// A 32-bit lane holding the word pair (lo, hi), as multiply-add reads it.
constexpr int32_t WordPair(int lo, int hi) {
    return int32_t(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16));
}

inline __m128i Add32(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
inline __m128i Sub32(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
inline __m128i Add16(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
inline __m128i Sub16(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }

// (x + round) >> N per 32-bit lane, arithmetic shift.
template <int N>
inline __m128i Rsh(__m128i x, int32_t round) {
    return _mm_srai_epi32(_mm_add_epi32(x, _mm_set1_epi32(round)), N);
}

// Word pairs with the low word of each lane of lo and of hi (each thereby
// cut to 16 bits).
template <int L>
inline __m128i Pair16(__m128i lo, __m128i hi) {
#if defined(__SSE4_1__)
    if constexpr (L == 4) return _mm_blend_epi16(lo, _mm_slli_epi32(hi, 16), 0xAA);
#endif
    return _mm_or_si128(_mm_and_si128(lo, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(hi, 16));
}

// lo x kLo + hi x kHi for word pairs (lo, hi); exact in 32 bits.
inline __m128i MAdd(__m128i pairs, int kLo, int kHi) {
    return _mm_madd_epi16(pairs, _mm_set1_epi32(WordPair(kLo, kHi)));
}

// Cuts 32-bit lanes to 16 bits; a gives lanes 0-3 and b lanes 4-7.
inline __m128i PackCut16(__m128i a, __m128i b) {
    a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
    b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
    return _mm_packs_epi32(a, b);
}

// Packs final coefficients: every transform ends on a 32-bit value shifted
// right by 17 or more bits, which fits 16 bits, so the saturating pack is
// the two's complement cut.
inline __m128i PackFinal16(__m128i a, __m128i b) { return _mm_packs_epi32(a, b); }

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// Multipliers for MulLo32, each in 0..32767.
template <int L>
inline __m128i MulK(int k0, int k1, int k2, int k3) {
    if constexpr (L == 4)
        return _mm_setr_epi32(k0, k1, k2, k3);
    else  // the multiplier in both words of the lane
        return _mm_setr_epi32(k0 * 0x10001, k1 * 0x10001, k2 * 0x10001, k3 * 0x10001);
}
template <int L>
inline __m128i MulK(int k) {
    return MulK<L>(k, k, k, k);
}

// Low 32 bits of lane times multiplier: the wrapping 32-bit product.
template <int L>
inline __m128i MulLo32(__m128i x, __m128i k) {
    if constexpr (L == 4) {
#if defined(__SSE4_1__)
        return _mm_mullo_epi32(x, k);
#else
        static_assert(L != 4, "level-4 kernels belong in a translation unit built with SSE4.1");
        return x;
#endif
    } else {
        // With x = xh 2^16 + xl (unsigned words), x k = xl k + (xh k mod 2^16) 2^16 mod 2^32.
        const __m128i lo = _mm_mullo_epi16(x, k);  // low words of xl k and of xh k
        const __m128i hi = _mm_mulhi_epu16(x, k);  // high word of xl k in the low word
        return _mm_add_epi32(lo, _mm_slli_epi32(hi, 16));
    }
}

// Sets of four horizontal frequencies a column pass can run on: the low
// and high halves, or with OnlyK(k) frequency k in every lane (a lane per
// block, as the batches run), where the wide column pass needs no per-lane
// choice.
enum LaneSet : int { kLowHalf, kHighHalf, kOnlyK0 };
constexpr LaneSet OnlyK(int k) { return LaneSet(kOnlyK0 + k); }
constexpr int LaneK(LaneSet s, int lane) { return s >= kOnlyK0 ? int(s) - kOnlyK0 : 4 * int(s) + lane; }

// Per-lane values for the horizontal frequencies of S.
template <LaneSet S>
inline __m128i ClassBMask() {
    return _mm_setr_epi32(-int(IsClassB(LaneK(S, 0))), -int(IsClassB(LaneK(S, 1))), -int(IsClassB(LaneK(S, 2))),
                          -int(IsClassB(LaneK(S, 3))));
}
template <int L, LaneSet S>
inline __m128i Weights32(int (*weight)(int)) {
    return MulK<L>(weight(LaneK(S, 0)), weight(LaneK(S, 1)), weight(LaneK(S, 2)), weight(LaneK(S, 3)));
}

// ifB in the lanes of class B, ifA in the others; decided at compile time
// where every lane of S is alike, so the unused side is never computed.
template <LaneSet S>
inline __m128i SelectClassB(__m128i ifB, __m128i ifA) {
    constexpr int b = int(IsClassB(LaneK(S, 0))) + IsClassB(LaneK(S, 1)) + IsClassB(LaneK(S, 2)) + IsClassB(LaneK(S, 3));
    if constexpr (b == 4) return ifB;
    if constexpr (b == 0) return ifA;
    return Select(ClassBMask<S>(), ifB, ifA);
}

// ---- block moves ----------------------------------------------------------

inline void LoadBlock(const int16_t* in, __m128i r[8]) {
    for (int i = 0; i < 8; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8 * i));
}

inline void StoreNatural(const __m128i F[8], int16_t* out) {
    for (int i = 0; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * i), F[i]);
}

// Natural order with three fractional bits (x 8, wrapping in 16 bits).
inline void StoreNaturalTimes8(const __m128i F[8], int16_t* out) {
    for (int i = 0; i < 8; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * i), _mm_slli_epi16(F[i], 3));
}

// Register layouts of a finished block (word w of register r):
//   Rows        row r, frequency w
//   Quadrants   rows 2p and 2p + 1 of the frequencies 4h .. 4h + 3 (r = 2p + h)
enum class BlockLayout { Rows, Quadrants };

constexpr int NaturalIndexOf(BlockLayout layout, int reg, int word) {
    switch (layout) {
        case BlockLayout::Rows: return 8 * reg + word;
        default: return 8 * (2 * (reg / 2) + word / 4) + 4 * (reg % 2) + word % 4;
    }
}

// Scan position -> word index 8r + w of the register layout.
struct ScanSources {
    uint8_t at[64];
};

constexpr ScanSources MakeScanSources(BlockLayout layout) {
    int naturalAt[64] = {};
    for (int r = 0; r < 8; ++r)
        for (int w = 0; w < 8; ++w) naturalAt[NaturalIndexOf(layout, r, w)] = 8 * r + w;
    ScanSources t{};
    int pos = 0;
    for (int d = 0; d < 15; ++d) {  // anti-diagonals, alternating direction
        for (int i = 0; i <= d; ++i) {
            const int u = (d % 2 == 0) ? d - i : i;
            const int v = d - u;
            if (u < 8 && v < 8) t.at[pos++] = uint8_t(naturalAt[8 * u + v]);
        }
    }
    return t;
}

template <BlockLayout Layout>
constexpr ScanSources kScanSources = MakeScanSources(Layout);

// Builds each run of eight scan positions in a register with word inserts,
// so the block leaves in eight stores. The block is already in registers,
// so `out` may be the input block.
template <BlockLayout Layout>
inline void StoreZigZagInserts(const __m128i F[8], int16_t* out) {
    alignas(16) int16_t stored[64];
    StoreNatural(F, stored);
    const uint8_t* at = kScanSources<Layout>.at;
    for (int j = 0; j < 8; ++j) {
        const uint8_t* scan = at + 8 * j;
        __m128i v = _mm_cvtsi32_si128(stored[scan[0]]);
        v = _mm_insert_epi16(v, stored[scan[1]], 1);
        v = _mm_insert_epi16(v, stored[scan[2]], 2);
        v = _mm_insert_epi16(v, stored[scan[3]], 3);
        v = _mm_insert_epi16(v, stored[scan[4]], 4);
        v = _mm_insert_epi16(v, stored[scan[5]], 5);
        v = _mm_insert_epi16(v, stored[scan[6]], 6);
        v = _mm_insert_epi16(v, stored[scan[7]], 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * j), v);
    }
}

#if defined(__SSE4_1__)
// Word blends and byte shuffles of the zig-zag scan. Run j of eight scan
// positions draws on a few registers; those whose source words do not
// overlap are first blended into one (the head's copy), so one shuffle
// serves them all, and the groups' shuffles are ORed.
struct ZigZagGatherTable {
    uint8_t groups[8];                  // per run
    uint8_t head[8][8];                 // [run][group]: register copied first
    uint8_t members[8][8];              // [run][group]: registers blended in
    uint8_t words[8][8];                // [run][register]: its source words (blend selector)
    alignas(16) int8_t mask[8][8][16];  // [run][group]: shuffle, other bytes zeroed
};

constexpr ZigZagGatherTable MakeZigZagGatherTable(BlockLayout layout) {
    const ScanSources sources = MakeScanSources(layout);
    ZigZagGatherTable t{};
    for (int j = 0; j < 8; ++j) {
        uint8_t remaining = 0;
        for (int w = 0; w < 8; ++w) {
            const int r = sources.at[8 * j + w] / 8, x = sources.at[8 * j + w] % 8;
            t.words[j][r] = uint8_t(t.words[j][r] | (1 << x));
            remaining = uint8_t(remaining | (1 << r));
        }
        int groupOf[8] = {};
        int g = 0;
        while (remaining != 0) {
            int head = 0;
            while (((remaining >> head) & 1) == 0) ++head;
            remaining = uint8_t(remaining & ~(1 << head));
            uint8_t used = t.words[j][head], members = 0;
            for (int r = 0; r < 8; ++r) {
                if (((remaining >> r) & 1) != 0 && (t.words[j][r] & used) == 0) {
                    members = uint8_t(members | (1 << r));
                    used = uint8_t(used | t.words[j][r]);
                    groupOf[r] = g;
                }
            }
            remaining = uint8_t(remaining & ~members);
            t.head[j][g] = uint8_t(head);
            t.members[j][g] = members;
            groupOf[head] = g;
            ++g;
        }
        t.groups[j] = uint8_t(g);
        for (int k = 0; k < g; ++k)
            for (int b = 0; b < 16; ++b) t.mask[j][k][b] = int8_t(-128);
        for (int w = 0; w < 8; ++w) {
            const int r = sources.at[8 * j + w] / 8, x = sources.at[8 * j + w] % 8;
            t.mask[j][groupOf[r]][2 * w] = int8_t(2 * x);
            t.mask[j][groupOf[r]][2 * w + 1] = int8_t(2 * x + 1);
        }
    }
    return t;
}

template <BlockLayout Layout>
constexpr ZigZagGatherTable kZigZagGathers = MakeZigZagGatherTable(Layout);

template <BlockLayout Layout, int J, int G, int R>
inline __m128i BlendMember(const __m128i F[8], __m128i v) {
    constexpr const ZigZagGatherTable& t = kZigZagGathers<Layout>;
    // A named constant, so that unoptimised builds also see an immediate.
    constexpr int kWords = t.words[J][R];
    if constexpr (((t.members[J][G] >> R) & 1) != 0)
        return _mm_blend_epi16(v, F[R], kWords);
    else
        return v;
}

template <BlockLayout Layout, int J, int G>
inline __m128i GatherGroup(const __m128i F[8], __m128i acc) {
    constexpr const ZigZagGatherTable& t = kZigZagGathers<Layout>;
    if constexpr (G < t.groups[J]) {
        __m128i v = F[t.head[J][G]];
        v = BlendMember<Layout, J, G, 0>(F, v);
        v = BlendMember<Layout, J, G, 1>(F, v);
        v = BlendMember<Layout, J, G, 2>(F, v);
        v = BlendMember<Layout, J, G, 3>(F, v);
        v = BlendMember<Layout, J, G, 4>(F, v);
        v = BlendMember<Layout, J, G, 5>(F, v);
        v = BlendMember<Layout, J, G, 6>(F, v);
        v = BlendMember<Layout, J, G, 7>(F, v);
        v = _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(t.mask[J][G])));
        if constexpr (G == 0)
            return v;
        else
            return _mm_or_si128(acc, v);
    } else {
        return acc;
    }
}

template <BlockLayout Layout, int... J>
inline void StoreZigZagShuffles(const __m128i F[8], int16_t* out, std::integer_sequence<int, J...>) {
    __m128i runs[8];
    auto run = [&F](auto j) {
        constexpr int kJ = decltype(j)::value;
        __m128i acc = _mm_setzero_si128();
        acc = GatherGroup<Layout, kJ, 0>(F, acc);
        acc = GatherGroup<Layout, kJ, 1>(F, acc);
        acc = GatherGroup<Layout, kJ, 2>(F, acc);
        acc = GatherGroup<Layout, kJ, 3>(F, acc);
        acc = GatherGroup<Layout, kJ, 4>(F, acc);
        acc = GatherGroup<Layout, kJ, 5>(F, acc);
        acc = GatherGroup<Layout, kJ, 6>(F, acc);
        return GatherGroup<Layout, kJ, 7>(F, acc);
    };
    ((runs[J] = run(std::integral_constant<int, J>{})), ...);
    for (int j = 0; j < 8; ++j) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * j), runs[j]);
}
#endif

// The block in zig-zag order from registers of the given layout; `out`
// may be the input block.
template <int L, BlockLayout Layout>
inline void StoreZigZagFrom(const __m128i F[8], int16_t* out) {
#if defined(__SSE4_1__)
    if constexpr (L == 4) {
        StoreZigZagShuffles<Layout>(F, out, std::make_integer_sequence<int, 8>{});
        return;
    }
#endif
    StoreZigZagInserts<Layout>(F, out);
}

// The block (rows F[u]) in zig-zag order.
template <int L>
inline void StoreZigZag(const __m128i F[8], int16_t* out) {
    StoreZigZagFrom<L, BlockLayout::Rows>(F, out);
}

// ---- common row pass ------------------------------------------------------

// The row pass's 16-bit butterflies of the columns c[x] (lanes = rows), as
// the word pairs its multiply-adds read: [0] rows 0-3, [1] rows 4-7.
struct RowPairs {
    __m128i e01[2], e23[2], d3407[2], d2516[2];
};

inline RowPairs RowButterflies(const __m128i c[8]) {
    const __m128i s07 = Add16(c[0], c[7]), s16 = Add16(c[1], c[6]);
    const __m128i s25 = Add16(c[2], c[5]), s34 = Add16(c[3], c[4]);
    const __m128i d07 = Sub16(c[0], c[7]), d16 = Sub16(c[1], c[6]);
    const __m128i d25 = Sub16(c[2], c[5]), d34 = Sub16(c[3], c[4]);
    const __m128i e0 = Add16(s07, s34), e1 = Add16(s16, s25);
    const __m128i e2 = Sub16(s16, s25), e3 = Sub16(s07, s34);
    RowPairs rp;
    auto pairs = [](__m128i x, __m128i y, __m128i* out) {
        out[0] = _mm_unpacklo_epi16(x, y);
        out[1] = _mm_unpackhi_epi16(x, y);
    };
    pairs(e0, e1, rp.e01);
    pairs(e2, e3, rp.e23);
    pairs(d34, d07, rp.d3407);
    pairs(d25, d16, rp.d2516);
    return rp;
}

// The same word pairs but e01 from q[4h + j] = samples 2j and 2j + 1 of
// the rows 4h .. 4h + 3, side by side (lanes = rows): the first two stages
// of the transpose. The butterflies run on the halves, pairing the
// registers with their halves swapped, which spares the transpose's last
// stage. In place of e01, w0 and w4 get 4 (e0 + e1) and 4 (e0 - e1) of
// all eight lanes, cut to 16 bits (see Type2LowColumnPass).
// With E01Form::Pairs, e01 gets the word pairs (e0, e1) as RowR reads them
// instead, and w0, w4 are left alone; with E01Form::Raw, w0 and w4 get e0
// and e1 of all eight lanes (the wide transforms' batches).
enum class E01Form { Sums4, Pairs, Raw };
template <int L, E01Form Form = E01Form::Sums4>
inline RowPairs Type2RowButterflies(const __m128i q[8], __m128i& w0, __m128i& w4) {
    RowPairs rp{};
    __m128i e[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i x01 = q[4 * h], x32 = _mm_shuffle_epi32(q[4 * h + 1], 0x4E);
        const __m128i x45 = q[4 * h + 2], x76 = _mm_shuffle_epi32(q[4 * h + 3], 0x4E);
        const __m128i s = Add16(x01, x76), d = Sub16(x01, x76);    // (s07 | s16), (d07 | d16)
        const __m128i t = Add16(x32, x45), dd = Sub16(x32, x45);   // (s34 | s25), (d34 | d25)
        const __m128i f = Sub16(s, t);                             // (e3 | e2)
        e[h] = Add16(s, t);                                        // (e0 | e1)
        rp.d3407[h] = _mm_unpacklo_epi16(dd, d);
        rp.d2516[h] = _mm_unpackhi_epi16(dd, d);
#if defined(__SSE4_1__)
        if constexpr (L == 4) {
            rp.e23[h] = _mm_shuffle_epi8(f, _mm_setr_epi8(8, 9, 0, 1, 10, 11, 2, 3, 12, 13, 4, 5, 14, 15, 6, 7));
            continue;
        }
#endif
        rp.e23[h] = _mm_unpacklo_epi16(_mm_shuffle_epi32(f, 0x4E), f);
    }
    if constexpr (Form == E01Form::Pairs) {
        for (int h = 0; h < 2; ++h) rp.e01[h] = _mm_unpacklo_epi16(e[h], _mm_unpackhi_epi64(e[h], e[h]));
        return rp;
    }
    const __m128i e0 = _mm_unpacklo_epi64(e[0], e[1]), e1 = _mm_unpackhi_epi64(e[0], e[1]);
    if constexpr (Form == E01Form::Raw) {
        w0 = e0;
        w4 = e1;
        return rp;
    }
    w0 = _mm_slli_epi16(Add16(e0, e1), 2);
    w4 = _mm_slli_epi16(Sub16(e0, e1), 2);
    return rp;
}

// R_k of rows 4h .. 4h + 3.
template <int K>
inline __m128i RowR(const RowPairs& rp, int h) {
    auto madd = [](__m128i pairs, int32_t k) { return _mm_madd_epi16(pairs, _mm_set1_epi32(k)); };
    // x 32768 as twice x 16384, which multiply-add can hold.
    if constexpr (K == 0) return _mm_slli_epi32(madd(rp.e01[h], WordPair(16384, 16384)), 1);
    if constexpr (K == 4) return _mm_slli_epi32(madd(rp.e01[h], WordPair(16384, -16384)), 1);
    if constexpr (K == 2) return madd(rp.e23[h], WordPair(kS2, kC2));
    if constexpr (K == 6) return madd(rp.e23[h], WordPair(-kC2, kS2));
    const __m128i a = madd(rp.d3407[h], WordPair(kC3, kS3)), c = madd(rp.d3407[h], WordPair(-kS3, kC3));
    const __m128i b = madd(rp.d2516[h], WordPair(-kS1, kC1)), d = madd(rp.d2516[h], WordPair(kC1, kS1));
    if constexpr (K == 1) return Add32(Add32(d, c), Add32(b, a));
    if constexpr (K == 7) return Sub32(Add32(d, c), Add32(b, a));
    if constexpr (K == 3) return Sub32(c, d);
    return Sub32(a, b);
}

// P[y] = R_k of row y for the frequencies of S (lanes = k).
template <LaneSet S>
inline void RowSet(const RowPairs& rp, __m128i P[8]) {
    for (int h = 0; h < 2; ++h) {
        P[4 * h] = RowR<LaneK(S, 0)>(rp, h);
        P[4 * h + 1] = RowR<LaneK(S, 1)>(rp, h);
        P[4 * h + 2] = RowR<LaneK(S, 2)>(rp, h);
        P[4 * h + 3] = RowR<LaneK(S, 3)>(rp, h);
        Transpose4x32(P[4 * h], P[4 * h + 1], P[4 * h + 2], P[4 * h + 3]);
    }
}

// c[x]: column x of the block (lanes = rows). Gives P[y] = R_k of row y for
// the frequencies of S0 (lo) and of S1 (hi).
template <LaneSet S0 = kLowHalf, LaneSet S1 = kHighHalf>
inline void CommonRowPass(const __m128i c[8], __m128i lo[8], __m128i hi[8]) {
    const RowPairs rp = RowButterflies(c);
    RowSet<S0>(rp, lo);
    RowSet<S1>(rp, hi);
}

// ---- second 8-bit algorithm -----------------------------------------------

// Blocks run in batches of eight, one block per lane: the transpose after
// the loads turns row y of eight blocks into columns, so the row pass's
// 32-bit results land where the column passes (one per horizontal
// frequency and half batch) read them, and the last transpose takes each
// run of eight scan positions straight to its block. Neither a 32-bit
// transpose nor a zig-zag shuffle is needed.
constexpr size_t kType2Batch = 8;

// Slots of a batch: [y][k][h] holds R_k of row y of the blocks 4h .. 4h + 3
// (for k = 0 and 4, [y][k][0] holds a 16-bit form of all eight blocks; see
// Type2LowColumnPass), and after the column passes the value of (y, k)
// placed for the zig-zag runs.
using Type2Slots = __m128i[8][8][2];

// How coefficient (u, k) ends: through the final weight after a shift of
// 13 or 15 bits, or final after a shift of 19; the column value holds the
// rounding of that shift.
enum class Type2End { Fin13, Fin15, Final };
constexpr Type2End EndOf(int u, int k) {
    return u == 0 || u == 4 ? Type2End::Fin13
           : u == 1 || u == 7 || (u == 5 && IsClassB(k)) ? Type2End::Final
                                                          : Type2End::Fin15;
}
constexpr int EndShift(int u, int k) {
    return EndOf(u, k) == Type2End::Fin13 ? 13 : EndOf(u, k) == Type2End::Fin15 ? 15 : 19;
}
constexpr int WeightOf(int u, int k) { return u == 0 || u == 4 ? EvenWeight(k) : u == 5 ? kC4 : OddWeight(k); }

// Scan position of each natural index.
struct ScanPositions {
    uint8_t of[64];
};
constexpr ScanPositions MakeScanPositions() {
    ScanPositions t{};
    for (int p = 0; p < 64; ++p) t.of[kScanSources<BlockLayout::Rows>.at[p]] = uint8_t(p);
    return t;
}
constexpr ScanPositions kScanPositions = MakeScanPositions();

// Column value x of coefficient (u, k) as a 16-bit word in each lane: the
// cut of x >> n, in the low half of the lane for an even scan position
// and in the high half (x << (16 - n), or x >> 3 for n = 19) for an odd
// one, which is where the word pairs of the zig-zag runs want it.
template <int U, int K>
inline __m128i PlaceWord(__m128i x) {
    constexpr int n = EndShift(U, K);
    if constexpr (kScanPositions.of[8 * U + K] % 2 == 0) return _mm_srai_epi32(x, n);
    if constexpr (n == 19) return _mm_srai_epi32(x, 3);
    return _mm_slli_epi32(x, 16 - n);
}

// Word pairs (lo, hi) of the values (xLo >> N) and (xHi >> N), each cut to
// 16 bits; the high word of xHi << (16 - N) is that cut already.
template <int L, int N>
inline __m128i PairShifted(__m128i xLo, __m128i xHi) {
#if defined(__SSE4_1__)
    if constexpr (L == 4) return _mm_blend_epi16(_mm_srai_epi32(xLo, N), _mm_slli_epi32(xHi, 16 - N), 0xAA);
#endif
    return Pair16<L>(_mm_srai_epi32(xLo, N), _mm_srai_epi32(xHi, N));
}

// q[4h + j]: samples 2j and 2j + 1 of row y of the blocks 4h .. 4h + 3 at `in`.
template <bool Aligned>
inline __attribute__((always_inline)) void Type2RowSamples(const int16_t* in, int y, __m128i q[8]) {
    __m128i r[8];
    auto load = [in, y](int b) {
        const __m128i* at = reinterpret_cast<const __m128i*>(in + 64 * b + 8 * y);
        // Aligned loads can be the memory operands of the unpacks below.
        return Aligned ? _mm_load_si128(at) : _mm_loadu_si128(at);
    };
    for (int i = 0; i < 4; ++i) {
        r[2 * i] = _mm_unpacklo_epi16(load(2 * i), load(2 * i + 1));
        r[2 * i + 1] = _mm_unpackhi_epi16(load(2 * i), load(2 * i + 1));
    }
    for (int h = 0; h < 2; ++h) {  // q[4h + j]: samples 2j and 2j + 1 of the blocks 4h .. 4h + 3
        const __m128i* a = r + 4 * h;
        q[4 * h] = _mm_unpacklo_epi32(a[0], a[2]);
        q[4 * h + 1] = _mm_unpackhi_epi32(a[0], a[2]);
        q[4 * h + 2] = _mm_unpacklo_epi32(a[1], a[3]);
        q[4 * h + 3] = _mm_unpackhi_epi32(a[1], a[3]);
    }
}

// Row pass of row y of the eight blocks at `in`, one block per lane.
template <int L, bool Aligned>
inline __attribute__((always_inline)) void Type2RowPass(const int16_t* in, int y, Type2Slots& slots) {
    __m128i q[8];
    Type2RowSamples<Aligned>(in, y, q);
    __m128i w0, w4;
    const RowPairs rp = Type2RowButterflies<L>(q, w0, w4);
    slots[y][0][0] = w0;
    slots[y][4][0] = w4;
    for (int h = 0; h < 2; ++h) {
        __m128i* R = &slots[y][0][h];
        constexpr int k = 2;  // slot stride from one frequency to the next
        R[1 * k] = RowR<1>(rp, h);
        R[2 * k] = RowR<2>(rp, h);
        R[3 * k] = RowR<3>(rp, h);
        R[5 * k] = RowR<5>(rp, h);
        R[6 * k] = RowR<6>(rp, h);
        R[7 * k] = RowR<7>(rp, h);
    }
}

// Slot stride from one row (or vertical frequency) to the next.
constexpr int kType2SlotRow = 16;

// The column values of horizontal frequency K but those of vertical
// frequencies 0 and 4, from the word pairs pa = (d34, d07), pb = (d16, d25)
// and pe = (e2, e3), each rounded as EndOf says and stored at P[16 u],
// placed by PlaceWord.
template <int L, int K>
inline __attribute__((always_inline)) void Type2ColumnOdd(__m128i pa, __m128i pb, __m128i pe, __m128i* P) {
    constexpr bool ClassB = IsClassB(K);
    const __m128i r15 = _mm_set1_epi32(16384);
    const __m128i a = MAdd(pa, kC3, kS3), c = MAdd(pa, -kS3, kC3);
    const __m128i b = MAdd(pb, kC1, -kS1), d = MAdd(pb, kS1, kC1);
    __m128i x[8];
    x[2] = Add32(MAdd(pe, kS2, kC2), r15);
    x[6] = Add32(MAdd(pe, -kC2, kS2), r15);
    __m128i p, q;
    if constexpr (ClassB) {
        // ((v >> 1) + 8192) >> 14 as (v + 16384) >> 15: equal, or off by
        // 2^17 where v + 16384 wraps, which the cut to 16 bits drops. c
        // takes the rounding once for q and for F3.
        const __m128i cr = Add32(c, r15), c4 = _mm_set1_epi32(kC4);
        // Cut to 16 bits and times cos(pi/4): a multiply-add by (kC4, 0).
        p = _mm_madd_epi16(Rsh<15>(Add32(a, b), 16384), c4);
        q = _mm_madd_epi16(_mm_srai_epi32(Add32(d, cr), 15), c4);
        x[3] = Sub32(cr, d);
    } else {
        p = _mm_srai_epi32(Add32(a, b), 1);
        q = _mm_srai_epi32(Add32(d, c), 1);
        x[3] = Add32(Sub32(c, d), r15);
    }
    q = Add32(q, _mm_set1_epi32(0x40000));  // rounds both F1 and F7
    x[1] = Add32(p, q);
    x[7] = Sub32(q, p);
    x[5] = Add32(Sub32(a, b), ClassB ? _mm_set1_epi32(0x40000) : r15);
    constexpr int S = kType2SlotRow;
    P[S] = PlaceWord<1, K>(x[1]);
    P[2 * S] = PlaceWord<2, K>(x[2]);
    P[3 * S] = PlaceWord<3, K>(x[3]);
    P[5 * S] = PlaceWord<5, K>(x[5]);
    P[6 * S] = PlaceWord<6, K>(x[6]);
    P[7 * S] = PlaceWord<7, K>(x[7]);
}

// The column pass of horizontal frequency K (neither 0 nor 4) on the slots
// P[16 y], in place. Row 0 gets the rounding of the first shift first,
// which rounds every value it reaches with that weight (d07, e3, and both
// of t0 +- t1) for free.
template <int L, int K>
inline __attribute__((always_inline)) void Type2ColumnPass(__m128i* P) {
    constexpr int S = kType2SlotRow;
    auto row = [P](int y) { return P[S * y]; };
    const __m128i r13 = _mm_set1_epi32(4096);
    const __m128i P0 = Add32(row(0), r13);
    const __m128i s07 = Add32(P0, row(7)), s16 = Add32(row(1), row(6));
    const __m128i s25 = Add32(row(2), row(5)), s34 = Add32(row(3), row(4));
    const __m128i t0 = Add32(s07, s34), t1 = Add32(s16, s25);
    const __m128i pa = PairShifted<L, 13>(Add32(Sub32(row(3), row(4)), r13), Sub32(P0, row(7)));
    const __m128i pb = PairShifted<L, 13>(Add32(Sub32(row(1), row(6)), r13), Add32(Sub32(row(2), row(5)), r13));
    const __m128i pe = PairShifted<L, 13>(Add32(Sub32(s16, s25), r13), Sub32(s07, s34));
    const __m128i x0 = Add32(t0, t1), x4 = Sub32(t0, t1);
    Type2ColumnOdd<L, K>(pa, pb, pe, P);
    P[0] = PlaceWord<0, K>(x0);
    P[4 * S] = PlaceWord<4, K>(x4);
}

// The column pass of horizontal frequency 0 or 4 on the slots P[16 y] of
// half batch 0, which hold 16-bit words w = 4 v of all eight blocks, v =
// e0 + e1 or e0 - e1 cut to 16 bits. R_k is 32768 v, and everything the
// column pass takes from it is a sum s of such values, plus 4096, shifted
// right by 13 and cut to 16 bits: bits 13 .. 28 of 32768 s (the 4096 does
// not reach them), which are 4 s cut to 16 bits, or the same sum of the
// words w in 16-bit lanes.
// So the sums and differences run on eight blocks at once, with no
// rounding, and only the multiply-adds on word pairs run per half batch.
// The results go to both half batches' slots.
template <int L, int K>
inline __attribute__((always_inline)) void Type2LowColumnPass(__m128i* P) {
    constexpr int S = kType2SlotRow;
    auto row = [P](int y) { return P[S * y]; };
    const __m128i s07 = Add16(row(0), row(7)), s16 = Add16(row(1), row(6));
    const __m128i s25 = Add16(row(2), row(5)), s34 = Add16(row(3), row(4));
    const __m128i d07 = Sub16(row(0), row(7)), d16 = Sub16(row(1), row(6));
    const __m128i d25 = Sub16(row(2), row(5)), d34 = Sub16(row(3), row(4));
    const __m128i t0 = Add16(s07, s34), t1 = Add16(s16, s25);
    const __m128i e3 = Sub16(s07, s34), e2 = Sub16(s16, s25);
    const __m128i z0 = Add16(t0, t1), z4 = Sub16(t0, t1);
    auto half = [](int h, __m128i lo, __m128i hi) {
        return h == 0 ? _mm_unpacklo_epi16(lo, hi) : _mm_unpackhi_epi16(lo, hi);
    };
    for (int h = 0; h < 2; ++h) {
        Type2ColumnOdd<L, K>(half(h, d34, d07), half(h, d16, d25), half(h, e2, e3), P + h);
        // The word in both halves of the lane suits either placement.
        P[h] = half(h, z0, z0);
        P[4 * S + h] = half(h, z4, z4);
    }
}

template <int L, int... K>
inline void Type2ColumnPasses(Type2Slots& slots, std::integer_sequence<int, K...>) {
    Type2LowColumnPass<L, 0>(&slots[0][0][0]);
    Type2LowColumnPass<L, 4>(&slots[0][4][0]);
    for (int h = 0; h < 2; ++h) ((K % 4 != 0 ? Type2ColumnPass<L, K>(&slots[0][K][h]) : void()), ...);
}

// Low word of each lane from lo, high word from hi.
template <int L>
inline __m128i Words(__m128i lo, __m128i hi) {
#if defined(__SSE4_1__)
    if constexpr (L == 4) return _mm_blend_epi16(lo, hi, 0xAA);
#endif
    const __m128i low = _mm_set1_epi32(0xFFFF);
    return _mm_or_si128(_mm_and_si128(lo, low), _mm_andnot_si128(low, hi));
}

// (h + 4) >> 3 per word.
template <int L>
inline __m128i Round3(__m128i h) {
#if defined(__SSE4_1__)
    // (h 2^12 + 2^14) >> 15 is (h + 4) >> 3 in one instruction.
    if constexpr (L == 4) return _mm_mulhrs_epi16(h, _mm_set1_epi16(1 << 12));
#endif
    return _mm_srai_epi16(_mm_add_epi16(h, _mm_set1_epi16(4)), 3);
}

// Coefficients N0 and N1 (natural indices) of four blocks as word pairs,
// from their placed column values lo and hi. Through the final weight,
// (z m + 2^18) >> 19 is ((z m) >> 16 + 4) >> 3: flooring twice equals
// flooring once, and the high product word holds no more than 15 bits, so
// the add cannot wrap. After the shift of 19 a word is final.
template <int L, int N0, int N1>
inline __m128i Type2Pair(__m128i lo, __m128i hi) {
    constexpr int u0 = N0 / 8, k0 = N0 % 8, u1 = N1 / 8, k1 = N1 % 8;
    constexpr bool final0 = EndOf(u0, k0) == Type2End::Final, final1 = EndOf(u1, k1) == Type2End::Final;
    if constexpr (final0 && final1) {
        return Words<L>(lo, hi);
    } else {
        constexpr int16_t m0 = int16_t(final0 ? 0 : WeightOf(u0, k0)), m1 = int16_t(final1 ? 0 : WeightOf(u1, k1));
        const __m128i m = _mm_setr_epi16(m0, m1, m0, m1, m0, m1, m0, m1);
        if constexpr (final0) return Words<L>(lo, Round3<L>(_mm_mulhi_epi16(hi, m)));
        if constexpr (final1) return Words<L>(Round3<L>(_mm_mulhi_epi16(lo, m)), hi);
        return Round3<L>(_mm_mulhi_epi16(Words<L>(lo, hi), m));
    }
}

// Scan positions 8J .. 8J + 7 of the eight blocks at `out`.
template <int L, int J>
inline void Type2StoreRun(const Type2Slots& slots, int16_t* out) {
    constexpr const uint8_t* at = kScanSources<BlockLayout::Rows>.at;  // natural index by scan position
    auto slot = [&slots](int n, int h) { return slots[n / 8][n % 8][h]; };
    for (int h = 0; h < 2; ++h) {
        __m128i p0 = Type2Pair<L, at[8 * J], at[8 * J + 1]>(slot(at[8 * J], h), slot(at[8 * J + 1], h));
        __m128i p1 = Type2Pair<L, at[8 * J + 2], at[8 * J + 3]>(slot(at[8 * J + 2], h), slot(at[8 * J + 3], h));
        __m128i p2 = Type2Pair<L, at[8 * J + 4], at[8 * J + 5]>(slot(at[8 * J + 4], h), slot(at[8 * J + 5], h));
        __m128i p3 = Type2Pair<L, at[8 * J + 6], at[8 * J + 7]>(slot(at[8 * J + 6], h), slot(at[8 * J + 7], h));
        // The first half of a 4x4 transpose; 8-byte stores do the second,
        // which saves its shuffles and copies.
        const __m128i t0 = _mm_unpacklo_epi32(p0, p1), t1 = _mm_unpacklo_epi32(p2, p3);
        const __m128i t2 = _mm_unpackhi_epi32(p0, p1), t3 = _mm_unpackhi_epi32(p2, p3);
        int16_t* o = out + 64 * 4 * h + 8 * J;
        auto store = [](int16_t* to, __m128i first, __m128i second) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to), first);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 4), second);
            // movhps through the builtin: no 8-byte alignment assumed.
            _mm_storeh_pi(reinterpret_cast<__m64*>(to + 64), _mm_castsi128_ps(first));
            _mm_storeh_pi(reinterpret_cast<__m64*>(to + 68), _mm_castsi128_ps(second));
        };
        store(o, t0, t1);        // blocks 4h and 4h + 1
        store(o + 128, t2, t3);  // blocks 4h + 2 and 4h + 3
    }
}

template <int L, int... J>
inline void Type2StoreRuns(const Type2Slots& slots, int16_t* out, std::integer_sequence<int, J...>) {
    (Type2StoreRun<L, J>(slots, out), ...);
}

// Eight blocks, transformed and stored in zig-zag order; `out` may be `in`,
// as every block is read before the first is written.
template <int L, bool Aligned>
inline void Type2Batch(const int16_t* in, int16_t* out, Type2Slots& slots) {
    for (int y = 0; y < 8; ++y) Type2RowPass<L, Aligned>(in, y, slots);
    Type2ColumnPasses<L>(slots, std::make_integer_sequence<int, 8>{});
    Type2StoreRuns<L>(slots, out, std::make_integer_sequence<int, 8>{});
}

// Blocks of the second algorithm, transformed and stored in zig-zag order;
// `out` may be `in`. A last partial batch runs on a copy padded with zero
// blocks, so no lane reads or writes past the caller's blocks.
template <int L>
inline void Type2BlocksZigZag(const int16_t* in, int16_t* out, size_t blocks) {
    alignas(16) Type2Slots slots;  // 2 KiB, well inside L1
    size_t first = 0;
    if ((reinterpret_cast<uintptr_t>(in) & 15) == 0) {
        for (; blocks - first >= kType2Batch; first += kType2Batch)
            Type2Batch<L, true>(in + 64 * first, out + 64 * first, slots);
    } else {
        for (; blocks - first >= kType2Batch; first += kType2Batch)
            Type2Batch<L, false>(in + 64 * first, out + 64 * first, slots);
    }
    if (first < blocks) {
        alignas(16) int16_t tail[64 * kType2Batch] = {};
        const size_t bytes = (blocks - first) * 64 * sizeof(int16_t);
        std::memcpy(tail, in + 64 * first, bytes);
        Type2Batch<L, true>(tail, tail, slots);
        std::memcpy(out + 64 * first, tail, bytes);
    }
}

// ---- 10- and 12-bit -------------------------------------------------------

// ((((z >> N) x m) >> 2) + 0x10000) >> 17, the product p wrapping in 32
// bits, is (p + 2^18) >> 19 taken without a wrap, which is
// ((p >> 18) + 1) >> 1: WideFinHigh gives p >> 18 (14 bits), and
// RoundHalf16 the rest after the pack, on eight lanes at once.
template <int L, int N>
inline __m128i WideFinHigh(__m128i z, __m128i m) {
    return _mm_srai_epi32(MulLo32<L>(_mm_srai_epi32(z, N), m), 18);
}
template <int L, int N>
inline __m128i WideFin(__m128i z, __m128i m) {
    return Rsh<17>(_mm_srai_epi32(MulLo32<L>(_mm_srai_epi32(z, N), m), 2), 0x10000);
}

// (h + 1) >> 1 per word, for h of at most 14 bits.
template <int L>
inline __m128i RoundHalf16(__m128i h) {
#if defined(__SSE4_1__)
    // (h 2^14 + 2^14) >> 15 in one instruction.
    if constexpr (L == 4) return _mm_mulhrs_epi16(h, _mm_set1_epi16(1 << 14));
#endif
    return _mm_srai_epi16(_mm_add_epi16(h, _mm_set1_epi16(1)), 1);
}

// The rows a wide column pass leaves as WideFinHigh gives them. A set of
// one class-A frequency (OnlyK) ends row 5 so too; with class B in a lane
// row 5 is final after its shift.
constexpr bool IsWideFinHighRow(int u) { return u == 0 || u == 2 || u == 3 || u == 4 || u == 6; }
template <LaneSet S>
constexpr bool IsWideFinHighRowOf(int u) {
    return IsWideFinHighRow(u) || (u == 5 && S >= kOnlyK0 && !IsClassB(LaneK(S, 0)));
}

// Rows 1, 2, 3, 5, 6 and 7 of a wide column pass from the halved rotations
// of the differences and the word pairs pe = (e2, e3), taken as
// a, nb = -b, cr = c + 4096 and nd = -d:
//   a + b = a - nb, a - b = a + nb, c - d + 4096 = cr + nd (F3's rounding
//   rides on c), d + c + 4096 = cr - nd (dc4)
// None of these wraps: |a|, |c| < 2^15 (kC3 + kS3) / 2 + 4097 and |b|,
// |d| <= 2^15 (kC1 + kS1) / 2, for any 16-bit differences.
template <int L, LaneSet S>
inline __attribute__((always_inline)) void WideColumnRest(__m128i a, __m128i nb, __m128i cr, __m128i nd, __m128i pe,
                                                          __m128i F[8]) {
    const __m128i mR = Weights32<L, S>(OddWeight);
    static_assert(kC4 % 2 == 0, "class B's p and q take half of kC4");
    const __m128i c4 = MulK<L>(kC4), c4Half = MulK<L>(kC4 / 2);
    F[2] = WideFinHigh<L, 13>(Add32(MAdd(pe, kS2, kC2), _mm_set1_epi32(4096)), mR);
    F[6] = WideFinHigh<L, 13>(Add32(MAdd(pe, -kC2, kS2), _mm_set1_epi32(4096)), mR);
    // Class B takes ((x >> 1) + 4096) >> 13 as (x + 8192) >> 14 (floors
    // nest), x = a + b or d + c: |a|, |c| <= 2^15 (kC3 + kS3) / 2 and |b|,
    // |d| <= 2^15 (kC1 + kS1) / 2, so x + 8192 never wraps. Its product
    // y kC4 is even and below 2^31 (|y| <= 83982), so (y kC4) >> 1 is
    // y (kC4 / 2).
    // Class A's q carries 2048 from dc4 ((x + 4096) >> 1 = (x >> 1) + 2048,
    // no wrap); the rounding of F1 and F7 makes up for it, added once.
    const __m128i ab = Sub32(a, nb), dc4 = Sub32(cr, nd);
    const __m128i p = SelectClassB<S>(MulLo32<L>(Rsh<14>(ab, 8192), c4Half), _mm_srai_epi32(ab, 1));
    const __m128i q = SelectClassB<S>(MulLo32<L>(Rsh<14>(dc4, 4096), c4Half), _mm_srai_epi32(dc4, 1));
    const __m128i qr = Add32(q, _mm_setr_epi32(IsClassB(LaneK(S, 0)) ? 0x10000 : 0x10000 - 2048,
                                               IsClassB(LaneK(S, 1)) ? 0x10000 : 0x10000 - 2048,
                                               IsClassB(LaneK(S, 2)) ? 0x10000 : 0x10000 - 2048,
                                               IsClassB(LaneK(S, 3)) ? 0x10000 : 0x10000 - 2048));
    F[1] = _mm_srai_epi32(Add32(p, qr), 17);
    F[7] = _mm_srai_epi32(Sub32(qr, p), 17);
    F[3] = WideFinHigh<L, 13>(Add32(cr, nd), mR);
    const __m128i amb = Add32(a, nb);
    if constexpr (IsWideFinHighRowOf<S>(5))
        F[5] = WideFinHigh<L, 13>(Add32(amb, _mm_set1_epi32(4096)), c4);
    else
        F[5] = SelectClassB<S>(Rsh<17>(amb, 0x10000), WideFin<L, 13>(Add32(amb, _mm_set1_epi32(4096)), c4));
}

// a = (A + 1) >> 1 of the multiply-add A, and the others as WideColumnRest
// takes them: floor(-X / 2) = -((X + 1) >> 1) gives -b and -d with no
// rounding, and (C + 8193) >> 1 = c + 4096. The multiply-adds of 16-bit
// words by these constants stay below 2^31 in magnitude, so none wraps.
template <int L, LaneSet S>
inline __attribute__((always_inline)) void WideColumnRestHalving(__m128i pa, __m128i pb, __m128i pe, __m128i F[8]) {
    const __m128i a = Rsh<1>(MAdd(pa, kC3, kS3), 1), cr = Rsh<1>(MAdd(pa, -kS3, kC3), 8193);
    const __m128i nb = _mm_srai_epi32(MAdd(pb, -kC1, kS1), 1), nd = _mm_srai_epi32(MAdd(pb, -kS1, -kC1), 1);
    WideColumnRest<L, S>(a, nb, cr, nd, pe, F);
}

// Every R_2 and R_6 is even (kS2 and kC2 are), so the 10-bit scaling's
// first sums (x + 1) >> 1 need no rounding there.
template <LaneSet S, int SumRound, int SumShift>
constexpr int32_t SumRoundOf() {
    constexpr bool even = S >= kOnlyK0 && (LaneK(S, 0) == 2 || LaneK(S, 0) == 6);
    return even && SumRound == 1 && SumShift == 1 ? 0 : SumRound;
}

template <int L, LaneSet S, int SumRound, int SumShift, int DiffRound, int DiffShift>
inline void WideColumnPass(const __m128i P[8], __m128i F[8]) {
    constexpr int32_t kSumRound = SumRoundOf<S, SumRound, SumShift>();
    auto sum = [](__m128i x, __m128i y) {
        return kSumRound == 0 ? _mm_srai_epi32(Add32(x, y), SumShift) : Rsh<SumShift>(Add32(x, y), kSumRound);
    };
    const __m128i s07 = sum(P[0], P[7]), s16 = sum(P[1], P[6]);
    const __m128i s25 = sum(P[2], P[5]), s34 = sum(P[3], P[4]);
    // The differences and e2, e3 are only ever read as word pairs: their
    // shifts happen in PairShifted.
    auto rounded = [](__m128i x, int32_t round) { return Add32(x, _mm_set1_epi32(round)); };
    const __m128i d07 = rounded(Sub32(P[0], P[7]), DiffRound);
    const __m128i d16 = rounded(Sub32(P[1], P[6]), DiffRound);
    const __m128i d25 = rounded(Sub32(P[2], P[5]), DiffRound);
    const __m128i d34 = rounded(Sub32(P[3], P[4]), DiffRound);
    const __m128i t0 = Rsh<1>(Add32(s07, s34), 1), t1 = Rsh<1>(Add32(s16, s25), 1);
    const __m128i e3 = rounded(Sub32(s07, s34), 8192), e2 = rounded(Sub32(s16, s25), 8192);
    const __m128i pa = PairShifted<L, DiffShift>(d34, d07), pb = PairShifted<L, DiffShift>(d16, d25);

    const __m128i mE = Weights32<L, S>(EvenWeight);
    // The rounding of F[0] and F[4] added once (wrapping sums agree in any order).
    const __m128i t0r = Add32(t0, _mm_set1_epi32(1024));
    F[0] = WideFinHigh<L, 11>(Add32(t0r, t1), mE);
    F[4] = WideFinHigh<L, 11>(Sub32(t0r, t1), mE);
    WideColumnRestHalving<L, S>(pa, pb, PairShifted<L, 14>(e2, e3), F);
}

// The block in rows F[u] whose words are the frequencies of S0 then of S1
// (the layout Rows for the halves).
template <int L, LaneSet S0, LaneSet S1, int SumRound, int SumShift, int DiffRound, int DiffShift>
inline void WideBlock(const int16_t* in, __m128i F[8]) {
    __m128i c[8], lo[8], hi[8], Flo[8], Fhi[8];
    LoadBlock(in, c);
    Transpose8x16(c);
    CommonRowPass<S0, S1>(c, lo, hi);
    WideColumnPass<L, S0, SumRound, SumShift, DiffRound, DiffShift>(lo, Flo);
    WideColumnPass<L, S1, SumRound, SumShift, DiffRound, DiffShift>(hi, Fhi);
    for (int u = 0; u < 8; ++u) {
        F[u] = PackFinal16(Flo[u], Fhi[u]);
        if (IsWideFinHighRow(u)) F[u] = RoundHalf16<L>(F[u]);
    }
}

template <int L, LaneSet S0, LaneSet S1>
inline void Wide10Block(const int16_t* in, __m128i F[8]) {
    WideBlock<L, S0, S1, kScaling10.sumRound, kScaling10.sumShift, kScaling10.diffRound, kScaling10.diffShift>(in,
                                                                                                                F);
}
template <int L, LaneSet S0, LaneSet S1>
inline void Wide12Block(const int16_t* in, __m128i F[8]) {
    WideBlock<L, S0, S1, kScaling12.sumRound, kScaling12.sumShift, kScaling12.diffRound, kScaling12.diffShift>(in,
                                                                                                                F);
}

// ---- first 8-bit algorithm ------------------------------------------------

// (x m + round) >> N for 16-bit lanes, formed in 32 bits and cut to 16.
template <int N>
inline __m128i MulRound16(__m128i x, int m, int round) {
    const __m128i k = _mm_set1_epi32(WordPair(m, round)), one = _mm_set1_epi16(1);
    const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(x, one), k);
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(x, one), k);
    return PackCut16(_mm_srai_epi32(lo, N), _mm_srai_epi32(hi, N));
}

// floor((f - h) / 2) with f - h taken in 17 bits. With the sign bits
// flipped the lanes are f + 2^15 and h + 2^15 unsigned, and the unsigned
// average of the first and the complement of the second is
// (f - h + 2^16) >> 1.
inline __m128i HalfDiff16(__m128i f, __m128i h) {
    const __m128i sign = _mm_set1_epi16(int16_t(0x8000)), low = _mm_set1_epi16(0x7FFF);
    return _mm_xor_si128(_mm_avg_epu16(_mm_xor_si128(f, sign), _mm_xor_si128(h, low)), sign);
}

// Row pass in 16-bit lanes on the columns c[x] (lanes = rows); r[k] gets
// horizontal frequency k of every row.
inline void Type1RowPass(const __m128i c[8], __m128i r[8]) {
    using namespace t1;
    const __m128i S07 = _mm_slli_epi16(Add16(c[0], c[7]), 5), S16 = _mm_slli_epi16(Add16(c[1], c[6]), 5);
    const __m128i S25 = _mm_slli_epi16(Add16(c[2], c[5]), 5), S34 = _mm_slli_epi16(Add16(c[3], c[4]), 5);
    const __m128i D07 = MulRound16<10>(Sub16(c[0], c[7]), kRow1, 512);
    const __m128i D16 = MulRound16<10>(Sub16(c[1], c[6]), kRow3, 512);
    const __m128i D25 = MulRound16<10>(Sub16(c[2], c[5]), kRow5, 512);
    const __m128i D34 = MulRound16<8>(Sub16(c[3], c[4]), kRow7, 128);
    const __m128i A = Add16(S07, S34), B = Add16(S16, S25);
    const __m128i C = MulRound16<15>(Sub16(S07, S34), kQ2, 16384);
    const __m128i Dv = MulRound16<14>(Sub16(S16, S25), kQ6, 8192);
    const __m128i E = MulRound16<15>(Sub16(C, Dv), kC4, 16384);
    const __m128i Fo = Add16(D07, D34), H = Add16(D16, D25);
    const __m128i G = MulRound16<15>(Sub16(D07, D34), kQ2, 16384);
    const __m128i I = MulRound16<14>(Sub16(D16, D25), kQ6, 8192);
    const __m128i J = MulRound16<14>(HalfDiff16(Fo, H), kC4, 8192);
    const __m128i K = MulRound16<15>(Sub16(G, I), kC4, 16384);
    const __m128i L = Add16(Add16(G, I), K);
    r[0] = Add16(A, B);
    r[1] = Add16(Add16(Fo, H), L);
    r[2] = Add16(Add16(C, Dv), E);
    r[3] = Add16(L, J);
    r[4] = Sub16(A, B);
    r[5] = Add16(J, K);
    r[6] = E;
    r[7] = K;
}

template <int H>
inline __m128i UnpackHalf16(__m128i a, __m128i b) {
    return H == 0 ? _mm_unpacklo_epi16(a, b) : _mm_unpackhi_epi16(a, b);
}

// Column pass on Q[y] = 16-bit row results of row y (lanes = k), for the
// frequencies of half H.
template <int L, int H>
inline void Type1ColumnPass(const __m128i Q[8], __m128i F[8]) {
    using namespace t1;
    const __m128i p07 = UnpackHalf16<H>(Q[0], Q[7]), p16 = UnpackHalf16<H>(Q[1], Q[6]);
    const __m128i p25 = UnpackHalf16<H>(Q[2], Q[5]), p34 = UnpackHalf16<H>(Q[3], Q[4]);
    // Sums of two 16-bit values, halved, fit 16 bits again.
    const __m128i s07 = Rsh<1>(MAdd(p07, 1, 1), 1), s16 = Rsh<1>(MAdd(p16, 1, 1), 1);
    const __m128i s25 = Rsh<1>(MAdd(p25, 1, 1), 1), s34 = Rsh<1>(MAdd(p34, 1, 1), 1);
    const __m128i D07 = Rsh<15>(MAdd(p07, kCol1, -kCol1), 16384);
    const __m128i D16 = Rsh<15>(MAdd(p16, kCol3, -kCol3), 16384);
    const __m128i D25 = Rsh<15>(MAdd(p25, kCol5, -kCol5), 16384);
    const __m128i D34 = Rsh<14>(MAdd(p34, kRow7, -kRow7), 8192);
    const __m128i E0 = Add32(s07, s34), E1 = Add32(s16, s25);
    const __m128i G = Rsh<14>(MAdd(Pair16<L>(s07, s34), kCol2, -kCol2), 8192);
    const __m128i Hv = Rsh<14>(MAdd(Pair16<L>(s16, s25), kQ6, -kQ6), 8192);
    const __m128i c2 = MulK<L>(kCol2), c4 = MulK<L>(kCol4), q6 = MulK<L>(kQ6);
    const __m128i K = Rsh<14>(MulLo32<L>(Sub32(G, Hv), c4), 8192);
    const __m128i Fo = Add32(D07, D34), Fh = Add32(D16, D25);
    const __m128i Gd = Rsh<14>(MulLo32<L>(Sub32(D07, D34), c2), 8192);
    const __m128i Hd = Rsh<14>(MulLo32<L>(Sub32(D16, D25), q6), 8192);
    const __m128i J = Rsh<14>(MulLo32<L>(Sub32(Fo, Fh), c4), 8192);
    const __m128i Kd = Rsh<14>(MulLo32<L>(Sub32(Gd, Hd), c4), 8192);
    const __m128i Lv = Add32(Add32(Gd, Kd), Hd);
    const __m128i V[8] = {Add32(E0, E1), Add32(Add32(Fo, Lv), Fh), Add32(Add32(K, G), Hv), Add32(Lv, J),
                          Sub32(E0, E1), Add32(J, Kd),             K,                      Kd};
    for (int u = 0; u < 8; ++u) {
        const __m128i w = MulK<L>(FinalWeight(u, 4 * H), FinalWeight(u, 4 * H + 1), FinalWeight(u, 4 * H + 2),
                                  FinalWeight(u, 4 * H + 3));
        F[u] = _mm_srai_epi32(Add32(MulLo32<L>(V[u], w), _mm_set1_epi32(FinalRound(u))), 20);
    }
}

template <int L>
inline void Type1Block(const int16_t* in, __m128i F[8]) {
    __m128i c[8], r[8], Flo[8], Fhi[8];
    LoadBlock(in, c);
    Transpose8x16(c);
    Type1RowPass(c, r);
    Transpose8x16(r);
    Type1ColumnPass<L, 0>(r, Flo);
    Type1ColumnPass<L, 1>(r, Fhi);
    for (int u = 0; u < 8; ++u) F[u] = PackFinal16(Flo[u], Fhi[u]);
}

// Divides 64 scan-order coefficients by their divisors in single
// precision, rounds to nearest with ties to even and saturates to 16 bits.
// A NaN quotient (0 / 0) gives 0 and an infinite one the bound of its sign.
inline void QuantiseBlock(const int16_t* zigZag, const float* divisors, int16_t* out) {
    const __m128 lowest = _mm_set1_ps(-32768.0f), highest = _mm_set1_ps(32767.0f);
    auto quotient = [&](__m128i x, const float* d) {
        __m128 q = _mm_div_ps(_mm_cvtepi32_ps(x), _mm_loadu_ps(d));
        q = _mm_and_ps(q, _mm_cmpord_ps(q, q));
        return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(q, lowest), highest));
    };
    for (int j = 0; j < 64; j += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zigZag + j));
        const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
        const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                         _mm_packs_epi32(quotient(lo, divisors + j), quotient(hi, divisors + j + 4)));
    }
}

}  // namespace
}  // namespace simd
}  // namespace fdct
}  // namespace vog

#endif
