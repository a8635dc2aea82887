// Arithmetic shared by the scalar and SIMD colour converters. Internal to the
// converters' translation units.
#ifndef VOG_FORMATTER_COLORCONVERSIONCORE_H
#define VOG_FORMATTER_COLORCONVERSIONCORE_H

#include <cstdint>

#include "Common/InputOutPutFormater/ColorConversion.h"

namespace {

struct ConversionCoefficients {
    const int16_t* y;   // 8 words: (kYb, kYr) x 4
    const int16_t* cb;
    const int16_t* cr;
    int32_t sign;       // +1, -1, or 0 for clamp only
};

inline ConversionCoefficients CoefficientsForMode(uint32_t mode) {
    static const int16_t kZero[8] = {};
    if (mode == 8) return {mmx_Y_ConvCoeff_709, mmx_Cb_ConvCoeff_709, mmx_Cr_ConvCoeff_709, 1};
    if (mode == 4) return {mmx_Y_ConvCoeff_601, mmx_Cb_ConvCoeff_601, mmx_Cr_ConvCoeff_601, -1};
    return {kZero, kZero, kZero, 0};
}

inline int32_t Clamp(int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// One 4:2:2 group: two luma samples sharing one chroma pair; centre c and
// maximum m of the sample depth. The shifts round toward minus infinity
// before the sign is applied; every correction uses the input chroma.
inline void ConvertGroup(const ConversionCoefficients& k, int32_t c, int32_t m, int32_t& y0, int32_t& y1,
                         int32_t& cb, int32_t& cr) {
    const int32_t b = cb - c, r = cr - c;
    const int32_t dY = (k.y[0] * b + k.y[1] * r + 65536) >> 17;
    const int32_t dCb = (k.cb[0] * b + k.cb[1] * r + 131072) >> 18;
    const int32_t dCr = (k.cr[0] * b + k.cr[1] * r + 131072) >> 18;
    y0 = Clamp(y0 - k.sign * dY, m);
    y1 = Clamp(y1 - k.sign * dY, m);
    cb = Clamp(cb + k.sign * dCb, m);
    cr = Clamp(cr + k.sign * dCr, m);
}

}  // namespace

#endif
