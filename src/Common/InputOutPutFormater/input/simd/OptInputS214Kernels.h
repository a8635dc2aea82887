// Vector kernels of the signed 2.14 YCbCr input formatters. They use SSE4.1
// (unsigned-saturating 32-to-16-bit packs, byte shuffles) and live in their
// own unit; the formatters call them only when the processor has SSE4.1.
#ifndef VOG_FORMATTER_OPTINPUTS214KERNELS_H
#define VOG_FORMATTER_OPTINPUTS214KERNELS_H

#include <emmintrin.h>

#include <cstdint>

namespace vog {
namespace s214 {

// Constants of one call, filled from the formatter by the caller.
struct Vectors {
    __m128i range;       // u16 x 8: white - black
    __m128i black256;    // u32 x 4: black x 256
    __m128i chromaPair;  // u16 pairs (chroma excursion, 64)
    __m128i c16384;      // u16 x 8: partner of each colour difference in the multiply-add
    __m128i lumaRound;   // u32 x 4: 128
    __m128i chromaRound; // u32 x 4: 16
    __m128i reduceAdd;   // u16 x 8: 2^(15 - depth) to round, 0 to truncate
    __m128i reduceShift; // count: 16 - depth
    __m128i lumaLo, lumaHi, chromaLo, chromaHi, shift;  // s16 x 8 each
};

// 16 pixels of word pairs (Y0 Cb Y1 Cr, or Cb Y0 Cr Y1 when `swapped`) into
// 8 samples each of left luma, right luma, Cb and Cr.
void Group422_sse41(const uint8_t* px, bool swapped, const Vectors& k, int16_t* const out[4]);

// 16 pixels of three words into 8 samples each of component 0 left and
// right, component 1 left and right, component 2 left and right.
void Group444_sse41(const uint8_t* px, const Vectors& k, int16_t* const out[6]);

}  // namespace s214
}  // namespace vog

#endif
