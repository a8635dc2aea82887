// 8-bit RGB from the 16-bit planar lines of 10-bit samples of the resampled
// full-resolution road; every other operation is the macroblock class's.
// A R G B, B G R A, R G B A or A B G R; sampling mode 1 (4:2:2), any other
// (4:2:0 rows, the chroma mean taken on the 16-bit scale).
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_UCHAR_10BITIN_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_UCHAR_10BITIN_H

#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_UCHAR.h"

namespace vog {
namespace rgbq14 {
template <bool Clamp>
struct UcharPlanar10;
}  // namespace rgbq14

template <bool Clamp>
class COptDCTOutputFormatter_RGB_UCHAR_10BitIn
    : public OptRgbQ14Planar10Formatter<COptDCTOutputFormatter_RGB_UCHAR<Clamp>,
                                        rgbq14::Planar10Kind<kClipNone, rgbq14::UcharPlanar10<Clamp>>> {};

}  // namespace vog

#endif
