// Reference input formatters for interleaved 4:2:2 YCbCr sources of 8-bit,
// 16-bit (10 significant bits at the top) and 32-bit float samples.
#ifndef VOG_FORMATTER_INPUTFORMATTER_YUV_H
#define VOG_FORMATTER_INPUTFORMATTER_YUV_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

class CBaseDCTInputFormatter_YUV_UCHAR : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

class CBaseDCTInputFormatter_YUV_USHORT_10_6 : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

class CBaseDCTInputFormatter_YUV_FLOAT : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

// The float source's 16-bit images of a luma or chroma sample (0.0 black at
// 4096, 1.0 white at 60160; chroma 0.0 at 32768), limited to 0..65535.
uint16_t FloatLumaTo16(float y);
uint16_t FloatChromaTo16(float c);

}  // namespace vog

#endif
