/*
 * Completes the 2.14 RGB class's FlagKind: Words2_14 sets two bytes per component and finalisers
 * built from the formatter, and both clamp-flag classes are instantiated for the factory.
 */
#include "Common/InputOutPutFormater/output/simd/rgb/OptOutputFormatter_RGB_USHORT_2_14.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Kinds_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"

namespace vog {
namespace rgbq14 {

// The finalisers read the formatter's level constants.
struct Words2_14 {
    // Eight bytes per pixel for the planar and semi-planar requests.
    static constexpr int kBytes = 2;
    // Orders beyond the four-component ones are refused, macroblock rows of modes 8 and 32 get
    // their chroma reworked first, and semi-planar modes other than 1 are not all treated as
    // 4:2:0.
    static constexpr bool kRefuseOtherOrders = true, kChromaRework = true, kSemiAnyModeIs420 = false;
    template <bool Clamp>
    static outkit::Finish2_14<Clamp> RowFin(const CDCTOutputFormatter& f) { return outkit::Finish2_14<Clamp>(f); }
    // Planes and semi-planar lines: unclamped in both classes.
    template <bool>
    static outkit::Finish2_14<false> PlaneFin(const CDCTOutputFormatter& f) { return outkit::Finish2_14<false>(f); }
    static outkit::Finish2_14<false> SemiFin(const CDCTOutputFormatter& f) { return outkit::Finish2_14<false>(f); }
};

}  // namespace rgbq14

template class OptRgbQ14Formatter<BaseOutputFormatter_RGB_USHORT_2_14, rgbq14::FlagKind<false, rgbq14::Words2_14>>;
template class OptRgbQ14Formatter<BaseOutputFormatter_RGB_USHORT_2_14, rgbq14::FlagKind<true, rgbq14::Words2_14>>;
template class OptOutputFormatter_RGB_USHORT_2_14<false>;
template class OptOutputFormatter_RGB_USHORT_2_14<true>;

// SSE2 only: the level is not consulted.
CDCTOutputFormatter* createOptOutputFormatter_RGB_USHORT_2_14(int, bool clip) {
    return outkit::CreateByClampFlag<OptOutputFormatter_RGB_USHORT_2_14>(clip);
}

}  // namespace vog
