// The draw-band fuzz body on frames the component made and on damaged copies
// of them: every answer is a result the protocol knows, and (under the
// sanitizer) nothing is written outside the band.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "BandFixture.h"
#include "support/DrawBandFuzzBody.h"

using namespace host;
using namespace component_test;

namespace {

std::vector<uint8_t> Input(uint8_t o0, int w, int h, uint8_t o3, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> input(4 + data.size());
    input[0] = o0;
    input[1] = uint8_t((w - 64) / 4);
    input[2] = uint8_t((h - 64) / 4);
    input[3] = o3;
    if (!data.empty()) std::memcpy(input.data() + 4, data.data(), data.size());
    return input;
}

class DrawBandFuzzBody : public ComponentTest {};

TEST_F(DrawBandFuzzBody, DrawsGoodFramesAndAnswersDamagedOnes) {
    const uint32_t seed = std::random_device{}();
    std::printf("draw band fuzz seed %u\n", seed);
    std::mt19937 random(seed);
    ComponentInstance instance = Open();
    const Picture picture = MakePicture(256, 120);
    struct Row {
        uint32_t profileIndex;
        uint32_t alpha;
        uint8_t o0;  // the same profile, alpha and a destination
    };
    const Row rows[] = {
        {1, 0, 0x00},                       // 1270 into "2vuy"
        {1, FourCC("Tqvc"), 0x18 | 0x80},   // 1270, coded alpha, "b64a", misaligned
        {3, FourCC("Qrw8"), 0x2A | 0x40},   // 1272, raw alpha, "b64a", full-range levels
        {5, 0, 0x04 | 0x80},                // 1274 into "2vuy", misaligned
    };
    for (const Row& row : rows) {
        Compressed frame = CompressWith(instance, picture, tarn::kPixelFormatARGB32, row.profileIndex, row.alpha);
        ASSERT_EQ(frame.result, noErr);
        auto draw = [&](int w, int h, uint8_t o3) {
            const std::vector<uint8_t> input = Input(row.o0, w, h, o3, frame.bytes);
            return dectest::FuzzDrawBandOne(instance, input.data(), input.size());
        };
        EXPECT_EQ(draw(256, 120, 3), noErr);
        // A band short of the frame in either direction cannot hold it.
        EXPECT_EQ(draw(252, 120, 0), codecErr);
        EXPECT_EQ(draw(256, 116, 0), codecErr);
        for (int i = 0; i < 30; ++i) {
            std::vector<uint8_t> damaged = frame.bytes;
            const int flips = 1 + int(random() % 4);
            const size_t reach = i < 15 ? std::min<size_t>(damaged.size(), 0x200) : damaged.size();
            for (int f = 0; f < flips; ++f) damaged[random() % reach] ^= uint8_t(random());
            const size_t keep = i % 3 == 0 ? random() % damaged.size() : damaged.size();
            const int w = 256 + 4 * int(random() % 8), h = 120 + 4 * int(random() % 8);
            const std::vector<uint8_t> input = Input(row.o0, w, h, uint8_t(random()), damaged);
            const ComponentResult result = dectest::FuzzDrawBandOne(instance, input.data(), 4 + keep);
            EXPECT_TRUE(result == noErr || result == codecErr || result == codecBadDataErr) << result;
        }
    }
    CloseComponent(instance);
}

}  // namespace
