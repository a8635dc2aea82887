// YCbCr-coded macroblock rows into 8-bit RGB: A R G B, B G R A, R G B A or
// A B G R with alpha 255, at full, half and quarter resolution. The clamped
// class keeps the codes in 1..254, also from 8-bit planes; semi-planar data
// is written unclamped in both classes.
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_UCHAR_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_UCHAR_H

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"
#include "Common/InputOutPutFormater/output/simd/rgb/OptRgbQ14Formatter.h"

namespace vog {
namespace rgbq14 {
struct UcharBytes;
}  // namespace rgbq14

template <bool Clamp>
class COptDCTOutputFormatter_RGB_UCHAR
    : public OptRgbQ14Formatter<CBaseDCTOutputFormatter_RGB_UCHAR, rgbq14::FlagKind<Clamp, rgbq14::UcharBytes>> {};

}  // namespace vog

#endif
