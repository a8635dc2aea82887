// SIMD v210 input formatter: the macroblock paths (the encoder's usual road)
// and the planar path (the thin-raster road).
#ifndef VOG_FORMATTER_OPTINPUTFORMATTERYUV_V210_H
#define VOG_FORMATTER_OPTINPUTFORMATTERYUV_V210_H

#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_V210.h"

namespace vog {

// Planar sample size 2: 16-bit planes of the samples at the coded depth.
// Size 1: 8-bit planes, lines taken four at a time, chroma averaged over
// line pairs for sampling modes 256 and 512; a call that would end on an
// odd line count or with a mode it cannot write answers before it writes.
// The macroblock paths give exactly the reference class's macroblocks; the
// configurations the vector walk does not serve (one-macroblock rows with
// their initial phase, depths other than 8 and 10, unusual clip limits,
// rows shorter than the line, structures the walk refuses) go to the
// reference class itself.
class COptDCTInputFormatter_YUV_V210 : public CBaseInputFormatterYUV_V210 {
public:
    ~COptDCTInputFormatter_YUV_V210() override = default;

    // The width-based entry of the base class reaches this one through the
    // virtual call, so both entries take the vector walk.
    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long,
                                             InPutFormattingStruct* opts) override;

    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
