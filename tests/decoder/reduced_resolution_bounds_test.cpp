// Half and quarter resolution of resolution-independent 4:2:2 pictures whose
// height is not a multiple of the factor: the decode fills the buffer of
// exactly the size the size entry reports, every byte of it and nothing
// beyond, at both SIMD levels.
#include <gtest/gtest.h>

#include <string>

#include "support/DecodeHarness.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace reduced_resolution_bounds_test {

using namespace dectest;

struct Order {
    uint32_t order, colorVolume;
};
// Every 8-bit 4:2:2 order, the full-range ones with their colour volume.
constexpr Order kOrders[] = {{1, 1}, {2, 1}, {0x8000, 32}, {0x10000, 32}};
constexpr uint32_t kLayouts[] = {512, 1024};
constexpr uint32_t kResolutions[] = {2, 4};
// Remainders 0 to 3 by 4: 248 ends on a half macroblock row (the macroblock
// entry), the others go through the width entry.
constexpr uint32_t kHeights[] = {248, 249, 250, 251};
// A whole number of macroblocks, and one more half macroblock.
constexpr uint32_t kWidths[] = {256, 264};

class ReducedResolutionBounds : public testing::TestWithParam<uint32_t> {};

TEST_P(ReducedResolutionBounds, OutputFillsExactlyTheReportedSize) {
    const uint32_t id = GetParam();
    std::vector<uint32_t> capabilities;
    for (int level : vog_test::SimdLevels()) capabilities.push_back(vog_test::CapsForLevel(level));
    VOG_Initialize();
    for (uint32_t width : kWidths) {
        for (uint32_t height : kHeights) {
            vogtest::CodedFrame f(id, width, height);
            const Picture422 pic = NaturalPicture(width, height, f.entry.bitDepth);
            ASSERT_NE(SimpleEncoder(f.entry, pic).Encode(f), 0u);
            for (uint32_t caps : capabilities) {
                vog::ScopedCapabilityOverride force(caps);
                for (uint32_t resolution : kResolutions) {
                    for (uint32_t layout : kLayouts) {
                        for (const Order& o : kOrders) {
                            DecodeSetup s;
                            s.id = id, s.width = width, s.height = height, s.colorVolume = o.colorVolume;
                            s.order = o.order, s.fieldOrder = layout, s.resolution = resolution, s.threads = 3;
                            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " resolution " +
                                         std::to_string(resolution) + " layout " + std::to_string(layout) +
                                         " order " + std::to_string(o.order) + " capabilities " + std::to_string(caps));
                            // floor(height / f) lines of floor(width / f) pixels, two bytes each.
                            const uint32_t lines = height / resolution, rowBytes = 2 * (width / resolution);
                            ASSERT_EQ(OutputBytes(s), lines * rowBytes);
                            // Two fills: a byte the decode did not write keeps its fill.
                            const GuardedDecode a = DecodeGuarded(s, f.bytes, 0x00);
                            const GuardedDecode b = DecodeGuarded(s, f.bytes, 0xFF);
                            ASSERT_EQ(a.created, 0);
                            ASSERT_EQ(a.decoded, 0);
                            ASSERT_EQ(b.decoded, 0);
                            EXPECT_TRUE(a.guardsIntact);
                            EXPECT_TRUE(b.guardsIntact);
                            size_t unwritten = 0;
                            for (size_t i = 0; i < a.bytes.size(); ++i) unwritten += a.bytes[i] != b.bytes[i];
                            EXPECT_EQ(unwritten, 0u);
                        }
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ResolutionIndependent422, ReducedResolutionBounds, testing::Values(1271u, 1272u, 1273u, 1274u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return std::to_string(i.param); });

}  // namespace
