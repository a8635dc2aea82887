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

// The block loop of both bit depths; `Split` gives one block's coefficients
// by class of frequencies, for the zig-zag output, `Halves` in natural order.
template <int L, void (*Split)(const int16_t*, __m128i*), void (*Halves)(const int16_t*, __m128i*)>
void RunWide(const short* in, short* out, size_t blocks, uint8_t zigZagOutput) {
    __m128i F[8];
    if (zigZagOutput == 1) {
        for (size_t i = 0; i < blocks; ++i) {
            Split(in + 64 * i, F);
            StoreZigZagFrom<L, BlockLayout::SplitRows>(F, out + 64 * i);
        }
        return;
    }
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
    RunWide<Level, Wide10Block<Level, kClassA, kClassB>, Wide10Block<Level, kLowHalf, kHighHalf>>(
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
    RunWide<Level, Wide12Block<Level, kClassA, kClassB>, Wide12Block<Level, kLowHalf, kHighHalf>>(
        in, out, BlockCount(mbCount), zigZagOutput);
    return kFDCTSuccess;
}

template <int Level>
int32_t COptFDCT_12Bit_FullRes_IEEE<Level>::SetForwardDCTFunc(_zelBool) {
    return kFDCTSuccess;
}

}  // namespace vog

#endif
