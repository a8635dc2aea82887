// Reference float YCbCr 4:2:2 output: one IEEE single per component, luma
// 0.0 at black and 1.0 at white, chroma -0.5 .. 0.5 around 0.0, unclamped.
#ifndef VOG_FORMATTER_BASEOUTPUTFORMATTERYUV_FLOAT_H
#define VOG_FORMATTER_BASEOUTPUTFORMATTERYUV_FLOAT_H

#include "Common/InputOutPutFormater/output/reference/BaseYUVWideOutputFormatter.h"

namespace vog {

struct FloatYUVTraits {
    using Unit = float;
    static constexpr bool kChromaPrePass = false;
    static constexpr bool kEightBitPlanes = false;
    // Nearest singles to 1/56064 and 1/57344 (219 x 256 and 224 x 256).
    static const float kY;
    static const float kC;

    explicit FloatYUVTraits(const Formatter&) {}
    float Luma(uint32_t v) const { return float(int32_t(v) - 4096) * kY; }
    float Chroma(uint32_t v) const { return float(int32_t(v) - 32768) * kC; }
    float ChromaPair(int32_t a, int32_t b) const { return ((float(a - 32768) + float(b - 32768)) * kC) * 0.5f; }
};

class CBaseDCTOutputFormatterYUV_FLOAT : public CBaseYUVWideOutputFormatter<FloatYUVTraits> {};
class CBaseDCTOutputFormatterYUV_FLOAT_10BitIn
    : public CBaseYUVWideOutputFormatter10BitIn<CBaseDCTOutputFormatterYUV_FLOAT, FloatYUVTraits> {};
class CBaseDCTRGBOutputFormatter_YUV_FLOAT : public CBaseRGBCodedWideOutputFormatter<FloatYUVTraits> {};

}  // namespace vog

#endif
