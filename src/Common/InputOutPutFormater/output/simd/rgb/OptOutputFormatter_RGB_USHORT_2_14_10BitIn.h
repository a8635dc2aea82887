// signed 2.14 RGB (the 16-bit value clamped to 0x0100..0xFE00 before the level mapping) from the 16-bit planar lines of 10-bit samples of the
// resampled full-resolution road; every other operation is the macroblock
// class's. A R G B, B G R A, R G B A or A B G R; sampling mode 1 (4:2:2),
// 256 (4:2:0 rows).
#ifndef VOG_FORMATTER_OPTOUTPUTFORMATTER_RGB_USHORT_2_14_10BITIN_H
#define VOG_FORMATTER_OPTOUTPUTFORMATTER_RGB_USHORT_2_14_10BITIN_H

#include "Common/InputOutPutFormater/output/simd/rgb/OptOutputFormatter_RGB_USHORT_2_14.h"

namespace vog {
namespace rgbq14 {
// The level-4 planar line kernel (the SSE4.1 clamp).
void PlanarLine_OptOutputFormatter_RGB_USHORT_2_14_10BitIn_SSE41(const PlanarLineArgs& l, const CDCTOutputFormatter& f);
struct Planar10_2_14;
}  // namespace rgbq14

template <ClippingControl CC>
class OptOutputFormatter_RGB_USHORT_2_14_10BitIn
    : public OptRgbQ14Planar10Formatter<OptOutputFormatter_RGB_USHORT_2_14<CC != kClipNone>,
                                        rgbq14::Planar10Kind<CC, rgbq14::Planar10_2_14>> {};

}  // namespace vog

#endif
