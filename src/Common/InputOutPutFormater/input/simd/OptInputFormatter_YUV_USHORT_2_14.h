// SIMD input formatters for signed 2.14 fixed-point YCbCr, 4:2:2 and 4:4:4:
// luma 0.0 and 1.0 land on the black and white levels, colour differences
// +-0.5 on 128 +- the chroma excursion (8-bit scale). One form serves both
// SIMD levels and needs SSE4.1; without it every operation answers -8.
#ifndef VOG_FORMATTER_OPTINPUTFORMATTER_YUV_USHORT_2_14_H
#define VOG_FORMATTER_OPTINPUTFORMATTER_YUV_USHORT_2_14_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// Whole macroblocks round the 16-bit level to the depth; the last, partly
// covered macroblock of the width-based entry rounds its luma from a
// level computed with a smaller rounding term, and the planes truncate.
class COptInputFormatter_YUV_USHORT_2_14 : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst, unsigned long widthPixels,
                                              InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

// Three words a pixel (component order 64, anything else answers 3 before
// any other check); no planar path (3).
class COptDCTInputFormatter_YUV444_USHORT_2_14 : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst, unsigned long widthPixels,
                                              InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

// Whether this processor runs the signed 2.14 input kernels.
bool S214InputKernelsAvailable();

}  // namespace vog

#endif
