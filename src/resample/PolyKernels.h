// Tap layouts of the SIMD polyphase engine (Poly_simd.h): the quality banks
// of the raster kinds and the fixed 8-bit filters. Each phase's taps start
// at its window offset; two outputs per period stand in for the one-phase
// 4:1 and 2:1 reductions.
#ifndef VOG_RESAMPLE_POLYKERNELS_H
#define VOG_RESAMPLE_POLYKERNELS_H

#include <cstdint>

#include "resample/Poly_simd.h"

namespace vog {
namespace polysimd {

// m_PostFilter720P; phase 0 passes the period's first sample through.
struct Up3To4 {
    static constexpr int P = 4, S = 3, Pad = 3, Reach = 10;
    static constexpr Phase phase[P] = {{0, 1}, {0, 1}, {1, 1}, {2, 1}};
    alignas(16) static constexpr int16_t taps[P][16] = {
        {0, 0, 0, 2048, 0, 0, 0, 0},
        {-13, 62, -182, 577, 1834, -307, 109, -32},
        {-30, 117, -333, 1270, 1270, -333, 117, -30},
        {-32, 109, -307, 1834, 577, -182, 62, -13},
    };
};

// m_PostFilter1080I, luma and chroma alike.
struct Up2To3 {
    static constexpr int P = 3, S = 2, Pad = 7, Reach = 17;
    static constexpr Phase phase[P] = {{7, 1}, {0, 2}, {1, 2}};
    alignas(16) static constexpr int16_t taps[P][16] = {
        {2048},
        {-6, 16, -33, 59, -100, 170, -312, 836, 1691, -402, 205, -119, 71, -40, 21, -9},
        {-9, 21, -40, 71, -119, 205, -402, 1691, 836, -312, 170, -100, 59, -33, 16, -6},
    };
};

// m_PreFilter720P.
struct Down4To3 {
    static constexpr int P = 3, S = 4, Pad = 7, Reach = 18;
    static constexpr Phase phase[P] = {{0, 2}, {1, 2}, {2, 2}};
    alignas(16) static constexpr int16_t taps[P][16] = {
        {-12, 34, -43, 0, 119, -292, 449, 1538, 449, -292, 119, 0, -43, 34, -12, 0},
        {-12, 19, 0, -61, 142, -170, 0, 1383, 968, -256, 0, 85, -73, 29, 0, -6},
        {-6, 0, 29, -73, 85, 0, -256, 968, 1383, 0, -170, 142, -61, 0, 19, -12},
    };
};

// m_PreFilter1080I, luma and chroma alike.
struct Down3To2 {
    static constexpr int P = 2, S = 3, Pad = 7, Reach = 17;
    static constexpr Phase phase[P] = {{0, 2}, {1, 2}};
    alignas(16) static constexpr int16_t taps[P][16] = {
        {11, 0, -47, 82, 0, -248, 546, 1360, 546, -248, 0, 82, -47, 0, 11, 0},
        {0, 17, -34, 0, 107, -184, 0, 1118, 1118, 0, -184, 107, 0, -34, 17, 0},
    };
};

// m_PreFilter1280_320P: one output per four inputs, two per period here.
struct Down4To1 {
    static constexpr int P = 2, S = 8, Pad = 7, Reach = 20;
    static constexpr Phase phase[P] = {{0, 2}, {4, 2}};
    alignas(16) static constexpr int16_t taps[P][16] = {
        {-38, -5, 48, 116, 189, 255, 300, 318, 300, 255, 189, 116, 48, -5, -38, 0},
        {-38, -5, 48, 116, 189, 255, 300, 318, 300, 255, 189, 116, 48, -5, -38, 0},
    };
};

// m_PostFilter320_1280P without its zero stuffing: output 4j + p from the
// inputs j - 1 .. j + 2.
struct Up1To4 {
    static constexpr int P = 4, S = 1, Pad = 1, Reach = 8;
    static constexpr Phase phase[P] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}};
    alignas(16) static constexpr int16_t taps[P][16] = {
        {23, 466, 23, 0}, {-23, 413, 131, -9}, {-23, 279, 279, -23}, {-9, 131, 413, -23}};
};

// The fixed seven-tap 2:1 reduction, two outputs per period.
struct Down2To1 {
    static constexpr int P = 2, S = 4, Pad = 3, Reach = 10;
    static constexpr Phase phase[P] = {{0, 1}, {2, 1}};
    alignas(16) static constexpr int16_t taps[P][16] = {{8, 160, 503, 706, 503, 160, 8, 0},
                                                        {8, 160, 503, 706, 503, 160, 8, 0}};
};

// The fixed 1:2 interpolation.
struct Up1To2 {
    static constexpr int P = 2, S = 1, Pad = 1, Reach = 8;
    static constexpr Phase phase[P] = {{0, 1}, {0, 1}};
    alignas(16) static constexpr int16_t taps[P][16] = {{90, 844, 90, 0}, {-15, 527, 527, -15}};
};

}  // namespace polysimd
}  // namespace vog

#endif
