// 8-bit RGB from the 16-bit planar lines of 10-bit samples of the resampled
// full-resolution road; every other operation is the macroblock class's.
// A R G B, B G R A, R G B A or A B G R; sampling mode 1 (4:2:2), any other
// (4:2:0 rows, the chroma mean taken on the 16-bit scale).
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_UCHAR_10BITIN_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_UCHAR_10BITIN_H

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_UCHAR.h"

namespace vog {

template <bool Clamp>
class COptDCTOutputFormatter_RGB_UCHAR_10BitIn : public COptDCTOutputFormatter_RGB_UCHAR<Clamp> {
public:
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
