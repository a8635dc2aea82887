// YCbCr-coded macroblock rows into signed 2.14 RGB (0 at the black level,
// 0x4000 at the white level): A R G B, B G R A, R G B A or A B G R with
// alpha 0x4000; orders 64 and 128 write nothing, others answer 3. The
// clamped class keeps the images of the 8-bit codes 1 and 254. Rows of
// sampling modes 8 and 32 first have the chroma of their first macroblock
// rebuilt in place by the pass's 10-bit rule (OutputChromaPrePass.h).
// The planar operation from 8-bit planes is written unclamped; the
// semi-planar one too.
#ifndef VOG_FORMATTER_OPTOUTPUTFORMATTER_RGB_USHORT_2_14_H
#define VOG_FORMATTER_OPTOUTPUTFORMATTER_RGB_USHORT_2_14_H

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"
#include "Common/InputOutPutFormater/output/simd/rgb/OptRgbQ14Formatter.h"

namespace vog {
namespace rgbq14 {
struct Words2_14;
}  // namespace rgbq14

template <bool Clamp>
class OptOutputFormatter_RGB_USHORT_2_14
    : public OptRgbQ14Formatter<BaseOutputFormatter_RGB_USHORT_2_14, rgbq14::FlagKind<Clamp, rgbq14::Words2_14>> {};

}  // namespace vog

#endif
