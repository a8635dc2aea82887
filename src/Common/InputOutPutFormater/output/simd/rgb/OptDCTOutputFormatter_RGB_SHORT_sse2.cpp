/*
 * Completes the 16-bit RGB class's kind: ShortWords gives WordKind its finalisers and planar
 * answers, and all three clipping-control variants are instantiated here for the factory.
 */
#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_SHORT.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Kinds_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"

namespace vog {
namespace rgbq14 {

struct ShortWords {
    template <class C>
    using Fin = outkit::FinishShort<C>;
    // Run only under kClipSSE41; the other two controls run the shared line with Fin over their
    // own clamp.
    static void Line41(const LineArgs& l) { Line_RGB_SHORT_SSE41(l); }
    // Planes: words as converted; the class's clamps do not apply.
    using PlaneFin = outkit::Finish16<outkit::NoClampU16>;
    // Planes widen an 8-bit luma code by 257, so 255 becomes 0xFFFF.
    static constexpr bool kScale257 = true;
    // The bottom-edge last line keeps the schedule's chroma rows.
    static constexpr bool kLastLineOwnRow = false;
    // Other planar modes: success, nothing written.
    static constexpr int32_t kOtherModeStatus = kFmtSuccess;
};

}  // namespace rgbq14

template class OptRgbQ14Formatter<CBaseDCTOutputFormatter_RGB_SHORT, rgbq14::WordKind<kClipNone, rgbq14::ShortWords>>;
template class OptRgbQ14Formatter<CBaseDCTOutputFormatter_RGB_SHORT, rgbq14::WordKind<kClipSSE2, rgbq14::ShortWords>>;
template class OptRgbQ14Formatter<CBaseDCTOutputFormatter_RGB_SHORT, rgbq14::WordKind<kClipSSE41, rgbq14::ShortWords>>;
template class COptDCTOutputFormatter_RGB_SHORT<kClipNone>;
template class COptDCTOutputFormatter_RGB_SHORT<kClipSSE2>;
template class COptDCTOutputFormatter_RGB_SHORT<kClipSSE41>;

CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_SHORT(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatter_RGB_SHORT>(level, clip);
}

}  // namespace vog
