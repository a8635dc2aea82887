/*
 * Converts RGB-coded rows into the signed 16-bit RGB layout. Both entries delegate to WordRow,
 * which is given the clipping control, the MapShort sample map and the SSE4.1 line kernel kept in
 * its own file.
 */
#include "Common/InputOutPutFormater/output/simd/rgb_coded/SimdRgbCodedOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_SHORT.h"

#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedWordRow_simd.h"

namespace vog {

namespace {
template <ClippingControl CC>
using Row = rgbcoded::WordRow<CC, outkit::MapShort, outkit::RgbLine_SHORT_SSE41>;
}  // namespace

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_RGB_SHORT<CC>::ExtractInterleavedDataFromMBData(
    uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long mbCount, OutPutFormattingStruct* opts) {
    return Row<CC>::Whole(*this, mbData, dst, mbCount, opts);
}

template <ClippingControl CC>
int32_t COptDCTRGBOutputFormatter_RGB_SHORT<CC>::ExtractInterleavedDataFromMBData2(
    uint8_t* mbData, uint8_t* dst, unsigned long pixels, OutPutFormattingStruct* opts) {
    return Row<CC>::Width(*this, mbData, dst, pixels, opts);
}

// Each of the three clipping controls is instantiated here, because the factory picks among them
// from level and clip at run time.
template class COptDCTRGBOutputFormatter_RGB_SHORT<kClipNone>;
template class COptDCTRGBOutputFormatter_RGB_SHORT<kClipSSE2>;
template class COptDCTRGBOutputFormatter_RGB_SHORT<kClipSSE41>;

CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_SHORT(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTRGBOutputFormatter_RGB_SHORT>(level, clip);
}

}  // namespace vog
