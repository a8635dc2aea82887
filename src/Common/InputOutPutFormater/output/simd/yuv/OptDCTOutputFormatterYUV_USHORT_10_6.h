// SIMD output into 16-bit 4:2:2 YCbCr words with the 10-bit code in bits
// 15..6 (Cb Y0 Cr Y1 for component order 2, Y0 Cb Y1 Cr for order 1).
// Macroblocks give s << 2 of each decoded sample, the pixels of a width's
// last partial macroblock ((s + 8) >> 4) << 6; ClippingControl 30 and 40
// keep the codes in 4..1016. 8-bit planes and semi-planar data give s << 8.
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTERYUV_USHORT_10_6_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTERYUV_USHORT_10_6_H

#include "Common/InputOutPutFormater/output/simd/yuv/YuvWordOutputFormatter.h"

namespace vog {

template <ClippingControl CC>
class COptDCTOutputFormatterYUV_USHORT_10_6 : public CYuvWordOutputFormatter<WordKind::k10_6, CC> {};

// The quality resampler's 10-bit lines: v << 6, clamped like the macroblocks.
template <ClippingControl CC>
class COptDCTOutputFormatterYUV_USHORT_10_6_10BitIn
    : public CYuvWordOutputFormatter10BitIn<COptDCTOutputFormatterYUV_USHORT_10_6<CC>, WordKind::k10_6, CC> {};

// RGB-coded streams: the 16-bit Y, Cb, Cr of the Q14 matrix as they are.
template <ClippingControl CC>
class COptDCTRGBOutputFormatter_YUV_USHORT_10_6 : public CYuvWordRGBOutputFormatter<WordKind::k10_6, CC != kClipNone> {
};

}  // namespace vog

#endif
