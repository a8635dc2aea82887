// Reference input formatters for interleaved RGB sources of profiles coded
// as YCbCr 4:2:2: matrix to YCbCr, clamp, optional [1 2 1] chroma filter,
// 4:2:2 decimation. The conversion lives in the pair converters below.
// Macroblocks have eight blocks (1024 bytes), or four (512 bytes, the upper
// 8 lines) for the block layouts 2 and 8.
#ifndef VOG_FORMATTER_INPUTFORMATTER_RGB_H
#define VOG_FORMATTER_INPUTFORMATTER_RGB_H

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "sdk/types/DF_Types.h"

namespace vog {

// Each converts the pixel at `px` and the next one, four components on:
// `index` entries 1, 2, 3 give the places of R, G and B within a pixel.
// Components are first brought to `bits` bits, then Rec.709 (or, with
// `rec601`, Rec.601) gives Y[0], Y[1], Cb[0], Cr[0], and also Cb[1], Cr[1]
// when `bothChroma`. Nothing is clamped.
void RGBTOYUV(const uint16_t* px, const signed char index[4], int16_t* Y, int16_t* Cb, int16_t* Cr,
              _zelBool rec601, uint8_t bits, bool bothChroma);
void RGBTOYUV(const uint8_t* px, const signed char index[4], int16_t* Y, int16_t* Cb, int16_t* Cr, _zelBool rec601,
              uint8_t bits, bool bothChroma);
// Signed 2.14 components (1.0 = 16384), passed as 16-bit words.
void RGBS214TOYUV(const uint16_t* px, const signed char index[4], int16_t* Y, int16_t* Cb, int16_t* Cr,
                  _zelBool rec601, uint8_t bits, bool bothChroma);

// A signed 2.14 component as 0..65535 (1.0 and above 65535, 0.0 and below 0).
uint16_t S214ComponentTo16(int16_t c);

class CBaseDCTInputFormatter_RGB_UCHAR : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

// 16-bit components read as unsigned 0..65535.
class CBaseDCTInputFormatter_RGB_SHORT : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

// 16-bit words with 10 significant bits at the top: the macroblock path
// rounds from the whole word, the planar path drops the six low bits first.
class CBaseDCTInputFormatter_RGB_USHORT_10_6 : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

class CBaseDCTInputFormatter_RGB_USHORT_2_14 : public CDCTInputFormatter {
public:
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
