// Vector kernel of the 8-bit four-byte RGB input formatter (chroma from the
// left pixel of each pair), for processors with SSE4.1: one byte shuffle
// and byte multiply-adds build small word pairs whose multiply-add by Q14
// weights gives the exact matrix sums, so a pixel costs half the 16-bit
// multiply-adds of the baseline form. It lives in its own unit; the
// formatter calls it only when the processor has SSE4.1.
#ifndef VOG_FORMATTER_OPTINPUTRGBKERNELS_H
#define VOG_FORMATTER_OPTINPUTRGBKERNELS_H

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace vog {
namespace rgb8 {

// Constants of one call, filled by the formatter. Per pixel the shuffle
// lays out bytes X M Y M (M the component both luma words share); luma is
// the word pair (pX + aM, qY + bM) weighted (lumaWords), chroma the pair
// (X - M, Y - M) weighted by its row's X and Y entries.
struct Vectors {
    __m128i shuffle;      // u8 x 16: pixel bytes to X M Y M
    __m128i lumaBytes;    // s8 x 16: p a q b per pixel
    __m128i lumaWords;    // s16 pairs: the weights of the two luma words
    __m128i lumaRound;    // s32: rounding, less the level shift
    __m128i chromaBytes;  // s8 x 16: 1 -1 1 -1 per pixel
    __m128i cbWords, crWords;
    __m128i chromaRound;  // s32: rounding and centre, less the level shift
    __m128i lumaLo, lumaHi, chromaLo, chromaHi;  // s16: clamp limits less the level shift
};

// How a call runs: the sums' shift (14, 12 or 10 for 8, 10 or 12 coded
// bits) and whether luma can leave its limits at all.
struct Shape {
    unsigned shift;
    bool clampLuma;
};

// Whole macroblocks 0 .. count - 1 of a row of 16 present lines: pixels
// 16m .. 16m + 15 of line r into macroblock m at dst + 1024 m, the left
// luma, right luma, Cb and Cr rows of half h at places[h][0..3] + 16 (r % 8).
void Macroblocks_sse41(const Vectors& k, Shape shape, const uint8_t* const lines[16], uint8_t* dst,
                       uint64_t count, const std::size_t places[2][4]);

}  // namespace rgb8
}  // namespace vog

#endif
