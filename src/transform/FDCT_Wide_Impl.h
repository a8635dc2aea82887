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
    const RowPairs rp = Type2RowButterflies<L, true>(q, unused0, unused4);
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

template <int L, int K, int SumRound, int SumShift, int DiffRound, int DiffShift>
inline __attribute__((always_inline)) void WideBatchColumnPass(Type2Slots& slots) {
    __m128i P[8], F[2][8];
    for (int h = 0; h < 2; ++h) {
        for (int y = 0; y < 8; ++y) P[y] = slots[y][K][h];
        WideColumnPass<L, OnlyK(K), SumRound, SumShift, DiffRound, DiffShift>(P, F[h]);
    }
    for (int u = 0; u < 8; ++u) {
        const __m128i w = PackFinal16(F[0][u], F[1][u]);
        slots[u][K][0] = IsWideFinHighRow(u) ? RoundHalf16<L>(w) : w;
    }
}

// Scan positions 8J .. 8J + 7 of the eight blocks at `out`.
template <int J>
inline void WideBatchStoreRun(const Type2Slots& slots, int16_t* out) {
    constexpr const uint8_t* at = kScanSources<BlockLayout::Rows>.at;  // natural index by scan position
    __m128i r[8];
    for (int i = 0; i < 8; ++i) r[i] = slots[at[8 * J + i] / 8][at[8 * J + i] % 8][0];
    Transpose8x16(r);
    for (int b = 0; b < 8; ++b) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 64 * b + 8 * J), r[b]);
}

template <int L, bool Aligned, int SumRound, int SumShift, int DiffRound, int DiffShift, int... J>
inline void WideBatch(const int16_t* in, int16_t* out, Type2Slots& slots, std::integer_sequence<int, J...>) {
    for (int y = 0; y < 8; ++y) WideBatchRowPass<L, Aligned>(in, y, slots);
    (WideBatchColumnPass<L, J, SumRound, SumShift, DiffRound, DiffShift>(slots), ...);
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
