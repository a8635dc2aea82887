/*
 * Completes the 8-bit RGB resampled-road kind: UcharPlanar10 supplies pixel size, mode handling
 * and finaliser, and both clamp-flag classes are instantiated over their macroblock class.
 */
#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_UCHAR_10BitIn.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Planar10Kind_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"

namespace vog {
namespace rgbq14 {

// Every mode but 1 runs the 4:2:0 rows, their chroma mean on the 16-bit
// scale; the class's own clamp.
template <bool Clamp>
struct UcharPlanar10 {
    // Four components of one byte each.
    static constexpr uint32_t kPixelBytes = 4;
    static constexpr bool kAnyModeIs420 = true, kMeanOfScaled = true;
    static constexpr int32_t kOtherModeStatus = kFmtSimdModeNotProvided;
    // The clamp policy argument is ignored, so clamping follows Clamp, not the kind's kClipNone.
    template <class>
    static outkit::FinishUchar<Clamp> Fin(const CDCTOutputFormatter&) { return {}; }
};

}  // namespace rgbq14

// Each 10-bit-input class takes its planar entry from this instantiation and every other entry
// from COptDCTOutputFormatter_RGB_UCHAR with the same flag.
template class OptRgbQ14Planar10Formatter<COptDCTOutputFormatter_RGB_UCHAR<false>,
                                          rgbq14::Planar10Kind<kClipNone, rgbq14::UcharPlanar10<false>>>;
template class OptRgbQ14Planar10Formatter<COptDCTOutputFormatter_RGB_UCHAR<true>,
                                          rgbq14::Planar10Kind<kClipNone, rgbq14::UcharPlanar10<true>>>;
template class COptDCTOutputFormatter_RGB_UCHAR_10BitIn<false>;
template class COptDCTOutputFormatter_RGB_UCHAR_10BitIn<true>;

CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_UCHAR_10BitIn(bool clip) {
    return outkit::CreateByClampFlag<COptDCTOutputFormatter_RGB_UCHAR_10BitIn>(clip);
}

}  // namespace vog
