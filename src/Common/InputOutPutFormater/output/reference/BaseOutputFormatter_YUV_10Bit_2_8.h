// Reference output formatters of the split 10-bit YCbCr 4:2:2 layout: an
// 8-bit image of the upper 8 bits of every sample (interleaved like 8-bit
// YCbCr) and a plane of the low 2 bits, one byte per pixel pair, the sample
// at image byte k of the pair in bits 2k and 2k + 1. Within each field area
// the plane rows follow the image rows, a quarter as long.
#ifndef VOG_FORMATTER_BASEOUTPUTFORMATTER_YUV_10BIT_2_8_H
#define VOG_FORMATTER_BASEOUTPUTFORMATTER_YUV_10BIT_2_8_H

#include <cstdint>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// Packs one pixel pair of 14-bit samples: image bytes at image + positions[i]
// (Y0, Cb, Y1, Cr), the plane byte at *plane; answers plane.
uint8_t* YUVtoYUV10_2_8(uint8_t* image, uint8_t* plane, const uint16_t* positions, const uint16_t* y,
                        const uint16_t* cb, const uint16_t* cr);
// The same for 16-bit words whose upper 10 bits hold the value.
uint8_t* YUVtoYUV10_2_8_16Bit(uint8_t* image, uint8_t* plane, const uint16_t* positions, const uint16_t* y,
                              const uint16_t* cb, const uint16_t* cr);

// The macroblock and planar paths write through the record's image and
// low-bits pointers (the destination argument is only checked); the
// macroblock paths advance both pointers past the row they wrote.
class CBaseOutputFormatter_YUV_10Bit_2_8 : public CDCTOutputFormatter {
public:
    CBaseOutputFormatter_YUV_10Bit_2_8() = default;
    ~CBaseOutputFormatter_YUV_10Bit_2_8() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    // Exact pixel width: the macroblocks covering it, through the walk above.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long,
                                        OutPutFormattingStruct* opts) override;
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
    // Writes the 8-bit image only, at dst.
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* yLine, uint8_t* cbcrLine, uint8_t* dst,
                                                      unsigned long, unsigned long lineCount,
                                                      OutPutFormattingStruct* opts) override;

protected:
    BaseColorConversion memberConverter;
};

class CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn : public CBaseOutputFormatter_YUV_10Bit_2_8 {
public:
    CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn() = default;
    ~CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;

protected:
    BaseColorConversion planarConverter;
    std::vector<uint16_t> scratch_;
};

class CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8 : public CDCTOutputFormatter {
public:
    CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8() = default;
    ~CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8() override = default;

    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    // Exact pixel width: the macroblocks covering it, through the walk above.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
