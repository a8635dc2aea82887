#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_SHORT.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Row_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {

namespace {
template <ClippingControl CC>
void Line(const rgbq14::LineArgs& l) {
    if (CC == kClipSSE41) rgbq14::Line_RGB_SHORT_SSE41(l);
    else if (CC == kClipSSE2) rgbq14::Line(l, outkit::FinishShort<outkit::ClampU16SSE2>{});
    else rgbq14::Line(l, outkit::FinishShort<outkit::NoClampU16>{});
}
}  // namespace

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_RGB_SHORT<CC>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                               unsigned long, unsigned long mbCount,
                                                                               OutPutFormattingStruct* opts) {
    rgbq14::RowRequest q;
    q.mbCount = mbCount;
    return rgbq14::WriteRow<2>(*this, mbData, dst, q, opts, Line<CC>);
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_RGB_SHORT<CC>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                                unsigned long pixels,
                                                                                OutPutFormattingStruct* opts) {
    return rgbq14::WriteRow<2>(*this, mbData, dst, rgbq14::WidthRequest(*this, pixels), opts, Line<CC>);
}

template class COptDCTOutputFormatter_RGB_SHORT<kClipNone>;
template class COptDCTOutputFormatter_RGB_SHORT<kClipSSE2>;
template class COptDCTOutputFormatter_RGB_SHORT<kClipSSE41>;

CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_SHORT(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatter_RGB_SHORT>(level, clip);
}

}  // namespace vog
