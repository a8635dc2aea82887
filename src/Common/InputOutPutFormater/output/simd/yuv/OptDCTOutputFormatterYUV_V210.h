// SIMD output into v210 (six 4:2:2 pixels of 10-bit fields in four
// little-endian words). The classes keep the reference family's placement;
// ClippingControl 30 and 40 keep the fields inside 4..1016.
#ifndef VOG_FORMATTER_OPTOUTPUTFORMATTERYUV_V210_H
#define VOG_FORMATTER_OPTOUTPUTFORMATTERYUV_V210_H

#include <cstdint>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/framework/ClippingControl.h"

namespace vog {

template <ClippingControl CC>
class COptDCTOutputFormatterYUV_V210 : public CBaseDCTOutputFormatterYUV_V210 {
public:
    COptDCTOutputFormatterYUV_V210() = default;
    ~COptDCTOutputFormatterYUV_V210() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    // Every line starts on a group boundary at dst; a one-macroblock call
    // starts at the options' carried phase instead. The last group of each
    // line is completed with zero fields.
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
    // 8-bit planes and semi-planar data: whole 16-pixel blocks of each line
    // (the last width mod 16 pixels stay zero), each row cleared over its
    // pitch first. Luma lines lie 2 x 16 floor(width / 16) bytes apart. In
    // sampling mode 256 the chroma comes from one line or the rounded mean of
    // two; the lines beside the call are read unless an edge flag says the
    // picture ends there (without a record nothing beside the call is read).
    // Planes take sampling mode 256 at full resolution only, semi-planar data
    // at every resolution. Row bytes below one v210 line are refused (-3); no
    // row bytes means one line.
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* yLine, uint8_t* cbcrLine, uint8_t* dst,
                                                      unsigned long, unsigned long lineCount,
                                                      OutPutFormattingStruct* opts) override;

protected:
    // Writes one line of 8-bit samples; `chroma(offset, &cb, &cr)` gives the
    // chroma pairs of the 16 pixels at a luma offset.
    template <class Chroma>
    void Write8BitLine(const uint8_t* luma, Chroma&& chroma, uint8_t* row, uint64_t clearBytes);
    // The 4:2:0 schedule of a call: `fn(row, a, b, mean)` per output line.
    template <class Fn>
    void Schedule8Bit(unsigned long lineCount, const OutPutFormattingStruct* opts, Fn&& fn) const;

    OptColorConversion ownConverter;
    std::vector<uint16_t> line_;  // one line's fields: luma, then Cb, then Cr
};

// The quality resampler's 16-bit planar lines of 10-bit codes, cut to ten
// bits or clamped to 4..1016. Sampling mode 1 places line k of the call at
// frame row first + k, or in its field; a call of one line is a frame row.
// Every other mode places line k at frame row first + 2k, or on row
// first / 2 + k of the first stored field area, without a row-step factor.
// Sampling mode 256 takes luma line 2k and the paired 4:2:0 chroma plan
// (edge flags at the call's first and last pair), writes an odd count's last
// line from its own chroma line, and leaves the converted codes in the
// caller's luma plane when the correction is on.
template <ClippingControl CC>
class COptDCTOutputFormatterYUV_V210_10BitIn : public COptDCTOutputFormatterYUV_V210<CC> {
public:
    COptDCTOutputFormatterYUV_V210_10BitIn() = default;
    ~COptDCTOutputFormatterYUV_V210_10BitIn() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;

protected:
    BaseColorConversion planarConverter;
    std::vector<uint16_t> scratch_;
};

// Streams coded as RGB 4:4:4: each pixel through the Q14 Rec.709 (or
// Rec.601) matrix, the chroma of a pair from its first pixel. Lines start on
// a group boundary at their row; row bytes below one line are refused (-3).
template <ClippingControl CC>
class COptDCTRGBOutputFormatter_YUV_V210 : public CDCTOutputFormatter {
public:
    COptDCTRGBOutputFormatter_YUV_V210() = default;
    ~COptDCTRGBOutputFormatter_YUV_V210() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    // Pictures of any width and height are written, through the same walk.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;

protected:
    std::vector<uint16_t> line_;  // 16-bit codes, then 10-bit fields, of one line
};

}  // namespace vog

#endif
