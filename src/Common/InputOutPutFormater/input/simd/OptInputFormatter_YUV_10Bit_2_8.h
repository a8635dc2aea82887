// SIMD input formatter for split 10-bit 4:2:2 YCbCr: the upper 8 bits of
// every sample in an interleaved 8-bit image, the lower 2 bits in a plane
// of one byte per pixel pair. SSE2 at both SIMD levels.
#ifndef VOG_FORMATTER_OPTINPUTFORMATTER_YUV_10BIT_2_8_H
#define VOG_FORMATTER_OPTINPUTFORMATTER_YUV_10BIT_2_8_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// Both operations read the two planes through the row pointers of the
// per-call options; the width-based entry is not provided (-8).
class COptInputFormatter_YUV_10Bit_2_8 : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
