// Reference YCbCr-to-RGB output formatters: decoded 4:2:2 macroblock rows
// (and, for two layouts, 8-bit planes) into interleaved ARGB or BGRA client
// pixels, in the 16-bit, 8-bit, 10.6 and signed 2.14 layouts.
#ifndef VOG_FORMATTER_DCTOUTPUTFORMATTER_RGB_H
#define VOG_FORMATTER_DCTOUTPUTFORMATTER_RGB_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/common/RGBOutputArithmetic.h"

namespace vog {

// The macroblock path of one layout (L: a traits type of RGBOutputArithmetic.h).
template <class L>
class RgbMacroblockOutput : public CDCTOutputFormatter {
public:
    RgbMacroblockOutput() = default;
    ~RgbMacroblockOutput() override = default;

    // One macroblock row (mbCount macroblocks of eight 64-sample blocks) to
    // the client row at dst. -1 not configured, -2 null buffer. In sampling
    // modes 8 and 32 the first macroblock's chroma is widened in place first.
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                             unsigned long mbCount, OutPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long, unsigned long,
                                        OutPutFormattingStruct*) override {
        return kFmtSuccess;
    }
};

extern template class RgbMacroblockOutput<rgbout::RgbShortLayout>;
extern template class RgbMacroblockOutput<rgbout::RgbUcharLayout>;
extern template class RgbMacroblockOutput<rgbout::RgbUshort10_6Layout>;
extern template class RgbMacroblockOutput<rgbout::RgbUshort2_14Layout>;

class CBaseDCTOutputFormatter_RGB_SHORT : public RgbMacroblockOutput<rgbout::RgbShortLayout> {};

class CBaseDCTOutputFormatter_RGB_USHORT_10_6 : public RgbMacroblockOutput<rgbout::RgbUshort10_6Layout> {};

// The two layouts that also convert 8-bit planes (three planes, or a luma
// plane plus interleaved Cb/Cr pairs).
class CBaseDCTOutputFormatter_RGB_UCHAR : public RgbMacroblockOutput<rgbout::RgbUcharLayout> {
public:
    // nLines lines of 8-bit 4:2:2 planes (Y `width`, Cb and Cr `width`/2
    // samples per line, lines back to back) to rows rowBytes apart from dst.
    // -1, -2, -5 for an odd width.
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
    // Semi-planar 8-bit data; -1, -2 (also for a null options record), -8
    // for a matrix index outside the table.
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* cbcr, uint8_t* dst, unsigned long,
                                                      unsigned long lineCount,
                                                      OutPutFormattingStruct* opts) override;
};

class BaseOutputFormatter_RGB_USHORT_2_14 : public RgbMacroblockOutput<rgbout::RgbUshort2_14Layout> {
public:
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* cbcr, uint8_t* dst, unsigned long,
                                                      unsigned long lineCount,
                                                      OutPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
