// YCbCr-coded macroblock rows into 10.6 RGB words (the 10-bit code,
// truncated, in bits 15..6): A R G B, B G R A, R G B A or A B G R with alpha
// 0xFFFF. ClippingControl 30 and 40 keep the codes in 4..1016. The planar
// operation from 8-bit planes is written unclamped; the semi-planar one
// too.
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_USHORT_10_6_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_USHORT_10_6_H

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"
#include "Common/InputOutPutFormater/output/simd/rgb/OptRgbQ14Formatter.h"

namespace vog {
namespace rgbq14 {
// The level-4 line kernel (the SSE4.1 clamp).
void Line_RGB_USHORT_10_6_SSE41(const LineArgs& l);
struct Words10_6;
}  // namespace rgbq14

template <ClippingControl CC>
class COptDCTOutputFormatter_RGB_USHORT_10_6
    : public OptRgbQ14Formatter<CBaseDCTOutputFormatter_RGB_USHORT_10_6, rgbq14::WordKind<CC, rgbq14::Words10_6>> {};

}  // namespace vog

#endif
