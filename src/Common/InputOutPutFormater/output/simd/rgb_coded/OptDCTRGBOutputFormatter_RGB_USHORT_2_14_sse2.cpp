/*
 * Converts rows of RGB-coded macroblocks into the 2.14 16-bit RGB layout, with two bytes per
 * output sample. Both entries hand rgbcoded::WriteRow a line kernel chosen at compile time by the
 * clipping control. WriteRow then does the checks, stepping and line walk.
 */
#include "Common/InputOutPutFormater/output/simd/rgb_coded/SimdRgbCodedOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_2_14.h"

#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedRow_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {

namespace {
// SSE4.1 clamping calls the kernel built in the class's sse41 unit, which keeps those instructions
// out of this unit. SSE2 clamps here, and any other control writes unclamped.
template <ClippingControl CC>
void Line2_14(const outkit::Rgb444Line& l, const Formatter& f) {
    if (CC == kClipSSE41) outkit::RgbLine2_14_SSE41(l, f);
    else if (CC == kClipSSE2) outkit::RgbLine444AnyOrder<2>(l, outkit::Map2_14<outkit::ClampU16SSE2>(f));
    else outkit::RgbLine444AnyOrder<2>(l, outkit::Map2_14<outkit::NoClampU16>(f));
}
}  // namespace

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_RGB_USHORT_2_14<CC>::ExtractInterleavedDataFromMBData(
    uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long mbCount, OutPutFormattingStruct* opts) {
    // Only mbCount is set, so pixelLimit stays unbounded and reduced stays false. Half and quarter
    // resolution therefore answer 3.
    rgbcoded::RowRequest q;
    q.mbCount = mbCount;
    return rgbcoded::WriteRow<2>(*this, mbData, dst, q, opts,
                                 [this](const outkit::Rgb444Line& l) { Line2_14<CC>(l, *this); });
}

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_RGB_USHORT_2_14<CC>::ExtractInterleavedDataFromMBData2(
    uint8_t* mbData, uint8_t* dst, unsigned long pixels, OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    // WriteRow answers success and writes nothing for an order without a layout, but this entry
    // reports that order as an error.
    if (!outkit::RgbOrderWritten(componentOrder)) return kFmtOrderNotProvided;
    // At resolution 1, 100 pixels give pixelLimit 100 and mbCount (100 + 15) / 16 = 7.
    return rgbcoded::WriteRow<2>(*this, mbData, dst, rgbcoded::WidthRequest(*this, pixels, false), opts,
                                 [this](const outkit::Rgb444Line& l) { Line2_14<CC>(l, *this); });
}

// One instantiation per clipping control, so CreateByClippingControl can link each of them.
template class COptDCTRGBOutputFormatter_RGB_USHORT_2_14<kClipNone>;
template class COptDCTRGBOutputFormatter_RGB_USHORT_2_14<kClipSSE2>;
template class COptDCTRGBOutputFormatter_RGB_USHORT_2_14<kClipSSE41>;

CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_USHORT_2_14(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTRGBOutputFormatter_RGB_USHORT_2_14>(level, clip);
}

}  // namespace vog
