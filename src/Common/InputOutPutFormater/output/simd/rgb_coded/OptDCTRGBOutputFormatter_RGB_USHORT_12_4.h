// RGB-coded streams into 16-bit RGB words with 12 significant bits (the
// code in bits 15..4): A R G B, B G R A, R G B A, A B G R with alpha 0xFFFF,
// or R G B, B G R. ClippingControl 30 and 40 keep the codes in 16..4064.
#ifndef VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_USHORT_12_4_H
#define VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_USHORT_12_4_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {
namespace outkit {
struct Rgb444Line;
// Level-4 line kernel (the SSE4.1 clamp).
void RgbLine12_4_SSE41(const Rgb444Line& l);
}  // namespace outkit

template <ClippingControl CC>
class COptDCTRGBOutputFormatter_RGB_USHORT_12_4 : public CDCTOutputFormatter {
public:
    COptDCTRGBOutputFormatter_RGB_USHORT_12_4() = default;
    ~COptDCTRGBOutputFormatter_RGB_USHORT_12_4() override = default;

    // Rows of whole macroblocks; 3 for an order without an RGB layout,
    // before anything is touched.
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                             unsigned long mbCount, OutPutFormattingStruct* opts) override;
    // Rows of any width: whole macroblocks, then the last pixels one by one.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
};


}  // namespace vog

#endif
