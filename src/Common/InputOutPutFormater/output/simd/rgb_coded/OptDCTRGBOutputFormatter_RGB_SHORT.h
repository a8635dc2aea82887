// RGB-coded streams into the signed 16-bit RGB layout, each code widened to
// 16 bits with its top bits repeated below it: A R G B, B G R A, R G B A,
// A B G R with alpha 0xFFFF, or R G B, B G R. ClippingControl 30 and 40 keep
// the words in 0x0100..0xFE00.
#ifndef VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_SHORT_H
#define VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_SHORT_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {
namespace outkit {
struct Rgb444Line;
// Level-4 line kernel (the SSE4.1 clamp); limit10: 10-bit streams.
void RgbLine_SHORT_SSE41(const Rgb444Line& l, bool limit10);
}  // namespace outkit

template <ClippingControl CC>
class COptDCTRGBOutputFormatter_RGB_SHORT : public CDCTOutputFormatter {
public:
    COptDCTRGBOutputFormatter_RGB_SHORT() = default;
    ~COptDCTRGBOutputFormatter_RGB_SHORT() override = default;

    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                             unsigned long mbCount, OutPutFormattingStruct* opts) override;
    // Rows of any width: whole macroblocks, then the last pixels one by one.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
};


}  // namespace vog

#endif
