/*
 * Completes the 10.6 RGB class's WordKind: Words10_6 names the finalisers, kernel and planar
 * answers, and all three clipping-control classes are instantiated for the factory.
 */
#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_USHORT_10_6.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Kinds_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"

namespace vog {
namespace rgbq14 {

struct Words10_6 {
    template <class C>
    using Fin = outkit::Finish10_6<C>;
    // Reached only under kClipSSE41; kClipSSE2 and kClipNone build Fin over ClampU16SSE2 or
    // NoClampU16.
    static void Line41(const LineArgs& l) { Line_RGB_USHORT_10_6_SSE41(l); }
    // Planes: truncated 10.6 words, unclamped; modes neither 1 nor 256 refused.
    using PlaneFin = outkit::Finish10_6<outkit::NoClampU16>;
    // Planes widen 8-bit luma by 256, not 257.
    static constexpr bool kScale257 = false;
    // At the bottom edge of the per-line mean plan the last line reads only its own chroma row, so
    // its chroma is not averaged.
    static constexpr bool kLastLineOwnRow = true;
    static constexpr int32_t kOtherModeStatus = kFmtSimdModeNotProvided;
};

}  // namespace rgbq14

template class OptRgbQ14Formatter<CBaseDCTOutputFormatter_RGB_USHORT_10_6, rgbq14::WordKind<kClipNone, rgbq14::Words10_6>>;
template class OptRgbQ14Formatter<CBaseDCTOutputFormatter_RGB_USHORT_10_6, rgbq14::WordKind<kClipSSE2, rgbq14::Words10_6>>;
template class OptRgbQ14Formatter<CBaseDCTOutputFormatter_RGB_USHORT_10_6, rgbq14::WordKind<kClipSSE41, rgbq14::Words10_6>>;
template class COptDCTOutputFormatter_RGB_USHORT_10_6<kClipNone>;
template class COptDCTOutputFormatter_RGB_USHORT_10_6<kClipSSE2>;
template class COptDCTOutputFormatter_RGB_USHORT_10_6<kClipSSE41>;

CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_USHORT_10_6(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatter_RGB_USHORT_10_6>(level, clip);
}

}  // namespace vog
