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
    // (rows of four): the Cr pair from the Cr upper block, mode 8 in the
    // early phase. Mode 32 at half and quarter resolution: Cr and Cb cut to
    // 8-bit steps, the even rows (of four, of two) of each upper block closed
    // up in it and its odd rows moved into the lower block. Mode 8 at
    // quarter resolution: the upper Cr block's first eight samples cut and
    // split between the Cr pair, the upper Cb block's first eight heightened
    // into the Cb pair. Where the two blocks 128 samples past the upper Cr
    // block lie inside the macroblock (block layouts 1, 2, 3 and 8), full
    // resolution and mode 8 at half resolution rebuild them too, mode 8 in
    // the late phase; with layout 7 they are the next macroblock's, and Cb
    // keeps its samples. Which block is the lower Cr block, and what mode 32
    // cuts at half and quarter resolution, is the class's choice
    // (EightBitBlocks).
    EightBitTruncating,
    // The SIMD classes. Means round up ((a + b + 1) >> 1) and results keep 10
    // bits (the 6 low bits cleared); mode 32 at full resolution only. At full
    // resolution the lines are gathered across the halves of the rows and the
    // Cr blocks are rebuilt from the Cr upper block, the Cb blocks from the
    // Cb upper block (mode 8 in the late phase); at half resolution mode 8
    // rebuilds Cr from the Cr upper block and Cb from the Cr lower block, at
    // quarter resolution only the Cb blocks, on samples taken down to 10 bits
    // and scaled back.
    TenBitRounding,
};

// Where the 8-bit rule finds its blocks. The reference classes name the
// lower Cr block either by its table entry (7) or by position, the 64
// samples after the upper Cr block; block layouts 3, 4, 6 and 7 give both
// the same block, layouts 1, 2, 5 and 8 do not (in 1, 2 and 8 entry 7 is
// not set, and its block is the luma block 0 of a fresh formatter).
struct EightBitBlocks {
    // The resolutions (1, 2 and 4 as bits) at which the lower Cr block is
    // the one after the upper Cr block; entry 7 at the others.
    uint32_t crLowerAfterUpper = 0;
    // Mode 32 at half and quarter resolution: the samples cut to 8-bit steps
    // are the 128 from each upper block on, rather than both blocks of each
    // pair. Every cut comes before the first move either way.
    bool cutFromUpperBlocks = false;
};

// In place on the one 4:2:2 macroblock at mb (512 words): its chroma blocks
// (blockOffsets entries 4 to 7, or the block after the upper Cr block) and,
// by the 8-bit rule, the two blocks 128 samples past the upper Cr block
// where the macroblock holds them; nothing outside the macroblock is read or
// written. Modes other than 8 and 32, and resolutions a rule does not
// serve, do nothing. `edge` (mode 32 at full resolution): the first half of
// a widened line ends on its fourth sample instead of the mean with its
// fifth. `blocks` serves the 8-bit rule only.
void ChromaPrePass(uint16_t* mb, const uint16_t* blockOffsets, uint32_t samplingMode, uint32_t resolution, bool edge,
                   ChromaPrePassRule rule, EightBitBlocks blocks = EightBitBlocks());

}  // namespace outwalk
}  // namespace vog

#endif
