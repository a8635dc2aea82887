// Four-character codes and big-endian reading and writing of stored records.
#ifndef VOG_COMPONENT_PLATFORM_FOURCC_H
#define VOG_COMPONENT_PLATFORM_FOURCC_H

#include <cstddef>
#include <cstdint>

#include "platform/PlatformTypes.h"

namespace host {

// The four characters, first one in the high byte.
constexpr OSType FourCC(const char (&code)[5]) {
    // Each character is cast to uint8_t first so a negative char does not sign-extend into the
    // higher bytes.
    return (OSType(uint8_t(code[0])) << 24) | (OSType(uint8_t(code[1])) << 16) | (OSType(uint8_t(code[2])) << 8) |
           OSType(uint8_t(code[3]));
}

// For example, bytes 12 34 56 78 read as 0x12345678.
inline uint32_t ReadBE32(const void* at) {
    const uint8_t* p = static_cast<const uint8_t*>(at);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint16_t ReadBE16(const void* at) {
    const uint8_t* p = static_cast<const uint8_t*>(at);
    // The shift happens in int after promotion; the cast keeps the low 16 bits.
    return uint16_t((p[0] << 8) | p[1]);
}

inline void WriteBE32(void* at, uint32_t value) {
    uint8_t* p = static_cast<uint8_t*>(at);
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// This mirrors ReadBE16: 0x0102 is stored as 01 02.
inline void WriteBE16(void* at, uint16_t value) {
    uint8_t* p = static_cast<uint8_t*>(at);
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

}  // namespace host

#endif
