// Level-4 line kernel of the 10.6 RGB class: the SSE4.1 clamp.
#define VOG_OUTKIT_ISA sse41
#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_USHORT_10_6.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Line_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedClamp_sse41.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"

namespace vog {
namespace rgbq14 {

void Line_RGB_USHORT_10_6_SSE41(const LineArgs& l) { Line(l, outkit::Finish10_6<outkit::ClampU16SSE41>{}); }

}  // namespace rgbq14
}  // namespace vog
