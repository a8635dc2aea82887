// 16-bit RGB words as converted (clamped: 0x0100..0xFE00) from the 16-bit planar lines of 10-bit samples of the
// resampled full-resolution road; every other operation is the macroblock
// class's. A R G B, B G R A, R G B A or A B G R; sampling mode 1 (4:2:2),
// 256 (4:2:0 rows).
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_SHORT_10BITIN_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_SHORT_10BITIN_H

#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_SHORT.h"

namespace vog {
namespace rgbq14 {
// The level-4 planar line kernel (the SSE4.1 clamp).
void PlanarLine_COptDCTOutputFormatter_RGB_SHORT_10BitIn_SSE41(const PlanarLineArgs& l, const CDCTOutputFormatter& f);
struct ShortPlanar10;
}  // namespace rgbq14

template <ClippingControl CC>
class COptDCTOutputFormatter_RGB_SHORT_10BitIn
    : public OptRgbQ14Planar10Formatter<COptDCTOutputFormatter_RGB_SHORT<CC>,
                                        rgbq14::Planar10Kind<CC, rgbq14::ShortPlanar10>> {};

}  // namespace vog

#endif
