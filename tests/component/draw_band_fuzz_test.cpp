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

// Options: o0 profile, alpha and alignment; the frame's size; o3 row
// padding; o4 the map's format and pixel size; o5, o6 the band's offset;
// o7 row bytes and bounds origin (see DrawBandFuzzBody.h).
struct MapOptions {
    uint8_t o4 = 0, o5 = 0, o6 = 0, o7 = 0;
};

std::vector<uint8_t> Input(uint8_t o0, int w, int h, uint8_t o3, const std::vector<uint8_t>& data,
                           MapOptions map = {}) {
    std::vector<uint8_t> input(dectest::kDrawBandOptionBytes + data.size());
    const uint8_t options[8] = {o0, uint8_t((w - 64) / 4), uint8_t((h - 64) / 4), o3, map.o4, map.o5, map.o6, map.o7};
    std::memcpy(input.data(), options, sizeof options);
    if (!data.empty()) std::memcpy(input.data() + dectest::kDrawBandOptionBytes, data.data(), data.size());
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
            const ComponentResult result =
                dectest::FuzzDrawBandOne(instance, input.data(), dectest::kDrawBandOptionBytes + keep);
            EXPECT_TRUE(result == noErr || result == codecErr || result == codecBadDataErr) << result;
        }
    }
    CloseComponent(instance);
}

// The good frame into maps of every kind: a band placed inside a larger map
// is drawn, maps draw band cannot serve are refused as bad parameters, and
// (under the sanitizer) nothing is written outside the map.
TEST_F(DrawBandFuzzBody, PlacesTheBandOrRefusesTheMap) {
    const uint32_t seed = std::random_device{}();
    std::printf("draw band map fuzz seed %u\n", seed);
    std::mt19937 random(seed);
    ComponentInstance instance = Open();
    Compressed frame = CompressWith(instance, MakePicture(256, 120), tarn::kPixelFormatARGB32, 3, FourCC("Qrw8"));
    ASSERT_EQ(frame.result, noErr);
    const uint8_t b64a = 0x2A, yuv = 0x02;  // 1272, raw alpha, into "b64a" or "2vuy"
    struct Row {
        const char* what;
        uint8_t o0;
        MapOptions map;
        ComponentResult result;
    };
    const Row rows[] = {
        {"b64a, band 40 in", b64a, {0, 40, 0, 0}, noErr},
        {"2vuy, band 40 in and 9 down, odd rows", yuv, {0, 40, 9, 1}, noErr},
        {"2vuy at an odd address", yuv | 0x80, {0x0C, 3, 0, 1}, noErr},
        {"b64a bounds off the origin", b64a, {0, 5, 5, 0x20}, noErr},
        {"b64a at pixel size 128, band 40 in", b64a, {0xF0, 40, 0, 0}, paramErr},
        {"2vuy at pixel size 64", yuv, {0xD0, 40, 0, 0}, paramErr},
        {"32-bit ARGB", b64a, {0x02, 0, 0, 0}, paramErr},
        {"b64a, odd rows", b64a, {0, 0, 0, 1}, paramErr},
        {"b64a at an odd address", b64a | 0x80, {0x0C, 0, 0, 0}, paramErr},
        {"rows short of the map's", yuv, {0, 40, 0, 2}, paramErr},
        {"band left of the map", b64a, {0, 0xC3, 0, 0}, paramErr},
        {"band below the map", yuv, {0, 0, 0x41, 0}, paramErr},
        {"band rows longer than the map's", yuv, {0, 0, 0x80, 0x80}, paramErr},
    };
    for (const Row& row : rows) {
        const std::vector<uint8_t> input = Input(row.o0, 256, 120, 0, frame.bytes, row.map);
        EXPECT_EQ(dectest::FuzzDrawBandOne(instance, input.data(), input.size()), row.result) << row.what;
    }
    for (int i = 0; i < 60; ++i) {
        const MapOptions map = {uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random())};
        const std::vector<uint8_t> input = Input(uint8_t(random()), 256, 120, uint8_t(random()), frame.bytes, map);
        const ComponentResult result = dectest::FuzzDrawBandOne(instance, input.data(), input.size());
        EXPECT_TRUE(result == noErr || result == paramErr || result == codecErr || result == codecBadDataErr)
            << result;
    }
    CloseComponent(instance);
}

}  // namespace
