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

// The block loop of both bit depths; `block` gives one block's coefficients.
template <int L, void (*Block)(const int16_t*, __m128i*)>
void RunWide(const short* in, short* out, size_t blocks, uint8_t zigZagOutput) {
    for (size_t i = 0; i < blocks; ++i) {
        __m128i F[8];
        Block(in + 64 * i, F);
        if (zigZagOutput == 1)
            StoreZigZag<L>(F, out + 64 * i);
        else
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
    fdct::simd::RunWide<Level, fdct::simd::Wide10Block<Level>>(in, out, BlockCount(mbCount), zigZagOutput);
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
    fdct::simd::RunWide<Level, fdct::simd::Wide12Block<Level>>(in, out, BlockCount(mbCount), zigZagOutput);
    return kFDCTSuccess;
}

template <int Level>
int32_t COptFDCT_12Bit_FullRes_IEEE<Level>::SetForwardDCTFunc(_zelBool) {
    return kFDCTSuccess;
}

}  // namespace vog

#endif
