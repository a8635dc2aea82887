#include "Common/InputOutPutFormater/output/simd/rgb/OptOutputFormatter_RGB_USHORT_2_14.h"

#include "Common/InputOutPutFormater/output/simd/rgb/RgbPlanes8_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Row_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbSemiPlanar8_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"

namespace vog {

template <bool Clamp>
int32_t OptOutputFormatter_RGB_USHORT_2_14<Clamp>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                                    unsigned long,
                                                                                    unsigned long mbCount,
                                                                                    OutPutFormattingStruct* opts) {
    rgbq14::RowRequest q;
    q.mbCount = mbCount;
    q.refuseOtherOrders = true;
    // The level constants exist once the formatter is configured.
    if (ready == 0) return kFmtNotConfigured;
    const outkit::Finish2_14<Clamp> fin(*this);
    return rgbq14::WriteRow<2>(*this, mbData, dst, q, opts,
                               [&fin](const rgbq14::LineArgs& l) { rgbq14::Line(l, fin); });
}

template <bool Clamp>
int32_t OptOutputFormatter_RGB_USHORT_2_14<Clamp>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                                     unsigned long pixels,
                                                                                     OutPutFormattingStruct* opts) {
    rgbq14::RowRequest q = rgbq14::WidthRequest(*this, pixels);
    q.refuseOtherOrders = true;
    if (ready == 0) return kFmtNotConfigured;
    const outkit::Finish2_14<Clamp> fin(*this);
    return rgbq14::WriteRow<2>(*this, mbData, dst, q, opts,
                               [&fin](const rgbq14::LineArgs& l) { rgbq14::Line(l, fin); });
}

template <bool Clamp>
int32_t OptOutputFormatter_RGB_USHORT_2_14<Clamp>::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                          unsigned long firstLine, unsigned long lineCount,
                                                          OutPutFormattingStruct* opts) {
    rgbq14::Planes8Request q;
    q.anyModeIs420 = true;
    // The level constants exist once the formatter is configured.
    if (ready == 0) return kFmtNotConfigured;
    const outkit::Finish2_14<false> fin(*this);
    return rgbq14::WritePlanes8(*this, y, cb, cr, dst, firstLine, lineCount, opts, q,
                                [&fin](const rgbq14::Planes8LineArgs& l) { rgbq14::Planes8Line<false>(l, fin); });
}

template <bool Clamp>
int32_t OptOutputFormatter_RGB_USHORT_2_14<Clamp>::ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* cbcr, uint8_t* dst,
                                                               unsigned long, unsigned long lineCount,
                                                               OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    const outkit::Finish2_14<false> fin(*this);
    return rgbq14::WriteSemiPlanar8(*this, y, cbcr, dst, lineCount, opts, rgbq14::SemiPlanar8Request{},
                                    [&fin](const rgbq14::SemiPlanar8LineArgs& l) {
                                        rgbq14::SemiPlanar8Line<false>(l, fin);
                                    });
}

template class OptOutputFormatter_RGB_USHORT_2_14<false>;
template class OptOutputFormatter_RGB_USHORT_2_14<true>;

// SSE2 only: the level is not consulted.
CDCTOutputFormatter* createOptOutputFormatter_RGB_USHORT_2_14(int, bool clip) {
    return outkit::CreateByClampFlag<OptOutputFormatter_RGB_USHORT_2_14>(clip);
}

}  // namespace vog
