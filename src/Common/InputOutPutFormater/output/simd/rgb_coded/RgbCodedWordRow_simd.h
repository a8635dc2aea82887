// What the 16-bit RGB-coded classes whose sample map is set only by the
// stream's depth (signed 16-bit RGB, 10.6 RGB) share: the line kernel per
// clipping control and both conversion entries. A class differs only in its
// map and its level-4 line kernel.
#ifndef VOG_FORMATTER_RGBCODEDWORDROW_SIMD_H
#define VOG_FORMATTER_RGBCODEDWORDROW_SIMD_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedRow_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {
namespace rgbcoded {

// The map for a stream of the given depth: only maps with a 10-bit limit
// take it.
template <class C>
outkit::MapShort<C> WithDepth(outkit::MapShort<C> m, bool limit10) {
    m.limit10 = limit10;
    return m;
}
template <class M>
M WithDepth(M m, bool) {
    return m;
}

// Map: the sample map template over the clamp policy; Line41: the level-4
// line kernel (compiled in the class's *_sse41.cpp unit).
template <ClippingControl CC, template <class> class Map, void (*Line41)(const outkit::Rgb444Line&, bool)>
struct WordRow {
    static void Line(const outkit::Rgb444Line& l, bool limit10) {
        if (CC == kClipSSE41) Line41(l, limit10);
        else if (CC == kClipSSE2) outkit::RgbLine444AnyOrder<2>(l, WithDepth(Map<outkit::ClampU16SSE2>(), limit10));
        else outkit::RgbLine444AnyOrder<2>(l, WithDepth(Map<outkit::NoClampU16>(), limit10));
    }
    static int32_t Whole(CDCTOutputFormatter& f, uint8_t* mbData, uint8_t* dst, unsigned long mbCount,
                         OutPutFormattingStruct* opts) {
        RowRequest q;
        q.mbCount = mbCount;
        const bool limit10 = f.bitDepth == 10;
        return WriteRow<2>(f, mbData, dst, q, opts, [limit10](const outkit::Rgb444Line& l) { Line(l, limit10); });
    }
    static int32_t Width(CDCTOutputFormatter& f, uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                         OutPutFormattingStruct* opts) {
        const bool limit10 = f.bitDepth == 10;
        return WriteRow<2>(f, mbData, dst, WidthRequest(f, pixels, false), opts,
                           [limit10](const outkit::Rgb444Line& l) { Line(l, limit10); });
    }
};

}  // namespace rgbcoded
}  // namespace vog

#endif
