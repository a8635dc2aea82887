// v210 words: six 4:2:2 pixels in four little-endian 32-bit words of three
// 10-bit fields (Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5), bits 30
// and 31 zero; shared by the v210 input and output formatters.
#ifndef VOG_FORMATTER_V210WORDS_H
#define VOG_FORMATTER_V210WORDS_H

#include <cstdint>

namespace vog {

// Bit phase inside the word a packing or unpacking run stopped at: 0 on a
// group boundary; 10 with two pixels of the group done (the word is word 1,
// Cb1 next); 20 with four done (the word is word 2, Cb2 next).
enum V210_BROKEN_LONG : uint32_t {
    V210_PHASE_0 = 0,
    V210_PHASE_10 = 10,
    V210_PHASE_20 = 20,
};

}  // namespace vog

#endif
