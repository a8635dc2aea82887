// Scalar forms of the forward transforms, one block at a time. The
// reference classes are built on them; they also state, in plain integer
// arithmetic, what the SIMD kernels compute lane by lane. Every value the
// transforms keep in 16 bits is cut to 16 bits here too, and 32-bit sums
// and products wrap as the SIMD lanes do, so results match for any input.
#ifndef VOG_TRANSFORM_FDCT_REFERENCE_H
#define VOG_TRANSFORM_FDCT_REFERENCE_H

#include <cstddef>
#include <cstdint>

namespace vog {
namespace fdct {

// `in`: 64 samples, row-major. `F`: 64 coefficients in natural order,
// F[8u + v]. `in` and `F` may be the same block.
void Type1Block(const int16_t* in, int16_t* F);   // first 8-bit algorithm
void Type2Block(const int16_t* in, int16_t* F);   // second 8-bit algorithm
void Wide10Block(const int16_t* in, int16_t* F);  // 10 bits
void Wide12Block(const int16_t* in, int16_t* F);  // 12 bits (a quarter of the orthonormal scale)

// Writers of natural-order coefficients `F` into an output order. `out`
// may be `F`.
using OrderWriter = void (*)(const int16_t* F, int16_t* out);
void WriteZigZag(const int16_t* F, int16_t* out);
void WriteNatural(const int16_t* F, int16_t* out);

// Block loop of the reference classes: each of `blocks` blocks of `in`
// transformed by `block` and written to the same block of `out` by `write`.
void RunBlocks(const int16_t* in, int16_t* out, size_t blocks, void (*block)(const int16_t*, int16_t*),
               OrderWriter write);

}  // namespace fdct
}  // namespace vog

#endif
