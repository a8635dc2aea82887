// RGB-coded streams into 8-bit RGB: A R G B, B G R A, R G B A, A B G R with
// alpha 255, or R G B, B G R; at full, half and quarter resolution (the
// reduced inverse transforms leave their filtered blocks at each block's
// start). <true> keeps the colour bytes in 1..254. Whole macroblocks round
// twice (to 10 bits, then 8); single pixels round once.
#ifndef VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_UCHAR_H
#define VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_UCHAR_H

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "sdk/types/DF_Types.h"

namespace vog {

template <bool Clamp>
class COptDCTRGBOutputFormatter_RGB_UCHAR : public CDCTOutputFormatter {
public:
    COptDCTRGBOutputFormatter_RGB_UCHAR() = default;
    ~COptDCTRGBOutputFormatter_RGB_UCHAR() override = default;

    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                             unsigned long mbCount, OutPutFormattingStruct* opts) override;
    // Rows of any width (pixels counted at full resolution): whole
    // macroblocks, then the last pixels one by one.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
};

// One macroblock's pixels of one reduced output line, and with `secondLine`
// of the next one (pitch bytes further), from the reduced blocks the half-
// and quarter-resolution inverse transforms leave: six 16-byte groups at
// src + offset (16-byte units), in the order component 0 left, right,
// component 1 left, right, component 2 left, right. Half resolution: 8
// pixels a line from samples 0..3 (first line) and 4..7 (second) of each
// group; quarter: 4 pixels from samples 0, 1 and 2, 3. Orders 4, 8, 2048,
// 4096, 64, 128; other orders write nothing. dst needs no alignment.
template <bool Clamp>
void PROCESS_RGB_UCHAR_HALFRES(DF_ColorComponentOrder_t order, unsigned long pitch, unsigned short r0,
                               unsigned short r1, unsigned short g0, unsigned short g1, unsigned short b0,
                               unsigned short b1, unsigned char* dst, __m128i* src, bool secondLine);
template <bool Clamp>
void PROCESS_RGB_UCHAR_QUARTERRES(DF_ColorComponentOrder_t order, unsigned long pitch, unsigned short r0,
                                  unsigned short r1, unsigned short g0, unsigned short g1, unsigned short b0,
                                  unsigned short b1, unsigned char* dst, __m128i* src, bool secondLine);


}  // namespace vog

#endif
