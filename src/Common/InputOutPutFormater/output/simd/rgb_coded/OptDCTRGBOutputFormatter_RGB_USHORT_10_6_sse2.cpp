#include "Common/InputOutPutFormater/output/simd/rgb_coded/SimdRgbCodedOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_10_6.h"

#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedRow_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {

namespace {
template <class C>
outkit::Map10_6<C> MapFor(bool limit10) {
    outkit::Map10_6<C> m;
    (void)limit10;
    return m;
}

template <ClippingControl CC>
void Line(const outkit::Rgb444Line& l, bool limit10) {
    if (CC == kClipSSE41) outkit::RgbLine_USHORT_10_6_SSE41(l, limit10);
    else if (CC == kClipSSE2) outkit::RgbLine444AnyOrder<2>(l, MapFor<outkit::ClampU16SSE2>(limit10));
    else outkit::RgbLine444AnyOrder<2>(l, MapFor<outkit::NoClampU16>(limit10));
}
}  // namespace

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_RGB_USHORT_10_6<CC>::ExtractInterleavedDataFromMBData(
    uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long mbCount, OutPutFormattingStruct* opts) {
    rgbcoded::RowRequest q;
    q.mbCount = mbCount;
    const bool limit10 = bitDepth == 10;
    return rgbcoded::WriteRow<2>(*this, mbData, dst, q, opts,
                                 [limit10](const outkit::Rgb444Line& l) { Line<CC>(l, limit10); });
}

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_RGB_USHORT_10_6<CC>::ExtractInterleavedDataFromMBData2(
    uint8_t* mbData, uint8_t* dst, unsigned long pixels, OutPutFormattingStruct* opts) {
    const bool limit10 = bitDepth == 10;
    return rgbcoded::WriteRow<2>(*this, mbData, dst, rgbcoded::WidthRequest(*this, pixels, false), opts,
                                 [limit10](const outkit::Rgb444Line& l) { Line<CC>(l, limit10); });
}

template class COptDCTRGBOutputFormatter_RGB_USHORT_10_6<kClipNone>;
template class COptDCTRGBOutputFormatter_RGB_USHORT_10_6<kClipSSE2>;
template class COptDCTRGBOutputFormatter_RGB_USHORT_10_6<kClipSSE41>;

CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_USHORT_10_6(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTRGBOutputFormatter_RGB_USHORT_10_6>(level, clip);
}

}  // namespace vog
