// The level-4 kernel of the v210 macroblock path: a 48-pixel block cut into
// its fields with byte shuffles. It uses SSE4.1 (and its byte shuffle) and
// lives in its own unit; the formatter calls it only when the SIMD level is 4.
#ifndef VOG_FORMATTER_OPTINPUTV210KERNELS_H
#define VOG_FORMATTER_OPTINPUTV210KERNELS_H

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace vog {
namespace v210 {

// Constants of one call, filled from the formatter by the caller: the
// clamp limits and level shift of each component (signed 16-bit lanes)
// and whether the samples are brought to 8 bits first.
struct Vectors {
    __m128i lumaLo, lumaHi, chromaLo, chromaHi, shift;
    bool eight;
};

// One line's 128 bytes at `src` (eight whole groups) converted as the
// level-3 path converts them, into the line's rows of three macroblocks:
// macroblock j at dst + 1024 j, its Y left, Y right, Cb and Cr rows at
// offsets[0..3] from there.
void BlockToMacroblocks_sse41(const uint8_t* src, const Vectors& k, uint8_t* dst, const std::size_t offsets[4]);

}  // namespace v210
}  // namespace vog

#endif
