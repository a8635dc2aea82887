// Level-4 line kernel of the 12.4 RGB output: the SSE4.1 unsigned clamp.
#define VOG_OUTKIT_ISA sse41
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_USHORT_12_4.h"

#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedClamp_sse41.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/Rgb444Walk_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {
namespace outkit {

void RgbLine12_4_SSE41(const Rgb444Line& l) { RgbLine444AnyOrder<2>(l, Map12_4<ClampU16SSE41>()); }

}  // namespace outkit
}  // namespace vog
