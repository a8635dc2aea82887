// The chroma pre-pass of the YCbCr, v210, 2+8 and RGB macroblock outputs for
// the sampling modes 8 (chroma heightened: rows repeated and means of
// neighbouring rows) and 32 (chroma widened across). The SDK configures
// neither mode. The reference classes and the SIMD classes rebuild chroma
// by different rules; both are options of the one pass below.
#ifndef VOG_FORMATTER_OUTPUTCHROMAPREPASS_H
#define VOG_FORMATTER_OUTPUTCHROMAPREPASS_H

#include <cstdint>

namespace vog {
namespace outwalk {

enum class ChromaPrePassRule {
    // The reference classes. Samples are signed words cut to 8-bit steps,
    // Q(x) = clip8(x >> 6) << 6, and means truncate at that precision,
    // A(a, b) = clip8((a + b) >> 7) << 6. Block rows are widened or
    // heightened as stored. Full resolution, and mode 8 at half resolution
    // (rows of four): the Cr pair from the upper Cr block, mode 8 in the
    // early phase. Mode 32 at half and quarter resolution: each component's
    // blocks cut to 8-bit steps, the even rows (of four, of two) of its upper
    // block closed up in it and its odd rows moved into its lower block.
    // Mode 8 at quarter resolution: the upper Cr block's first eight samples
    // cut and split between the Cr pair, the upper Cb block's first eight
    // heightened into the Cb pair. The blocks are those of the block layout,
    // so that nothing lands in luma or in the other component's blocks:
    //   layout                      Cr upper, lower   Cb upper, lower
    //   7, 4, 6, outside 1 to 8     6, 7              4, 5
    //   3                           4, 5              6, 7
    //   5                           5, 7              4, 6
    //   1, 2                        2, none           3, none
    //   8                           3, none           2, none
    // What would go into a lower block the layout lacks is dropped. Layout 3
    // keeps the Cb pair right after the Cr pair, and full resolution and
    // mode 8 at half resolution rebuild it from its upper block as they do
    // Cr, mode 8 in the late phase; elsewhere Cb keeps its samples there.
    EightBitTruncating,
    // The SIMD classes. Means round up ((a + b + 1) >> 1) and results keep 10
    // bits (the 6 low bits cleared); mode 32 at full resolution only. At full
    // resolution the lines are gathered across the halves of the rows and the
    // Cr blocks are rebuilt from the Cr upper block, the Cb blocks from the
    // Cb upper block (mode 8 in the late phase); at half resolution mode 8
    // rebuilds Cr from the Cr upper block and Cb from the Cr lower block, at
    // quarter resolution only the Cb blocks, on samples taken down to 10 bits
    // and scaled back. The blocks are those of blockOffsets entries 4 to 7.
    TenBitRounding,
};

// In place on the one 4:2:2 macroblock at mb (512 words): its chroma blocks,
// by the rule; nothing outside the macroblock is read or written. Modes
// other than 8 and 32, and resolutions a rule does not serve, do nothing.
// `edge` (mode 32 at full resolution): the first half of a widened line ends
// on its fourth sample instead of the mean with its fifth. `blockLayout` is
// the formatter's block layout type, which the 8-bit rule takes its blocks
// from; the 10-bit rule reads `blockOffsets` instead.
void ChromaPrePass(uint16_t* mb, const uint16_t* blockOffsets, uint32_t samplingMode, uint32_t resolution, bool edge,
                   ChromaPrePassRule rule, uint32_t blockLayout = 7);

}  // namespace outwalk
}  // namespace vog

#endif
