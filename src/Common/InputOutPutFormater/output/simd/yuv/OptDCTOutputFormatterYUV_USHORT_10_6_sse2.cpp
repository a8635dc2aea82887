/*
 * Compiles the SSE2 bodies of the 10-in-16 word formatters. It explicitly instantiates the
 * macroblock and 10-bit planar templates for kClipNone, kClipSSE2 and kClipSSE41, and the RGB base
 * for both clamp values. Three factories return them as CDCTOutputFormatter, each passing level
 * and clip to outkit::CreateByClippingControl.
 */
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_USHORT_10_6.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"

#include "Common/InputOutPutFormater/output/simd/yuv/YuvWordOutput_simd.h"

namespace vog {

template class CYuvWordOutputFormatter<WordKind::k10_6, kClipNone>;
template class CYuvWordOutputFormatter<WordKind::k10_6, kClipSSE2>;
template class CYuvWordOutputFormatter<WordKind::k10_6, kClipSSE41>;
template class CYuvWordOutputFormatter10BitIn<COptDCTOutputFormatterYUV_USHORT_10_6<kClipNone>, WordKind::k10_6,
                                              kClipNone>;
template class CYuvWordOutputFormatter10BitIn<COptDCTOutputFormatterYUV_USHORT_10_6<kClipSSE2>, WordKind::k10_6,
                                              kClipSSE2>;
template class CYuvWordOutputFormatter10BitIn<COptDCTOutputFormatterYUV_USHORT_10_6<kClipSSE41>, WordKind::k10_6,
                                              kClipSSE41>;
// The RGB class derives from the base with CC != kClipNone, so kClipNone needs the false
// instantiation and the two clipping levels share the true one.
template class CYuvWordRGBOutputFormatter<WordKind::k10_6, true>;
template class CYuvWordRGBOutputFormatter<WordKind::k10_6, false>;

// CreateByClippingControl receives the class template and picks its ClippingControl argument from
// level and clip; the instantiations above supply the bodies it needs.
CDCTOutputFormatter* createOptDCTOutputFormatterYUV_USHORT_10_6(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatterYUV_USHORT_10_6>(level, clip);
}
CDCTOutputFormatter* createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatterYUV_USHORT_10_6_10BitIn>(level, clip);
}
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_USHORT_10_6(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTRGBOutputFormatter_YUV_USHORT_10_6>(level, clip);
}

}  // namespace vog
