/*
 * Compiles the SSE2 bodies of the 12-in-16 word formatter for the three ClippingControl levels,
 * and exposes one factory that passes level and clip to outkit::CreateByClippingControl.
 */
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_USHORT_12_4.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"

#include "Common/InputOutPutFormater/output/simd/yuv/YuvWordOutput_simd.h"

namespace vog {

template class CYuvWordOutputFormatter<WordKind::k12_4, kClipNone>;
template class CYuvWordOutputFormatter<WordKind::k12_4, kClipSSE2>;
template class CYuvWordOutputFormatter<WordKind::k12_4, kClipSSE41>;

CDCTOutputFormatter* createOptDCTOutputFormatterYUV_USHORT_12_4(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatterYUV_USHORT_12_4>(level, clip);
}

}  // namespace vog
