/*
 * Completes the 2.14 RGB resampled-road kind: Planar10_2_14 adds a formatter-built finaliser and
 * the SSE4.1 kernel to Planar10Words16, and the three clipping controls map onto the two
 * clamp-flag macroblock classes.
 */
#include "Common/InputOutPutFormater/output/simd/rgb/OptOutputFormatter_RGB_USHORT_2_14_10BitIn.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Planar10Kind_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"

namespace vog {
namespace rgbq14 {

struct Planar10_2_14 : Planar10Words16 {
    static constexpr int32_t kOtherModeStatus = kFmtSuccess;  // modes 2 and 4 write nothing
    template <class C>
    static outkit::Finish2_14Of16<C> Fin(const CDCTOutputFormatter& f) { return outkit::Finish2_14Of16<C>(f); }
    static void Line41(const PlanarLineArgs& l, const CDCTOutputFormatter& f) {
        PlanarLine_OptOutputFormatter_RGB_USHORT_2_14_10BitIn_SSE41(l, f);
    }
};

}  // namespace rgbq14

template class OptRgbQ14Planar10Formatter<OptOutputFormatter_RGB_USHORT_2_14<false>,
                                          rgbq14::Planar10Kind<kClipNone, rgbq14::Planar10_2_14>>;
// kClipSSE2 and kClipSSE41 share the clamped macroblock class; only their planar lines differ, in
// the clamp C.
template class OptRgbQ14Planar10Formatter<OptOutputFormatter_RGB_USHORT_2_14<true>,
                                          rgbq14::Planar10Kind<kClipSSE2, rgbq14::Planar10_2_14>>;
template class OptRgbQ14Planar10Formatter<OptOutputFormatter_RGB_USHORT_2_14<true>,
                                          rgbq14::Planar10Kind<kClipSSE41, rgbq14::Planar10_2_14>>;
template class OptOutputFormatter_RGB_USHORT_2_14_10BitIn<kClipNone>;
template class OptOutputFormatter_RGB_USHORT_2_14_10BitIn<kClipSSE2>;
template class OptOutputFormatter_RGB_USHORT_2_14_10BitIn<kClipSSE41>;

// Level and clip pick the instantiation inside CreateByClippingControl.
CDCTOutputFormatter* createOptOutputFormatter_RGB_USHORT_2_14_10BitIn(int level, bool clip) {
    return outkit::CreateByClippingControl<OptOutputFormatter_RGB_USHORT_2_14_10BitIn>(level, clip);
}

}  // namespace vog
