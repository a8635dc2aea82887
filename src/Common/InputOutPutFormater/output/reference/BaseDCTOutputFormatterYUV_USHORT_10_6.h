// Reference 16-bit 10.6 YCbCr 4:2:2 output: each component a 16-bit word on
// the 16-bit scale (a 10-bit value in bits 15..6), unclamped.
#ifndef VOG_FORMATTER_BASEOUTPUTFORMATTERYUV_USHORT_10_6_H
#define VOG_FORMATTER_BASEOUTPUTFORMATTERYUV_USHORT_10_6_H

#include "Common/InputOutPutFormater/output/reference/BaseYUVWideOutputFormatter.h"

namespace vog {

// Traits for the wide YCbCr formatter template that pass values straight through: each output word
// is the incoming value cut to its low 16 bits, with no level scaling and no clamping.
struct UShort10_6YUVTraits {
    using Unit = uint16_t;
    static constexpr bool kChromaPrePass = false;
    static constexpr bool kEightBitPlanes = false;

    // Keeps no state, since no level of the formatter is needed.
    explicit UShort10_6YUVTraits(const Formatter&) {}
    uint16_t Luma(uint32_t v) const { return uint16_t(v); }
    uint16_t Chroma(uint32_t v) const { return uint16_t(v); }
    // The two values are summed and shifted right once, so 100 and 103 give 101.
    uint16_t ChromaPair(int32_t a, int32_t b) const { return uint16_t((a + b) >> 1); }
};

class CBaseDCTOutputFormatterYUV_USHORT_10_6 : public CBaseYUVWideOutputFormatter<UShort10_6YUVTraits> {};
class CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn
    : public CBaseYUVWideOutputFormatter10BitIn<CBaseDCTOutputFormatterYUV_USHORT_10_6, UShort10_6YUVTraits> {};
class CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6 : public CBaseRGBCodedWideOutputFormatter<UShort10_6YUVTraits> {};

}  // namespace vog

#endif
