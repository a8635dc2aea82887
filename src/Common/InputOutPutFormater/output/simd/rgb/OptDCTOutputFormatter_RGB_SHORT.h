// YCbCr-coded macroblock rows into 16-bit RGB words (an 8-bit code c as
// c x 257): A R G B, B G R A, R G B A or A B G R with alpha 0xFFFF.
// ClippingControl 30 and 40 keep the words in 0x0100..0xFE00. The planar
// operation from 8-bit planes is written as converted, unclamped; the
// semi-planar one too.
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_SHORT_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_SHORT_H

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"
#include "Common/InputOutPutFormater/output/simd/rgb/OptRgbQ14Formatter.h"

namespace vog {
namespace rgbq14 {
// The level-4 line kernel (the SSE4.1 clamp).
void Line_RGB_SHORT_SSE41(const LineArgs& l);
struct ShortWords;
}  // namespace rgbq14

template <ClippingControl CC>
class COptDCTOutputFormatter_RGB_SHORT
    : public OptRgbQ14Formatter<CBaseDCTOutputFormatter_RGB_SHORT, rgbq14::WordKind<CC, rgbq14::ShortWords>> {};

}  // namespace vog

#endif
