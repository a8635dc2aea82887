// YCbCr-coded macroblock rows into 8-bit RGB: A R G B, B G R A, R G B A or
// A B G R with alpha 255, at full, half and quarter resolution. The clamped
// class keeps the codes in 1..254. The planar and semi-planar operations
// are the reference class's.
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_UCHAR_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_UCHAR_H

#include <cstdint>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"

namespace vog {

template <bool Clamp>
class COptDCTOutputFormatter_RGB_UCHAR : public CBaseDCTOutputFormatter_RGB_UCHAR {
public:
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                             unsigned long mbCount, OutPutFormattingStruct* opts) override;
    // Rows of any width: the macroblocks that cover `pixels`, cut there.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
