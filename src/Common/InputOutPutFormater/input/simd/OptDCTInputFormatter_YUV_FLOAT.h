// SIMD input formatter for 4:2:2 YCbCr in 32-bit floats (luma 0.0..1.0,
// colour differences -0.5..+0.5). SSE2 at both SIMD levels.
#ifndef VOG_FORMATTER_OPTINPUTFORMATTER_YUV_FLOAT_H
#define VOG_FORMATTER_OPTINPUTFORMATTER_YUV_FLOAT_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// Samples become 16-bit levels rounded to nearest (ties to even), then the
// coded depth by truncation: x >> 6 at 10 bits, (x >> 6 rounded) at 8 and
// x >> 4 at 12. The width-based entry is not provided (-8).
class COptDCTInputFormatter_YUV_FLOAT : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
