// SIMD output into 32-bit float YCbCr 4:2:2: luma 0.0 at black and about 1.0
// at white, chroma about -0.5 .. 0.5 around 0.0, unclamped, from the
// reciprocal estimates of the processor. The SDK refuses this layout at its
// interface; the factory builds the classes for any level and volume.
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_YUV_FLOAT_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_YUV_FLOAT_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputScratchLines.h"

namespace vog {

// YCbCr-coded macroblock rows (full resolution) and semi-planar 8-bit lines.
class COptDCTOutputFormatter_YUV_FLOAT : public CDCTOutputFormatter {
public:
    COptDCTOutputFormatter_YUV_FLOAT() = default;
    ~COptDCTOutputFormatter_YUV_FLOAT() override = default;

    // Also sizes the 4:2:0 row of sampling mode 256 from the width: -4 when
    // it cannot be had (the other paths are still served).
    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    // Nothing at half and quarter resolution (answers 3).
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long,
                                        OutPutFormattingStruct* opts) override;
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* yLine, uint8_t* cbcrLine, uint8_t* dst,
                                                      unsigned long, unsigned long lineCount,
                                                      OutPutFormattingStruct* opts) override;

protected:
    OptColorConversion optConverter;
    outkit::ScratchLines<uint16_t> row_;  // one 4:2:0 row: W luma, W/2 of each chroma
};

// The quality resampler's 16-bit lines of 10-bit values at full resolution.
class COptDCTOutputFormatter_YUV_FLOAT_10BitIn : public COptDCTOutputFormatter_YUV_FLOAT {
public:
    COptDCTOutputFormatter_YUV_FLOAT_10BitIn() = default;
    ~COptDCTOutputFormatter_YUV_FLOAT_10BitIn() override = default;

    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
};

// Streams coded as RGB 4:4:4: the Q14 matrix per pixel, the chroma of a pair
// from its first pixel; full resolution only (answers 3 otherwise).
class COptDCTRGBOutputFormatter_YUV_FLOAT : public CDCTOutputFormatter {
public:
    COptDCTRGBOutputFormatter_YUV_FLOAT() = default;
    ~COptDCTRGBOutputFormatter_YUV_FLOAT() override = default;

    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
