// YCbCr-coded macroblock rows into signed 2.14 RGB (0 at the black level,
// 0x4000 at the white level): A R G B, B G R A, R G B A or A B G R with
// alpha 0x4000; orders 64 and 128 write nothing, others answer 3. The
// clamped class keeps the images of the 8-bit codes 1 and 254. The planar
// operation from 8-bit planes is written unclamped; the semi-planar one
// too.
#ifndef VOG_FORMATTER_OPTOUTPUTFORMATTER_RGB_USHORT_2_14_H
#define VOG_FORMATTER_OPTOUTPUTFORMATTER_RGB_USHORT_2_14_H

#include <cstdint>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"

namespace vog {

template <bool Clamp>
class OptOutputFormatter_RGB_USHORT_2_14 : public BaseOutputFormatter_RGB_USHORT_2_14 {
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
