// The planar entry of OptRgbQ14Planar10Formatter and the kind of the
// resampled road's classes: Words names the finaliser (Fin<C>(f) over the
// clamp policy C), the level-4 line kernel Line41(l, f), the stepping and
// the request's statuses. Level-3 units only.
#ifndef VOG_FORMATTER_RGBQ14PLANAR10KIND_SIMD_H
#define VOG_FORMATTER_RGBQ14PLANAR10KIND_SIMD_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/output/simd/rgb/OptRgbQ14Formatter.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Planar10_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {

template <class Base, class Kind>
int32_t OptRgbQ14Planar10Formatter<Base, Kind>::ExtractInterleavedDataFromPlanarData(
    uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst, unsigned long firstLine, unsigned long lineCount,
    OutPutFormattingStruct* opts) {
    return Kind::Planar(*this, y, cb, cr, dst, firstLine, lineCount, opts);
}

namespace rgbq14 {

// Words: kPixelBytes, kAnyModeIs420, kMeanOfScaled and kOtherModeStatus of
// the request; Fin<C>(f); Line41(l, f), needed for ClippingControl 40 only.
template <int Mode, class Words>
struct Planar10Kind {
    static void Line(const PlanarLineArgs& l, const CDCTOutputFormatter& f) {
        if constexpr (Mode == kClipSSE41) Words::Line41(l, f);
        else if constexpr (Mode == kClipSSE2) PlanarLine(l, Words::template Fin<outkit::ClampU16SSE2>(f));
        else PlanarLine(l, Words::template Fin<outkit::NoClampU16>(f));
    }
    static int32_t Planar(CDCTOutputFormatter& f, uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                          unsigned long firstLine, unsigned long lineCount, OutPutFormattingStruct* opts) {
        Planar10Request q;
        q.pixelBytes = Words::kPixelBytes;
        q.anyModeIs420 = Words::kAnyModeIs420;
        q.meanOfScaled = Words::kMeanOfScaled;
        q.otherModeStatus = Words::kOtherModeStatus;
        return WritePlanar10(f, y, cb, cr, dst, firstLine, lineCount, opts, q,
                             [&f](const PlanarLineArgs& l) { Line(l, f); });
    }
};

// The request of the 16-bit layouts: 4:2:2 lines and 4:2:0 rows.
struct Planar10Words16 {
    static constexpr uint32_t kPixelBytes = 8;
    static constexpr bool kAnyModeIs420 = false, kMeanOfScaled = false;
    static constexpr int32_t kOtherModeStatus = kFmtSimdModeNotProvided;
};

}  // namespace rgbq14
}  // namespace vog

#endif
