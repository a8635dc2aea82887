// SIMD input formatters for 4:2:2 YCbCr in 16-bit words whose code sits in
// the top bits: 10 significant bits (6 low bits ignored) and 12 significant
// bits (4 low bits ignored). One form serves both SIMD levels.
#ifndef VOG_FORMATTER_OPTINPUTFORMATTER_YUV_USHORT_H
#define VOG_FORMATTER_OPTINPUTFORMATTER_YUV_USHORT_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

class COptDCTInputFormatter_YUV_USHORT_10_6 : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst, unsigned long widthPixels,
                                              InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

// The last, partly covered macroblock of the width-based entry rounds to the
// coded depth where every whole macroblock truncates.
class COptDCTInputFormatter_YUV_USHORT_12_4 : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst, unsigned long widthPixels,
                                              InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
