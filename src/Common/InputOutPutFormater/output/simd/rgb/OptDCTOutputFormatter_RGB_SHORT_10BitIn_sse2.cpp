/*
 * Builds the 10-bit planar RGB SHORT formatter for each of the three clipping controls and defines
 * its creation function. ShortPlanar10 is the kind that the planar template uses: it gives the
 * 16-bit finishing step and routes the level-4 line to the SSE4.1 kernel.
 */
#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_SHORT_10BitIn.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Planar10Kind_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"

namespace vog {
namespace rgbq14 {

// Its Fin ignores the formatter and returns a default Finish16 for the given type.
struct ShortPlanar10 : Planar10Words16 {
    template <class C>
    static outkit::Finish16<C> Fin(const CDCTOutputFormatter&) { return {}; }
    static void Line41(const PlanarLineArgs& l, const CDCTOutputFormatter& f) {
        PlanarLine_COptDCTOutputFormatter_RGB_SHORT_10BitIn_SSE41(l, f);
    }
};

}  // namespace rgbq14

template class OptRgbQ14Planar10Formatter<COptDCTOutputFormatter_RGB_SHORT<kClipNone>,
                                          rgbq14::Planar10Kind<kClipNone, rgbq14::ShortPlanar10>>;
template class OptRgbQ14Planar10Formatter<COptDCTOutputFormatter_RGB_SHORT<kClipSSE2>,
                                          rgbq14::Planar10Kind<kClipSSE2, rgbq14::ShortPlanar10>>;
template class OptRgbQ14Planar10Formatter<COptDCTOutputFormatter_RGB_SHORT<kClipSSE41>,
                                          rgbq14::Planar10Kind<kClipSSE41, rgbq14::ShortPlanar10>>;
template class COptDCTOutputFormatter_RGB_SHORT_10BitIn<kClipNone>;
template class COptDCTOutputFormatter_RGB_SHORT_10BitIn<kClipSSE2>;
template class COptDCTOutputFormatter_RGB_SHORT_10BitIn<kClipSSE41>;

// Whether the result is null on an unknown level depends on CreateByClippingControl.
CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_SHORT_10BitIn(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatter_RGB_SHORT_10BitIn>(level, clip);
}

}  // namespace vog
