// Reference output formatters of interleaved 8-bit YCbCr 4:2:2 (two bytes per
// pixel, Cb Y0 Cr Y1 for component order 2, else Y0 Cb Y1 Cr).
#ifndef VOG_FORMATTER_BASEOUTPUTFORMATTER_YUV_UCHAR_H
#define VOG_FORMATTER_BASEOUTPUTFORMATTER_YUV_UCHAR_H

#include <cstdint>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// YCbCr-coded 4:2:2 macroblocks, 8-bit planes and semi-planar data. The SIMD
// 8-bit YCbCr family derives from this class for its layout, member
// converter, construction and destruction.
class CBaseDCTOutputFormatter_YUV_UCHAR : public CDCTOutputFormatter {
public:
    CBaseDCTOutputFormatter_YUV_UCHAR() = default;
    ~CBaseDCTOutputFormatter_YUV_UCHAR() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    // Exact pixel width: the macroblocks covering it, through the walk above.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long,
                                        OutPutFormattingStruct* opts) override;
    // Lines of three 8-bit planes; the record is not read and may be null.
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
    // An 8-bit luma plane and an interleaved Cb Cr plane, lines `rowBytes`
    // apart, 4:2:2 (sampling mode 1) or 4:2:0 (sampling mode 256) chroma.
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* yLine, uint8_t* cbcrLine, uint8_t* dst,
                                                      unsigned long, unsigned long lineCount,
                                                      OutPutFormattingStruct* opts) override;

    // Decoded sample (8-bit value with 6 fraction bits) to its byte.
    static uint8_t MapSample(uint16_t s);

protected:
    BaseColorConversion memberConverter;
};

// The resampler's 16-bit planar lines of 10-bit samples.
class CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn : public CBaseDCTOutputFormatter_YUV_UCHAR {
public:
    CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn() = default;
    ~CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;

protected:
    // Sampling mode 256 at half and quarter resolution.
    int32_t Reduced420(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint8_t* dst, unsigned long n,
                       const OutPutFormattingStruct* opts);

    BaseColorConversion planarConverter;
    std::vector<uint16_t> scratch_;  // converted 4:2:0 lines, sized from the width
};

// RGB-coded 4:4:4 macroblocks, converted and chroma-averaged per pixel pair.
class CBaseDCTRGBOutputFormatter_YUV_UCHAR : public CDCTOutputFormatter {
public:
    CBaseDCTRGBOutputFormatter_YUV_UCHAR() = default;
    ~CBaseDCTRGBOutputFormatter_YUV_UCHAR() override = default;

    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    // Exact pixel width: the macroblocks covering it, through the walk above.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
