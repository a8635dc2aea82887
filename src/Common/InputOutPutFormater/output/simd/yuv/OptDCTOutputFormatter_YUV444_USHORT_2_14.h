// SIMD output of 4:4:4 YCbCr macroblocks into signed 2.14 words, Y Cb Cr
// per pixel (component order 64), with the 2.14 maps of the 4:2:2 family.
// Other orders and reduced resolutions answer 3 and write nothing.
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_YUV444_USHORT_2_14_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_YUV444_USHORT_2_14_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

template <ClippingControl CC>
class COptDCTOutputFormatter_YUV444_USHORT_2_14 : public CDCTOutputFormatter {
public:
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override;
    // Exactly `pixels` pixels a line (within the row pitch).
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
    int32_t ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long, unsigned long,
                                        OutPutFormattingStruct*) override {
        return kFmtOrderNotProvided;
    }
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t*, uint8_t*, uint8_t*, uint8_t*, unsigned long,
                                                 unsigned long, OutPutFormattingStruct*) override {
        return kFmtOrderNotProvided;
    }
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t*, uint8_t*, uint8_t*, unsigned long, unsigned long,
                                                      OutPutFormattingStruct*) override {
        return kFmtOrderNotProvided;
    }

private:
    int32_t WriteRow(uint8_t* mbData, uint8_t* dst, uint64_t mbCount, uint64_t pixelLimit,
                     OutPutFormattingStruct* opts, bool widthEntry);
};

}  // namespace vog

#endif
