/*
 * Completes the 8-bit RGB class's FlagKind: UcharBytes sets one byte per component and the
 * finaliser each entry uses, and both clamp-flag classes are instantiated for the factory.
 */
#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_UCHAR.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Kinds_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"

namespace vog {
namespace rgbq14 {

struct UcharBytes {
    static constexpr int kBytes = 1;
    // Orders beyond the written ones are not refused, macroblock chroma is not reworked, and every
    // semi-planar mode but 1 runs the 4:2:0 plans.
    static constexpr bool kRefuseOtherOrders = false, kChromaRework = false, kSemiAnyModeIs420 = true;
    template <bool Clamp>
    static outkit::FinishUchar<Clamp> RowFin(const CDCTOutputFormatter&) { return {}; }
    // Planes follow the class flag, so the clamped class clamps them too.
    template <bool Clamp>
    static outkit::FinishUchar<Clamp> PlaneFin(const CDCTOutputFormatter&) { return {}; }
    // Semi-planar lines: unclamped in both classes.
    static outkit::FinishUchar<false> SemiFin(const CDCTOutputFormatter&) { return {}; }
};

}  // namespace rgbq14

template class OptRgbQ14Formatter<CBaseDCTOutputFormatter_RGB_UCHAR, rgbq14::FlagKind<false, rgbq14::UcharBytes>>;
template class OptRgbQ14Formatter<CBaseDCTOutputFormatter_RGB_UCHAR, rgbq14::FlagKind<true, rgbq14::UcharBytes>>;
template class COptDCTOutputFormatter_RGB_UCHAR<false>;
template class COptDCTOutputFormatter_RGB_UCHAR<true>;

CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_UCHAR(bool clip) {
    return outkit::CreateByClampFlag<COptDCTOutputFormatter_RGB_UCHAR>(clip);
}

}  // namespace vog
