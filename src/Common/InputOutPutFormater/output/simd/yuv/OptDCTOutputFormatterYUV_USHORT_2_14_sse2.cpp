/*
 * Compiles the SSE2 bodies of the 2.14 word formatters. It instantiates the macroblock and 10-bit
 * planar templates for the three ClippingControl levels, and the RGB template for both clamp
 * values. Three factories return them as CDCTOutputFormatter: the first two let
 * outkit::CreateByClippingControl fill in the ClippingControl argument, and the RGB one goes by
 * its clamp flag.
 */
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"

#include "Common/InputOutPutFormater/output/simd/yuv/YuvWordOutput_simd.h"

namespace vog {

template class CYuvWordOutputFormatter<WordKind::k2_14, kClipNone>;
template class CYuvWordOutputFormatter<WordKind::k2_14, kClipSSE2>;
template class CYuvWordOutputFormatter<WordKind::k2_14, kClipSSE41>;
template class CYuvWordOutputFormatter10BitIn<COptDCTOutputFormatterYUV_USHORT_2_14<kClipNone>, WordKind::k2_14,
                                              kClipNone>;
template class CYuvWordOutputFormatter10BitIn<COptDCTOutputFormatterYUV_USHORT_2_14<kClipSSE2>, WordKind::k2_14,
                                              kClipSSE2>;
template class CYuvWordOutputFormatter10BitIn<COptDCTOutputFormatterYUV_USHORT_2_14<kClipSSE41>, WordKind::k2_14,
                                              kClipSSE41>;
// The RGB formatter here is templated on a bool rather than on ClippingControl, so only its two
// values are instantiated.
template class CYuvWordRGBOutputFormatter<WordKind::k2_14, true>;
template class CYuvWordRGBOutputFormatter<WordKind::k2_14, false>;

CDCTOutputFormatter* createOptDCTOutputFormatterYUV_USHORT_2_14(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatterYUV_USHORT_2_14>(level, clip);
}
CDCTOutputFormatter* createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatterYUV_USHORT_2_14_10BitIn>(level, clip);
}
// The level is not consulted: the clamp is plain SSE2.
CDCTOutputFormatter* createOptDCTRGBOutputFormatter_YUV_USHORT_2_14(int, bool clip) {
    // CreateByClampFlag is given only clip, so the same formatter results at every level.
    return outkit::CreateByClampFlag<COptDCTRGBOutputFormatter_YUV_USHORT_2_14>(clip);
}

}  // namespace vog
