#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_USHORT_10_6.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbPlanes8_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Row_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbSemiPlanar8_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {

namespace {
template <ClippingControl CC>
void Line(const rgbq14::LineArgs& l) {
    if (CC == kClipSSE41) rgbq14::Line_RGB_USHORT_10_6_SSE41(l);
    else if (CC == kClipSSE2) rgbq14::Line(l, outkit::Finish10_6<outkit::ClampU16SSE2>{});
    else rgbq14::Line(l, outkit::Finish10_6<outkit::NoClampU16>{});
}
}  // namespace

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_RGB_USHORT_10_6<CC>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                               unsigned long, unsigned long mbCount,
                                                                               OutPutFormattingStruct* opts) {
    rgbq14::RowRequest q;
    q.mbCount = mbCount;
    return rgbq14::WriteRow<2>(*this, mbData, dst, q, opts, Line<CC>);
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_RGB_USHORT_10_6<CC>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                                unsigned long pixels,
                                                                                OutPutFormattingStruct* opts) {
    return rgbq14::WriteRow<2>(*this, mbData, dst, rgbq14::WidthRequest(*this, pixels), opts, Line<CC>);
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_RGB_USHORT_10_6<CC>::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                          unsigned long firstLine, unsigned long lineCount,
                                                          OutPutFormattingStruct* opts) {
    rgbq14::Planes8Request q;
    q.otherModeStatus = kFmtSimdModeNotProvided;
    return rgbq14::WritePlanes8(*this, y, cb, cr, dst, firstLine, lineCount, opts, q,
                                [](const rgbq14::Planes8LineArgs& l) {
                                    rgbq14::Planes8Line<false>(l, outkit::Finish10_6<outkit::NoClampU16>{});
                                });
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_RGB_USHORT_10_6<CC>::ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* cbcr, uint8_t* dst,
                                                               unsigned long, unsigned long lineCount,
                                                               OutPutFormattingStruct* opts) {
    return rgbq14::WriteSemiPlanar8(*this, y, cbcr, dst, lineCount, opts, rgbq14::SemiPlanar8Request{},
                                    [](const rgbq14::SemiPlanar8LineArgs& l) {
                                        rgbq14::SemiPlanar8Line<false>(l, outkit::Finish10_6<outkit::NoClampU16>{});
                                    });
}

template class COptDCTOutputFormatter_RGB_USHORT_10_6<kClipNone>;
template class COptDCTOutputFormatter_RGB_USHORT_10_6<kClipSSE2>;
template class COptDCTOutputFormatter_RGB_USHORT_10_6<kClipSSE41>;

CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_USHORT_10_6(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatter_RGB_USHORT_10_6>(level, clip);
}

}  // namespace vog
