#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_UCHAR.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Row_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"

namespace vog {

namespace {
template <bool Clamp>
void Line(const rgbq14::LineArgs& l) {
    rgbq14::Line(l, outkit::FinishUchar<Clamp>{});
}
}  // namespace

template <bool Clamp>
int32_t COptDCTOutputFormatter_RGB_UCHAR<Clamp>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                                  unsigned long,
                                                                                  unsigned long mbCount,
                                                                                  OutPutFormattingStruct* opts) {
    rgbq14::RowRequest q;
    q.mbCount = mbCount;
    return rgbq14::WriteRow<1>(*this, mbData, dst, q, opts, Line<Clamp>);
}

template <bool Clamp>
int32_t COptDCTOutputFormatter_RGB_UCHAR<Clamp>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                                   unsigned long pixels,
                                                                                   OutPutFormattingStruct* opts) {
    return rgbq14::WriteRow<1>(*this, mbData, dst, rgbq14::WidthRequest(*this, pixels), opts, Line<Clamp>);
}

template class COptDCTOutputFormatter_RGB_UCHAR<false>;
template class COptDCTOutputFormatter_RGB_UCHAR<true>;

CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_UCHAR(bool clip) {
    return outkit::CreateByClampFlag<COptDCTOutputFormatter_RGB_UCHAR>(clip);
}

}  // namespace vog
