/*
 * Converts RGB-coded rows into 16-bit words with the 10-bit code in bits 15..6. Both entries go
 * through WordRow, which is bound to the clipping control, the Map10_6 sample map and the SSE4.1
 * line kernel kept in its own file.
 */
#include "Common/InputOutPutFormater/output/simd/rgb_coded/SimdRgbCodedOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_10_6.h"

#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedWordRow_simd.h"

namespace vog {

namespace {
template <ClippingControl CC>
using Row = rgbcoded::WordRow<CC, outkit::Map10_6, outkit::RgbLine_USHORT_10_6_SSE41>;
}  // namespace

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_RGB_USHORT_10_6<CC>::ExtractInterleavedDataFromMBData(
    uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long mbCount, OutPutFormattingStruct* opts) {
    return Row<CC>::Whole(*this, mbData, dst, mbCount, opts);
}

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_RGB_USHORT_10_6<CC>::ExtractInterleavedDataFromMBData2(
    uint8_t* mbData, uint8_t* dst, unsigned long pixels, OutPutFormattingStruct* opts) {
    return Row<CC>::Width(*this, mbData, dst, pixels, opts);
}

// All three clipping controls are instantiated here, because CreateByClippingControl picks one of
// them from level and clip at run time.
template class COptDCTRGBOutputFormatter_RGB_USHORT_10_6<kClipNone>;
template class COptDCTRGBOutputFormatter_RGB_USHORT_10_6<kClipSSE2>;
template class COptDCTRGBOutputFormatter_RGB_USHORT_10_6<kClipSSE41>;

CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_USHORT_10_6(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTRGBOutputFormatter_RGB_USHORT_10_6>(level, clip);
}

}  // namespace vog
