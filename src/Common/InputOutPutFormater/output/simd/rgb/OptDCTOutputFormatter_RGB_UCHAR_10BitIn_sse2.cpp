#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_UCHAR_10BitIn.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Planar10_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"

namespace vog {

template <bool Clamp>
int32_t COptDCTOutputFormatter_RGB_UCHAR_10BitIn<Clamp>::ExtractInterleavedDataFromPlanarData(
    uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst, unsigned long firstLine, unsigned long lineCount,
    OutPutFormattingStruct* opts) {
    rgbq14::Planar10Request q;
    q.pixelBytes = 4;
    q.anyModeIs420 = true;
    q.meanOfScaled = true;
    return rgbq14::WritePlanar10(*this, y, cb, cr, dst, firstLine, lineCount, opts, q,
                                 [](const rgbq14::PlanarLineArgs& l) {
                                     rgbq14::PlanarLine(l, outkit::FinishUchar<Clamp>{});
                                 });
}

template class COptDCTOutputFormatter_RGB_UCHAR_10BitIn<false>;
template class COptDCTOutputFormatter_RGB_UCHAR_10BitIn<true>;

CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_UCHAR_10BitIn(bool clip) {
    return outkit::CreateByClampFlag<COptDCTOutputFormatter_RGB_UCHAR_10BitIn>(clip);
}

}  // namespace vog
