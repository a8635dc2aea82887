// Reference v210 output: six 4:2:2 pixels in four little-endian 32-bit words
// of three 10-bit fields (Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5),
// bits 30 and 31 zero.
#ifndef VOG_FORMATTER_BASEOUTPUTFORMATTERYUV_V210_H
#define VOG_FORMATTER_BASEOUTPUTFORMATTERYUV_V210_H

#include <cstdint>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/common/V210Words.h"

namespace vog {

// Bytes of a v210 line of `width` pixels rounded up to whole groups.
inline uint32_t V210LineBytes(uint32_t width) { return 16 * ((width + 5) / 6); }

// Packs nPixels (even) 14-bit samples (nPixels / 2 of each chroma component)
// from `phase` at dst; answers the phase reached. Any phase other than 10 or
// 20 is taken as 0. dst needs no particular alignment. A run ending mid-group
// writes its last word whole, with zeros in the missing fields; the next run,
// given that phase and a pointer to that word, ORs them in.
V210_BROKEN_LONG Pack_to_V210(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t* dst,
                              V210_BROKEN_LONG phase, unsigned long nPixels);
// The same for 16-bit samples (field = sample >> 6).
V210_BROKEN_LONG Pack_to_V210_16Bit(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t* dst,
                                    V210_BROKEN_LONG phase, unsigned long nPixels);

// Decoded 4:2:2 macroblocks, 8-bit planes and semi-planar data. The SIMD v210
// family derives from this class for its layout, construction and
// destruction. Every path places lines `rowBytes` apart, or at the packed
// line length when no row bytes are given, and refuses (-3) row bytes too
// small for one line.
class CBaseDCTOutputFormatterYUV_V210 : public CDCTOutputFormatter {
public:
    CBaseDCTOutputFormatterYUV_V210() = default;
    ~CBaseDCTOutputFormatterYUV_V210() override = default;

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
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* yLine, uint8_t* cbcrLine, uint8_t* dst,
                                                      unsigned long, unsigned long lineCount,
                                                      OutPutFormattingStruct* opts) override;

    // Row pitch of the configured width and row bytes; 0 when the row bytes
    // are too small for one line.
    uint32_t V210RowPitch() const;

protected:
    OptColorConversion memberConverter;
};

// The resampler's 16-bit planar lines of 10-bit samples.
class CBaseDCTOutputFormatterYUV_V210_10BitIn : public CBaseDCTOutputFormatterYUV_V210 {
public:
    CBaseDCTOutputFormatterYUV_V210_10BitIn() = default;
    ~CBaseDCTOutputFormatterYUV_V210_10BitIn() override = default;

    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override;
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;

protected:
    BaseColorConversion planarConverter;
    std::vector<uint16_t> scratch_;
};

// RGB-coded 4:4:4 macroblocks converted to 4:2:2 and packed.
class CBaseDCTRGBOutputFormatter_YUV_V210 : public CDCTOutputFormatter {
public:
    CBaseDCTRGBOutputFormatter_YUV_V210() = default;
    ~CBaseDCTRGBOutputFormatter_YUV_V210() override = default;

    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    // Exact pixel width: the macroblocks covering it, through the walk above.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;

private:
    BaseColorConversion member_;
};

namespace v210 {

// Writes pixel pairs of 10-bit fields from a phase, completing a pending
// word of an earlier run in place.
class Writer {
public:
    Writer(uint8_t* at, uint32_t phase) : p_(at), phase_(phase == 10 || phase == 20 ? phase : 0) {}
    void Pair(uint32_t y0, uint32_t y1, uint32_t cb, uint32_t cr);
    // Zero words up to the end of the current group.
    void PadGroup();
    uint32_t phase() const { return phase_; }

private:
    uint8_t* p_;
    uint32_t phase_;
};

// Byte offset and phase of pixel `column` (even) of a line.
inline uint32_t ColumnByte(uint32_t column) { return 16 * (column / 6) + 2 * (column % 6); }
inline uint32_t ColumnPhase(uint32_t column) { return 5 * (column % 6); }

}  // namespace v210

}  // namespace vog

#endif
