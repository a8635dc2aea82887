// RGB-to-YCbCr of the reference outputs for RGB-coded streams: Q14
// coefficients with the chroma rows scaled by 224/219, so RGB in video levels
// gives YCbCr in video levels.
#ifndef VOG_FORMATTER_OUTPUTRGBTOYCBCR_H
#define VOG_FORMATTER_OUTPUTRGBTOYCBCR_H

#include <cstdint>

namespace vog {
namespace outwalk {

struct RgbToYCbCrCoefficients {
    int32_t kR, kG, kB, cbR, cbG, crG, crB;  // cbB = crR = 8379
};
constexpr RgbToYCbCrCoefficients kRgbToYCbCr709 = {3483, 11718, 1183, -1920, -6459, -7611, -768};
constexpr RgbToYCbCrCoefficients kRgbToYCbCr601 = {4899, 9617, 1868, -2828, -5551, -7016, -1363};
inline const RgbToYCbCrCoefficients& RgbToYCbCrFor(bool rec601) {
    return rec601 ? kRgbToYCbCr601 : kRgbToYCbCr709;
}

struct YCbCr16 {
    int32_t y;   // not clamped: the luma row sums to 16384
    int32_t cb;  // clamped to 0..65535
    int32_t cr;
};

inline int32_t Clamp16(int32_t v) { return v < 0 ? 0 : v > 65535 ? 65535 : v; }

// r, g, b on the 16-bit scale (0..65535).
inline YCbCr16 RgbToYCbCr16(int32_t r, int32_t g, int32_t b, const RgbToYCbCrCoefficients& k) {
    YCbCr16 o;
    o.y = (k.kR * r + k.kG * g + k.kB * b + 8192) >> 14;
    o.cb = Clamp16((k.cbR * r + k.cbG * g + 8379 * b + 0x20002000) >> 14);
    o.cr = Clamp16((8379 * r + k.crG * g + k.crB * b + 0x20002000) >> 14);
    return o;
}

// A 14-bit macroblock sample on the 16-bit scale.
inline int32_t Widen14(uint16_t s) { return int32_t(s & 0x3FFF) * 4; }

}  // namespace outwalk
}  // namespace vog

#endif
