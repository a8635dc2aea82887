// Level-4 line kernel of the signed 2.14 RGB output: the SSE4.1 clamp.
#define VOG_OUTKIT_ISA sse41
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_2_14.h"

#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedClamp_sse41.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/Rgb444Walk_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {
namespace outkit {

void RgbLine2_14_SSE41(const Rgb444Line& l, const Formatter& f) {
    RgbLine444AnyOrder<2>(l, Map2_14<ClampU16SSE41>(f));
}

}  // namespace outkit
}  // namespace vog
