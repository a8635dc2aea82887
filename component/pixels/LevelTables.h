// Level tables between full-range and video-range samples, built once on
// first use.
#ifndef VOG_COMPONENT_PIXELS_LEVELTABLES_H
#define VOG_COMPONENT_PIXELS_LEVELTABLES_H

#include <array>
#include <cstdint>

using LevelTable16 = std::array<uint16_t, 65536>;
using LevelTable8 = std::array<uint8_t, 256>;

// Full range to video range, 16 bits: 0 gives 4096, 65535 gives 60159.
const LevelTable16& RGBtoCCIR64();
// Video range to full range, 16 bits, limited to 0..65535.
const LevelTable16& CCIRtoRGB64();
// Video range to full range, 8 bits, rounded and limited to 0..255.
const LevelTable8& TabFromCCIR();

#endif
