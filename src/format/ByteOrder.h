// Big-endian loads and stores: every multi-byte field of a coded frame is big-endian.
#ifndef VOG_FORMAT_BYTEORDER_H
#define VOG_FORMAT_BYTEORDER_H

#include <cstdint>

namespace vog {

inline uint32_t LoadBE32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline uint16_t LoadBE16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }

inline void StoreBE32(unsigned char* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

}  // namespace vog

#endif
