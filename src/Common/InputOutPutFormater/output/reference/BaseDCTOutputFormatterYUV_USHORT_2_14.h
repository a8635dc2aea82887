// Reference signed 2.14 YCbCr 4:2:2 output: luma 0 at the black level and
// 16384 (1.0) at the white level, chroma +-8192 (+-0.5) at the chroma
// excursion, levels on the 8-bit scale.
#ifndef VOG_FORMATTER_BASEOUTPUTFORMATTERYUV_USHORT_2_14_H
#define VOG_FORMATTER_BASEOUTPUTFORMATTERYUV_USHORT_2_14_H

#include "Common/InputOutPutFormater/output/reference/BaseYUVWideOutputFormatter.h"

namespace vog {

struct Signed2_14YUVTraits {
    using Unit = int16_t;
    static constexpr bool kChromaPrePass = true;
    static constexpr bool kEightBitPlanes = true;

    // Multipliers and offsets of the configured levels, the offsets in 64
    // bits so that custom levels (black above 63, small excursions) do not
    // wrap.
    explicit Signed2_14YUVTraits(const Formatter& f);
    int16_t Luma(uint32_t v) const { return Saturate((int64_t(v) * lumaMul_ - lumaOff_) >> 12); }
    int16_t Chroma(uint32_t v) const { return Saturate(ChromaWide(v)); }
    // Mean of the two pixels' images, truncated toward zero.
    int16_t ChromaPair(int32_t a, int32_t b) const {
        return Saturate((ChromaWide(uint32_t(a)) + ChromaWide(uint32_t(b))) / 2);
    }

    int64_t ChromaWide(uint32_t v) const { return (int64_t(v) * chromaMul_ - chromaOff_) >> 17; }
    // Results beyond the 16-bit range (extreme custom levels) stop at its ends.
    static int16_t Saturate(int64_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

private:
    int64_t lumaMul_ = 0, lumaOff_ = 0, chromaMul_ = 0, chromaOff_ = 0;
};

class CBaseDCTOutputFormatterYUV_USHORT_2_14 : public CBaseYUVWideOutputFormatter<Signed2_14YUVTraits> {};
class CBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn
    : public CBaseYUVWideOutputFormatter10BitIn<CBaseDCTOutputFormatterYUV_USHORT_2_14, Signed2_14YUVTraits> {};
class CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14 : public CBaseRGBCodedWideOutputFormatter<Signed2_14YUVTraits> {};

}  // namespace vog

#endif
