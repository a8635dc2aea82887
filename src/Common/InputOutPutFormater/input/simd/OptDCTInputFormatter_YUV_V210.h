// SIMD planar path of the v210 input formatter (the thin-raster road); the
// macroblock paths are the reference class's.
#ifndef VOG_FORMATTER_OPTINPUTFORMATTERYUV_V210_H
#define VOG_FORMATTER_OPTINPUTFORMATTERYUV_V210_H

#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_V210.h"

namespace vog {

// Planar sample size 2: 16-bit planes of the samples at the coded depth.
// Size 1: 8-bit planes, lines taken four at a time, chroma averaged over
// line pairs for sampling modes 256 and 512; a call that would end on an
// odd line count or with a mode it cannot write answers before it writes.
class COptDCTInputFormatter_YUV_V210 : public CBaseInputFormatterYUV_V210 {
public:
    ~COptDCTInputFormatter_YUV_V210() override = default;

    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
