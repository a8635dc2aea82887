// Chroma pre-pass of the reference YCbCr and v210 macroblock outputs for the
// sampling modes 32 (horizontal chroma doubling) and 8 (vertical doubling
// within each field). The SDK configures neither mode.
#ifndef VOG_FORMATTER_OUTPUTCHROMAPREPASS_H
#define VOG_FORMATTER_OUTPUTCHROMAPREPASS_H

#include <cstdint>

namespace vog {
namespace outwalk {

// Rewrites, in place and at 8-bit precision, the chroma blocks of the one
// 4:2:2 macroblock at mb (blocks located through blockOffsets entries 4 to
// 7). Cr is widened from its upper block into both Cr blocks and Cb likewise
// from its upper block; nothing outside the macroblock is touched. Modes
// other than 8 and 32, and resolutions other than 1, 2 and 4, do nothing.
void ChromaPrePass(uint16_t* mb, const uint16_t* blockOffsets, uint32_t samplingMode, uint32_t resolution,
                   bool splitHalves);

}  // namespace outwalk
}  // namespace vog

#endif
