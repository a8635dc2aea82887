// Level-4 line kernel of this RGB-coded layout: the SSE4.1 unsigned clamp.
#define VOG_OUTKIT_ISA sse41
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_SHORT.h"

#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedClamp_sse41.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/Rgb444Walk_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {
namespace outkit {

void RgbLine_SHORT_SSE41(const Rgb444Line& l, bool limit10) {
    MapShort<ClampU16SSE41> m;
    m.limit10 = limit10;
    RgbLine444AnyOrder<2>(l, m);
}

}  // namespace outkit
}  // namespace vog
