// RGB-coded streams into 16-bit RGB words with 10 significant bits (the
// code in bits 15..6): A R G B, B G R A, R G B A, A B G R with alpha 0xFFFF,
// or R G B, B G R. ClippingControl 30 and 40 keep the codes in 4..1016.
#ifndef VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_USHORT_10_6_H
#define VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_USHORT_10_6_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {
namespace outkit {
struct Rgb444Line;
// Level-4 line kernel (the SSE4.1 clamp); limit10: 10-bit streams.
void RgbLine_USHORT_10_6_SSE41(const Rgb444Line& l, bool limit10);
}  // namespace outkit

template <ClippingControl CC>
class COptDCTRGBOutputFormatter_RGB_USHORT_10_6 : public CDCTOutputFormatter {
public:
    COptDCTRGBOutputFormatter_RGB_USHORT_10_6() = default;
    ~COptDCTRGBOutputFormatter_RGB_USHORT_10_6() override = default;

    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                             unsigned long mbCount, OutPutFormattingStruct* opts) override;
    // Rows of any width: whole macroblocks, then the last pixels one by one.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
    // The planar entries convert nothing for this layout.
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
};


}  // namespace vog

#endif
