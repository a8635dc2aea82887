// Fixed 3:2 four-tap reduction of 8-bit lines, against a scalar model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resample/DraftPolyLine.h"
#include "ResampleTestUtil.h"

namespace four_tap_test {

using namespace vog;
using resample_test::CapsForLevel;
using vog_test::GuardedBuffer;

// Samples are every byte (luma) or every even byte (chroma) of a 1440-byte
// line; where the second filter reaches past the line it takes the last one.
std::vector<uint8_t> Model(const uint8_t* line, bool luma) {
    // Luma reads 1440 consecutive bytes. Chroma reads 720 samples at even offsets, so odd bytes
    // never enter the result.
    const long n = luma ? 1440 : 720, stride = luma ? 1 : 2;
    auto s = [&](long k) { return int(line[stride * (k < n ? k : n - 1)]); };
    std::vector<uint8_t> out;
    // Each group of three samples gives two outputs: 480 groups for luma (960 outputs) and 240 for
    // chroma (480). The weights 498, 1499 and 51 sum to 2048, so a constant line maps to itself.
    for (long m = 0; m < n / 3; ++m) {
        out.push_back(uint8_t((498 * s(3 * m) + 1499 * s(3 * m + 1) + 51 * s(3 * m + 2) + 1024) >> 11));
        // The second output's last tap is sample 3m+3, the first sample of the next group. In the
        // last group 3m+3 = n, so s() returns sample n-1 instead.
        out.push_back(uint8_t((51 * s(3 * m + 1) + 1499 * s(3 * m + 2) + 498 * s(3 * m + 3) + 1024) >> 11));
    }
    return out;
}

std::vector<uint8_t> Reduce(GuardedBuffer<uint8_t>& line, bool luma) {
    COptiDraftPolyLine r;
    // The output is prefilled with 0x3C between guards. GuardsIntact then shows that nothing was
    // written outside the 960 or 480 bytes.
    GuardedBuffer<uint8_t> out(luma ? 960 : 480, 0x3C);
    // The third argument is 1 for luma and 2 for chroma, matching Model's stride.
    EXPECT_EQ(0, r.PolyPhaseDownSampler_3To2_FourTap(reinterpret_cast<int16_t*>(line.data()),
                                                      reinterpret_cast<int16_t*>(out.data()), luma ? 1 : 2, nullptr,
                                                      DF_FILTER_1440_1920));
    EXPECT_TRUE(out.GuardsIntact());
    return out.Copy();
}

TEST(FourTapDownSampler, EqualsTheModel) {
    const uint32_t seed = vog_test::TestSeed();
    for (int level : vog_test::SimdLevels()) {
        vog::ScopedCapabilityOverride caps(CapsForLevel(level));
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> v(0, 255);
        // Patterns: random bytes, alternating bytes, runs of three, and a dark line whose last
        // four bytes are bright, which reach the clamped final tap.
        for (int pattern = 0; pattern < 4; ++pattern) {
            for (bool luma : {true, false}) {
                GuardedBuffer<uint8_t> line(1440);
                for (size_t i = 0; i < 1440; ++i) {
                    switch (pattern) {
                        case 0: line[i] = uint8_t(v(rng)); break;
                        case 1: line[i] = (i & 1) ? 255 : 0; break;
                        case 2: line[i] = ((i / 3) & 1) ? 255 : 0; break;
                        default: line[i] = i >= 1436 ? 255 : 0; break;
                    }
                }
                // rng is reseeded for each level, so every SIMD level is checked on the same
                // lines.
                EXPECT_EQ(Model(line.data(), luma), Reduce(line, luma))
                    << "level " << level << " pattern " << pattern << (luma ? " luma" : " chroma");
            }
        }
    }
}

TEST(FourTapDownSampler, KnownOutputs) {
    for (int value : {0, 1, 128, 255}) {
        GuardedBuffer<uint8_t> line(1440, uint8_t(value));
        EXPECT_EQ(std::vector<uint8_t>(960, uint8_t(value)), Reduce(line, true));
        EXPECT_EQ(std::vector<uint8_t>(480, uint8_t(value)), Reduce(line, false));
    }
    GuardedBuffer<uint8_t> alternating(1440);
    for (size_t i = 0; i < 1440; ++i) alternating[i] = (i & 1) ? 255 : 0;
    const std::vector<uint8_t> out = Reduce(alternating, true);
    // For even m a group reads 0, 255, 0, then 255, giving (1499*255+1024)>>11 = 187 and
    // (549*255+1024)>>11 = 68. Odd m mirrors this, so the outputs repeat 187, 68, 68, 187. The
    // final four are skipped: the last group's clamped tap gives (1997*255+1024)>>11 = 249.
    for (size_t i = 0; i + 4 <= 956; i += 4) {
        const std::vector<uint8_t> four(out.begin() + long(i), out.begin() + long(i) + 4);
        ASSERT_EQ((std::vector<uint8_t>{187, 68, 68, 187}), four) << i;
    }
}

TEST(FourTapDownSampler, ChromaIgnoresOddBytes) {
    std::mt19937 rng(vog_test::TestSeed());
    std::uniform_int_distribution<int> v(0, 255);
    GuardedBuffer<uint8_t> a(1440), b(1440);
    for (size_t i = 0; i < 1440; ++i) a[i] = b[i] = uint8_t(v(rng));
    // a and b differ only in odd bytes, so equal chroma outputs show those bytes are never read on
    // the chroma path.
    for (size_t i = 1; i < 1440; i += 2) b[i] = uint8_t(255 - b[i]);
    EXPECT_EQ(Reduce(a, false), Reduce(b, false));
}

// Nothing past the 1440-byte line is read: the bytes that follow it do not
// change any output (the last output takes the line's last sample).
TEST(FourTapDownSampler, ReadsNothingPastTheLine) {
    std::mt19937 rng(vog_test::TestSeed());
    std::uniform_int_distribution<int> v(0, 255);
    for (bool luma : {true, false}) {
        // The 64 random bytes past the line are inverted between the two runs.
        std::vector<uint8_t> storage(1440 + 64);
        for (auto& x : storage) x = uint8_t(v(rng));
        COptiDraftPolyLine r;
        std::vector<uint8_t> first(960), second(960);
        r.PolyPhaseDownSampler_3To2_FourTap(reinterpret_cast<int16_t*>(storage.data()),
                                            reinterpret_cast<int16_t*>(first.data()), luma ? 1 : 3, nullptr,
                                            DF_FILTER_1440_1920);
        for (size_t i = 1440; i < storage.size(); ++i) storage[i] = uint8_t(~storage[i]);
        r.PolyPhaseDownSampler_3To2_FourTap(reinterpret_cast<int16_t*>(storage.data()),
                                            reinterpret_cast<int16_t*>(second.data()), luma ? 1 : 3, nullptr,
                                            DF_FILTER_1440_1920);
        EXPECT_EQ(first, second);
        // For chroma, only the first 480 outputs are compared with Model.
        EXPECT_EQ(Model(storage.data(), luma), std::vector<uint8_t>(second.begin(), second.begin() + (luma ? 960 : 480)));
    }
    // A line and an output that end where their heap blocks end (checked by
    // the sanitizer run).
    for (bool luma : {true, false}) {
        // The vectors are exactly sized, so any read or write past either end leaves its heap
        // block.
        std::vector<uint8_t> line(1440), out(luma ? 960 : 480);
        for (auto& x : line) x = uint8_t(v(rng));
        COptiDraftPolyLine r;
        r.PolyPhaseDownSampler_3To2_FourTap(reinterpret_cast<int16_t*>(line.data()),
                                            reinterpret_cast<int16_t*>(out.data()), luma ? 1 : 2, nullptr,
                                            DF_FILTER_1440_1920);
        EXPECT_EQ(Model(line.data(), luma), out);
    }
    // The sampler has no body in the reference class.
    CBaseDraftPolyLine base;
    std::vector<uint8_t> line(1440, 9), out(960, 1);
    EXPECT_EQ(0, base.PolyPhaseDownSampler_3To2_FourTap(reinterpret_cast<int16_t*>(line.data()),
                                                        reinterpret_cast<int16_t*>(out.data()), 1, nullptr,
                                                        DF_FILTER_1440_1920));
    // The reference class returns 0 and leaves every output byte as it was filled.
    EXPECT_EQ(std::vector<uint8_t>(960, 1), out);
}

}  // namespace
