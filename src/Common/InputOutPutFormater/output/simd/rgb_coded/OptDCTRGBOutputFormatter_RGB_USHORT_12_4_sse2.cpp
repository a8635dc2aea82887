/*
 * Converts RGB-coded rows into 16-bit words with the 12-bit code in bits 15..4. Line12_4 picks the
 * per-line kernel for the clipping control at compile time, and both entries hand it to WriteRow
 * with a width of 2. Only the whole-macroblock entry checks its state and buffers first.
 */
#include "Common/InputOutPutFormater/output/simd/rgb_coded/SimdRgbCodedOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_12_4.h"

#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedRow_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {

namespace {
template <ClippingControl CC>
void Line12_4(const outkit::Rgb444Line& l) {
    // CC is a template constant, so each instantiation keeps one branch: the SSE4.1 kernel from
    // its own file, the SSE2 clamp, or no clamp.
    if (CC == kClipSSE41) outkit::RgbLine12_4_SSE41(l);
    else if (CC == kClipSSE2) outkit::RgbLine444AnyOrder<2>(l, outkit::Map12_4<outkit::ClampU16SSE2>());
    else outkit::RgbLine444AnyOrder<2>(l, outkit::Map12_4<outkit::NoClampU16>());
}
}  // namespace

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_RGB_USHORT_12_4<CC>::ExtractInterleavedDataFromMBData(
    uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long mbCount, OutPutFormattingStruct* opts) {
    // The checks run in this order, so an unconfigured formatter reports kFmtNotConfigured even
    // when its buffers are null.
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    if (!outkit::RgbOrderWritten(componentOrder)) return kFmtOrderNotProvided;
    rgbcoded::RowRequest q;
    q.mbCount = mbCount;
    return rgbcoded::WriteRow<2>(*this, mbData, dst, q, opts, Line12_4<CC>);
}

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_RGB_USHORT_12_4<CC>::ExtractInterleavedDataFromMBData2(
    uint8_t* mbData, uint8_t* dst, unsigned long pixels, OutPutFormattingStruct* opts) {
    return rgbcoded::WriteRow<2>(*this, mbData, dst, rgbcoded::WidthRequest(*this, pixels, false), opts,
                                 Line12_4<CC>);
}

template class COptDCTRGBOutputFormatter_RGB_USHORT_12_4<kClipNone>;
template class COptDCTRGBOutputFormatter_RGB_USHORT_12_4<kClipSSE2>;
template class COptDCTRGBOutputFormatter_RGB_USHORT_12_4<kClipSSE41>;

CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_USHORT_12_4(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTRGBOutputFormatter_RGB_USHORT_12_4>(level, clip);
}

}  // namespace vog
