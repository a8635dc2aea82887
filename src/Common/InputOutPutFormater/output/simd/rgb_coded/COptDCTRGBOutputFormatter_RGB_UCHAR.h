// RGB-coded streams into 8-bit RGB: A R G B, B G R A, R G B A, A B G R with
// alpha 255, or R G B, B G R; at full, half and quarter resolution (the
// reduced inverse transforms leave their filtered blocks at each block's
// start). <true> keeps the colour bytes in 1..254. Whole macroblocks round
// twice (to 10 bits, then 8); single pixels round once.
#ifndef VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_UCHAR_H
#define VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_UCHAR_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

template <bool Clamp>
class COptDCTRGBOutputFormatter_RGB_UCHAR : public CDCTOutputFormatter {
public:
    COptDCTRGBOutputFormatter_RGB_UCHAR() = default;
    ~COptDCTRGBOutputFormatter_RGB_UCHAR() override = default;

    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                             unsigned long mbCount, OutPutFormattingStruct* opts) override;
    // Rows of any width (pixels counted at full resolution): whole
    // macroblocks, then the last pixels one by one.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
};

// Exists at every SIMD level (SSE2 only).
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_UCHAR(bool clip);

}  // namespace vog

#endif
