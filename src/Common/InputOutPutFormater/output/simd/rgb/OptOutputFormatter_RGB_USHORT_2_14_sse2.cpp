#include "Common/InputOutPutFormater/output/simd/rgb/OptOutputFormatter_RGB_USHORT_2_14.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Row_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"

namespace vog {

template <bool Clamp>
int32_t OptOutputFormatter_RGB_USHORT_2_14<Clamp>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                                    unsigned long,
                                                                                    unsigned long mbCount,
                                                                                    OutPutFormattingStruct* opts) {
    rgbq14::RowRequest q;
    q.mbCount = mbCount;
    q.refuseOtherOrders = true;
    // The level constants exist once the formatter is configured.
    if (ready == 0) return kFmtNotConfigured;
    const outkit::Finish2_14<Clamp> fin(*this);
    return rgbq14::WriteRow<2>(*this, mbData, dst, q, opts,
                               [&fin](const rgbq14::LineArgs& l) { rgbq14::Line(l, fin); });
}

template <bool Clamp>
int32_t OptOutputFormatter_RGB_USHORT_2_14<Clamp>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                                     unsigned long pixels,
                                                                                     OutPutFormattingStruct* opts) {
    rgbq14::RowRequest q = rgbq14::WidthRequest(*this, pixels);
    q.refuseOtherOrders = true;
    if (ready == 0) return kFmtNotConfigured;
    const outkit::Finish2_14<Clamp> fin(*this);
    return rgbq14::WriteRow<2>(*this, mbData, dst, q, opts,
                               [&fin](const rgbq14::LineArgs& l) { rgbq14::Line(l, fin); });
}

template class OptOutputFormatter_RGB_USHORT_2_14<false>;
template class OptOutputFormatter_RGB_USHORT_2_14<true>;

// SSE2 only: the level is not consulted.
CDCTOutputFormatter* createOptOutputFormatter_RGB_USHORT_2_14(int, bool clip) {
    return outkit::CreateByClampFlag<OptOutputFormatter_RGB_USHORT_2_14>(clip);
}

}  // namespace vog
