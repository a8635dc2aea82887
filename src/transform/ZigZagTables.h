// Coefficient orders of an 8x8 block.
//   natural index:  8u + v, u vertical and v horizontal frequency
//   scan position:  place in the zig-zag scan (the order of coded coefficients)
//   working layout: the decoder's store order, 8 x R(v) + R(u) with R the
//                   3-bit bit reversal, which the inverse transforms read
#ifndef VOG_TRANSFORM_ZIGZAGTABLES_H
#define VOG_TRANSFORM_ZIGZAGTABLES_H

#include <cstdint>

namespace vog {

// Natural index -> scan position. DCT_ZigZag1 and ZigZagOrder88 are the same
// mapping under the names their users know it by.
extern const uint16_t ZigZagShort[64];
extern const uint16_t (&DCT_ZigZag1)[64];
extern const uint16_t (&ZigZagOrder88)[64];

// Scan position -> natural index.
extern const uint16_t ZigZagNatural[64];

// Natural index 8r + c -> working layout 8 x R(c) + R(r).
extern const uint16_t BitReversal[64];

// Scan position -> working layout: where the decoder stores the z-th coefficient.
extern const uint16_t IZigZag88[64];

}  // namespace vog

#endif
