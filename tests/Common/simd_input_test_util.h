// Shared fixtures of the SIMD input formatter tests: running a check at
// every SIMD level this processor has, and the table of picture shapes
// every 4:2:2 family is run over.
#ifndef VOG_TESTS_COMMON_SIMD_INPUT_TEST_UTIL_H
#define VOG_TESTS_COMMON_SIMD_INPUT_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "input_test_util.h"
#include "threads/CpuDetect.h"

namespace vog_test {

constexpr uint32_t kLevel3Caps = vog::kCpuMMX | vog::kCpuSSE | vog::kCpuSSE2 | vog::kCpuSSE3;
constexpr uint32_t kLevel4Caps = kLevel3Caps | vog::kCpuSSSE3 | vog::kCpuSSE41;

// fn(level) with the capability word forced to that level.
inline void AtEachLevel(const std::function<void(int)>& fn) {
    for (int level : SimdLevels()) {
        vog::ScopedCapabilityOverride caps(level == 4 ? kLevel4Caps : kLevel3Caps);
        SCOPED_TRACE("SIMD level " + std::to_string(level));
        fn(level);
        if (testing::Test::HasFatalFailure()) return;
    }
}

// Every picture structure with both codings, the widths that matter
// (whole macroblocks, a half macroblock, odd, the HD widths), partial last
// rows (24 lines coded as one picture, 20-line fields), row bytes that leave
// lines on any byte boundary, and depths and component orders in turn.
inline std::vector<PictureShape> SimdShapes(const std::vector<unsigned>& depths, size_t bytesPerPixel) {
    struct Layout {
        uint32_t structure;
        bool one;
    };
    const Layout layouts[] = {{64, true}, {1, true}, {1, false}, {2, true},  {4, true},
                              {4, false}, {8, true}, {8, false}, {128, false}, {256, true}};
    const unsigned widths[] = {16, 40, 1000, 1001, 1280, 1920};
    std::vector<PictureShape> shapes;
    unsigned i = 0;
    for (unsigned w : widths)
        for (const Layout& l : layouts) {
            PictureShape s;
            s.structure = l.structure;
            s.onePicture = l.one;
            s.width = w;
            s.lines = l.one ? 24 : 40;
            s.depth = depths[i % depths.size()];
            s.order = (i / 2) % 2 ? 2 : 1;
            s.gap = (l.structure == 4 || l.structure == 8 || l.structure == 128 || l.structure == 256) ? 20 : 0;
            // Odd cases: natural pitch; even: a pitch a few bytes longer.
            s.rowBytes = i % 2 ? 0 : uint32_t(((w + 1) / 2 * 2) * bytesPerPixel + 2 + 4 * (i % 3));
            shapes.push_back(s);
            ++i;
        }
    return shapes;
}

// Pitch of the natural layout (whole pairs of an odd width end mid-pair).
inline size_t NaturalPitch(const PictureShape& s, size_t bytesPerPixel) { return s.width * bytesPerPixel; }

}  // namespace vog_test

#endif
