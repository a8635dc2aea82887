// SIMD output into the split 10-bit YCbCr 4:2:2 layout: an image of the
// upper 8 bits of every code (interleaved in the client's order) and a
// plane of the low 2 bits, one byte per four image bytes. The macroblock
// and 10-bit planar paths write through the record's two plane pointers;
// the 8-bit planar path in sampling mode 256 and the semi-planar path write
// plain interleaved 8-bit lines at the destination instead.
#ifndef VOG_FORMATTER_OPTOUTPUTFORMATTER_YUV_10BIT_2_8_H
#define VOG_FORMATTER_OPTOUTPUTFORMATTER_YUV_10BIT_2_8_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputScratchLines.h"

namespace vog {

// Decoded YCbCr 4:2:2 macroblock rows (full resolution), 8-bit planes and
// semi-planar lines. ClippingControl 30 and 40 keep the codes within
// 4..1016 on the macroblock path; the 8-bit paths never clamp.
template <ClippingControl CC>
class COptOutputFormatter_YUV_10Bit_2_8 : public CDCTOutputFormatter {
public:
    COptOutputFormatter_YUV_10Bit_2_8() = default;
    ~COptOutputFormatter_YUV_10Bit_2_8() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    // Nothing at half and quarter resolution (answers 3: a reduced picture
    // of this layout is not served).
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long,
                                        OutPutFormattingStruct* opts) override;
    // Sampling mode 1: lines firstLine.. of the planes into the two client
    // planes (low bits 0); mode 256: 4:2:0 planes into 8-bit lines at dst.
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
    // A luma plane and an interleaved Cb Cr plane into 8-bit lines at dst.
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* yLine, uint8_t* cbcrLine, uint8_t* dst,
                                                      unsigned long, unsigned long lineCount,
                                                      OutPutFormattingStruct* opts) override;

protected:
    OptColorConversion optConverter;
};

// The quality resampler's 16-bit lines of 10-bit codes at full resolution.
template <ClippingControl CC>
class COptOutputFormatter_YUV_10Bit_2_8_10BitIn : public COptOutputFormatter_YUV_10Bit_2_8<CC> {
public:
    COptOutputFormatter_YUV_10Bit_2_8_10BitIn() = default;
    ~COptOutputFormatter_YUV_10Bit_2_8_10BitIn() override = default;

    // Also sizes the 4:2:0 row of sampling mode 256 from the width: -4 when
    // it cannot be had (sampling mode 1 is still served; mode 256 answers -4).
    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;

protected:
    OptColorConversion planarConverter;
    outkit::ScratchLines<uint16_t> row_;  // one 4:2:0 row: W luma, W/2 of each chroma
};

// Streams coded as RGB 4:4:4: each pixel through the Q14 matrix, the chroma
// of a pair from its first pixel; full resolution only (answers 3 otherwise).
template <ClippingControl CC>
class COptDCTRGBOutputFormatter_YUV_10Bit_2_8 : public CDCTOutputFormatter {
public:
    COptDCTRGBOutputFormatter_YUV_10Bit_2_8() = default;
    ~COptDCTRGBOutputFormatter_YUV_10Bit_2_8() override = default;

    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
