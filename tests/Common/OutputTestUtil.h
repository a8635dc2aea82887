// Shared set-up of the output formatter tests: a formatter description,
// decoded macroblock rows whose samples name their block position, and the
// rows of a guarded client buffer.
#ifndef VOG_TESTS_COMMON_OUTPUT_TEST_UTIL_H
#define VOG_TESTS_COMMON_OUTPUT_TEST_UTIL_H

#include <cstdint>
#include <functional>
#include <vector>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "sdk/codec/CodecDescriptions.h"

namespace vog_test {

inline FormatterInfo_t OutputInfo(uint16_t width, uint16_t lines, uint32_t structure = 1,
                                       uint32_t order = 1, uint32_t resolution = 1, uint32_t onePicture = 1) {
    FormatterInfo_t info;
    info.samplingMode = 1;
    info.pictureStructure = structure;
    info.componentOrder = order;
    info.resolution = resolution;
    info.lines = lines;
    info.width = width;
    info.mbColumns = uint16_t((width + 15) / 16);
    info.onePicture = onePicture;
    info.blockLayoutType = 7;
    info.colorSpace = 8;
    info.bitDepth = 10;
    return info;
}

// mbCount 4:2:2 macroblocks (512 samples each) with sample = gen(mb, block, row, col).
inline std::vector<uint16_t> Macroblocks422(uint32_t mbCount,
                                            const std::function<uint16_t(int, int, int, int)>& gen) {
    std::vector<uint16_t> v(mbCount * 512);
    for (uint32_t m = 0; m < mbCount; ++m)
        for (int b = 0; b < 8; ++b)
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) v[m * 512 + b * 64 + r * 8 + c] = gen(int(m), b, r, c);
    return v;
}

inline std::vector<uint16_t> Macroblocks444(uint32_t mbCount,
                                            const std::function<uint16_t(int, int, int, int)>& gen) {
    std::vector<uint16_t> v(mbCount * 768);
    for (uint32_t m = 0; m < mbCount; ++m)
        for (int b = 0; b < 12; ++b)
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) v[m * 768 + b * 64 + r * 8 + c] = gen(int(m), b, r, c);
    return v;
}

// Full-resolution 4:2:2 geometry: the luma and chroma block and position of
// macroblock line l, pixel x (0..15), with block layout 7.
struct Site {
    int lumaBlock, lumaRow, lumaCol, cbBlock, crBlock, chromaCol;
};
inline Site SiteOf(int l, int x) {
    const bool top = l < 8;
    Site s;
    s.lumaBlock = (top ? 0 : 2) + (x < 8 ? 0 : 1);
    s.lumaRow = l % 8;
    s.lumaCol = x % 8;
    s.cbBlock = top ? 4 : 5;
    s.crBlock = top ? 6 : 7;
    s.chromaCol = x / 2;
    return s;
}

}  // namespace vog_test

#endif
