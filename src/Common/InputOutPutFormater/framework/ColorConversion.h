// Rec.601/Rec.709 correction of decoded YCbCr samples. The conversion mode is
// the converter's colour space: 8 converts Rec.601 to Rec.709, 4 converts
// Rec.709 to Rec.601; any other mode only clamps.
#ifndef VOG_FORMATTER_COLORCONVERSION_H
#define VOG_FORMATTER_COLORCONVERSION_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

// Correction coefficients as (Cb - centre, Cr - centre) word pairs, each pair
// four times per vector: luma pairs Q17, chroma pairs Q18, magnitudes with a
// common sign (+1 for mode 8, -1 for mode 4).
extern const int16_t mmx_Y_ConvCoeff_709[8];
extern const int16_t mmx_Cb_ConvCoeff_709[8];
extern const int16_t mmx_Cr_ConvCoeff_709[8];
extern const int16_t mmx_Y_ConvCoeff_601[8];
extern const int16_t mmx_Cb_ConvCoeff_601[8];
extern const int16_t mmx_Cr_ConvCoeff_601[8];

// Scalar reference.
class BaseColorConversion : public Formatter {
public:
    BaseColorConversion() = default;
    ~BaseColorConversion() override = default;

    // Macroblock data is left unchanged by the reference.
    virtual void PerformColorConversion(uint16_t* src, uint16_t* dst, uint16_t mbCount,
                                        OutPutFormattingStruct* opts);

    // One 4:2:2 line of `width` luma samples (10-bit codes, read through a
    // 12-bit mask); the outputs may be the inputs. 1 when a pointer is null
    // (nothing written), else 0. An odd last luma sample has no chroma pair
    // and is only clamped.
    int32_t PerformPlanarColorConversion_10Bit(const uint16_t* yIn, const uint16_t* cbIn, const uint16_t* crIn,
                                               uint16_t* yOut, uint16_t* cbOut, uint16_t* crOut);
};

// SIMD form (SSE2; the same code serves SIMD levels 3 and 4). It reads and
// writes exactly the samples of the line, at any alignment.
class OptColorConversion : public Formatter {
public:
    OptColorConversion() = default;
    ~OptColorConversion() override = default;

    // In place on decoded macroblocks of 10-bit samples shifted left by 4
    // (dst receives what is read from the same place in src). Nothing
    // happens when src or dst is null.
    void PerformColorConversion(uint16_t* src, uint16_t* dst, uint16_t mbCount, const OutPutFormattingStruct* opts);

    // One planar line of 10-bit codes (12-bit mask), as the reference; does
    // nothing when a pointer is null.
    void PerformPlanarColorConversion_10Bit(const uint16_t* yIn, const uint16_t* cbIn, const uint16_t* crIn,
                                            uint16_t* yOut, uint16_t* cbOut, uint16_t* crOut);

    // One planar line of 8-bit codes; does nothing when a pointer is null.
    void PerformPlanarColorConversion_8Bit(const uint8_t* yIn, const uint8_t* cbIn, const uint8_t* crIn,
                                           uint8_t* yOut, uint8_t* cbOut, uint8_t* crOut);
};

}  // namespace vog

#endif
