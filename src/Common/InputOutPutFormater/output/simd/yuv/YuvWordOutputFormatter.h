// The classes shared by the SIMD 16-bit YCbCr output families: 4:2:2 words
// with 10 (10.6) or 12 (12.4) significant bits at the top, and signed 2.14
// words at the configured levels. The named classes of each family derive
// from these; the bodies are in YuvWordOutput_simd.h.
//
// Beyond the classic behaviour: every client store is unaligned; a line is
// written in whole groups within its pixels plus a scalar tail, never past
// the picture width (odd widths rounded up to a pair) or the row pitch; the
// width entry places lines as the macroblock entry does; scratch lines are
// the line buffers sized from the width at configuration, and the calls that
// need them answer -4 when they could not be had.
#ifndef VOG_FORMATTER_YUVWORDOUTPUTFORMATTER_H
#define VOG_FORMATTER_YUVWORDOUTPUTFORMATTER_H

#include <cstdint>
#include <vector>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"

namespace vog {

enum class WordKind { k10_6, k12_4, k2_14 };

// Level-4 line kernels (SSE4.1 clamps), YuvWordOutput_sse41.cpp.
void YuvWordMBLine_SSE41(WordKind kind, const outwalk::Line& ln, uint32_t fullMBs, uint32_t tailPairs, uint8_t* out,
                         bool order2, bool widthEntry, const Formatter& f);
void YuvWordPlanar10Line_SSE41(WordKind kind, const uint16_t* y, const uint16_t* cb, const uint16_t* cr,
                               uint32_t pairs, bool order2, uint8_t* out, const Formatter& f);
void YuvWord444MBLine_SSE41(const outwalk::Line& ln, uint32_t fullMBs, uint32_t tailPixels, uint8_t* out,
                            bool widthEntry, const Formatter& f);

// Main class: YCbCr-coded macroblocks, 8-bit planes and semi-planar data
// (the 12.4 family has no planar roads: they answer 0).
template <WordKind K, ClippingControl CC>
class CYuvWordOutputFormatter : public CDCTOutputFormatter {
public:
    // A failed line-buffer allocation is answered -4 but leaves the
    // macroblock roads usable; the roads needing the buffers answer -4.
    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long, unsigned long,
                                        OutPutFormattingStruct*) override {
        return kFmtSuccess;
    }
    // Odd widths of sampling mode 1 answer -5 before anything is written.
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
    // 16 x floor(width / 16) pixels a line; null planes answer -2.
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* cbcr, uint8_t* dst, unsigned long,
                                                      unsigned long lineCount, OutPutFormattingStruct* opts) override;

protected:
    int32_t WriteMBRow(uint8_t* mbData, uint8_t* dst, uint64_t mbCount, uint64_t pixelLimit,
                       OutPutFormattingStruct* opts, bool widthEntry);
    OptColorConversion converter_;
};

// `_10BitIn` class: the quality resampler's 16-bit lines of 10-bit codes.
template <class Main, WordKind K, ClippingControl CC>
class CYuvWordOutputFormatter10BitIn : public Main {
public:
    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;

protected:
    BaseColorConversion planarConverter_;
    std::vector<uint16_t> scratch_;  // 4:2:0 rows, sized from the width
};

// Streams coded as RGB 4:4:4: the Q14 matrix per pixel, the chroma of a
// pair from its first pixel; any width through the same walk. `Clamp`:
// 10.6 words kept in 0x0100..0xFE00, 2.14 words within the images of the
// 8-bit codes 1 and 254.
template <WordKind K, bool Clamp>
class CYuvWordRGBOutputFormatter : public CDCTOutputFormatter {
public:
    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;

protected:
    int32_t WriteRow(uint8_t* mbData, uint8_t* dst, uint64_t mbCount, uint64_t pixelLimit,
                     OutPutFormattingStruct* opts);
    std::vector<uint16_t> line_;  // one line's 16-bit Y, Cb, Cr
};

}  // namespace vog

#endif
