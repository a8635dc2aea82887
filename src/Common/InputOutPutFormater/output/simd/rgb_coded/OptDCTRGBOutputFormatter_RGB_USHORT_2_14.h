// RGB-coded streams into signed 2.14 RGB (0 at the buffer's black level,
// 0x4000 at its white level): A R G B, B G R A, R G B A, A B G R with alpha
// 0x4000, or R G B, B G R. ClippingControl 30 and 40 first limit each sample
// to 64..16256 (the codes 4 and 1016 of a 10-bit stream).
#ifndef VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_USHORT_2_14_H
#define VOG_FORMATTER_OPTDCTRGBOUTPUTFORMATTER_RGB_USHORT_2_14_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {
namespace outkit {
struct Rgb444Line;
// Level-4 line kernel (the SSE4.1 clamp), with the levels of f.
void RgbLine2_14_SSE41(const Rgb444Line& l, const Formatter& f);
}  // namespace outkit

template <ClippingControl CC>
class COptDCTRGBOutputFormatter_RGB_USHORT_2_14 : public CDCTOutputFormatter {
public:
    COptDCTRGBOutputFormatter_RGB_USHORT_2_14() = default;
    ~COptDCTRGBOutputFormatter_RGB_USHORT_2_14() override = default;

    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                             unsigned long mbCount, OutPutFormattingStruct* opts) override;
    // Rows of any width: whole macroblocks, then the last pixels one by one;
    // 3 for an order without an RGB layout, before anything is touched.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
};


}  // namespace vog

#endif
