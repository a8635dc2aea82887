/*
 * Converts RGB-coded macroblock rows into 8-bit interleaved RGB. Both entries build a row request
 * and hand WriteRow a lambda that walks each line with the 8-bit map of the chosen clamp flag. The
 * width entry also marks quarter-resolution three-byte lines for the single rounding.
 */
#include "Common/InputOutPutFormater/output/simd/rgb_coded/COptDCTRGBOutputFormatter_RGB_UCHAR.h"

#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedRow_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {

template <bool Clamp>
int32_t COptDCTRGBOutputFormatter_RGB_UCHAR<Clamp>::ExtractInterleavedDataFromMBData(
    uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long mbCount, OutPutFormattingStruct* opts) {
    rgbcoded::RowRequest q;
    q.mbCount = mbCount;
    q.reduced = true;
    // The same width argument, 1, goes to WriteRow and to the line walk.
    return rgbcoded::WriteRow<1>(*this, mbData, dst, q, opts, [](const outkit::Rgb444Line& l) {
        outkit::RgbLine444AnyOrder<1>(l, outkit::Map8<Clamp>());
    });
}

template <bool Clamp>
int32_t COptDCTRGBOutputFormatter_RGB_UCHAR<Clamp>::ExtractInterleavedDataFromMBData2(
    uint8_t* mbData, uint8_t* dst, unsigned long pixels, OutPutFormattingStruct* opts) {
    // Quarter-resolution three-byte lines of this entry have always gone
    // pixel by pixel, with the single rounding.
    const bool single = resolution == 4 && outkit::RgbComponentsOf(componentOrder) == 3;
    return rgbcoded::WriteRow<1>(*this, mbData, dst, rgbcoded::WidthRequest(*this, pixels, true), opts,
                                 [single](const outkit::Rgb444Line& l) {
                                     // The line reaches the lambda as const, so a copy carries the
                                     // changed singlePixels flag.
                                     outkit::Rgb444Line s = l;
                                     s.singlePixels = single;
                                     outkit::RgbLine444AnyOrder<1>(s, outkit::Map8<Clamp>());
                                 });
}

// Both clamp flags are instantiated here so the factory below can return either one.
template class COptDCTRGBOutputFormatter_RGB_UCHAR<true>;
template class COptDCTRGBOutputFormatter_RGB_UCHAR<false>;

CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_UCHAR(bool clip) {
    return outkit::CreateByClampFlag<COptDCTRGBOutputFormatter_RGB_UCHAR>(clip);
}

}  // namespace vog
