// Reference input formatters for 4:2:2 YCbCr sources whose samples are not
// plain integers: 10-bit samples split into an 8-bit image and a plane of
// their low 2 bits, and signed 2.14 fixed point mapped through the black,
// white and chroma levels.
#ifndef VOG_FORMATTER_INPUTFORMATTER_YUV_10_2_8_S214_H
#define VOG_FORMATTER_INPUTFORMATTER_YUV_10_2_8_S214_H

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// Reads its two planes through the row pointers of the per-call options; the
// 2-bit plane has one byte per pixel pair and a quarter of the image's pitch.
class CBaseInputFormatterYUV_10_2_8 : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

class CBaseInputFormatterYUV_Short_2_14 : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

// The 16-bit images of signed 2.14 samples through a formatter's levels:
// luma black at black x 256 and white at white x 256, chroma 0.0 at 32768
// and +-0.5 at 32768 +- excursion x 256, limited to 0..65535.
uint16_t S214LumaTo16(int16_t y, uint32_t range, uint32_t lumaBias);
uint16_t S214ChromaTo16(int16_t c, uint16_t excursion);

}  // namespace vog

#endif
