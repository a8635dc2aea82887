#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Planar10_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {

namespace {
template <ClippingControl CC>
void Line(const rgbq14::PlanarLineArgs& l, const CDCTOutputFormatter& f) {
    if (CC == kClipSSE41) rgbq14::PlanarLine_COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn_SSE41(l, f);
    else if (CC == kClipSSE2) rgbq14::PlanarLine(l, outkit::Finish10_6<outkit::ClampU16SSE2>{});
    else rgbq14::PlanarLine(l, outkit::Finish10_6<outkit::NoClampU16>{});
}
}  // namespace

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn<CC>::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                          unsigned long firstLine, unsigned long lineCount,
                                                          OutPutFormattingStruct* opts) {
    rgbq14::Planar10Request q;
    q.pixelBytes = 8;
    return rgbq14::WritePlanar10(*this, y, cb, cr, dst, firstLine, lineCount, opts, q,
                                 [this](const rgbq14::PlanarLineArgs& l) { Line<CC>(l, *this); });
}

template class COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn<kClipNone>;
template class COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn<kClipSSE2>;
template class COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn<kClipSSE41>;

CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn>(level, clip);
}

}  // namespace vog
