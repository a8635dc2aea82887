/*
 * Builds three lookup tables between full-range and video-range samples. Each is a function-local
 * static, so it is filled once on first call and shared after that.
 */
#include "pixels/LevelTables.h"

#include <cmath>

namespace {

LevelTable16 BuildRGBtoCCIR64() {
    LevelTable16 table{};
    // For example, v = 65535 gives 4096 + floor(56063.99…) = 60159.
    for (uint32_t v = 0; v < table.size(); ++v) table[v] = uint16_t(4096 + std::floor(v * 0.8554818));
    return table;
}

LevelTable16 BuildCCIRtoRGB64() {
    LevelTable16 table{};
    for (uint32_t v = 0; v < table.size(); ++v) {
        // Inputs below 4096 come out negative and are clamped to 0.
        const double full = std::floor((double(v) - 4096) * 1.1688453);
        table[v] = uint16_t(full < 0 ? 0 : full > 65535 ? 65535 : full);
    }
    return table;
}

LevelTable8 BuildTabFromCCIR() {
    LevelTable8 table{};
    for (int v = 0; v < 256; ++v) {
        // For example, v = 16 gives 0 and v = 235 gives 255; values outside 16..235 are clamped.
        const double full = std::round((v - 16) * 255.0 / 219.0);
        table[v] = uint8_t(full < 0 ? 0 : full > 255 ? 255 : full);
    }
    return table;
}

}  // namespace

const LevelTable16& RGBtoCCIR64() {
    static const LevelTable16 table = BuildRGBtoCCIR64();
    return table;
}

const LevelTable16& CCIRtoRGB64() {
    static const LevelTable16 table = BuildCCIRtoRGB64();
    return table;
}

const LevelTable8& TabFromCCIR() {
    static const LevelTable8 table = BuildTabFromCCIR();
    return table;
}
