// The last four bytes of every picture: the trailer word 0x600DC0DE.
#ifndef VOG_FORMAT_PICTURETRAILER_H
#define VOG_FORMAT_PICTURETRAILER_H

#include <cstdint>

namespace vog {

// Zero-fills the picture behind its first dataBytes bytes (header and rows)
// and stores the trailer in its last 4 bytes. Answers 0, or -17 without
// writing when fewer than 4 bytes remain.
int32_t WritePictureTrailer(unsigned char* picture, uint32_t pictureBytes, uint64_t dataBytes);

}  // namespace vog

#endif
