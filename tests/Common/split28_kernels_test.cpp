// The level-4 split 10-bit line kernels (byte shuffles) against the SSE2
// kernels of the same codes: macroblock lines of decoded samples and
// RGB-coded lines, both component orders, whole macroblocks and partial
// ones, samples across the whole 16-bit range, guard bytes around both planes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitSplit28_simd.h"
#include "support/TestSupport.h"

namespace split28_kernels_test {

using namespace vog;
using vog_test::GuardedBuffer;

// Samples of every kind the clamp and the two planes meet: the whole 16-bit
// range, the clamp edges, and codes whose low bits take every value.
uint16_t Sample(std::mt19937& rng) {
    static const uint16_t kEdges[] = {0, 1, 63, 64, 65, 255, 256, 16255, 16256, 16257, 16383, 16384, 32767, 32768, 65535};
    switch (rng() % 4) {
        case 0: return kEdges[rng() % (sizeof kEdges / sizeof kEdges[0])];
        case 1: return uint16_t(rng());
        default: return uint16_t(rng() % 16384);
    }
}

struct Planes {
    GuardedBuffer<uint8_t> image, plane;
    explicit Planes(uint32_t mbs) : image(32 * size_t(mbs) + 32, 0x11), plane(8 * size_t(mbs) + 8, 0x22) {}
};

// Runs both kernels on one line description and compares both planes and
// the guards around them.
template <class Line, class Sse2Kernel, class Level4Kernel>
void ExpectKernelsAgree(Line l, uint32_t mbs, Sse2Kernel sse2, Level4Kernel level4) {
    Planes want(mbs), got(mbs);
    l.image = want.image.data(), l.plane = want.plane.data();
    sse2(l);
    l.image = got.image.data(), l.plane = got.plane.data();
    level4(l);
    ASSERT_EQ(got.image.Copy(), want.image.Copy());
    ASSERT_EQ(got.plane.Copy(), want.plane.Copy());
    ASSERT_TRUE(got.image.GuardsIntact() && got.plane.GuardsIntact());
}

TEST(Split28Kernels, MacroblockLineMatchesTheSse2Kernel) {
    if (!vog_test::Level4Available()) GTEST_SKIP() << "no SSE4.1";
    const uint32_t seed = vog_test::TestSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    for (uint32_t full : {0u, 1u, 2u, 5u, 120u})
        for (uint32_t tail : {0u, 1u, 3u, 7u, 8u})
            for (bool order2 : {false, true}) {
                SCOPED_TRACE(testing::Message() << full << " macroblocks, " << tail << " pairs, order2 " << order2);
                std::vector<uint16_t> mb((full + 1) * size_t(outwalk::kMB422Samples));
                for (auto& s : mb) s = Sample(rng);
                outkit::Split28MBLine l;
                l.left = mb.data() + 64;
                l.right = mb.data() + 136;
                l.cb = mb.data() + 264;
                l.cr = mb.data() + 392;
                l.fullMBs = full;
                l.tailPairs = tail;
                l.order2 = order2;
                ExpectKernelsAgree(
                    l, full + 1, [](const outkit::Split28MBLine& x) { outkit::Split28FromMB<outkit::Codes14SSE2>(x); },
                    [](const outkit::Split28MBLine& x) { outkit::Split28MBLine_SSE41(x); });
            }
}

TEST(Split28Kernels, RgbCodedLineMatchesTheSse2Kernel) {
    if (!vog_test::Level4Available()) GTEST_SKIP() << "no SSE4.1";
    const uint32_t seed = vog_test::TestSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    for (uint32_t full : {0u, 1u, 3u, 120u})
        for (uint32_t tail : {0u, 2u, 5u, 8u})
            for (bool order2 : {false, true})
                for (uint32_t matrix : {0u, 1u}) {
                    SCOPED_TRACE(testing::Message() << full << " macroblocks, " << tail << " pairs, order2 " << order2
                                                    << ", matrix " << matrix);
                    std::vector<uint16_t> mb((full + 1) * size_t(outwalk::kMB444Samples));
                    for (auto& s : mb) s = Sample(rng);
                    outkit::Split28RgbLine l;
                    for (int c = 0; c < 3; ++c) {
                        l.left[c] = mb.data() + 128 * c + 8;
                        l.right[c] = mb.data() + 128 * c + 72;
                    }
                    l.fullMBs = full;
                    l.tailPairs = tail;
                    l.matrixSelector = matrix;
                    l.order2 = order2;
                    ExpectKernelsAgree(
                        l, full + 1,
                        [](const outkit::Split28RgbLine& x) { outkit::Split28FromRgb<outkit::Codes16SSE2>(x); },
                        [](const outkit::Split28RgbLine& x) { outkit::Split28RgbLine_SSE41(x); });
                }
}

}  // namespace
