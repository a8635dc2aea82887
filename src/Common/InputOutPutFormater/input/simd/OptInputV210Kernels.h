// The level-4 kernel of the v210 macroblock path: a 48-pixel block cut into
// its fields with byte shuffles. It uses SSE4.1 (and its byte shuffle) and
// lives in its own unit; the formatter calls it only when the SIMD level is 4.
#ifndef VOG_FORMATTER_OPTINPUTV210KERNELS_H
#define VOG_FORMATTER_OPTINPUTV210KERNELS_H

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace vog {
namespace inputwalk {
struct SourceLine;
}
namespace v210 {

// Constants of one call, filled from the formatter by the caller: the
// clamp limits and level shift of each component (signed 16-bit lanes),
// whether the samples are brought to 8 bits first, and whether they are
// 10-bit samples that the limits 0 and 1023 leave alone and the shift is
// 512 (then the limits and shift vectors are not read).
struct Vectors {
    __m128i lumaLo, lumaHi, chromaLo, chromaHi, shift;
    bool eight;
    bool flipped;
};

// Blocks 0 .. blocks - 1 (128 bytes, eight whole groups each) of the lines
// `lines[0 .. count)` converted as the level-3 path converts them, into
// their rows of three macroblocks: block t of line i gives macroblocks
// 3t .. 3t + 2 at dst + 1024 (3t + j), their Y left, Y right, Cb and Cr rows
// at offsets[i][0..3] from there. One call a macroblock row, so the
// constants stay in registers; the next block of every line is prefetched.
void BlocksToMacroblocks_sse41(const inputwalk::SourceLine* lines, unsigned count, std::uint64_t blocks,
                               const Vectors& k, uint8_t* dst, const std::size_t (*offsets)[4]);

}  // namespace v210
}  // namespace vog

#endif
