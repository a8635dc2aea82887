// CRC-32 of coded pictures and the frame check of the trailer words.
// CRC parameters: polynomial 0x04C11DB7, most significant bit first, no
// reflection, initial value given by the caller (0 for the frame check), no
// final XOR; data enter as big-endian 32-bit words.
#ifndef VOG_FORMAT_FRAMECRC_H
#define VOG_FORMAT_FRAMECRC_H

#include <cstddef>
#include <cstdint>

#include "sdk/tables/ProfileTable.h"

namespace vog {

constexpr uint32_t kCrc32Polynomial = 0x04C11DB7;

// The register after shifting in the 32 bits of word, bit 31 first.
unsigned int GetCRC32(unsigned int crc, unsigned int word);

// CRC of size bytes taken as big-endian words, starting from crc. Answers 0
// for a null buffer or a size that is 0 or not a multiple of 4.
unsigned int GetBufferCRC32(const unsigned char* buffer, unsigned int size, unsigned int crc);

// Checks the last word of every picture of a frame of frameSize bytes: the
// picture's CRC-32 when its header carries the CRC flag, else the trailer
// 0x600DC0DE. The frame's compression ID sizes the pictures; a
// resolution-independent ID is sized from `profile`, the caller's completed
// copy of its entry. Answers 0, -26 when the ID cannot be sized (nothing
// beyond the ID is read), or -28 for a wrong word or a frame shorter than
// its profile's frame bytes.
int32_t CheckFrameCRC(const unsigned char* frame, size_t frameSize, const struct_vc_id* profile = nullptr);

}  // namespace vog

#endif
