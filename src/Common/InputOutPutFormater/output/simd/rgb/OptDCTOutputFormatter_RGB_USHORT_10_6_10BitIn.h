// 10.6 RGB words (clamped: codes 4..1016) from the 16-bit planar lines of 10-bit samples of the
// resampled full-resolution road; every other operation is the macroblock
// class's. A R G B, B G R A, R G B A or A B G R; sampling mode 1 (4:2:2),
// 256 (4:2:0 rows).
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_USHORT_10_6_10BITIN_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTER_RGB_USHORT_10_6_10BITIN_H

#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_USHORT_10_6.h"

namespace vog {
namespace rgbq14 {
// The level-4 planar line kernel (the SSE4.1 clamp).
void PlanarLine_COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn_SSE41(const PlanarLineArgs& l, const CDCTOutputFormatter& f);
struct Planar10_10_6;
}  // namespace rgbq14

template <ClippingControl CC>
class COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn
    : public OptRgbQ14Planar10Formatter<COptDCTOutputFormatter_RGB_USHORT_10_6<CC>,
                                        rgbq14::Planar10Kind<CC, rgbq14::Planar10_10_6>> {};

}  // namespace vog

#endif
