// SIMD output into signed 2.14 fixed-point 4:2:2 YCbCr words at the
// configured levels (luma 0 at black, 16384 at white; chroma +-8192 at the
// excursion), saturated to 16 bits everywhere. Whole macroblocks use the
// rounded luma factor, a width's last pixels the truncated one; ClippingControl
// 30 and 40 first limit decoded samples to 64..16256.
#ifndef VOG_FORMATTER_OPTDCTOUTPUTFORMATTERYUV_USHORT_2_14_H
#define VOG_FORMATTER_OPTDCTOUTPUTFORMATTERYUV_USHORT_2_14_H

#include "Common/InputOutPutFormater/output/simd/yuv/YuvWordOutputFormatter.h"

namespace vog {

template <ClippingControl CC>
class COptDCTOutputFormatterYUV_USHORT_2_14 : public CYuvWordOutputFormatter<WordKind::k2_14, CC> {};

// The quality resampler's 10-bit lines (clamped to 4..1016 by 30 and 40).
// With the correction on, a 4:2:0 row between two chroma lines corrects each
// line before their mean; its luma takes the correction of the plain mean.
template <ClippingControl CC>
class COptDCTOutputFormatterYUV_USHORT_2_14_10BitIn
    : public CYuvWordOutputFormatter10BitIn<COptDCTOutputFormatterYUV_USHORT_2_14<CC>, WordKind::k2_14, CC> {};

// RGB-coded streams: Y, Cb, Cr of the Q14 matrix brought to 14 bits, then
// to 2.14; <true> limits them to the images of the 8-bit codes 1 and 254.
template <bool Clamp>
class COptDCTRGBOutputFormatter_YUV_USHORT_2_14 : public CYuvWordRGBOutputFormatter<WordKind::k2_14, Clamp> {};

}  // namespace vog

#endif
