// SIMD output into interleaved 8-bit YCbCr 4:2:2 (Cb Y0 Cr Y1 for component
// order 2, Y0 Cb Y1 Cr for order 1). The classes keep the reference
// family's placement rules and differ from it only in speed and in the
// clamp of the <true> / ClippingControl 30 and 40 instances (codes 1..254).
#ifndef VOG_FORMATTER_OPTOUTPUTFORMATTERYUV_UCHAR_H
#define VOG_FORMATTER_OPTOUTPUTFORMATTERYUV_UCHAR_H

#include <cstdint>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"
#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputScratchLines.h"

namespace vog {

template <bool Clamp>
class COptDCTOutputFormatter_YUV_UCHAR : public CBaseDCTOutputFormatter_YUV_UCHAR {
public:
    COptDCTOutputFormatter_YUV_UCHAR() = default;
    ~COptDCTOutputFormatter_YUV_UCHAR() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    // Whole macroblocks up to the picture width, then the last pairs; lines
    // are placed as the macroblock path places them.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long,
                                        OutPutFormattingStruct* opts) override;
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
    // A luma plane and an interleaved Cb Cr plane, 4:2:2 (sampling mode 1) or
    // 4:2:0 (sampling mode 256), at every output resolution, corrected in
    // registers. Lines land the line interval x the row bytes (rounded down
    // to 16) apart; an odd width answers -5 before anything is written.
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* yLine, uint8_t* cbcrLine, uint8_t* dst,
                                                      unsigned long, unsigned long lineCount,
                                                      OutPutFormattingStruct* opts) override;

protected:
    // 4:2:0 planes (sampling mode 256) at full, half and quarter resolution.
    int32_t Planar420(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* dst, unsigned long nLines,
                      const OutPutFormattingStruct* opts);
    int32_t WriteMBRow(uint8_t* mbData, uint8_t* dst, uint64_t mbCount, uint64_t pixelLimit,
                       OutPutFormattingStruct* opts, bool widthEntry);
    OptColorConversion optConverter;
};

// The quality resampler's 16-bit planar lines of 10-bit codes.
template <ClippingControl CC>
class COptDCTOutputFormatter_YUV_UCHAR_10BitIn : public COptDCTOutputFormatter_YUV_UCHAR<CC != kClipNone> {
public:
    COptDCTOutputFormatter_YUV_UCHAR_10BitIn() = default;
    ~COptDCTOutputFormatter_YUV_UCHAR_10BitIn() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;

protected:
    // Sampling mode 256: 4:2:0 planes at full, half and quarter resolution.
    int32_t Planar420Lines10(uint16_t* y, uint16_t* cb, uint16_t* cr, uint8_t* dst, unsigned long nLines,
                             const OutPutFormattingStruct* opts);
    BaseColorConversion planarConverter;
    std::vector<uint16_t> scratch_;              // handed to the shared 4:2:2 walk, which needs none
    outkit::ScratchLines<uint16_t> rows420_;     // a 4:2:0 row: averaged or corrected, then reduced
};

// Streams coded as RGB 4:4:4: each pixel through the Q14 Rec.709 (or Rec.601)
// matrix, the chroma of a pair from its first pixel.
template <bool Clamp>
class COptDCTRGBOutputFormatter_YUV_UCHAR : public CDCTOutputFormatter {
public:
    COptDCTRGBOutputFormatter_YUV_UCHAR() = default;
    ~COptDCTRGBOutputFormatter_YUV_UCHAR() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    // Pictures of any width and height are written, through the same walk.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;

protected:
    int32_t WriteRow(uint8_t* mbData, uint8_t* dst, uint64_t mbCount, uint64_t pixelLimit,
                     OutPutFormattingStruct* opts);
    std::vector<uint16_t> line_;  // one line's Y, Cb, Cr codes
};

}  // namespace vog

#endif
