// Level-4 planar line kernel: the SSE4.1 clamp.
#define VOG_OUTKIT_ISA sse41
#include "Common/InputOutPutFormater/output/simd/rgb/OptOutputFormatter_RGB_USHORT_2_14_10BitIn.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Line_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedClamp_sse41.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"

namespace vog {
namespace rgbq14 {

// Level-4 planar line: the 2.14 finaliser over the SSE4.1 clamp, built from f for each call.
void PlanarLine_OptOutputFormatter_RGB_USHORT_2_14_10BitIn_SSE41(const PlanarLineArgs& l, const CDCTOutputFormatter& f) {
    // Same shared PlanarLine as the other levels; only the clamp policy changes.
    PlanarLine(l, outkit::Finish2_14Of16<outkit::ClampU16SSE41>(f));
}

}  // namespace rgbq14
}  // namespace vog
