/*
 * Completes the 10.6 RGB resampled-road kind: Planar10_10_6 adds the 10.6 finaliser and the SSE4.1
 * kernel to Planar10Words16, and each clipping control gets a class over the 10.6 macroblock class
 * of the same control.
 */
#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Planar10Kind_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"

namespace vog {
namespace rgbq14 {

struct Planar10_10_6 : Planar10Words16 {
    template <class C>
    static outkit::Finish10_6<C> Fin(const CDCTOutputFormatter&) { return {}; }
    // The SSE4.1 clamp is compiled in its own unit; this forwards to it.
    static void Line41(const PlanarLineArgs& l, const CDCTOutputFormatter& f) {
        PlanarLine_COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn_SSE41(l, f);
    }
};

}  // namespace rgbq14

template class OptRgbQ14Planar10Formatter<COptDCTOutputFormatter_RGB_USHORT_10_6<kClipNone>,
                                          rgbq14::Planar10Kind<kClipNone, rgbq14::Planar10_10_6>>;
template class OptRgbQ14Planar10Formatter<COptDCTOutputFormatter_RGB_USHORT_10_6<kClipSSE2>,
                                          rgbq14::Planar10Kind<kClipSSE2, rgbq14::Planar10_10_6>>;
template class OptRgbQ14Planar10Formatter<COptDCTOutputFormatter_RGB_USHORT_10_6<kClipSSE41>,
                                          rgbq14::Planar10Kind<kClipSSE41, rgbq14::Planar10_10_6>>;
template class COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn<kClipNone>;
template class COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn<kClipSSE2>;
template class COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn<kClipSSE41>;

// The choice among the three instantiations from level and clip is CreateByClippingControl's.
CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn>(level, clip);
}

}  // namespace vog
