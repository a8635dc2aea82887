// YCbCr-coded macroblock rows into 16-bit RGB words (an 8-bit code c as
// c x 257): A R G B, B G R A, R G B A or A B G R with alpha 0xFFFF.
// ClippingControl 30 and 40 keep the words in 0x0100..0xFE00. The planar
// operation from 8-bit planes is written as converted, unclamped; the
// semi-planar one too.
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_SHORT_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_SHORT_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"

namespace vog {
namespace rgbq14 {
struct LineArgs;
// The level-4 line kernel (the SSE4.1 clamp).
void Line_RGB_SHORT_SSE41(const LineArgs& l);
}  // namespace rgbq14

template <ClippingControl CC>
class COptDCTOutputFormatter_RGB_SHORT : public CBaseDCTOutputFormatter_RGB_SHORT {
public:
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                             unsigned long mbCount, OutPutFormattingStruct* opts) override;
    // Rows of any width: the macroblocks that cover `pixels`, cut there.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
    // 8-bit Y, Cb and Cr planes: 4:2:2 lines or the 4:2:0 chroma-row plans.
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
    // Semi-planar lines: a luma plane and interleaved Cb, Cr pairs.
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* cbcr, uint8_t* dst, unsigned long,
                                                      unsigned long lineCount, OutPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
