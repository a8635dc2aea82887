// The entries every SIMD YCbCr-to-RGB class serves over its reference base,
// declared once: Kind (RgbQ14Kinds_simd.h and RgbQ14Planar10Kind_simd.h,
// completed in the class's level-3 unit) holds the class's conversions.
#ifndef VOG_FORMATTER_OPTRGBQ14FORMATTER_H
#define VOG_FORMATTER_OPTRGBQ14FORMATTER_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/ClippingControl.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

template <class Base, class Kind>
class OptRgbQ14Formatter : public Base {
public:
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                             unsigned long mbCount, OutPutFormattingStruct* opts) override;
    // Rows of any width: the macroblocks that cover `pixels`, cut there.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override;
    // 8-bit Y, Cb and Cr planes: 4:2:2 lines or the 4:2:0 chroma-row plans.
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
    // Semi-planar lines: a luma plane and interleaved Cb, Cr pairs.
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* cbcr, uint8_t* dst, unsigned long,
                                                      unsigned long lineCount, OutPutFormattingStruct* opts) override;
};

// The planar entry of the resampled road's classes (16-bit planar lines of
// 10-bit samples) over their macroblock class; every other entry is the
// macroblock class's. Kind: Planar10Kind.
template <class Base, class Kind>
class OptRgbQ14Planar10Formatter : public Base {
public:
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                 unsigned long firstLine, unsigned long lineCount,
                                                 OutPutFormattingStruct* opts) override;
};

namespace rgbq14 {
struct LineArgs;
struct PlanarLineArgs;
// Kinds of class: 16-bit words under a clipping control, and layouts with
// a clamp flag. Words names the layout's finalisers (the class's unit).
template <ClippingControl CC, class Words>
struct WordKind;
template <bool Clamp, class Words>
struct FlagKind;
// The resampled road's lines: Mode the class's clamp (a ClippingControl or
// a clamp flag), Words its finalisers.
template <int Mode, class Words>
struct Planar10Kind;
}  // namespace rgbq14

}  // namespace vog

#endif
