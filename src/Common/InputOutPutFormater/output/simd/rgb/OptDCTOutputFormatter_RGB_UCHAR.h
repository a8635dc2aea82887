// YCbCr-coded macroblock rows into 8-bit RGB: A R G B, B G R A, R G B A or
// A B G R with alpha 255, at full, half and quarter resolution. The clamped
// class keeps the codes in 1..254, also from 8-bit planes; semi-planar data
// is written unclamped in both classes.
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
