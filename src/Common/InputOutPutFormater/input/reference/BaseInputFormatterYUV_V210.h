// Reference input formatter for v210 sources: 10-bit 4:2:2 YCbCr, six
// pixels in four little-endian 32-bit words.
#ifndef VOG_FORMATTER_INPUTFORMATTER_V210_H
#define VOG_FORMATTER_INPUTFORMATTER_V210_H

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/common/V210Words.h"

namespace vog {

// Unpacks `lumaCount` luma samples and half as many Cb and Cr, in stream
// order, from `words` at `phase` (any value but 10 and 20 reads as 0), into
// consecutive places of the three destinations: each 10-bit field rounded
// to `bitDepth` bits, clamped to its component's limits, less `levelShift`.
// An odd count is taken one lower. Answers the phase the next pixel would
// start at; the caller finds the next word from it.
V210_BROKEN_LONG Extract_From_V210(const uint32_t* words, V210_BROKEN_LONG phase, int16_t* y, int16_t* cb,
                                   int16_t* cr, unsigned long lumaCount, uint16_t levelShift, uint8_t bitDepth,
                                   uint16_t lumaMin, uint16_t lumaMax, uint16_t chromaMin, uint16_t chromaMax);

// Its macroblock operations are also those of the optimised v210 class,
// which derives from it and replaces the planar operation only.
class CBaseInputFormatterYUV_V210 : public CDCTInputFormatter {
public:
    // The row's macroblock count follows the formatter's width; the two
    // count arguments are not read.
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long,
                                             InPutFormattingStruct* opts) override;
    // The same through the virtual first operation, for any width.
    int32_t ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst, unsigned long pixels,
                                              InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;

protected:
    // Bytes per source line: the row bytes, or whole groups covering the width.
    uint64_t V210Pitch() const;
};

}  // namespace vog

#endif
