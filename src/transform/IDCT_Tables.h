// Constant tables of the inverse transforms, indexed in the working layout
// (row k = horizontal frequency R(k), column j = vertical frequency R(j)).
#ifndef VOG_TRANSFORM_IDCT_TABLES_H
#define VOG_TRANSFORM_IDCT_TABLES_H

#include <cstdint>

namespace vog {

// Q15 pre-scale of the full-resolution transforms: 1/2, 1/sqrt(2) or 1 for
// the frequencies 0 and 4 (rows and columns 0 and 1) in both directions.
extern const int16_t IWeights_88[64];

// Pre-scale of the reduced-resolution luma path, by row: u = 0, u = 2, u = 1, u = 3.
extern const int16_t mmx_IDCT_Weights_Luma[4][8];

// Pre-scale of the reduced-resolution chroma path: rows 0-1, rows 2-7.
extern const int16_t mmx_IDCT_Weights_8bit_HR[2][8];

// Pre-scale of the SIMD 8-bit full-resolution transform: rows 0-1, rows 2-7.
extern const int16_t mmx_IDCT_Weights_8bit_FR[2][8];

}  // namespace vog

#endif
