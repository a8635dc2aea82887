#include "Common/InputOutPutFormater/output/simd/rgb/OptDCTOutputFormatter_RGB_UCHAR.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbPlanes8_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Row_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbSemiPlanar8_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"

namespace vog {

namespace {
template <bool Clamp>
void Line(const rgbq14::LineArgs& l) {
    rgbq14::Line(l, outkit::FinishUchar<Clamp>{});
}
}  // namespace

template <bool Clamp>
int32_t COptDCTOutputFormatter_RGB_UCHAR<Clamp>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                                  unsigned long,
                                                                                  unsigned long mbCount,
                                                                                  OutPutFormattingStruct* opts) {
    rgbq14::RowRequest q;
    q.mbCount = mbCount;
    return rgbq14::WriteRow<1>(*this, mbData, dst, q, opts, Line<Clamp>);
}

template <bool Clamp>
int32_t COptDCTOutputFormatter_RGB_UCHAR<Clamp>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                                   unsigned long pixels,
                                                                                   OutPutFormattingStruct* opts) {
    return rgbq14::WriteRow<1>(*this, mbData, dst, rgbq14::WidthRequest(*this, pixels), opts, Line<Clamp>);
}

template <bool Clamp>
int32_t COptDCTOutputFormatter_RGB_UCHAR<Clamp>::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                          unsigned long firstLine, unsigned long lineCount,
                                                          OutPutFormattingStruct* opts) {
    rgbq14::Planes8Request q;
    q.pixelBytes = 4;
    q.anyModeIs420 = true;
    return rgbq14::WritePlanes8(*this, y, cb, cr, dst, firstLine, lineCount, opts, q,
                                [](const rgbq14::Planes8LineArgs& l) {
                                    rgbq14::Planes8Line<false>(l, outkit::FinishUchar<Clamp>{});
                                });
}

template <bool Clamp>
int32_t COptDCTOutputFormatter_RGB_UCHAR<Clamp>::ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* cbcr, uint8_t* dst,
                                                               unsigned long, unsigned long lineCount,
                                                               OutPutFormattingStruct* opts) {
    rgbq14::SemiPlanar8Request q;
    q.pixelBytes = 4;
    q.anyModeIs420 = true;
    // Unclamped in both classes.
    return rgbq14::WriteSemiPlanar8(*this, y, cbcr, dst, lineCount, opts, q, [](const rgbq14::SemiPlanar8LineArgs& l) {
        rgbq14::SemiPlanar8Line<false>(l, outkit::FinishUchar<false>{});
    });
}

template class COptDCTOutputFormatter_RGB_UCHAR<false>;
template class COptDCTOutputFormatter_RGB_UCHAR<true>;

CDCTOutputFormatter* createOptDCTOutputFormatter_RGB_UCHAR(bool clip) {
    return outkit::CreateByClampFlag<COptDCTOutputFormatter_RGB_UCHAR>(clip);
}

}  // namespace vog
