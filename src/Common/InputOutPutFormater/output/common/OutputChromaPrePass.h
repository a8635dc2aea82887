// The chroma pre-pass of the YCbCr, v210, 2+8 and RGB macroblock outputs for
// the sampling modes 8 (chroma heightened: rows repeated and means of
// neighbouring rows) and 32 (chroma widened across). The SDK configures
// neither mode. One pass serves every family, reference and SIMD alike.
#ifndef VOG_FORMATTER_OUTPUTCHROMAPREPASS_H
#define VOG_FORMATTER_OUTPUTCHROMAPREPASS_H

#include <cstdint>

namespace vog {
namespace outwalk {

// In place on the one 4:2:2 macroblock at mb, its chroma blocks through
// blockOffsets entries 4 to 7 (nothing outside them is read or written):
// mode 8 at full, half and quarter resolution, mode 32 at full resolution;
// anything else does nothing. Samples are unsigned 16-bit words and means
// are rounded up ((a + b + 1) >> 1). At full resolution the Cr blocks are
// rebuilt from the Cr upper block and the Cb blocks from the Cb upper block,
// each result keeping 10 bits (the 6 low bits cleared); at half resolution
// mode 8 rebuilds Cr from the Cr upper block and Cb from the Cr lower block,
// at quarter resolution only the Cb blocks, on samples taken down to 10
// bits and scaled back. `edge` (mode 32): the first half of a widened line
// ends on its fourth sample instead of the mean with its fifth.
void ChromaPrePass(uint16_t* mb, const uint16_t* blockOffsets, uint32_t samplingMode, uint32_t resolution, bool edge);

}  // namespace outwalk
}  // namespace vog

#endif
