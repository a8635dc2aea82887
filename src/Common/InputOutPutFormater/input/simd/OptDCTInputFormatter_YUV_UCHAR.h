// SIMD input formatter for interleaved 8-bit YCbCr 4:2:2 pixels in either
// component order (1: Y0 Cb Y1 Cr, 2: Cb Y0 Cr Y1), into macroblocks or into
// the 16-bit planes of the resampled path. One form serves both SIMD levels.
#ifndef VOG_FORMATTER_OPTINPUTFORMATTERYUV_UCHAR_H
#define VOG_FORMATTER_OPTINPUTFORMATTERYUV_UCHAR_H

#include "Common/InputOutPutFormater/input/reference/BaseDCTInputFormatter_YUV.h"

namespace vog {

class COptDCTInputFormatter_YUV_UCHAR : public CBaseDCTInputFormatter_YUV_UCHAR {
public:
    ~COptDCTInputFormatter_YUV_UCHAR() override = default;

    int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long, unsigned long nMB,
                                             InPutFormattingStruct* opts) override;
    // Any width: whole macroblocks, then one of the remaining pixels padded
    // with 0. Lines follow the same table as the aligned entry.
    int32_t ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst, unsigned long width,
                                              InPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long firstLine,
                                                 unsigned long endLine, InPutFormattingStruct* opts) override;
};

}  // namespace vog

#endif
