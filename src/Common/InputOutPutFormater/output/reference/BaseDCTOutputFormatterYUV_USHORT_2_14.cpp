/*
 * Derives the signed 2.14 traits' fixed-point luma and chroma factors from the formatter's black,
 * white and chroma-excursion levels.
 */
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_USHORT_2_14.h"

namespace vog {

Signed2_14YUVTraits::Signed2_14YUVTraits(const Formatter& f) {
    const int64_t span = int64_t(f.whiteLevel) - int64_t(f.blackLevel);
    // A span not above zero keeps the luma factors 0, so every Luma result is 0; a zero excursion
    // does the same for chroma.
    if (span > 0) {
        lumaMul_ = (int64_t(1) << 18) / span;
        lumaOff_ = (int64_t(f.blackLevel) << 26) / span;
    }
    if (f.chromaExcursion != 0) {
        chromaMul_ = (int64_t(1) << 22) / f.chromaExcursion;
        chromaOff_ = (int64_t(1) << 37) / f.chromaExcursion;
    }
}

}  // namespace vog
