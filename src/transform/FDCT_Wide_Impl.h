// Members of COptFDCT_10Bit_FullRes_IEEE and COptFDCT_12Bit_FullRes_IEEE,
// which differ only in their column-pass scaling. Included only by the
// translation unit that instantiates one level.
#ifndef VOG_TRANSFORM_FDCT_WIDE_IMPL_H
#define VOG_TRANSFORM_FDCT_WIDE_IMPL_H

#include "transform/FDCT_10Bit.h"
#include "transform/FDCT_12Bit.h"
#include "transform/FDCT_simd.h"

namespace vog {
namespace fdct {
namespace simd {
namespace {

// The zig-zag output runs on batches of eight blocks, one block per lane, in
// the slots of the second 8-bit algorithm: the row pass leaves R_k of row y
// of four blocks at [y][k][h], where the column pass of frequency k reads
// them (no 32-bit transpose), and its finished words of all eight blocks go
// to [u][k][0], from where each run of eight scan positions leaves through
// one 16-bit transpose (no gather of single words). Same arithmetic as
// WideBlock, lane by lane.
template <int L, bool Aligned>
inline __attribute__((always_inline)) void WideBatchRowPass(const int16_t* in, int y, Type2Slots& slots) {
    __m128i q[8], unused0, unused4;
    Type2RowSamples<Aligned>(in, y, q);
    const RowPairs rp = Type2RowButterflies<L, E01Form::Pairs>(q, unused0, unused4);
    for (int h = 0; h < 2; ++h) {
        slots[y][0][h] = RowR<0>(rp, h);
        slots[y][1][h] = RowR<1>(rp, h);
        slots[y][2][h] = RowR<2>(rp, h);
        slots[y][3][h] = RowR<3>(rp, h);
        slots[y][4][h] = RowR<4>(rp, h);
        slots[y][5][h] = RowR<5>(rp, h);
        slots[y][6][h] = RowR<6>(rp, h);
        slots[y][7][h] = RowR<7>(rp, h);
    }
}

// ---- the 16-bit road of frequencies 0 and 4 (10-bit scaling) -------------
//
// For k = 0 and 4 the row pass gives R_k = 2^15 v, v = e0 + e1 or e0 - e1
// (e0, e1 the row's 16-bit butterflies, |v| < 2^17, so 2^15 v fits 32 bits).
// With the 10-bit scaling the column pass then takes, for any input:
//   s_yz = (2^15 (v_y + v_z) + 1) >> 1 = 2^14 (v_y + v_z)   (sums wrap alike)
//   d_yz = cut16((2^15 (v_y - v_z) + 8192) >> 14) = 2 (v_y - v_z) mod 2^16
//   e2, e3 = cut16((2^14 (s - s') + 8192) >> 14) = s - s' mod 2^16
// which 16-bit lanes give exactly, eight blocks at once. F(0) and F(4)
// need the whole signed sum g of the eight v, though:
//   F = ((((2^13 g + 1024) >> 11) m >> 2) + 2^16) >> 17 = floor((g m + 2^16) / 2^17)
// (m = 16383) where no step wraps. The road is therefore guarded: every e0
// and e1 of the batch in [-2048, 2047]. Then e0 + e1 lies in [-4096, 4094]
// and e0 - e1 in [-4095, 4095], so g, a signed sum of eight of them, lies
// in [-32768, 32760] (the lowest only for F(0) of k = 0, all e at -2048):
// every partial sum is exact in 16 bits, |4 g m| <= 2^17 16383 < 2^31 does
// not wrap, and floor((g m + 2^16) / 2^17) = (mulhi(g, m) + 1) >> 1. Under
// the guard |v_y - v_z| <= 8191, so the doubled differences d_yz do not
// wrap either and the halved rotations ((2 X) + 1) >> 1 of the odd rows are
// X, the multiply-adds of the plain differences (and -X for -b and -d).
// Samples of 10-bit levels shifted by 512 lie in [-512, 511], giving e in
// [-2048, 2044]: every batch of video takes the road. A batch that fails
// the guard runs the 32-bit column pass on R_k rebuilt from e0 and e1.

// Row pass with e0 and e1 of all eight blocks at [y][0][1] and [y][4][1]
// (the slots of frequencies 0 and 4 the 32-bit road would use); returns
// `range` ORed with e + 2048 of both, whose bits 12-15 stay clear exactly
// when every e lies in [-2048, 2047].
template <int L, bool Aligned>
inline __attribute__((always_inline)) __m128i WideBatchRowPass16(const int16_t* in, int y, Type2Slots& slots,
                                                                 __m128i range) {
    __m128i q[8], e0, e1;
    Type2RowSamples<Aligned>(in, y, q);
    const RowPairs rp = Type2RowButterflies<L, E01Form::Raw>(q, e0, e1);
    slots[y][0][1] = e0;
    slots[y][4][1] = e1;
    for (int h = 0; h < 2; ++h) {
        slots[y][1][h] = RowR<1>(rp, h);
        slots[y][2][h] = RowR<2>(rp, h);
        slots[y][3][h] = RowR<3>(rp, h);
        slots[y][5][h] = RowR<5>(rp, h);
        slots[y][6][h] = RowR<6>(rp, h);
        slots[y][7][h] = RowR<7>(rp, h);
    }
    const __m128i bias = _mm_set1_epi16(2048);
    return _mm_or_si128(range, _mm_or_si128(Add16(e0, bias), Add16(e1, bias)));
}

template <int L>
inline bool WideGuardHolds(__m128i range) {
    const __m128i high = _mm_and_si128(range, _mm_set1_epi16(int16_t(0xF000)));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF;
}

// The finished words of half batch h (rows F[u], 32-bit) to the half h of
// their slots [u][K][0], two rows to a pack: half 0 then leaves the
// registers before half 1 is computed. Paired rows end alike (rounded
// after the pack or final); class B's rows 6 and 7 differ, and go alone.
template <int L, int K>
inline __attribute__((always_inline)) void WideStoreHalf(const __m128i F[8], int h, Type2Slots& slots) {
    auto word4 = [&slots, h](int u) {
        return reinterpret_cast<__m128i*>(reinterpret_cast<int16_t*>(&slots[u][K][0]) + 4 * h);
    };
    auto put = [&](int u, int v) {
        __m128i w = PackFinal16(F[u], F[v]);
        if (IsWideFinHighRowOf<OnlyK(K)>(u)) w = RoundHalf16<L>(w);
        _mm_storel_epi64(word4(u), w);
        if (v != u) _mm_storeh_pi(reinterpret_cast<__m64*>(word4(v)), _mm_castsi128_ps(w));
    };
    put(0, 4);
    put(2, 3);
    if constexpr (IsClassB(K)) {
        put(1, 5);
        put(6, 6);
        put(7, 7);
    } else {
        put(5, 6);
        put(1, 7);
    }
}

// Rows 1, 2, 3, 5, 6, 7 of F[h] (32-bit, half batch h) to their slots
// [u][K][0] as final words of all eight blocks.
template <int L, int K>
inline __attribute__((always_inline)) void WidePackRows(const __m128i F[2][8], Type2Slots& slots, bool all) {
    for (int u = 0; u < 8; ++u) {
        if (!all && u % 4 == 0) continue;
        const __m128i w = PackFinal16(F[0][u], F[1][u]);
        slots[u][K][0] = IsWideFinHighRowOf<OnlyK(K)>(u) ? RoundHalf16<L>(w) : w;
    }
}

// The column pass of frequency K (0 or 4) on the 16-bit road.
template <int L, int K>
inline __attribute__((always_inline)) void WideLowColumnPass(Type2Slots& slots) {
    __m128i v[8];
    for (int y = 0; y < 8; ++y)
        v[y] = K == 0 ? Add16(slots[y][0][1], slots[y][4][1]) : Sub16(slots[y][0][1], slots[y][4][1]);
    const __m128i s07 = Add16(v[0], v[7]), s16 = Add16(v[1], v[6]);
    const __m128i s25 = Add16(v[2], v[5]), s34 = Add16(v[3], v[4]);
    const __m128i d07 = Sub16(v[0], v[7]), d16 = Sub16(v[1], v[6]);
    const __m128i d25 = Sub16(v[2], v[5]), d34 = Sub16(v[3], v[4]);
    const __m128i t0 = Add16(s07, s34), t1 = Add16(s16, s25);
    const __m128i e3 = Sub16(s07, s34), e2 = Sub16(s16, s25);
    const __m128i m = _mm_set1_epi16(int16_t(EvenWeight(K)));
    slots[0][K][0] = RoundHalf16<L>(_mm_mulhi_epi16(Add16(t0, t1), m));
    slots[4][K][0] = RoundHalf16<L>(_mm_mulhi_epi16(Sub16(t0, t1), m));
    __m128i F[2][8];
    for (int h = 0; h < 2; ++h) {
        auto half = [h](__m128i lo, __m128i hi) {
            return h == 0 ? _mm_unpacklo_epi16(lo, hi) : _mm_unpackhi_epi16(lo, hi);
        };
        const __m128i pa = half(d34, d07), pb = half(d16, d25);
        WideColumnRest<L, OnlyK(K)>(MAdd(pa, kC3, kS3), MAdd(pb, -kC1, kS1),
                                    Add32(MAdd(pa, -kS3, kC3), _mm_set1_epi32(4096)), MAdd(pb, -kS1, -kC1),
                                    half(e2, e3), F[h]);
    }
    WidePackRows<L, K>(F, slots, false);
}

// Frequencies 0 and 4 of a batch that fails the guard: R_k rebuilt from
// e0 and e1 as the row pass forms it, then the 32-bit column pass.
template <int L>
__attribute__((noinline)) void WideLowColumnPasses32(Type2Slots& slots) {
    __m128i F[2][2][8];  // [k / 4][h]
    for (int h = 0; h < 2; ++h) {
        __m128i P0[8], P4[8];
        for (int y = 0; y < 8; ++y) {
            const __m128i e01 = h == 0 ? _mm_unpacklo_epi16(slots[y][0][1], slots[y][4][1])
                                       : _mm_unpackhi_epi16(slots[y][0][1], slots[y][4][1]);
            P0[y] = _mm_slli_epi32(_mm_madd_epi16(e01, _mm_set1_epi32(WordPair(16384, 16384))), 1);
            P4[y] = _mm_slli_epi32(_mm_madd_epi16(e01, _mm_set1_epi32(WordPair(16384, -16384))), 1);
        }
        constexpr WideScaling sc = kScaling10;
        WideColumnPass<L, OnlyK(0), sc.sumRound, sc.sumShift, sc.diffRound, sc.diffShift>(P0, F[0][h]);
        WideColumnPass<L, OnlyK(4), sc.sumRound, sc.sumShift, sc.diffRound, sc.diffShift>(P4, F[1][h]);
    }
    WidePackRows<L, 0>(F[0], slots, true);
    WidePackRows<L, 4>(F[1], slots, true);
}

template <int L, int K, int SumRound, int SumShift, int DiffRound, int DiffShift>
inline __attribute__((always_inline)) void WideBatchColumnPass(Type2Slots& slots) {
    for (int h = 0; h < 2; ++h) {
        __m128i P[8], F[8];
        for (int y = 0; y < 8; ++y) P[y] = slots[y][K][h];
        WideColumnPass<L, OnlyK(K), SumRound, SumShift, DiffRound, DiffShift>(P, F);
        WideStoreHalf<L, K>(F, h, slots);
    }
}

// Scan positions 8J .. 8J + 7 of the eight blocks at `out`: the first two
// stages of an 8x8 word transpose, then 8-byte stores in place of the
// third (which saves its unpacks and copies).
template <int J>
inline void WideBatchStoreRun(const Type2Slots& slots, int16_t* out) {
    constexpr const uint8_t* at = kScanSources<BlockLayout::Rows>.at;  // natural index by scan position
    __m128i r[8], a[8], b[8];
    for (int i = 0; i < 8; ++i) r[i] = slots[at[8 * J + i] / 8][at[8 * J + i] % 8][0];
    for (int i = 0; i < 4; ++i) {
        a[2 * i] = _mm_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
        a[2 * i + 1] = _mm_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
    }
    // b[4g + m]: positions 4g .. 4g + 3 of the blocks 2m and 2m + 1.
    for (int g = 0; g < 2; ++g) {
        const __m128i* x = a + 4 * g;
        b[4 * g] = _mm_unpacklo_epi32(x[0], x[2]);
        b[4 * g + 1] = _mm_unpackhi_epi32(x[0], x[2]);
        b[4 * g + 2] = _mm_unpacklo_epi32(x[1], x[3]);
        b[4 * g + 3] = _mm_unpackhi_epi32(x[1], x[3]);
    }
    for (int m = 0; m < 4; ++m) {
        int16_t* o = out + 64 * 2 * m + 8 * J;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), b[m]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 4), b[4 + m]);
        // movhps through the builtin: no 8-byte alignment assumed.
        _mm_storeh_pi(reinterpret_cast<__m64*>(o + 64), _mm_castsi128_ps(b[m]));
        _mm_storeh_pi(reinterpret_cast<__m64*>(o + 68), _mm_castsi128_ps(b[4 + m]));
    }
}

template <int L, bool Aligned, int SumRound, int SumShift, int DiffRound, int DiffShift, int... J>
inline void WideBatch(const int16_t* in, int16_t* out, Type2Slots& slots, std::integer_sequence<int, J...>) {
    constexpr WideScaling sc{SumRound, SumShift, DiffRound, DiffShift};
    constexpr bool kRoad16 = sc.sumRound == kScaling10.sumRound && sc.sumShift == kScaling10.sumShift &&
                             sc.diffRound == kScaling10.diffRound && sc.diffShift == kScaling10.diffShift;
    if constexpr (kRoad16) {
        __m128i range = _mm_setzero_si128();
        for (int y = 0; y < 8; ++y) range = WideBatchRowPass16<L, Aligned>(in, y, slots, range);
        ((J % 4 != 0 ? WideBatchColumnPass<L, J, SumRound, SumShift, DiffRound, DiffShift>(slots) : void()), ...);
        if (WideGuardHolds<L>(range)) {
            WideLowColumnPass<L, 0>(slots);
            WideLowColumnPass<L, 4>(slots);
        } else {
            WideLowColumnPasses32<L>(slots);
        }
    } else {
        for (int y = 0; y < 8; ++y) WideBatchRowPass<L, Aligned>(in, y, slots);
        (WideBatchColumnPass<L, J, SumRound, SumShift, DiffRound, DiffShift>(slots), ...);
    }
    (WideBatchStoreRun<J>(slots, out), ...);
}

// Blocks in zig-zag order; `out` may be `in`, as every block of a batch is
// read before the first is written. A last partial batch runs on a copy
// padded with zero blocks, so no lane reads or writes past the caller's blocks.
template <int L, int SumRound, int SumShift, int DiffRound, int DiffShift>
void WideBlocksZigZag(const int16_t* in, int16_t* out, size_t blocks) {
    constexpr auto kRuns = std::make_integer_sequence<int, 8>{};
    alignas(16) Type2Slots slots;
    size_t first = 0;
    if ((reinterpret_cast<uintptr_t>(in) & 15) == 0) {
        for (; blocks - first >= kType2Batch; first += kType2Batch)
            WideBatch<L, true, SumRound, SumShift, DiffRound, DiffShift>(in + 64 * first, out + 64 * first, slots,
                                                                         kRuns);
    } else {
        for (; blocks - first >= kType2Batch; first += kType2Batch)
            WideBatch<L, false, SumRound, SumShift, DiffRound, DiffShift>(in + 64 * first, out + 64 * first, slots,
                                                                          kRuns);
    }
    if (first < blocks) {
        alignas(16) int16_t tail[64 * kType2Batch] = {};
        const size_t bytes = (blocks - first) * 64 * sizeof(int16_t);
        std::memcpy(tail, in + 64 * first, bytes);
        WideBatch<L, true, SumRound, SumShift, DiffRound, DiffShift>(tail, tail, slots, kRuns);
        std::memcpy(out + 64 * first, tail, bytes);
    }
}

// The block loop of both bit depths: batches for the zig-zag output,
// `Halves` giving one block in natural order otherwise.
template <int L, const WideScaling& Sc, void (*Halves)(const int16_t*, __m128i*)>
void RunWide(const short* in, short* out, size_t blocks, uint8_t zigZagOutput) {
    if (zigZagOutput == 1) {
        WideBlocksZigZag<L, Sc.sumRound, Sc.sumShift, Sc.diffRound, Sc.diffShift>(in, out, blocks);
        return;
    }
    __m128i F[8];
    for (size_t i = 0; i < blocks; ++i) {
        Halves(in + 64 * i, F);
        StoreNaturalTimes8(F, out + 64 * i);
    }
}

}  // namespace
}  // namespace simd
}  // namespace fdct

template <int Level>
COptFDCT_10Bit_FullRes_IEEE<Level>::COptFDCT_10Bit_FullRes_IEEE() = default;
template <int Level>
COptFDCT_10Bit_FullRes_IEEE<Level>::~COptFDCT_10Bit_FullRes_IEEE() = default;

template <int Level>
int32_t COptFDCT_10Bit_FullRes_IEEE<Level>::ForwardDCT(const short* in, short* out, unsigned short mbCount,
                                                       const unsigned char*, const FDCTStruct*) {
    const int32_t status = CheckCall(in, out);
    if (status != kFDCTSuccess) return status;
    using namespace fdct::simd;
    RunWide<Level, fdct::kScaling10, Wide10Block<Level, kLowHalf, kHighHalf>>(
        in, out, BlockCount(mbCount), zigZagOutput);
    return kFDCTSuccess;
}

template <int Level>
int32_t COptFDCT_10Bit_FullRes_IEEE<Level>::SetForwardDCTFunc(_zelBool) {
    return kFDCTSuccess;
}

template <int Level>
COptFDCT_12Bit_FullRes_IEEE<Level>::COptFDCT_12Bit_FullRes_IEEE() = default;
template <int Level>
COptFDCT_12Bit_FullRes_IEEE<Level>::~COptFDCT_12Bit_FullRes_IEEE() = default;

template <int Level>
int32_t COptFDCT_12Bit_FullRes_IEEE<Level>::ForwardDCT(const short* in, short* out, unsigned short mbCount,
                                                       const unsigned char*, const FDCTStruct*) {
    const int32_t status = CheckCall(in, out);
    if (status != kFDCTSuccess) return status;
    using namespace fdct::simd;
    RunWide<Level, fdct::kScaling12, Wide12Block<Level, kLowHalf, kHighHalf>>(
        in, out, BlockCount(mbCount), zigZagOutput);
    return kFDCTSuccess;
}

template <int Level>
int32_t COptFDCT_12Bit_FullRes_IEEE<Level>::SetForwardDCTFunc(_zelBool) {
    return kFDCTSuccess;
}

}  // namespace vog

#endif
