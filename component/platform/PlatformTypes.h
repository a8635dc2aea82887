// Basic types of the host platform stand-in: result codes, four-character
// codes, rectangles and length-prefixed strings.
#ifndef VOG_COMPONENT_PLATFORM_PLATFORMTYPES_H
#define VOG_COMPONENT_PLATFORM_PLATFORMTYPES_H

#include <cstdint>

namespace host {

using OSErr = int16_t;
using ComponentResult = int32_t;
using OSType = uint32_t;
using Boolean = uint8_t;

// Length-prefixed strings: byte 0 holds the length.
using Str31 = unsigned char[32];
using Str255 = unsigned char[256];

struct Point {
    int16_t v;
    int16_t h;
};

struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

}  // namespace host

#endif
